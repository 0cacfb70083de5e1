// Boot-logo files to BMP thumbnails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/qv_logo_bmp.h"
#include "tests/common/test_root.h"

namespace
{

// Checks ConvertLogoToBmp from both ends: z_file builds the input byte by byte, the converter
// writes a BMP under /tmp, and read_bmp splits that into header and pixels for comparison. The
// cases cover scaling to fit a box, the mapping from index to colour for types 1 and 3, and input
// or output that must be refused. u32 copies a value in the machine's own byte order, which has to
// be little-endian to match the bytes spelled out in the short-header case.
std::string u32(uint32_t v)
{
    return std::string((const char*)&v, 4);
}

// A ".z" file: header, the given index bytes, then the colour table.
std::string z_file(uint32_t type, uint32_t w, uint32_t h, const std::vector<uint8_t>& pixels,
                   const std::vector<uint8_t>& clut)
{
    // The fourth header word counts whole colours, so a table of 2 bytes is announced as 0 entries
    // although its bytes still follow.
    return u32(type) + u32(w) + u32(h) + u32((uint32_t)clut.size() / 3) +
           std::string(pixels.begin(), pixels.end()) + std::string(clut.begin(), clut.end());
}

struct bmp {
    BMPHeader h;
    std::vector<uint32_t> px;  // rows as stored, bottom row first; 0xAARRGGBB
};

bool read_bmp(const std::string& sys_path, bmp* out)
{
    const std::string f = qv_test::read_file(sys_path);
    if (f.size() < sizeof(BMPHeader))
        return false;
    memcpy(&out->h, f.data(), sizeof(BMPHeader));
    // The pixel count comes from the file's length and not from the header, so the size checks in
    // the tests measure what was really written: 182 bytes give (182 - 54) / 4 = 32 pixels.
    out->px.resize((f.size() - sizeof(BMPHeader)) / 4);
    memcpy(out->px.data(), f.data() + sizeof(BMPHeader), out->px.size() * 4);
    return true;
}

// Colours 0..3: red, green, blue, white.
const std::vector<uint8_t> CLUT4 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

}  // namespace

TEST(LogoBmp, ScaledToFitWithTheBottomRowFirst)
{
    // 4 x 2: top row red green blue white, bottom row white blue green red
    qv_test::write_file("/mnt/emb/logo.z", z_file(1, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, CLUT4));
    // The box allows a factor of 8 / 4 = 2 across and 8 / 2 = 4 down; the smaller one keeps the
    // proportions, giving 8 x 4.
    ASSERT_TRUE(ConvertLogoToBmp("/mnt/emb/logo.z", "/tmp/logo.bmp", 8, 8));
    bmp b;  // packed: fields are compared by value (+)
    ASSERT_TRUE(read_bmp("/tmp/logo.bmp", &b));
    EXPECT_EQ(+b.h.bfType, 0x4D42);
    EXPECT_EQ(+b.h.biWidth, 8);
    EXPECT_EQ(+b.h.biHeight, 4);
    EXPECT_EQ(+b.h.bfSize, 54u + 8 * 4 * 4);
    EXPECT_EQ(+b.h.bfOffBits, 54u);
    EXPECT_EQ(+b.h.biSize, 40u);
    EXPECT_EQ(+b.h.biPlanes, 1);
    EXPECT_EQ(+b.h.biBitCount, 32);
    EXPECT_EQ(+b.h.biSizeImg, 8u * 4 * 4);
    EXPECT_EQ(+b.h.biComp, 0u);
    ASSERT_EQ(b.px.size(), 32u);
    const std::vector<uint32_t> bottom = {WHITE, WHITE, BLUE, BLUE, GREEN, GREEN, RED, RED};
    const std::vector<uint32_t> top = {RED, RED, GREEN, GREEN, BLUE, BLUE, WHITE, WHITE};
    for (int row = 0; row < 4; row++)
        EXPECT_EQ(std::vector<uint32_t>(b.px.begin() + 8 * row, b.px.begin() + 8 * row + 8),
                  row < 2 ? bottom : top)
            << row;
    // shrinking: 2 x 1 from every second pixel of the top row
    ASSERT_TRUE(ConvertLogoToBmp("/mnt/emb/logo.z", "/tmp/logo.bmp", 2, 8));
    ASSERT_TRUE(read_bmp("/tmp/logo.bmp", &b));
    EXPECT_EQ(+b.h.biWidth, 2);
    EXPECT_EQ(+b.h.biHeight, 1);
    EXPECT_EQ(b.px, (std::vector<uint32_t>{RED, BLUE}));
}

TEST(LogoBmp, IndicesMapToTheColourTable)
{
    struct row {
        uint32_t type;
        uint8_t index;
        std::vector<uint8_t> clut;
        uint32_t color;
    };
    std::vector<uint8_t> clut9;
    // Entry i is (20i, 10i, i), so entry 8 is A0 50 08 and entry 0 is black. Type 3 reaches entry
    // 8 as 40 - 32, while type 1 uses the index as it is.
    for (int i = 0; i < 9; i++)
        clut9.insert(clut9.end(), {(uint8_t)(i * 20), (uint8_t)(i * 10), (uint8_t)i});
    const row rows[] = {
        {3, 32, clut9, 0xFF000000},  // entry 0
        {3, 31, clut9, 0xFF000000},  // below 32: entry 0
        {3, 40, clut9, 0xFFA05008},  // entry 8
        {3, 41, clut9, 0xFF000000},  // past the table: entry 0
        {1, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0xFF010203},
        {1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0xFF070809},
        {1, 0, {1, 2}, 0xFF000000},  // no whole entry: black
    };
    for (const row& r : rows) {
        qv_test::write_file("/tmp/one.z", z_file(r.type, 1, 1, {r.index}, r.clut));
        ASSERT_TRUE(ConvertLogoToBmp("/tmp/one.z", "/tmp/one.bmp", 1, 1));
        bmp b;
        ASSERT_TRUE(read_bmp("/tmp/one.bmp", &b));
        ASSERT_EQ(b.px.size(), 1u);
        EXPECT_EQ(b.px[0], r.color) << r.type << " " << (int)r.index;
    }
}

TEST(LogoBmp, UnusableFilesWriteNothing)
{
    const std::vector<uint8_t> six(6, 1);
    struct row {
        const char* what;
        std::string file;
    };
    // 65536 x 65536 is 2^32, which is 0 in 32 bits, so a length check on the wrapped product would
    // ask for no pixels at all. The 5000 x 1 file carries all its pixels, so only its size can be
    // the reason for refusal.
    const row rows[] = {
        {"short header", std::string("\x01\x00\x00\x00\x04\x00", 6)},
        {"short pixel data", z_file(1, 4, 2, six, {})},
        {"width 0", z_file(1, 0, 2, six, CLUT4)},
        {"height 0", z_file(1, 4, 0, six, CLUT4)},
        {"32-bit product wraps", z_file(1, 65536, 65536, six, CLUT4)},
        {"too large", z_file(1, 5000, 1, std::vector<uint8_t>(5000, 0), CLUT4)},
    };
    for (const row& r : rows) {
        qv_test::write_file("/tmp/bad.z", r.file);
        EXPECT_FALSE(ConvertLogoToBmp("/tmp/bad.z", "/tmp/bad.bmp", 8, 8)) << r.what;
        EXPECT_EQ(qv_test::read_file("/tmp/bad.bmp"), "") << r.what;
    }
    EXPECT_FALSE(ConvertLogoToBmp("/tmp/missing.z", "/tmp/bad.bmp", 8, 8));
    // The same file converts in the first test, so the two refusals below come from the missing
    // output folder and the zero box width, not from the input.
    qv_test::write_file("/tmp/good.z", z_file(1, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, CLUT4));
    EXPECT_FALSE(ConvertLogoToBmp("/tmp/good.z", "/tmp/no_folder/x.bmp", 8, 8));
    EXPECT_FALSE(ConvertLogoToBmp("/tmp/good.z", "/tmp/bad.bmp", 0, 8));
    EXPECT_EQ(qv_test::read_file("/tmp/bad.bmp"), "");
}
