// Text layout.
//
// Threads: the toolkit's thread only.
#include "lv_txt.h"

#include <cstring>
#include <vector>

#include "lv_txt_shaped.h"

// Text is decoded letter by letter, gathered into words that fit a width, and joined into lines
// whose widths and heights are then added up. lv_txt_get_size alternates between
// _lv_txt_get_next_line, which finds where a line ends, and lv_txt_get_width, which measures it.
// Text with right-to-left letters takes its widths from the shaping code instead of from single
// glyphs. Recolour commands are tracked by a small state machine that starts afresh on every line.
#define NO_BREAK_FOUND UINT32_MAX
static const char s_break_chars[] = " ,.;:-_)]}";

uint32_t _lv_txt_encoded_next(const char* txt, uint32_t* i)
{
    auto* s = (const uint8_t*)txt;
    uint32_t c = s[*i];
    // At the end of the text *i stays put, so looking ahead never steps over the terminator.
    if (c == 0)
        return 0;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra <= 0) {  // ASCII, or a stray byte taken as it is
        (*i)++;
        return c;
    }
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further bytes. C3
    // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t r = c & (0x3F >> extra);
    for (int k = 1; k <= extra; k++) {
        uint8_t b = s[*i + (uint32_t)k];
        // A broken sequence yields its lead byte alone and advances by one. The terminator fails
        // this test too, so a cut-off letter at the end is not read past.
        if ((b & 0xC0) != 0x80) {
            (*i)++;
            return c;
        }
        r = (r << 6) | (b & 0x3F);
    }
    *i += (uint32_t)extra + 1;
    return r;
}

uint32_t _lv_txt_get_encoded_length(const char* txt)
{
    uint32_t n = 0, i = 0;
    while (txt[i] != '\0') {
        _lv_txt_encoded_next(txt, &i);
        n++;
    }
    return n;
}

// In "#ff0000 red#" the first # opens the parameter, the space ends it, and the last # closes the
// command; only "red" gives false. In "##" the second # returns to waiting and gives false, so one
// # is drawn.
bool _lv_txt_is_cmd(lv_text_cmd_state_t* state, uint32_t c)
{
    bool ret = false;
    if (c == (uint32_t)LV_TXT_COLOR_CMD[0]) {
        if (*state == LV_TEXT_CMD_STATE_WAIT) {
            *state = LV_TEXT_CMD_STATE_PAR;
            ret = true;
        } else if (*state == LV_TEXT_CMD_STATE_PAR) {
            *state = LV_TEXT_CMD_STATE_WAIT;
        } else if (*state == LV_TEXT_CMD_STATE_IN) {
            *state = LV_TEXT_CMD_STATE_WAIT;
            ret = true;
        }
    }
    if (*state == LV_TEXT_CMD_STATE_PAR) {
        if (c == ' ')
            *state = LV_TEXT_CMD_STATE_IN;
        ret = true;
    }
    return ret;
}

static bool is_break_char(uint32_t letter)
{
    // Zero is excluded because strchr would match the terminator of the list.
    return letter < 0x80 && letter && strchr(s_break_chars, (int)letter);
}

// One word (up to and including a break character) that fits max_width;
// force breaks an over-long first word where it stops fitting. adv: the
// shaped advance of each letter by byte (null: the font's own widths).
static uint32_t next_word(const char* txt, const lv_font_t* font, lv_coord_t letter_space,
                          lv_coord_t max_width, lv_text_flag_t flag, lv_coord_t* word_w,
                          lv_text_cmd_state_t* cmd_state, bool force, const int32_t* adv)
{
    if (txt == nullptr || txt[0] == '\0')
        return 0;
    // i is the current letter, i_next the one after it and i_next_next the byte after that; the
    // lookahead lets the font width depend on the following letter.
    uint32_t i = 0, i_next = 0, i_next_next = 0;
    uint32_t letter_next = 0;
    int32_t cur_w = 0;
    uint32_t word_len = 0;
    uint32_t break_index = NO_BREAK_FOUND;
    uint32_t letter = _lv_txt_encoded_next(txt, &i_next);
    i_next_next = i_next;
    while (txt[i] != '\0') {
        letter_next = _lv_txt_encoded_next(txt, &i_next_next);
        word_len++;
        if ((flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(cmd_state, letter)) {
            i = i_next;
            i_next = i_next_next;
            letter = letter_next;
            continue;
        }
        int32_t letter_w = adv ? adv[i] : lv_font_get_glyph_width(font, letter, letter_next);
        cur_w += letter_w;
        // Letters without width get no spacing.
        if (letter_w > 0)
            cur_w += letter_space;
        // The spacing after the last letter does not count against the width. Only the first
        // letter that does not fit is noted; the walk goes on to the end of the word.
        if (break_index == NO_BREAK_FOUND && (cur_w - letter_space) > max_width)
            break_index = i;
        if (letter == '\n' || letter == '\r' || is_break_char(letter)) {
            if (i == 0 && break_index == NO_BREAK_FOUND && word_w)
                *word_w = (lv_coord_t)cur_w;
            // The break character is left for the next call, where it is a word of its own: "ab,"
            // gives 2, then 1.
            word_len--;
            break;
        }
        if (word_w && break_index == NO_BREAK_FOUND)
            *word_w = (lv_coord_t)cur_w;
        i = i_next;
        i_next = i_next_next;
        letter = letter_next;
    }
    if (break_index == NO_BREAK_FOUND) {
        // Steps over a lone break character, or over the \r of "\r\n" so that the caller finds the
        // \n and ends the line there.
        if (word_len == 0 || (letter == '\r' && letter_next == '\n'))
            i = i_next;
        return i;
    }
    if (force)
        return break_index;
    // The word does not fit after others on the line, so it reports no width and moves to the next
    // line whole.
    if (word_w)
        *word_w = 0;
    return 0;
}

uint32_t _lv_txt_get_next_line(const char* txt, const lv_font_t* font, lv_coord_t letter_space,
                               lv_coord_t max_width, lv_coord_t* used_width, lv_text_flag_t flag)
{
    if (used_width)
        *used_width = 0;
    if (txt == nullptr || txt[0] == '\0' || font == nullptr)
        return 0;
    int32_t line_w = 0;
    if (flag & (LV_TEXT_FLAG_EXPAND | LV_TEXT_FLAG_FIT)) {
        uint32_t i = 0;
        while (txt[i] != '\n' && txt[i] != '\r' && txt[i] != '\0')
            i++;
        if (txt[i] != '\0')
            i++;
        if (used_width)
            *used_width = lv_txt_get_width(txt, i, font, letter_space, flag);
        return i;
    }
    // right-to-left text is measured as shaped, up to the end of its paragraph
    uint32_t par_len = 0;
    bool high = false;  // a byte that may start a right-to-left letter
    // Hebrew starts at U+0590, encoded D6 90, and later letters have lead bytes at least as high,
    // so plain Latin text skips the costlier search.
    for (; txt[par_len] != '\0' && txt[par_len] != '\n' && txt[par_len] != '\r'; par_len++)
        high = high || (uint8_t)txt[par_len] >= 0xD6;
    static std::vector<int32_t> s_adv;
    const int32_t* adv = nullptr;
    if (high && _lv_bidi_has_rtl(txt, par_len)) {
        _lv_txt_shaped_advances(txt, par_len, font, flag, &s_adv);
        s_adv.resize(s_adv.size() + 4, 0);  // the letters next_word looks ahead at
        adv = s_adv.data();
    }
    // Kept across the words of the line, since a coloured stretch may span several of them.
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    uint32_t i = 0;
    int32_t max_w = max_width;
    while (txt[i] != '\0' && max_w > 0) {
        lv_coord_t word_w = 0;
        uint32_t advance = next_word(&txt[i], font, letter_space, (lv_coord_t)max_w, flag, &word_w,
                                     &cmd_state, i == 0, adv && i <= par_len ? adv + i : nullptr);
        max_w -= word_w;
        line_w += word_w;
        if (advance == 0)
            break;
        i += advance;
        // The line was empty and its break is already consumed; going on would join it with the
        // next line.
        if (txt[0] == '\n' || txt[0] == '\r')
            break;
        if (txt[i] == '\n' || txt[i] == '\r') {
            i++;
            break;
        }
    }
    // Nothing fitted, or max_width is not positive. One letter is taken anyway, so that callers
    // looping over lines move forward.
    if (i == 0) {
        uint32_t tmp = 0;
        _lv_txt_encoded_next(txt, &tmp);
        i = tmp;
    }
    if (used_width)
        *used_width = (lv_coord_t)line_w;
    return i;
}

lv_coord_t lv_txt_get_width(const char* txt, uint32_t length, const lv_font_t* font, lv_coord_t letter_space,
                            lv_text_flag_t flag)
{
    if (txt == nullptr || font == nullptr || txt[0] == '\0')
        return 0;
    if (_lv_bidi_has_rtl(txt, length)) {
        static std::vector<lv_txt_glyph_t> s_line;
        return _lv_txt_shape_line(txt, length, font, letter_space, LV_BASE_DIR_AUTO, flag, nullptr, &s_line);
    }
    uint32_t i = 0;
    int32_t width = 0;
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    while (i < length && txt[i] != '\0') {
        uint32_t letter = _lv_txt_encoded_next(txt, &i);
        uint32_t j = i;
        // Peeks at the following letter through a copy, leaving i in place.
        uint32_t letter_next = _lv_txt_encoded_next(txt, &j);
        if ((flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(&cmd_state, letter))
            continue;
        int32_t cw = lv_font_get_glyph_width(font, letter, letter_next);
        if (cw > 0)
            width += cw + letter_space;
    }
    // Spacing belongs between letters only: three letters of 10 with spacing 2 add up to 36, less
    // 2 is 34.
    if (width > 0)
        width -= letter_space;
    return (lv_coord_t)width;
}

void lv_txt_get_size(lv_point_t* size_res, const char* text, const lv_font_t* font, lv_coord_t letter_space,
                     lv_coord_t line_space, lv_coord_t max_width, lv_text_flag_t flag)
{
    size_res->x = 0;
    size_res->y = 0;
    if (text == nullptr || font == nullptr)
        return;
    if (flag & LV_TEXT_FLAG_EXPAND)
        max_width = LV_COORD_MAX;
    uint32_t line_start = 0, new_line_start = 0;
    int32_t letter_height = lv_font_get_line_height(font);
    int32_t y = 0, x = 0;
    while (text[line_start] != '\0') {
        new_line_start +=
            _lv_txt_get_next_line(&text[line_start], font, letter_space, max_width, nullptr, flag);
        // Heights are 16-bit, so lines that would exceed INT16_MAX are left out.
        if (y + letter_height + line_space > INT16_MAX)
            break;
        y += letter_height + line_space;
        int32_t len =
            lv_txt_get_width(&text[line_start], new_line_start - line_start, font, letter_space, flag);
        x = LV_MAX(len, x);
        line_start = new_line_start;
    }
    // A break at the very end opens one more, empty line.
    if (line_start != 0 && (text[line_start - 1] == '\n' || text[line_start - 1] == '\r'))
        y += letter_height + line_space;
    // Empty text is one line high. Otherwise the gap below the last line goes: two lines of 20
    // with a gap of 4 give 48 - 4 = 44.
    if (y == 0)
        y = letter_height;
    else
        y -= line_space;
    size_res->x = (lv_coord_t)x;
    size_res->y = (lv_coord_t)y;
}
