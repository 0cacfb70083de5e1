// The upload's thumbnail drawn as its blocks arrive: the scale that fits a
// design into the picture, the same picture whatever the blocks' sizes,
// the colours of the colour changes, and designs that give no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_render.h"
#include "machine/qv_palette.h"
#include "network/qv_net_breviary.h"
#include "tests/design/dst_fixture.h"
#include "uilt/log.h"

namespace
{

constexpr uint32_t W = 125, H = 153;

// The picture of file drawn from blocks of block bytes (the last shorter).
std::vector<uint32_t> draw_in_blocks(const std::string& file, size_t block, int type = FILE_DST,
                                     const uint8_t* colors = nullptr)
{
    // The picture and the drawing state start zeroed and are then carried from block to block;
    // draw_net_breviary gets the block index from 0 and the total count.
    std::vector<uint32_t> px(W * H, 0);
    net_breviary b;
    memset(&b, 0, sizeof(b));
    b.file_type = type;
    for (int i = 0; i < NET_THUMB_COLORS; i++)
        b.colors[i] = colors ? colors[i] : static_cast<uint8_t>(10 * i + 5);
    // Rounded up, so a 400-byte file in blocks of 1024 is one block of 400 bytes.
    const uint32_t blocks = static_cast<uint32_t>((file.size() + block - 1) / block);
    for (uint32_t i = 0; i < blocks; i++) {
        const size_t at = i * block;
        draw_net_breviary(&b, W, H, px.data(), file.size(), i, blocks,
                          reinterpret_cast<const uint8_t*>(file.data()) + at,
                          static_cast<uint32_t>(std::min(block, file.size() - at)));
    }
    EXPECT_EQ(b.rd_size, file.size()) << "every byte drawn or skipped";
    return px;
}

std::vector<dst_fixture::stitch> spiral(int n, int color_every)
{
    std::vector<dst_fixture::stitch> st;
    for (int i = 0; i < n; i++) {
        // Moves run from 5 to 64 units on each axis while the signs of x and y flip at different
        // rates, which turns the path around. A color_every of 0 gives no colour change, and the
        // first stitch is never one.
        const int r = 5 + i % 60;
        const dst_fixture::kind k =
            color_every && i && i % color_every == 0 ? dst_fixture::kind::color : dst_fixture::kind::stitch;
        st.push_back({k, (i / 4) % 2 ? -r : r, (i / 2) % 2 ? -r : r});
    }
    return st;
}

size_t drawn(const std::vector<uint32_t>& px)
{
    // Counts every pixel that is not 0, the value a cleared picture holds.
    return static_cast<size_t>(std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != 0; }));
}

// The picture of a DST design drawn plainly: every stroke with MemLine, at
// the scale and offsets the drawing set up for it.
std::vector<uint32_t> drawn_stroke_by_stroke(const std::string& file, const uint8_t* colors)
{
    // This is the reference the block-wise drawing is compared with. It takes only the scale and
    // offsets from the code under test and works out each end point from the absolute position, so
    // rounding does not add up along the design.
    std::vector<uint32_t> px(W * H, 0);
    net_breviary b;
    memset(&b, 0, sizeof(b));
    b.file_type = FILE_DST;
    JudgeDstDsbHead(reinterpret_cast<const uint8_t*>(file.data()), &b.flw_info);
    net_breviary_init_image(&b, W, H, px.data());
    const net_breviary_image& im = b.usb_image;
    auto pixel = [&](int64_t x, int64_t y) {
        // rate is a fixed-point scale with 20 fraction bits. Adding xn moves the leftmost stitch
        // to the margin of 2: with xn = 500 and rate 130419, x = 0 gives (502 * 130419) >> 20 =
        // 62, the middle of 125 columns.
        const int64_t px_ = (static_cast<int64_t>(im.rate) * (x + b.flw_info.xn + 2)) >> 20;
        const int64_t py_ = (static_cast<int64_t>(im.rate) * (y + b.flw_info.yp + 2)) >> 20;
        return POINT{static_cast<int32_t>(static_cast<float>(px_) + im.sx_float),
                     static_cast<int32_t>(static_cast<float>(py_) + im.sy_float)};
    };
    int64_t x = 0, y = 0;
    int colour = 0;
    // Records are three bytes each after the 512-byte header, and one cut off by the end of the
    // file is left out.
    for (size_t at = 512; at + 3 <= file.size(); at += 3) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(file.data()) + at;
        if (dst_is_end(r[2]))
            break;
        int16_t dx = 0, dy = 0;
        DstDecode(r, &dx, &dy);
        // The colour advances before the move is drawn, so a colour record's own stroke already
        // has the new colour. It must also come before the skip of empty moves, or a change
        // without movement would be lost.
        if ((r[2] & DST_KIND_MASK) == DST_KIND_COLOR)
            colour++;
        if (dx == 0 && dy == 0)
            continue;
        const POINT from = pixel(x, y);
        x += dx;
        // Design y grows upwards and picture y downwards.
        y -= dy;
        MemLine(from, pixel(x, y), &im.scr_rect, px.data(), Get216Color(colors[colour % NET_THUMB_COLORS]));
    }
    return px;
}

std::vector<dst_fixture::stitch> zigzag_rows(int n)
{
    std::vector<dst_fixture::stitch> rows;
    // Each 200 stitches run 100 * 40 = 4,000 units out and the same back, and the last of them
    // steps 30 across. With 6,000 stitches the design is 4,000 by 900 units and has seven colour
    // changes, at 777 up to 5439.
    for (int i = 0; i < n; i++)
        rows.push_back({i % 777 == 0 && i ? dst_fixture::kind::color : dst_fixture::kind::stitch,
                        i % 200 < 100 ? 40 : -40, i % 200 == 199 ? 30 : 0});
    return rows;
}

// Guards s_lines, which the log observer fills and the tests clear and count.
std::mutex s_lines_lock;
std::vector<std::string> s_lines;

void keep_line(log::level, const std::string& text)
{
    std::lock_guard<std::mutex> g(s_lines_lock);
    s_lines.push_back(text);
}

size_t lines_with(const std::string& part)
{
    std::lock_guard<std::mutex> g(s_lines_lock);
    return static_cast<size_t>(std::count_if(s_lines.begin(), s_lines.end(), [&part](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

}  // namespace

TEST(NetBreviary, ThePictureIsTheDesignsStrokesDrawnOneByOne)
{
    uint8_t colors[NET_THUMB_COLORS] = {};
    for (int i = 0; i < NET_THUMB_COLORS; i++)
        colors[i] = static_cast<uint8_t>(7 + 13 * i);
    using dst_fixture::kind;
    struct design {
        const char* what;
        std::vector<dst_fixture::stitch> st;
        bool fit;  // the header's extents those of the stitches
    };
    std::vector<design> designs;
    // rows of zigzags along the rows, a colour now and then, mid-row too
    const std::vector<dst_fixture::stitch> rows = zigzag_rows(6000);
    designs.push_back({"rows", rows, true});
    // the same running far beyond the extents its header gives: strokes
    // pulled onto the picture's border, walks that miss their ends
    designs.push_back({"rows beyond the header's extents", rows, false});
    // short strokes within a pixel or two, up, down and across
    std::vector<dst_fixture::stitch> fine;
    // Both axes sum to zero over 45 stitches, so the design stays small. Some records, such as i =
    // 21, have no movement at all and test that empty strokes are skipped alike.
    for (int i = 0; i < 5000; i++)
        fine.push_back({kind::stitch, (i * 7) % 5 - 2, (i / 3) % 3 - 1});
    designs.push_back({"fine", fine, true});
    designs.push_back({"spiral", spiral(3000, 250), true});
    for (const design& d : designs) {
        std::string file = dst_fixture::dst_file(d.st);
        if (!d.fit)
            file.replace(0, 512,
                         dst_fixture::header({static_cast<int>(d.st.size()), 1, 300, 0, 300, 0, 0, 0}));
        // Blocks of 1024 also cut records in two: the first holds the header and 512 bytes, which
        // is 170 records and 2 bytes of the next.
        EXPECT_TRUE(draw_in_blocks(file, 1024, FILE_DST, colors) == drawn_stroke_by_stroke(file, colors))
            << d.what;
    }
}

// Strokes the line guard stops (a design beyond its header's extents) are
// logged once for the design, not stroke by stroke.
TEST(NetBreviary, StrokesStoppedByTheGuardAreLoggedOnce)
{
    const std::vector<dst_fixture::stitch> rows = zigzag_rows(6000);
    const std::string fits = dst_fixture::dst_file(rows);
    std::string beyond = fits;
    // The header now gives extents of 300 where the rows run 4,000 units, so strokes leave the
    // picture and reach the guard.
    beyond.replace(0, 512, dst_fixture::header({static_cast<int>(rows.size()), 1, 300, 0, 300, 0, 0, 0}));
    const struct {
        const char* what;
        const std::string& file;
        size_t summaries;
    } cases[] = {
        {"within its extents", fits, 0},
        {"beyond its extents", beyond, 1},
    };
    for (const auto& c : cases) {
        {
            // The inner scope releases the lock before drawing starts; keep_line takes the same
            // mutex and would otherwise block on it.
            std::lock_guard<std::mutex> g(s_lines_lock);
            s_lines.clear();
        }
        log::set_observer(keep_line);
        draw_in_blocks(c.file, 1024);
        // The observer is removed before the lines are counted, so later log output cannot change
        // the result.
        log::set_observer(nullptr);
        EXPECT_EQ(lines_with("MemLine warning"), 0u) << c.what;
        EXPECT_EQ(lines_with("strokes stopped by the line guard"), c.summaries) << c.what;
    }
}

TEST(NetBreviary, ScaleFitsTheDesignAndCentresIt)
{
    // 1,000 x 500 (0.1 mm) into 125 x 153: the width decides
    net_breviary b;
    memset(&b, 0, sizeof(b));
    b.file_type = FILE_DST;
    b.flw_info.xp = 500;
    b.flw_info.xn = 500;
    b.flw_info.yp = 250;
    b.flw_info.yn = 250;
    // Filled with 1 so that the last check proves the set-up clears the picture.
    std::vector<uint32_t> px(W * H, 1);
    net_breviary_init_image(&b, W, H, px.data());
    // The extents plus a margin of 5 give 1005 by 505, and 125 / 1005 is smaller than 153 / 505.
    // The rate is 130419, so the drawing is 124 by 62 pixels and its offsets are (125 - 124) >> 1
    // = 0 and (153 - 62) >> 1 = 45.
    const uint32_t rate = static_cast<uint32_t>(125.0f / 1005.0f * 1048576.0f);
    EXPECT_EQ(b.usb_image.rate, rate);
    EXPECT_EQ(b.usb_image.sx_float, static_cast<float>((125 - ((1005LL * rate) >> 20)) >> 1));
    EXPECT_EQ(b.usb_image.sy_float, static_cast<float>((153 - ((505LL * rate) >> 20)) >> 1));
    EXPECT_GT(b.usb_image.sy_float, 30.0f) << "centred vertically";
    EXPECT_EQ(b.usb_image.scr_rect.right, 124);
    EXPECT_EQ(b.usb_image.scr_rect.bottom, 152);
    EXPECT_EQ(drawn(px), 0u) << "the picture is cleared";
}

TEST(NetBreviary, SamePictureWhateverTheBlocks)
{
    const std::string file = dst_fixture::dst_file(spiral(3000, 500));
    const std::vector<uint32_t> whole = draw_in_blocks(file, file.size());
    // Without this, blank pictures would pass as equal below.
    EXPECT_GT(drawn(whole), 500u);
    // The sizes split the stream at different points: 513 puts one byte of the first record in the
    // block with the header, and 700 leaves 62 records and 2 bytes after it.
    for (size_t block : {1024, 700, 513, 3172, 1536}) {
        const std::vector<uint32_t> px = draw_in_blocks(file, block);
        EXPECT_TRUE(px == whole) << "blocks of " << block;
    }
}

TEST(NetBreviary, ColourChangesTakeTheNextColours)
{
    std::vector<dst_fixture::stitch> st = spiral(600, 0);
    // Two changes make three runs of 200 stitches, so exactly the first three colours may appear
    // besides the background 0.
    st[200].k = dst_fixture::kind::color;
    st[400].k = dst_fixture::kind::color;
    uint8_t colors[NET_THUMB_COLORS] = {};
    for (int i = 0; i < NET_THUMB_COLORS; i++)
        colors[i] = static_cast<uint8_t>(30 + 11 * i);
    const std::vector<uint32_t> px = draw_in_blocks(dst_fixture::dst_file(st), 1024, FILE_DST, colors);
    std::set<uint32_t> seen(px.begin(), px.end());
    seen.erase(0);
    EXPECT_EQ(seen,
              (std::set<uint32_t>{Get216Color(colors[0]), Get216Color(colors[1]), Get216Color(colors[2])}));
}

TEST(NetBreviary, DesignsThatGiveNoPicture)
{
    const std::string file = dst_fixture::dst_file(spiral(50, 0));
    EXPECT_EQ(drawn(draw_in_blocks(file.substr(0, 400), 1024)), 0u) << "a file shorter than its header";
    EXPECT_EQ(drawn(draw_in_blocks(file.substr(0, 512), 1024)), 0u) << "only the header";
    EXPECT_EQ(drawn(draw_in_blocks(file, 1024, 5)), 0u) << "not a design type";

    // records after the end record are not drawn
    std::string ended = dst_fixture::dst_file(spiral(20, 0));
    // The second design loses its header, so its records follow directly on the first one's end
    // record.
    std::string more = dst_fixture::dst_file(spiral(400, 0)).substr(512);
    EXPECT_TRUE(draw_in_blocks(ended + more, 1024) == draw_in_blocks(ended, 1024));
}

TEST(NetBreviary, DsbDesignIsDrawn)
{
    std::vector<dst_fixture::dsb_record> recs;
    for (int i = 0; i < 200; i++)
        recs.push_back({0x80, static_cast<uint8_t>(i % 2 ? 20 : 0), 30});
    const std::string file = dst_fixture::dsb_file(recs);
    std::string f = file;
    // extents in the header so that the drawing has a scale
    const std::string head = dst_fixture::header({201, 0, 6000, 0, 2000, 0, 0, 0});
    // The extents match the records: 200 moves of 30 make 6,000, and 100 moves of 20 make 2,000.
    f.replace(0, 512, head);
    const std::vector<uint32_t> px = draw_in_blocks(f, 1024, FILE_DSB);
    EXPECT_GT(drawn(px), 50u);
    EXPECT_TRUE(draw_in_blocks(f, 999, FILE_DSB) == px);
}
