// Stitch words from hatch points, and a picture made into a design.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "design/qv_bmp_color.h"
#include "design/qv_bmp_stitch.h"
#include "design/qv_stitch.h"
#include "lvgl/lvgl.h"
#include "tests/common/picture_fixture.h"

using words = std::vector<uint16_t>;

namespace
{

// Markers travel in the point list as ordinary points with the marker value in both coordinates:
// SEP stands between two layers, END closes the list.
const _C16Point SEP{BMP_SEP_LAYER, BMP_SEP_LAYER};
const _C16Point END{BMP_SEP_END, BMP_SEP_END};

struct turned {
    words w;
    int result;
    _EMB_INFO info;
};

// Points in tenths of a pixel with rate 1 (tenths are 0.1 mm).
turned turn(std::vector<_C16Point> pts, float step, float rt = 15, size_t room = 4096)
{
    // The fill value makes words that were never written stand out from real output.
    turned t{words(room, 0xEEEE), 0, {}};
    InitEmbInfo(0, &t.info);
    t.result = RegularStiStep(pts.data(), pts.data() + pts.size(), step, rt, 1, t.w.data(), t.w.data() + room,
                              &t.info);
    // keep what was written: up to and including the end pair
    for (size_t i = 0; i + 1 < t.w.size(); i++) {
        // The end takes two words, ST_END and the one after it. The loop bound keeps i + 2 within
        // the vector, so resize only ever shortens it; with no end found the whole room is
        // returned.
        if (t.w[i] == ST_END) {
            t.w.resize(i + 2);
            break;
        }
    }
    return t;
}

struct walked {
    int colors = 0, jumps = 0, moves = 0;
    // The extremes start at 0 because the start point counts as part of the design: one that only
    // goes right has xmin 0.
    int x = 0, y = 0, xmax = 0, xmin = 0, ymax = 0, ymin = 0;
    bool ends = false;
    // Stays true until a plain stitch is met after a colour change with no jump between them; once
    // false it is never set back.
    bool jumps_after_each_color = true;
};

// Reads a word stream as the board would.
walked walk(const words& w)
{
    walked r;
    bool after_color = false;
    for (size_t i = 0; i < w.size(); i++) {
        uint16_t word = w[i];
        if (word == ST_END) {
            r.ends = true;
            break;
        }
        if (word == ST_COLOR) {
            // A colour change is two words long, so the second is skipped here and not read as a
            // move.
            r.colors++, i++;
            after_color = true;
            continue;
        }
        if (word == ST_JUMP) {
            r.jumps++;
            // A jump word is a prefix: the move itself is in the next word and is decoded below
            // like a stitch.
            word = w[++i];
            after_color = false;
        } else {
            EXPECT_FALSE(st_is_code(word)) << i;
            r.moves++;
            if (after_color)
                r.jumps_after_each_color = false;
        }
        int16_t xy[2];
        GetXYFromData(word, xy);
        r.x += xy[0], r.y += xy[1];
        r.xmax = std::max(r.xmax, r.x), r.xmin = std::min(r.xmin, r.x);
        r.ymax = std::max(r.ymax, r.y), r.ymin = std::min(r.ymin, r.y);
    }
    return r;
}

}  // namespace

TEST(BmpStitch, AverageLineSplitsIntoPartsBelowTheLimit)
{
    struct row {
        _C16Point a, b;
        int limit;
        std::vector<int16_t> points;
    };
    // A line longer than the limit is cut into the whole part of length / limit, plus one, equal
    // parts, with coordinates truncated. For 140 at limit 70 that is 2 + 1 = 3 parts, giving 46,
    // 93 and 140. A line of exactly 70 stays whole, and a limit of 0 turns splitting off.
    const row rows[] = {
        {{0, 0}, {140, 0}, 70, {0, 0, 46, 0, 93, 0, 140, 0}},  // 2 parts would be exactly 70
        {{0, 0}, {70, 0}, 70, {0, 0, 70, 0}},
        {{0, 0}, {100, 0}, 70, {0, 0, 50, 0, 100, 0}},
        {{0, 0}, {200, 90}, 70, {0, 0, 50, 22, 100, 45, 150, 67, 200, 90}},
        {{5, 7}, {5, -200}, 70, {5, 7, 5, -62, 5, -131, 5, -200}},
        {{0, 0}, {900, 900}, 0, {0, 0, 900, 900}},
    };
    for (const row& r : rows) {
        int16_t buf[BMP_AVER_LINE_MAX];
        // The return value counts 16-bit numbers, not points: three parts have four points and so
        // give 8.
        const uint16_t n = BmpAverLine(r.a, r.b, buf, r.limit);
        EXPECT_EQ(std::vector<int16_t>(buf, buf + n), r.points) << r.b.x << "," << r.b.y;
    }
    // the longest 16-bit move fits the local buffer
    int16_t buf[BMP_AVER_LINE_MAX];
    // BmpAverLine is not told how large the buffer is, so the constant must cover the worst case.
    // This diagonal is about 46339 long, which makes 662 parts, 663 points and 1326 numbers.
    EXPECT_LE(BmpAverLine({0, 0}, {32767, 32767}, buf, 70), BMP_AVER_LINE_MAX);
}

TEST(BmpStitch, LongStitchesAreHalvedAtOneAndAHalfSteps)
{
    // step 2, rt 1.5: limit 3; -5 becomes -3 then -2
    turned t = turn({{0, 0}, {-5, 0}, END}, 2, 1.5f);
    EXPECT_EQ(t.w, (words{0x0083, 0x0082, ST_END, 0}));
    EXPECT_EQ(t.result, 1);
    // the picture window's step of 20 tenths at several picture scales: limit 30
    struct move {
        int dx, dy;
        size_t words;
    };
    for (float stepratio : {1.0f, 2.0f, 0.5f}) {
        // The scale cancels out: step 20 / stepratio times rate stepratio / 10 is always 2, and 2
        // times 15 gives the limit of 30 tenths.
        const float rate = stepratio / 10;
        // The length decides, not the single axes: (21, 21) is 29.7 long and stays one word, while
        // (18, -24) is exactly 30 and is halved. Unlike in BmpAverLine, reaching the limit is
        // enough to split.
        for (move m : {move{21, 21, 1}, move{29, 0, 1}, move{30, 0, 2}, move{18, -24, 2}, move{0, 45, 2}}) {
            std::vector<_C16Point> pts = {{0, 0}, {(int16_t)(m.dx / rate), (int16_t)(m.dy / rate)}, END};
            words w(16);
            RegularStiStep(pts.data(), pts.data() + 3, 20 / stepratio, 15, rate, w.data(), w.data() + 16,
                           nullptr);
            size_t n = 0;
            while (w[n] != ST_END)
                n++;
            EXPECT_EQ(n, m.words) << stepratio << ": " << m.dx << "," << m.dy;
        }
    }
}

TEST(BmpStitch, EachColourStartsWithJumpsAndTheRecordCountsEverything)
{
    // stitch, colour change, (200, -90) as four jumps, a split stitch, end
    turned t = turn({{10, 10}, {15, 10}, SEP, {215, -80}, {215, -40}, END}, 2);
    // The low byte is x and the high byte y, with 0x80 as the sign: 0x9632 is (50, -22) and 0x9732
    // is (50, -23). The alternating y steps add up to -90, so truncation loses nothing. The first
    // point only sets the origin and makes no word; the last move of 40 becomes two of 20.
    const words expect = {0x0005, ST_COLOR, 0x0000, ST_JUMP, 0x9632, ST_JUMP, 0x9732, ST_JUMP,
                          0x9632, ST_JUMP,  0x9732, 0x1400,  0x1400, ST_END,  0x0000};
    EXPECT_EQ(t.w, expect);
    const _EMB_BASE& b = t.info.emb_base;
    // In order: one stitch, one colour change, four jumps, two halves and the end.
    EXPECT_EQ(b.src_stitches, 1u + 1 + 4 + 2 + 1);
    EXPECT_EQ(b.src_colors, 2);
    // Extents are measured from the first point: 5 + 200 to the right, and 90 down before the last
    // move climbs back to -50.
    EXPECT_EQ(b.src_xplusa, 205);
    EXPECT_EQ(b.src_xnegative, 0);
    EXPECT_EQ(b.src_yplusa, 0);
    EXPECT_EQ(b.src_ynegative, 90);
    EXPECT_EQ(t.result, 1);
}

TEST(BmpStitch, FullWordRoomEndsTheDesignWithTheEndWord)
{
    std::vector<_C16Point> pts = {{0, 0}};
    for (int i = 1; i <= 50; i++)
        pts.push_back({(int16_t)(i * 10), 0});
    // The separator goes in before the point at x = 200, so 19 moves precede the colour change.
    pts.insert(pts.begin() + 20, SEP);
    pts.push_back(END);
    const turned whole = turn(pts, 20);
    ASSERT_EQ(whole.result, 1);
    EXPECT_EQ(whole.info.emb_base.src_colors, 2);
    // Room 12 runs out inside the first layer, 30 is large enough to get past the colour change,
    // and 2 holds nothing but the end pair.
    for (size_t room : {(size_t)30, (size_t)12, (size_t)2}) {
        const turned cut = turn(pts, 20, 15, room);
        EXPECT_EQ(cut.result, 0) << room;
        ASSERT_LE(cut.w.size(), room);
        EXPECT_EQ(cut.w[cut.w.size() - 2], ST_END);
        const walked r = walk(cut.w);
        // The record must describe the words that were written, not the points that were given;
        // even the empty design counts as one colour.
        EXPECT_EQ(cut.info.emb_base.src_colors, r.colors + 1) << room;
        EXPECT_EQ(cut.info.emb_base.src_xplusa, r.xmax) << room;
    }
}

TEST(BmpStitch, PictureBecomesFourColoursOfStitches)
{
    // a 120 x 80 picture: a colour wheel of sorts, every ink present
    const int w = 120, h = 80;
    std::vector<_CCMYK> cmyk((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            cmyk[(size_t)y * w + x] = {(uint8_t)(x * 2), (uint8_t)(y * 3), (uint8_t)(255 - x * 2),
                                       (uint8_t)(x + y)};
    g_bmp_param = {w, h, 600, 20, 600.0f / w};  // 60 mm wide, 2 mm step
    std::vector<_C16Point> pts(200000);
    words out(400000);
    _EMB_INFO info;
    InitEmbInfo(0, &info);
    ASSERT_EQ(CreateBmpStitch(cmyk.data(), pts.data(), (uint32_t)pts.size(), out.data(), (uint32_t)out.size(),
                              &info),
              1);
    const walked r = walk(out);
    EXPECT_TRUE(r.ends);
    EXPECT_EQ(r.colors, 3);
    EXPECT_EQ(info.emb_base.src_colors, 4);
    EXPECT_TRUE(r.jumps_after_each_color);
    // A jump and its move count as one, a colour change with its second word as one, and the end
    // adds one more.
    EXPECT_EQ(info.emb_base.src_stitches, (uint32_t)(r.moves + r.jumps + r.colors + 1));
    EXPECT_EQ(info.emb_base.src_xplusa, r.xmax);
    EXPECT_EQ(info.emb_base.src_xnegative, -r.xmin);
    EXPECT_EQ(info.emb_base.src_yplusa, r.ymax);
    EXPECT_EQ(info.emb_base.src_ynegative, -r.ymin);
    // the design covers the picture: 60 x 40 mm from its bottom-left corner
    EXPECT_NEAR(r.xmax, 600, 10);
    EXPECT_NEAR(r.ymax, 400, 10);
    EXPECT_LE(-r.xmin, 10);
    // ... and ends where black, its last layer, ends: the top row's last point
    EXPECT_NEAR(r.y, 400, 2);
}

TEST(BmpStitch, PictureThatDoesNotFitMakesNoDesign)
{
    const int w = 60, h = 40;
    std::vector<_CCMYK> cmyk((size_t)w * h, _CCMYK{100, 100, 100, 100});
    g_bmp_param = {w, h, 600, 20, 10.0f};
    words out(100000);
    _EMB_INFO info;
    InitEmbInfo(0, &info);
    std::vector<_C16Point> small(300);
    EXPECT_EQ(CreateBmpStitch(cmyk.data(), small.data(), (uint32_t)small.size(), out.data(),
                              (uint32_t)out.size(), &info),
              0);
    // A failed conversion must leave the record as InitEmbInfo set it, so no half-made design is
    // reported.
    EXPECT_EQ(info.emb_base.src_colors, 0);
    EXPECT_EQ(info.emb_base.src_stitches, 0u);
    // unusable settings
    std::vector<_C16Point> pts(100000);
    // In turn: no width, no step, no scale, and a width of 4000 pixels. The last is 40000 in
    // tenths of a pixel, more than a signed 16-bit coordinate holds, and cmyk has only 60 x 40
    // entries, so it must be refused before the pixels are read.
    for (_BMPTOEMB_PARAM bad :
         {_BMPTOEMB_PARAM{0, 40, 600, 20, 10.0f}, _BMPTOEMB_PARAM{60, 40, 600, 0, 10.0f},
          _BMPTOEMB_PARAM{60, 40, 600, 20, 0.0f}, _BMPTOEMB_PARAM{4000, 40, 600, 20, 10.0f}}) {
        g_bmp_param = bad;
        EXPECT_EQ(CreateBmpStitch(cmyk.data(), pts.data(), (uint32_t)pts.size(), out.data(),
                                  (uint32_t)out.size(), &info),
                  0);
    }
}

TEST(BmpStitch, DecodedPictureFileBecomesStitchesOfItsInk)
{
    // a cyan JPEG decoded by the toolkit's decoder (blue, green, red, alpha
    // in memory): full cyan ink, no yellow or magenta
    const int w = 60, h = 40;
    const std::string file = picture_fixture::jpeg(w, h, 0x00FFFF);
    lv_img_decoded pic;
    ASSERT_TRUE(lv_img_decode_jpg((const uint8_t*)file.data(), file.size(), &pic));
    ASSERT_EQ(pic.w, (uint32_t)w);
    // AdjustSaturation changes its buffer in place, so the decoded picture is copied first.
    std::vector<uint8_t> work((const uint8_t*)pic.px.data(), (const uint8_t*)(pic.px.data() + pic.px.size()));
    std::vector<uint8_t> sharp(work.size());
    AdjustSaturation(work.data(), w, h, 4);
    GaussianBlur(work.data(), w, h, 4, 10, sharp.data());
    std::vector<_CCMYK> cmyk((size_t)w * h);
    ImageToCmyk(sharp.data(), w, h, 4, cmyk.data());
    // Row 20, column 30 is the middle of the picture. The bounds leave some slack because JPEG
    // does not keep colours exactly.
    EXPECT_GT(cmyk[(size_t)20 * w + 30].m_c, 240);
    EXPECT_LT(cmyk[(size_t)20 * w + 30].m_y, 15);
    // the cyan layer gets dense patterns, yellow plain running stitches
    g_bmp_param = {w, h, 600, 20, 10.0f};
    // The layers are fetched directly below, without CreateBmpStitch, so the samples are made here
    // with the same 2 that GetLyrBmpCrs gets.
    CreatStiSample(2);
    std::vector<_C16Point> buf(50000);
    const RECT r{0, 0, w, h};
    // The result points just past the last point written, so subtracting the buffer's start gives
    // the number of points. Both calls fill the same buffer and the second overwrites the first,
    // so only the counts can be compared afterwards.
    const _C16Point* cyan =
        GetLyrBmpCrs(cmyk.data(), buf.data(), buf.data() + buf.size(), r, BMP_LYR_CYAN, 2);
    const _C16Point* yellow =
        GetLyrBmpCrs(cmyk.data(), buf.data(), buf.data() + buf.size(), r, BMP_LYR_YELLOW, 2);
    ASSERT_TRUE(cyan && yellow);
    EXPECT_GT(cyan - buf.data(), 4 * (yellow - buf.data()));
    std::vector<_C16Point> pts(100000);
    words out(200000);
    _EMB_INFO info;
    InitEmbInfo(0, &info);
    EXPECT_EQ(CreateBmpStitch(cmyk.data(), pts.data(), (uint32_t)pts.size(), out.data(), (uint32_t)out.size(),
                              &info),
              1);
    // A layer with hardly any ink still keeps its place: the design has four colours although the
    // picture is plain cyan.
    EXPECT_EQ(info.emb_base.src_colors, 4);
}
