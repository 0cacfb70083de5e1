// DST, DSB and the maker's design files (".QVP", byte for byte a DST file):
// a 512-byte text header, then 3-byte records.
//
// The header check, the header writer, the record decoders, the block
// decoder into stitch words, and the DST writer.
//
// Threads: JudgeDstDsbHead, DstDecode, DsbDecode and GetFileSuffix work
// only on what they are given and may run on any thread (the PC link's data
// thread checks uploaded headers). SetDstDsbHeader and DecodeToDstFile call
// the busy-animation hook and run on the main-loop thread. The block decoder
// keeps state between the blocks of one file and runs on the main-loop
// thread only, and so does read_design_image, which drives it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t DST_HEADER_SIZE = 512;
constexpr uint32_t DST_BLOCK_SIZE = 512;
// a block buffer handed to CopyToMemory: the decoder shifts it by up to 2
constexpr uint32_t DST_BLOCK_BUFFER_SIZE = 514;
// most stitch words one CopyToMemory call writes (171 DSB records split
// three times, and the end word)
constexpr uint32_t COPY_BLOCK_MAX_WORDS = 171 * 8 + 1;

// The third byte of a DST record: its kind in bits 6 and 7 (bits 0 and 1
// set in every record written), all four high bits for the end record,
// which the file-end byte follows.
constexpr uint8_t DST_KIND_MASK = 0xC0;
constexpr uint8_t DST_KIND_STITCH = 0x00;
constexpr uint8_t DST_KIND_SEQUIN = 0x40;  // sequin mode on or off
constexpr uint8_t DST_KIND_JUMP = 0x80;    // a jump, or a sequin drop in sequin mode
constexpr uint8_t DST_KIND_COLOR = 0xC0;
constexpr uint8_t DST_END_MASK = 0xF0;
constexpr uint8_t DST_REC_STITCH = 0x03;
constexpr uint8_t DST_REC_SEQUIN = 0x43;
constexpr uint8_t DST_REC_JUMP = 0x83;
constexpr uint8_t DST_REC_COLOR = 0xC3;
constexpr uint8_t DST_REC_END = 0xF3;
constexpr uint8_t DST_FILE_END = 0x1A;

// True for the end record's third byte.
inline bool dst_is_end(uint8_t b3)
{
    return (b3 & DST_END_MASK) == DST_END_MASK;
}

// The design browser's file kinds, also the decoder's file_type.
enum QV_FILE_TYPE {
    FILE_DST = 0,
    FILE_DSB = 1,
    FILE_QVP = 2,
    FILE_LOGO = 3,   // a boot-logo image
    FILE_DIR = 4,    // a folder
    FILE_OTHER = 5,  // anything else: never decoded
};

// The header summary, all extents as magnitudes in 0.1 mm.
struct _FLOWER_INFO {
    int32_t st;     // stitch count
    int16_t co;     // colour count
    int32_t xp;     // extent towards +x
    int32_t xn;     // extent towards -x
    int32_t yp;     // extent towards +y
    int32_t yn;     // extent towards -y
    int32_t lastx;  // end point relative to the start
    int32_t lasty;
};

static_assert(sizeof(_FLOWER_INFO) == 32, "header summary size");
static_assert(offsetof(_FLOWER_INFO, xp) == 8 && offsetof(_FLOWER_INFO, lasty) == 28,
              "header summary layout");

// The last four characters of name, the three after the dot in upper case,
// NUL-terminated (suffix has room for 5). A name shorter than four
// characters gives "".
void GetFileSuffix(const char* name, char* suffix);

// Checks and reads a 512-byte header: 1 usable, -1 otherwise (the summary
// may then be partly filled).
int JudgeDstDsbHead(const uint8_t* header, _FLOWER_INFO* info);

// Writes the header fields from the summary into a 512-byte header that the
// caller has filled with blanks. Numbers wider than their field are written
// as the field's largest number.
void SetDstDsbHeader(const _FLOWER_INFO* info, uint8_t* header);

// ---- DST record bits ---------------------------------------------------------------------------

namespace dst_bits
{

struct xy8 {
    int8_t x;
    int8_t y;
};

// b1 and b2 share one bit pattern: b2 weighs three times b1.
constexpr xy8 low_weights(int b)
{
    int x = (b & 1) - (b >> 1 & 1) + 9 * ((b >> 2 & 1) - (b >> 3 & 1));
    int y = (b >> 7 & 1) - (b >> 6 & 1) + 9 * ((b >> 5 & 1) - (b >> 4 & 1));
    return xy8{(int8_t)x, (int8_t)y};
}

struct weight_table {
    xy8 v[256];
    constexpr weight_table() : v()
    {
        for (int b = 0; b < 256; b++)
            v[b] = low_weights(b);
    }
};

inline constexpr weight_table weights;

inline void decode(const uint8_t* r, int& x, int& y)
{
    const xy8 a = weights.v[r[0]];
    const xy8 b = weights.v[r[1]];
    const int b3 = r[2];
    x = a.x + 3 * b.x + 81 * ((b3 >> 2 & 1) - (b3 >> 3 & 1));
    y = a.y + 3 * b.y + 81 * ((b3 >> 5 & 1) - (b3 >> 4 & 1));
}

}  // namespace dst_bits

// x and y of one DST or maker-format record (kind bits not looked at).
inline void DstDecode(const uint8_t* record, int16_t* x, int16_t* y)
{
    int ix, iy;
    dst_bits::decode(record, ix, iy);
    *x = (int16_t)ix;
    *y = (int16_t)iy;
}

// x and y of one DSB record; a control byte whose high nibble is not 8, A,
// C or E gives (0, 0).
void DsbDecode(const uint8_t* record, int16_t* x, int16_t* y);

// Decodes block block_number (0 = the header) of a design file of file_size
// bytes from a DST_BLOCK_BUFFER_SIZE buffer into stitch words at *cursor and
// advances *cursor. The blocks of one file go in order from 0. Result: 1 more
// blocks needed, 0 the end word was written, -1 unknown file_type.
// At most COPY_BLOCK_MAX_WORDS words are written; the caller makes room.
int CopyToMemory(int file_type, uint16_t** cursor, uint8_t* block, uint32_t block_number, uint32_t file_size);
// The same, writing nothing at or past limit: -2 when the words of the block
// do not fit (the file cannot be decoded into that room).
int CopyToMemory(int file_type, uint16_t** cursor, const uint16_t* limit, uint8_t* block,
                 uint32_t block_number, uint32_t file_size);

// Reads a whole design file image of size bytes into at most cap stitch
// words at out: header check, then every block, calling the busy-animation
// hook once a block. Result: the number of words
// written, end word included; -1 when the file is refused (too short, bad
// header, unknown type), -2 when it does not fit into cap words.
long read_design_image(int file_type, const uint8_t* file, uint32_t size, uint16_t* out, uint32_t cap);

// The three bytes of one DST record for the step (x, y), kind bits not
// set; a coordinate outside -121..121 sets no bits.
void get_code(int x, int y, uint8_t* b1, uint8_t* b2, uint8_t* b3);

// Encodes the stitch words from *start up to the end word (included) or up
// to end into DST records at out and advances *start. Returns the number of
// bytes written (the end record 00 00 F3 is followed by 0x1A).
long DecodeToDstFile(uint16_t** start, const uint16_t* end, uint8_t* out);
// The same, writing at most out_size bytes: -1 when out is too small.
long DecodeToDstFile(uint16_t** start, const uint16_t* end, uint8_t* out, size_t out_size);
