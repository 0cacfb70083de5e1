// Lettering font files: loading into the font area, the scrambled form,
// and glyph lookups in the loaded font.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "design/qv_zmkfont.h"
#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

// Reads a whole font file into the shared font area, restores it there and finds glyph records in
// it by character code. Loading must succeed first: it sets s_file_size, against which
// zmk_find_glyph checks a record, so with a size of 0 no glyph is found. The map and the glyphs
// are restored with two different keystreams, both started from one byte computed from the header,
// which stays unscrambled itself.
constexpr size_t ZMK_PATH_MAX = 255;

uint32_t s_file_size = 0;

// ---- the scrambled form: a keystream XORed over the map and over the glyphs --------------------

uint8_t GetRefCipher(const CEFontHeader& h)
{
    // Uses only header fields, which the scrambling leaves alone, so both directions arrive at the
    // same byte. Overflow wraps and the cast keeps the low 8 bits.
    return (uint8_t)(h.m_cipher * 131u + h.m_CharNum * 7u + h.m_High + (h.m_Size >> 8));
}

void ClearCipherTable(uint8_t* table, uint32_t len, uint8_t sel)
{
    for (uint32_t i = 0; i < len; i++)
        table[i] ^= (uint8_t)(sel + i * 167u + (i >> 8));
}

void ClearCipherData(uint8_t* data, uint32_t len, uint8_t sel)
{
    // The fixed upper bits keep the state from being zero when sel is 0; a zero state would stay
    // zero and leave the data unchanged.
    uint32_t s = 0x9E370000u | sel;
    for (uint32_t i = 0; i < len; i++) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        data[i] ^= (uint8_t)(s >> 11);
    }
}

// The header and map of a font image of size bytes fit in it.
bool map_fits(const CEFontHeader& h, uint64_t size)
{
    // 100 characters need 512 + 800 = 1312 bytes. The 64-bit product keeps a huge count from
    // wrapping to a small sum.
    return size >= ZMK_HEADER_SIZE && h.m_CharNum <= ZMK_MAP_MAX &&
           ZMK_HEADER_SIZE + 8ull * h.m_CharNum <= size;
}

bool read_header(FILE* f, CEFontHeader* h)
{
    if (fread(h, sizeof(*h), 1, f) != 1)
        return false;
    // Rewinds because the loader then reads the file again from byte 0, header included.
    return fseek(f, 0, SEEK_SET) == 0;
}

int16_t word_at(const uint8_t* p)
{
    int16_t w;
    memcpy(&w, p, 2);
    return w;
}

}  // namespace

void DecodezmkFile(uint8_t* data, uint32_t file_size)
{
    if (file_size < ZMK_HEADER_SIZE)
        return;
    CEFontHeader h;
    memcpy(&h, data, sizeof(h));
    // The header keeps m_cipher after decoding, so a second call on the same image would scramble
    // it again; the loader calls this once per load.
    if (h.m_Size < ZMK_HEADER_SIZE || h.m_cipher == 0 || ZMK_HEADER_SIZE + 8ull * h.m_CharNum > file_size)
        return;
    const uint8_t sel = GetRefCipher(h);
    const uint32_t map_bytes = 8 * h.m_CharNum;
    ClearCipherTable(data + ZMK_HEADER_SIZE, map_bytes, sel);
    ClearCipherData(data + ZMK_HEADER_SIZE + map_bytes, file_size - ZMK_HEADER_SIZE - map_bytes, sel);
}

bool load_zmk_file_ex_new(const std::string& dir_zmk, int type_zmk)
{
    if (!g_zmk_file_buff || type_zmk < 0 || type_zmk >= ZMK_FONT_KINDS)
        return false;
    const std::string path = dir_zmk + g_zmk_font_names[type_zmk];
    if (path.size() > ZMK_PATH_MAX) {
        log::d("load_zmk_file_ex_new: path too long: %s", path.c_str());
        return false;
    }
    const std::string sys = qv_path(path);
    struct stat st;
    if (stat(sys.c_str(), &st) != 0)
        return false;
    FILE* f = fopen(sys.c_str(), "rb");
    if (!f)
        return false;
    const uint64_t size = (uint64_t)st.st_size;
    CEFontHeader h;
    // These checks come before the font area is written, so a refused file leaves the earlier font
    // usable.
    if (size > ZMK_FILE_BUFF_SIZE || !read_header(f, &h) || !map_fits(h, size)) {
        log::d("load_zmk_file_ex_new: %s is not a font that fits the font area (%llu bytes)", path.c_str(),
               (unsigned long long)size);
        fclose(f);
        return false;
    }
    const bool ok = fread(g_zmk_file_buff, (size_t)size, 1, f) == 1;
    fclose(f);
    // A short read may have overwritten part of the area, so the size drops to 0 and lookups fail.
    s_file_size = ok ? (uint32_t)size : 0;
    if (ok)
        DecodezmkFile(g_zmk_file_buff, (uint32_t)size);
    return ok;
}

uint8_t* get_zmk_file()
{
    return g_zmk_file_buff;
}

uint32_t get_zmk_file_size()
{
    return s_file_size;
}

void get_appoin_zmk_file_data(uint8_t* prbuff, uint32_t fappoint, uint32_t fsize)
{
    memcpy(prbuff, g_zmk_file_buff + fappoint, fsize);
}

bool zmk_find_glyph(const FONT_FILE_HEADER* f_head, const FONT_MAP_TABLE* f_mapped, int code,
                    uint32_t* position, uint32_t* length)
{
    int found = -1;
    const int n = f_head->char_num < 0 ? 0 : f_head->char_num;
    for (int i = 0; i < n && i < (int)ZMK_MAP_MAX; i++) {
        if (f_mapped[i].character == code)
            found = i;
    }
    if (found < 0)
        return false;
    const int64_t pos = f_mapped[found].position;
    // Leaves room for the length and stroke count words before the length is read.
    if (pos < ZMK_HEADER_SIZE || pos + 4 > s_file_size)
        return false;
    // The cast makes the length unsigned, so a record of 40000 bytes does not turn negative.
    const uint32_t len = (uint16_t)word_at(g_zmk_file_buff + pos);
    if (len < 4 || pos + len > s_file_size)
        return false;
    *position = (uint32_t)pos;
    *length = len;
    return true;
}

void GetFontFirstPoint(const FONT_FILE_HEADER* f_head, const FONT_MAP_TABLE* f_mapped, uint8_t* rbuff,
                       int font, SPOINTS* point)
{
    uint32_t pos, len;
    // Words 4 and 5 occupy bytes 8 to 11, hence at least 12 bytes.
    if (!zmk_find_glyph(f_head, f_mapped, font, &pos, &len) || len < 12)
        return;
    get_appoin_zmk_file_data(rbuff, pos, len < ZMK_GLYPH_MAX ? len : ZMK_GLYPH_MAX);
    point->func_type = 1;
    point->x = word_at(rbuff + 8);
    point->y = word_at(rbuff + 10);
}
