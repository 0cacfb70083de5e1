// Text drawing: lines broken as lv_txt_get_size() breaks them, aligned,
// recoloured by "#RRGGBB text#" commands, clipped to the label's area.
// Lines with right-to-left text are drawn in visual order with their
// shaped glyphs; LV_TEXT_ALIGN_AUTO aligns them by the text's base
// direction.
//
// Threads: the toolkit's thread only.
#include <cstdlib>
#include <vector>

#include "../misc/lv_txt_shaped.h"
#include "lv_draw.h"

// Draws multi-line text into the draw buffer. lv_draw_label() narrows the clip to the label,
// breaks the text line by line, measures and aligns each visible line, and then draws it along one
// of two paths. Plain lines go letter by letter through draw_line_text() and lv_draw_letter();
// shaped lines are first laid out as positioned glyphs, with line_colors() preparing a colour per
// byte, and then drawn by draw_shaped_line(). The command state and the current recolour are
// handed from line to line, so lines must be processed in text order.
void lv_draw_label_dsc_init(lv_draw_label_dsc_t* dsc)
{
    *dsc = lv_draw_label_dsc_t{};
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
    dsc->font = LV_FONT_DEFAULT;
    dsc->sel_start = LV_DRAW_LABEL_NO_TXT_SEL;
    dsc->sel_end = LV_DRAW_LABEL_NO_TXT_SEL;
    dsc->sel_color = lv_color_black();
    dsc->sel_bg_color = lv_palette_main(LV_PALETTE_BLUE);
    dsc->bidi_dir = LV_BASE_DIR_LTR;
}

void lv_draw_letter(lv_draw_ctx_t* draw_ctx, const lv_draw_label_dsc_t* dsc, const lv_point_t* pos_p,
                    uint32_t letter)
{
    lv_font_glyph_dsc_t g;
    // The next letter is passed as 0 because only the box and offsets matter here; empty boxes
    // have nothing to blend.
    if (!lv_font_get_glyph_dsc(dsc->font, &g, letter, 0) || g.box_w == 0 || g.box_h == 0)
        return;
    // The bitmap comes from the font that supplied the glyph, while the baseline below comes from
    // dsc->font, so glyphs from different fonts share one baseline.
    const uint8_t* bmp = lv_font_get_glyph_bitmap(g.resolved_font, letter);
    if (!bmp)
        return;
    const lv_font_t* f = dsc->font;
    lv_area_t a;
    a.x1 = (lv_coord_t)(pos_p->x + g.ofs_x);
    // pos_p is the top of the line, and ofs_y counts upwards from the baseline: with line_height
    // 20, base_line 4, box_h 10 and ofs_y -2 the box starts at 16 - 10 + 2 = 8 below it.
    a.y1 = (lv_coord_t)(pos_p->y + (f->line_height - f->base_line) - g.box_h - g.ofs_y);
    a.x2 = (lv_coord_t)(a.x1 + g.box_w - 1);
    a.y2 = (lv_coord_t)(a.y1 + g.box_h - 1);
    _lv_draw_blend_mask(draw_ctx, &a, bmp, g.box_w, dsc->color, dsc->opa);
}

// A shaped glyph with its pen at pos.
static void draw_shaped_glyph(lv_draw_ctx_t* draw_ctx, const lv_draw_label_dsc_t* dsc, lv_point_t pos,
                              const lv_font_shaped_glyph_t* sg)
{
    lv_font_glyph_dsc_t g;
    const uint8_t* bmp = nullptr;
    if (!_lv_font_get_shaped_glyph(sg, &g, &bmp))
        return;
    const lv_font_t* f = dsc->font;
    lv_area_t a;
    a.x1 = (lv_coord_t)(pos.x + sg->ofs_x + g.ofs_x);
    // As in lv_draw_letter(), with the shaper's own offset added; a positive sg->ofs_y raises the
    // glyph.
    a.y1 = (lv_coord_t)(pos.y + (f->line_height - f->base_line) - g.box_h - g.ofs_y - sg->ofs_y);
    a.x2 = (lv_coord_t)(a.x1 + g.box_w - 1);
    a.y2 = (lv_coord_t)(a.y1 + g.box_h - 1);
    _lv_draw_blend_mask(draw_ctx, &a, bmp, g.box_w, dsc->color, dsc->opa);
}

static bool parse_hex_color(const char* p, lv_color_t* c)
{
    char buf[7];
    for (int i = 0; i < 6; i++) {
        char ch = p[i];
        bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        // The terminator fails this test too, so a string that ends early is not read past its
        // end. On failure *c is left untouched and the caller chooses the colour.
        if (!hex)
            return false;
        buf[i] = ch;
    }
    buf[6] = 0;
    *c = lv_color_hex((uint32_t)strtoul(buf, nullptr, 16));
    return true;
}

static void draw_line_text(lv_draw_ctx_t* ctx, lv_draw_label_dsc_t* d, const char* txt, uint32_t len,
                           lv_point_t pos, lv_text_cmd_state_t* cmd, lv_color_t* recolor,
                           const lv_area_t* clip)
{
    // lv_draw_letter() takes its colour from the descriptor, so d->color is changed per letter and
    // put back at the end.
    lv_color_t base = d->color;
    uint32_t i = 0;
    while (i < len && txt[i] != '\0') {
        uint32_t at = i;
        uint32_t letter = _lv_txt_encoded_next(txt, &i);
        if (d->flag & LV_TEXT_FLAG_RECOLOR) {
            lv_text_cmd_state_t before = *cmd;
            if (_lv_txt_is_cmd(cmd, letter)) {
                // This transition marks the opening '#', found at byte at; the six hex digits
                // start right behind it. An invalid colour falls back to the label's own.
                if (before == LV_TEXT_CMD_STATE_WAIT && *cmd == LV_TEXT_CMD_STATE_PAR) {
                    if (!parse_hex_color(&txt[at + 1], recolor))
                        *recolor = base;
                }
                // Command characters are neither drawn nor allowed to move the pen.
                continue;
            }
        }
        // Looks ahead with a copy of the index, since the width depends on the following letter
        // but i must stay put.
        uint32_t j = i;
        uint32_t next = _lv_txt_encoded_next(txt, &j);
        uint16_t w = lv_font_get_glyph_width(d->font, letter, next);
        if (pos.x > clip->x2)
            break;
        // Letters left of the clip are skipped, with two pixels of slack, but still advance the
        // pen below.
        if (pos.x + w >= clip->x1 - 2) {
            d->color = *cmd == LV_TEXT_CMD_STATE_IN ? *recolor : base;
            lv_draw_letter(ctx, d, &pos, letter);
        }
        // Zero-width letters get no letter spacing either, so they leave no gap.
        if (w > 0)
            pos.x = (lv_coord_t)(pos.x + w + d->letter_space);
    }
    d->color = base;
}

// The colour of every byte of a line under its recolour commands, from
// state *cmd on (which advances).
static void line_colors(lv_draw_label_dsc_t* d, const char* txt, uint32_t len, lv_text_cmd_state_t* cmd,
                        lv_color_t* recolor, std::vector<lv_color_t>* out)
{
    // Indexed by byte offset, because shaped glyphs come in visual order and refer back to the
    // text through g.at. Bytes of commands keep this default.
    out->assign(len + 1, d->color);
    uint32_t i = 0;
    while (i < len && txt[i] != '\0') {
        const uint32_t at = i;
        const uint32_t letter = _lv_txt_encoded_next(txt, &i);
        const lv_text_cmd_state_t before = *cmd;
        if (_lv_txt_is_cmd(cmd, letter)) {
            if (before == LV_TEXT_CMD_STATE_WAIT && *cmd == LV_TEXT_CMD_STATE_PAR &&
                !parse_hex_color(&txt[at + 1], recolor))
                *recolor = d->color;
            continue;
        }
        // Every byte of a multi-byte letter gets the colour: one of three bytes at offset 4 fills
        // entries 4 to 6. The bound on k protects the vector if a letter reaches past the line's
        // end.
        for (uint32_t k = at; k < i && k <= len; k++)
            (*out)[k] = *cmd == LV_TEXT_CMD_STATE_IN ? *recolor : d->color;
    }
}

// A line laid out in visual order (lv_txt_shaped), its left edge at pos.x.
static void draw_shaped_line(lv_draw_ctx_t* ctx, lv_draw_label_dsc_t* d,
                             const std::vector<lv_txt_glyph_t>& line, const std::vector<lv_color_t>* colors,
                             lv_point_t pos, const lv_area_t* clip)
{
    const lv_color_t base = d->color;
    const int32_t reach = d->font->line_height;  // glyphs drawn beyond their pen (marks, swashes)
    for (const lv_txt_glyph_t& g : line) {
        lv_point_t p = {(lv_coord_t)(pos.x + g.x), pos.y};
        // Stopping here relies on pens running from left to right; glyphs off the left side are
        // only skipped, as later ones may be visible.
        if (p.x > clip->x2 + reach)
            break;
        if (p.x + g.glyph.adv + reach < clip->x1)
            continue;
        d->color = colors ? (*colors)[g.at] : base;
        draw_shaped_glyph(ctx, d, p, &g.glyph);
    }
    d->color = base;
}

void lv_draw_label(lv_draw_ctx_t* draw_ctx, const lv_draw_label_dsc_t* dsc, const lv_area_t* coords,
                   const char* txt, void* hint)
{
    (void)hint;
    if (!txt || !txt[0] || !dsc->font || dsc->opa <= LV_OPA_MIN)
        return;
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, coords, draw_ctx->clip_area))
        return;
    // A working copy, because the line helpers change its colour while drawing.
    lv_draw_label_dsc_t d = *dsc;
    // With LV_TEXT_FLAG_EXPAND the limit is the largest coordinate, so lines aren't wrapped to the
    // label's width.
    lv_coord_t w = (dsc->flag & LV_TEXT_FLAG_EXPAND) ? LV_COORD_MAX : lv_area_get_width(coords);
    int32_t line_h = dsc->font->line_height + dsc->line_space;
    int32_t y = coords->y1 + dsc->ofs_y;
    const lv_area_t* clip_ori = draw_ctx->clip_area;
    // The blending calls clip against the context. This points to a local, so the old pointer must
    // be restored before returning; don't add an early return in between.
    draw_ctx->clip_area = &clip;
    lv_text_cmd_state_t cmd = LV_TEXT_CMD_STATE_WAIT;
    lv_color_t recolor = dsc->color;
    lv_text_align_t align = dsc->align;
    lv_base_dir_t base_dir = dsc->bidi_dir;
    // Resolved once from the whole text, so all lines share one alignment and base direction.
    lv_bidi_calculate_align(&align, &base_dir, txt);
    // Static to reuse their capacity between calls, which makes this function non-reentrant.
    static std::vector<lv_txt_glyph_t> s_line;
    static std::vector<lv_color_t> s_colors;
    uint32_t start = 0;
    while (txt[start] != '\0' && y <= clip.y2) {
        uint32_t len =
            _lv_txt_get_next_line(&txt[start], dsc->font, dsc->letter_space, w, nullptr, dsc->flag);
        if (y + line_h >= clip.y1) {
            const bool shaped = _lv_txt_line_is_shaped(&txt[start], len, base_dir);
            const bool recolored = shaped && (dsc->flag & LV_TEXT_FLAG_RECOLOR);
            if (recolored) {
                // line_colors() and _lv_txt_shape_line() both walk this line's commands from the
                // same starting state. The first gets a copy, so that only the second advances
                // cmd.
                lv_text_cmd_state_t from = cmd;
                line_colors(&d, &txt[start], len, &from, &recolor, &s_colors);
            }
            lv_coord_t lw = shaped
                                ? _lv_txt_shape_line(&txt[start], len, dsc->font, dsc->letter_space, base_dir,
                                                     dsc->flag, &cmd, &s_line)
                                : lv_txt_get_width(&txt[start], len, dsc->font, dsc->letter_space, dsc->flag);
            lv_point_t pos;
            pos.y = (lv_coord_t)y;
            if (align == LV_TEXT_ALIGN_CENTER)
                pos.x = (lv_coord_t)(coords->x1 + (lv_area_get_width(coords) - lw) / 2);
            else if (align == LV_TEXT_ALIGN_RIGHT)
                pos.x = (lv_coord_t)(coords->x2 - lw + 1);
            else
                pos.x = coords->x1;
            pos.x = (lv_coord_t)(pos.x + dsc->ofs_x);
            if (shaped)
                draw_shaped_line(draw_ctx, &d, s_line, recolored ? &s_colors : nullptr, pos, &clip);
            else
                draw_line_text(draw_ctx, &d, &txt[start], len, pos, &cmd, &recolor, &clip);
            if (dsc->decor & LV_TEXT_DECOR_UNDERLINE) {
                // One pixel thick, just below the baseline: 17 under the line's top for
                // line_height 20 and base_line 4. It uses the label's colour even under recoloured
                // text.
                lv_area_t u = {pos.x, (lv_coord_t)(y + dsc->font->line_height - dsc->font->base_line + 1),
                               (lv_coord_t)(pos.x + lw - 1), 0};
                u.y2 = u.y1;
                _lv_draw_fill(draw_ctx, &u, dsc->color, dsc->opa);
            }
        }
        start += len;
        y += line_h;
    }
    draw_ctx->clip_area = clip_ori;
}
