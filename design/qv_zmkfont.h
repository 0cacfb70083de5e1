// Lettering fonts and the lettering work memory.
//
// A font file (little-endian) is a 512-byte header, a character map of
// 8-byte entries at offset 512 and glyph records of signed 16-bit words:
// word 0 the record's length in bytes, word 1 the stroke count, then the
// strokes. A point is three words (kind, x, y); coordinates are font units,
// x to the right, y downwards, the line y = m_High the bottom reference
// line. Point lists are control polygons of cubic Bezier chains (3k+1
// points). A running-outline stroke (kind 3) is n, then n points; a satin
// stroke is a, a lead-path points, c, c points of rail 1, c points of rail 2.
//
// Threads: main-loop thread only (the lettering window and its builder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "design/qv_zmkcurve.h"
#include "machine/qv_rect.h"

enum E_FONT_TYPE {
    e_zmk0 = 0,
    e_zmk1,
    e_zmk2,
    e_zmk3,  // the running-outline font
    e_zmk4,
    e_zmk5,
    e_zmk6,
    e_zmk7,
    e_zmk8,  // Chinese
    e_zmk9,  // Arabic
    e_zmk10  // Cyrillic
};
constexpr int ZMK_FONT_KINDS = 11;
constexpr int ZMK_FONT_NAME_SLOT = 10;

// File name of each kind, without extension.
// clang-format off
inline constexpr char g_zmk_font_names[ZMK_FONT_KINDS][ZMK_FONT_NAME_SLOT] = {
    "ZMKN_0", "ZMKN_1", "ZMKN_2", "ZMKN_3", "ZMKN_4", "ZMKN_5", "ZMKN_6", "ZMKN_7",
    "ZMK_CHI", "ZMK_ARA", "ZMK_RUS",
};
// clang-format on

// The file header; the layout builder reads the same bytes as FONT_FILE_HEADER.
struct CEFontHeader {
    uint32_t m_Font;
    uint32_t m_Size;  // at least 512 for the scrambled form to be recognised
    uint32_t m_CharNum;
    uint32_t m_Coordinate;
    uint32_t m_High;  // em height in font units: the reference line and base of scaling
    uint32_t m_Width;
    uint32_t m_Type;
    uint32_t m_cipher;  // 0 plain, otherwise map and glyphs stored scrambled
    uint8_t reserve[480];
};

struct FONT_FILE_HEADER {
    int32_t font;
    int32_t size;
    int32_t char_num;
    int32_t coordinate;
    int32_t high;
    int32_t width;
    int32_t type;
    int32_t cipher;
    uint8_t reserve[480];
};

struct FONT_MAP_TABLE {
    int32_t character;  // one UTF-16 code unit
    int32_t position;   // byte offset of the glyph record in the file
};

constexpr uint32_t ZMK_HEADER_SIZE = 512;
constexpr uint32_t ZMK_GLYPH_MAX = 32768;
constexpr uint32_t ZMK_MAP_MAX = 4096;

static_assert(sizeof(CEFontHeader) == ZMK_HEADER_SIZE && sizeof(FONT_FILE_HEADER) == ZMK_HEADER_SIZE,
              "font header size");
static_assert(offsetof(CEFontHeader, m_High) == 16 && offsetof(CEFontHeader, m_cipher) == 28,
              "font header layout");
static_assert(sizeof(FONT_MAP_TABLE) == 8, "font map entry size");

// ---- lettering work memory ---------------------------------------------------------------------

constexpr uint32_t ZMK_MEM_SIZE = 16777216;
constexpr uint32_t ZMK_LOAD_MEM_SIZE = 159744;
constexpr uint32_t ZMK_FILE_BUFF_SIZE = 1048576;
constexpr uint32_t ZMK_EMB_BUFF_SIZE = 7340032;
constexpr uint32_t ZMK_DATA_BUFF_SIZE = 32768;
constexpr uint32_t ZMK_BORROW_BUFF_SIZE = 73728;
constexpr uint32_t ZMK_STI_BUFF_SIZE = 114688;
constexpr uint32_t ZMK_STN_BUFF_SIZE = 114688;
constexpr uint32_t ZMK_LIST_BUFF_SIZE = 49152;  // ctrl1, ctrl2, temp1, temp2, jump
constexpr uint32_t ZMK_RET_BUFF_SIZE = 32768;   // ret1, ret2
constexpr uint32_t ZMK_LIST_POINTS = ZMK_LIST_BUFF_SIZE / sizeof(SPOINTS);  // 4096
constexpr uint32_t ZMK_STN_POINTS = ZMK_STN_BUFF_SIZE / sizeof(SPOINTS);    // 9557

extern uint8_t* g_zmk_file_buff;    // the loaded font file
extern uint8_t* g_zmk_emb_buff;     // the finished lettering design
extern uint8_t* g_zmk_data_buff;    // the glyph being built
extern uint8_t* g_zmk_image_buff;   // after a build: the preview picture (same address)
extern uint8_t* g_zmk_borrow_buff;  // assembly of the per-character images
extern uint8_t* g_zmk_sti_buff;     // stitch list of one character
extern uint8_t* g_zmk_stn_buff;     // generated points of one character
extern uint8_t* g_zmk_ctrl1_buff;   // scratch lists of the stroke generators
extern uint8_t* g_zmk_ctrl2_buff;
extern uint8_t* g_zmk_temp1_buff;
extern uint8_t* g_zmk_temp2_buff;
extern uint8_t* g_zmk_jump_buff;  // points of a jump path
extern uint8_t* g_zmk_ret1_buff;  // staging of the header, the map and one glyph
extern uint8_t* g_zmk_ret2_buff;
extern uint8_t* g_zmk_ret3_buff;
extern uint8_t* g_zmk_load_image_buff;  // the 125 x 153 thumbnail of a stored design

// Clears both areas and carves the first into the areas above (the first
// must hold ZMK_MEM_SIZE bytes, the second becomes the thumbnail).
void init_zmk_mem(uint8_t* zmk_mem, uint32_t zmk_mem_size, uint8_t* load_zmk_mem, uint32_t load_zmk_mem_size);

// ---- the lettering request ---------------------------------------------------------------------

struct _ZMK_PARAM {
    uint8_t character[201];  // UTF-16LE code units, ended by a zero unit
    uint8_t zmk_type;        // font kind 0 to 10
    uint16_t height;         // letter height, 0.1 mm
    uint16_t gap;            // extra space between characters, 0.1 mm
    uint8_t density;         // satin spacing, 0.1 mm
    int8_t angle;            // slant, degrees
    int8_t improve;          // pull compensation, 0.1 mm
    uint8_t marginbottom;    // underlay inset, 0.1 mm
    uint8_t envelopetype;
    uint8_t color;  // 1: a colour change after every character
    uint8_t zmk_language;
    uint8_t reserved;
    uint16_t char_num;
};

static_assert(sizeof(_ZMK_PARAM) == 216, "lettering request size");
static_assert(offsetof(_ZMK_PARAM, height) == 202 && offsetof(_ZMK_PARAM, density) == 206 &&
                  offsetof(_ZMK_PARAM, color) == 211 && offsetof(_ZMK_PARAM, char_num) == 214,
              "lettering request layout");

extern _ZMK_PARAM g_zmk_param;

// Zeroes the request, then height 200, density 5, marginbottom 9, envelopetype 1.
void init_zmk_param(_ZMK_PARAM* zmk_param);

// ---- fonts -------------------------------------------------------------------------------------

// Loads the font file of a kind from a folder (a system path ending with
// '/') into the font area and prepares it. False when the work memory is not
// set up or the file cannot be opened, is larger than the font area or has
// no room for its header and map; the font area then keeps what it had.
bool load_zmk_file_ex_new(const std::string& dir_zmk, int type_zmk);

// Restores a scrambled font in place; plain fonts (m_cipher 0), and files
// too short for their header and map, are left untouched. The scrambling is
// its own inverse: run on a plain image with m_cipher set, it scrambles.
void DecodezmkFile(uint8_t* data, uint32_t file_size);

uint8_t* get_zmk_file();
uint8_t* get_zmk_image();
// Bytes of the loaded font file (0 before a load).
uint32_t get_zmk_file_size();

// Copies fsize bytes of the loaded font from byte fappoint.
void get_appoin_zmk_file_data(uint8_t* prbuff, uint32_t fappoint, uint32_t fsize);

// The record of the glyph of a code within the loaded font, the last map
// entry that holds it: its position and length, false when the map does not
// hold the code or the record does not lie within the file.
bool zmk_find_glyph(const FONT_FILE_HEADER* f_head, const FONT_MAP_TABLE* f_mapped, int code,
                    uint32_t* position, uint32_t* length);

// The first point of the glyph of code `font` (kind 1, x and y in font
// units from words 4 and 5), its record copied into rbuff. A code the map
// does not hold leaves *point unchanged.
void GetFontFirstPoint(const FONT_FILE_HEADER* f_head, const FONT_MAP_TABLE* f_mapped, uint8_t* rbuff,
                       int font, SPOINTS* point);

// ---- preview placement -------------------------------------------------------------------------

struct _ZMK_IMAGE {
    uint32_t rate;       // picture pixels per 0.1 mm, 20 fraction bits
    uint32_t col_times;  // colour changes met by the preview drawer
    float sx_float;      // margins that centre the design, pixels
    float sy_float;
    RECT scr_rect;    // the picture area
    POINT start_pos;  // running needle position of the preview drawer
    uint32_t* img_addr;
    uint32_t img_size;  // bytes, width x height x 4
};

static_assert(offsetof(_ZMK_IMAGE, scr_rect) == 16 && offsetof(_ZMK_IMAGE, img_addr) == 40,
              "lettering picture layout");

extern _ZMK_IMAGE g_zmk_image;
extern _ZMK_IMAGE g_load_zmk_image;

// Places a design embx x emby (0.1 mm) in a picture of xs x ys pixels on the
// preview area, respectively the thumbnail area, and clears the picture.
void init_zmk_image(_ZMK_IMAGE* zmk_image, int xs, int ys, uint16_t embx, uint16_t emby);
void init_zmk_load_image(_ZMK_IMAGE* zmk_image, int xs, int ys, uint16_t embx, uint16_t emby);

// ---- reading glyph records ---------------------------------------------------------------------

// Walks the words of a glyph record in order, never past its length.
struct zmk_words {
    const uint8_t* rec;
    uint32_t len;  // bytes
    uint32_t off;  // byte offset of the next word

    zmk_words(const uint8_t* r, uint32_t l) : rec(r), len(l), off(0) {}
    bool next(int* w)
    {
        if (off + 2 > len)
            return false;
        int16_t v;
        memcpy(&v, rec + off, 2);
        off += 2;
        *w = v;
        return true;
    }
    // n points (kind word skipped), scaled by ratio; false when they run
    // past the record or past cap
    bool points(int n, float ratio, SPOINTS* out, int cap)
    {
        if (n < 0 || n > cap || off + 6ull * n > len)
            return false;
        for (int i = 0; i < n; i++) {
            int16_t v[3];
            memcpy(v, rec + off, 6);
            off += 6;
            out[i].func_type = 0;
            out[i].x = v[1] * ratio;
            out[i].y = v[2] * ratio;
        }
        return true;
    }
};

// A reader over a glyph record, after its length word, bounded by that
// length and by the glyph area.
inline zmk_words zmk_record(const uint8_t* rec)
{
    uint16_t len;
    memcpy(&len, rec, 2);
    zmk_words rd(rec, len < ZMK_GLYPH_MAX ? len : ZMK_GLYPH_MAX);
    int skip;
    rd.next(&skip);
    return rd;
}
