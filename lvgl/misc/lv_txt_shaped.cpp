// Lines of right-to-left text.
//
// Threads: the toolkit's thread only.
#include "lv_txt_shaped.h"

#include <string>

namespace
{

// A line without what is not laid out, and where each of its bytes came from.
struct clean_text {
    // Shaping offsets count bytes in this string, so they must go through from before they are
    // used on the source text.
    std::string text;
    std::vector<uint32_t> from;  // byte of the source for each byte of text, and the end
};

bool is_break(char c)
{
    return c == '\n' || c == '\r';
}

// With keep_breaks false the line breaks go too.
void clean(const char* txt, uint32_t len, lv_text_flag_t flag, lv_text_cmd_state_t* cmd, bool keep_breaks,
           clean_text* c)
{
    c->text.clear();
    c->from.clear();
    lv_text_cmd_state_t fresh = LV_TEXT_CMD_STATE_WAIT;
    if (!cmd)
        cmd = &fresh;
    uint32_t i = 0;
    while (i < len && txt[i]) {
        const uint32_t at = i;
        const uint32_t letter = _lv_txt_encoded_next(txt, &i);
        if ((flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(cmd, letter))
            continue;
        if (!keep_breaks && is_break(txt[at]))
            continue;
        // Copies the letter's bytes as they are; the check against len matters when decoding ran
        // past the end of the range.
        for (uint32_t k = at; k < i && k < len; k++) {
            c->text.push_back(txt[k]);
            c->from.push_back(k);
        }
    }
    c->from.push_back(LV_MIN(i, len));
}

// Work buffers reused by both functions below, each of which overwrites them.
clean_text s_clean;
std::vector<lv_bidi_run_t> s_runs;
std::vector<lv_font_shaped_glyph_t> s_glyphs;

}  // namespace

lv_coord_t _lv_txt_shape_line(const char* txt, uint32_t len, const lv_font_t* font, lv_coord_t letter_space,
                              lv_base_dir_t base_dir, lv_text_flag_t flag, lv_text_cmd_state_t* cmd,
                              std::vector<lv_txt_glyph_t>* out)
{
    out->clear();
    if (!txt || !font)
        return 0;
    clean(txt, len, flag, cmd, false, &s_clean);
    const char* line = s_clean.text.c_str();
    if (base_dir == LV_BASE_DIR_AUTO)
        base_dir = _lv_bidi_detect_base_dir(line);
    _lv_bidi_line_runs(line, (uint32_t)s_clean.text.size(), base_dir, &s_runs);
    int32_t x = 0, trail = 0;
    for (const lv_bidi_run_t& r : s_runs) {
        _lv_font_shape_run(font, line, (uint32_t)s_clean.text.size(), r.start, r.len, r.rtl, &s_glyphs);
        int32_t cluster_w = 0;
        for (size_t i = 0; i < s_glyphs.size(); i++) {
            const lv_font_shaped_glyph_t& g = s_glyphs[i];
            // The glyph's cluster is an offset in the cleaned line; from turns it back into one in
            // txt.
            out->push_back({g, s_clean.from[g.cluster], x});
            x += g.adv;
            cluster_w += g.adv;
            trail = 0;
            // Glyphs of one cluster, such as a letter and its marks, must not be spaced apart, so
            // spacing waits until the next glyph belongs to another cluster.
            const bool cluster_ends = i + 1 == s_glyphs.size() || s_glyphs[i + 1].cluster != g.cluster;
            if (cluster_ends && cluster_w > 0 && letter_space != 0) {
                x += letter_space;
                trail = letter_space;
            }
            if (cluster_ends)
                cluster_w = 0;
        }
    }
    // Takes off the spacing after the last cluster: widths 10 and 12 with spacing 2 reach x = 26,
    // giving 24.
    return (lv_coord_t)LV_MAX(0, x - trail);
}

void _lv_txt_shaped_advances(const char* txt, uint32_t len, const lv_font_t* font, lv_text_flag_t flag,
                             std::vector<int32_t>* adv)
{
    adv->assign((size_t)len + 1, 0);
    if (!txt || !font)
        return;
    // Breaks are kept here because the loop below needs them to find the paragraphs.
    clean(txt, len, flag, nullptr, true, &s_clean);
    const std::string& t = s_clean.text;
    for (size_t par = 0; par < t.size();) {
        size_t end = par;
        while (end < t.size() && !is_break(t[end]))
            end++;
        // Each paragraph is shaped as a string of its own, so its offsets start at 0 and par is
        // added back below.
        const std::string p = t.substr(par, end - par);
        _lv_bidi_line_runs(p.c_str(), (uint32_t)p.size(), _lv_bidi_detect_base_dir(p.c_str()), &s_runs);
        for (const lv_bidi_run_t& r : s_runs) {
            _lv_font_shape_run(font, p.c_str(), (uint32_t)p.size(), r.start, r.len, r.rtl, &s_glyphs);
            // Summed because a cluster may have several glyphs; the total lands on its first
            // source byte, and entries never touched remain 0.
            for (const lv_font_shaped_glyph_t& g : s_glyphs)
                (*adv)[s_clean.from[par + g.cluster]] += g.adv;
        }
        // Steps over the break character, whose advance stays 0.
        par = end + 1;
    }
}
