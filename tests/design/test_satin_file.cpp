// Drawing designs: stitch words, the DST file and its sidecar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_satin_stitch.h"
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "tests/design/dst_fixture.h"

using dst_fixture::read_sidecar;
using words = std::vector<uint16_t>;

namespace
{

// In the rows below kind 0 is a stitch, 1 a jump, 9 a colour change and 255 the end.
struct node {
    uint8_t kind;
    float x, y;  // mm, y downwards as drawn
};

// The conversion leaves the list with its caller, so it is destroyed here after the words are
// made. nodes must not be empty: a null list makes StBuffHandle return false.
words to_words(const std::vector<node>& nodes)
{
    _EmbStPoint* l = nullptr;
    for (const node& n : nodes)
        embst_append_node(l, n.x, n.y, n.kind);
    words w;
    EXPECT_TRUE(QvSatinStitch::StBuffHandle(l, &w));
    embst_destroy_list(l);
    return w;
}

// Tenths of a millimetre with y upwards, the opposite of node: going from y 5 to y 4 in a drawing
// is a move of +10.
uint16_t mv(int x, int y)
{
    return st_move(x, y);
}

// The folder is made first because the writers fail when it does not exist.
std::string dst_path(const std::string& name)
{
    qv_test::make_dirs("/mnt/emb");
    return "/mnt/emb/" + name;
}

// i is y * SATIN_THUMB_W + x. The image is held as bytes, so the pixel is copied out instead of
// read through a cast pointer.
uint32_t thumb_pixel(const _EMB_INFO& info, int i)
{
    uint32_t p;
    memcpy(&p, info.image + 4 * i, 4);
    return p;
}

}  // namespace

TEST(SatinFile, PointsBecomeMovesFromTheFirstStitch)
{
    struct row {
        const char* what;
        std::vector<node> nodes;
        words expect;
    };
    // Moves are differences from the last stitch, and the first stitch is the origin wherever it
    // lies. Up to 121 tenths fit in one stitch; a longer way is cut into equal jumps, 300 into
    // three of 100 and 122 into two of 61. Jumps followed by a stitch are merged: in the short
    // jump row both jump points vanish and one jump of 10 leads from (1,1) to (2,1).
    const row rows[] = {
        {"first stitch is a zero move", {{0, 5, 5}, {0, 5.5f, 4}}, {mv(0, 0), mv(5, 10), ST_END}},
        {"121 tenths is one stitch", {{0, 0, 0}, {0, 12.1f, 0}}, {mv(0, 0), mv(121, 0), ST_END}},
        {"300 tenths: three jumps",
         {{0, 0, 0}, {0, 30, 0}},
         {mv(0, 0), ST_JUMP, mv(100, 0), ST_JUMP, mv(100, 0), ST_JUMP, mv(100, 0), ST_END}},
        {"122 tenths: two jumps",
         {{0, 0, 0}, {0, 0, 12.2f}},
         {mv(0, 0), ST_JUMP, mv(0, -61), ST_JUMP, mv(0, -61), ST_END}},
        {"a long jump is jumps only",
         {{0, 0, 0}, {1, 0, 0}, {0, -30, 0}},
         {mv(0, 0), ST_JUMP, mv(-100, 0), ST_JUMP, mv(-100, 0), ST_JUMP, mv(-100, 0), ST_END}},
        {"a short jump",
         {{0, 1, 1}, {1, 0, 0}, {1, 0, 0}, {0, 2, 1}},
         {mv(0, 0), ST_JUMP, mv(10, 0), ST_END}},
        {"colour change",
         {{0, 1, 1}, {9, 2, 1}, {0, 2, 1}, {255, 0, 0}},
         {mv(0, 0), ST_COLOR, 0, mv(10, 0), ST_END}},
        {"no end node: the end word anyway", {{0, 0, 0}, {1, 0, 0}}, {mv(0, 0), ST_JUMP, 0x0000, ST_END}},
        {"halves round away from zero", {{0, 0, 0}, {0, 0.05f, -0.15f}}, {mv(0, 0), mv(1, 2), ST_END}},
    };
    for (const row& r : rows)
        EXPECT_EQ(to_words(r.nodes), r.expect) << r.what;
    // A null list is refused, and words left in the output from before are cleared.
    words w{1, 2};
    EXPECT_FALSE(QvSatinStitch::StBuffHandle(nullptr, &w));
    EXPECT_TRUE(w.empty());
}

TEST(SatinFile, SummaryCountsAndMeasuresTheWords)
{
    // The positions are (0,0), (20,0), (-30,30) and (-20,-70), which gives the extents and the
    // last point below. The word after a code belongs to it and is not counted as a stitch of its
    // own.
    const words w = {mv(0, 0), mv(20, 0), ST_JUMP, mv(-50, 30), ST_COLOR, 0, mv(10, -100), ST_END};
    const _FLOWER_INFO fi = QvSatinStitch::summaryOf(w.data(), w.size(), 2);
    EXPECT_EQ(fi.st, 6);  // 3 moves, the jump, the colour change, the end
    EXPECT_EQ(fi.co, 2);
    EXPECT_EQ(fi.xp, 20);
    EXPECT_EQ(fi.xn, 30);
    EXPECT_EQ(fi.yp, 30);
    EXPECT_EQ(fi.yn, 70);
    EXPECT_EQ(fi.lastx, -20);
    EXPECT_EQ(fi.lasty, -70);
    // a design on one point still spans 2 tenths each way
    const words one = {mv(0, 0), ST_END};
    const _FLOWER_INFO p = QvSatinStitch::summaryOf(one.data(), one.size(), 1);
    EXPECT_EQ(std::vector<int>({p.xp, p.xn, p.yp, p.yn}), std::vector<int>({0, 2, 0, 2}));
    // One tenth wide to the right, yet xn is 2 although the design does not go left of its start.
    const words flat = {mv(0, 0), mv(1, 0), ST_END};
    const _FLOWER_INFO f = QvSatinStitch::summaryOf(flat.data(), flat.size(), 1);
    EXPECT_EQ(std::vector<int>({f.xp, f.xn}), std::vector<int>({1, 2}));
}

TEST(SatinFile, DstFileHasTheDrawingHeaderAndOneRecordPerWord)
{
    // The x moves add up to 0 + 5 - 62 = -57 and the y moves to -3, the values AX and AY must
    // show.
    const words w = {mv(0, 0), mv(5, -3), ST_COLOR, 0, ST_JUMP, mv(-62, 0), ST_END};
    _FLOWER_INFO fi = QvSatinStitch::summaryOf(w.data(), w.size(), 2);
    ASSERT_EQ(fi.lastx, -57);
    const std::string path = dst_path("draw.dst");
    ASSERT_TRUE(QvSatinStitch::writeDstFile(path, w.data(), w.size(), fi));
    const std::string f = qv_test::read_file(path);
    // A 512-byte header, six records of three bytes and a closing 0x1A. The five counted stitches
    // make six records because the colour change takes two.
    ASSERT_EQ(f.size(), 512u + 6 * 3 + 1);
    EXPECT_EQ(f.substr(0, 20), std::string("LA:                \r"));
    EXPECT_EQ(f.substr(20, 11), "ST:      5\r");
    EXPECT_EQ(f.substr(31, 7), "CO:  2\r");
    EXPECT_EQ(f.substr(74, 10), "AX:-   57\r");
    EXPECT_EQ(f.substr(84, 10), "AY:-    3\r");
    EXPECT_EQ(f.substr(94, 10), "MX:+00000\r");
    EXPECT_EQ(f.substr(104, 10), "MY:+00000\r");
    EXPECT_EQ(f.substr(114, 11), "PD:******\r\x1A");
    EXPECT_EQ(f.substr(125, 387), std::string(387, ' '));
    const std::string rec = f.substr(512);
    EXPECT_EQ(rec.substr(0, 3), std::string("\x00\x00\x03", 3));
    EXPECT_EQ(rec.substr(6, 6),
              std::string("\x00\x00\xC3\x00\x00\x03", 6));  // a colour change takes two records
    // Masked because the other bits of this byte can carry part of the move.
    EXPECT_EQ((uint8_t)rec[14] & 0x83, 0x83);               // the jump
    EXPECT_EQ(rec.substr(15), std::string("\x00\x00\xF3\x1A", 4));
    // our own reader takes it: header and stitches
    _FLOWER_INFO head;
    EXPECT_EQ(JudgeDstDsbHead((const uint8_t*)f.data(), &head), 1);
    EXPECT_EQ(head.st, 5);
    words back(64);
    const long n = read_design_image(FILE_DST, (const uint8_t*)f.data(), (uint32_t)f.size(), back.data(), 64);
    // A negative result becomes an empty list, so the comparison fails instead of resize being
    // asked for a huge size.
    back.resize(n < 0 ? 0 : n);
    // The second record of the colour change reads back as a zero move, hence one more 0 than in
    // w.
    EXPECT_EQ(back, (words{mv(0, 0), mv(5, -3), ST_COLOR, 0, 0, ST_JUMP, mv(-62, 0), ST_END}));
}

TEST(SatinFile, WriteFailuresAreReported)
{
    const words w = {mv(0, 0), mv(5, 5), ST_END};
    const _FLOWER_INFO fi = QvSatinStitch::summaryOf(w.data(), w.size(), 1);
    EXPECT_FALSE(QvSatinStitch::writeDstFile("/mnt/no_such_folder/x.dst", w.data(), w.size(), fi));
    EXPECT_FALSE(QvSatinStitch::writeInfFile("/mnt/no_such_folder/x.dst", w.data(), w.size(), fi, {}));
    // No words at all and a null pointer are refused even though the folder exists.
    EXPECT_FALSE(QvSatinStitch::writeInfFile(dst_path("x.dst"), w.data(), 0, fi, {}));
    EXPECT_FALSE(QvSatinStitch::writeInfFile(dst_path("x.dst"), nullptr, 3, fi, {}));
    // a full disk: the old file stays
    const std::string path = dst_path("full.dst");
    qv_test::write_file(path, "old");
    bool result = true;
    // The outer result says whether the limited run took place, the inner one what the writer
    // returned. 100 bytes end inside the 512-byte header.
    ASSERT_TRUE(qv_test::with_file_size_limit(
        100, [&] { return QvSatinStitch::writeDstFile(path, w.data(), w.size(), fi); }, &result));
    EXPECT_FALSE(result);
    ASSERT_TRUE(qv_test::with_file_size_limit(
        1000, [&] { return QvSatinStitch::writeInfFile(path, w.data(), w.size(), fi, {}); }, &result));
    EXPECT_FALSE(result);
    // A failed write must leave the earlier design as it was, not cut short.
    EXPECT_EQ(qv_test::read_file(path), "old");
}

TEST(SatinFile, SidecarDescribesTheDesignWithAThumbnail)
{
    // a square of 10 mm in two colours
    const words w = {mv(0, 0), mv(100, 0), mv(0, -100), ST_COLOR, 0, mv(-100, 0), mv(0, 100), ST_END};
    const _FLOWER_INFO fi = QvSatinStitch::summaryOf(w.data(), w.size(), 2);
    const std::string path = dst_path("sq.dst");
    // The design file has to be there before the sidecar, which records its size.
    ASSERT_TRUE(QvSatinStitch::writeDstFile(path, w.data(), w.size(), fi));
    ASSERT_TRUE(QvSatinStitch::writeInfFile(path, w.data(), w.size(), fi, {0xFFFF0000, 0xFF00FF00}));
    const _EMB_INFO info = read_sidecar(path + ".inf");
    EXPECT_STREQ(info.filepath, "/mnt/emb/");
    EXPECT_STREQ(info.filename, "sq.dst");
    const _EMB_BASE& b = info.emb_base;
    EXPECT_EQ(b.mem_No, 1);
    EXPECT_EQ(b.xrate, 100);
    EXPECT_EQ(b.src_stitches, (uint32_t)fi.st);
    EXPECT_EQ(b.cur_stitches, (uint32_t)fi.st);
    EXPECT_EQ(b.src_colors, 2);
    EXPECT_EQ(b.src_xplusa, 100);
    EXPECT_EQ(b.src_ynegative, 100);
    EXPECT_EQ(b.cur_ynegative, 100);
    EXPECT_EQ(b.filesize, qv_test::read_file(path).size());  // the bytes really written
    // The colours passed in go into the thumbnail; the colour table of the sidecar stays 0.
    EXPECT_EQ(info.color[0], 0);
    EXPECT_EQ(info.emb_count.stitch_count, 0u);
    // the square fills 121 x 121 pixels of the thumbnail (the scale is
    // truncated: 120 pixels across), centred from
    // (2, 16): the top edge in the first colour, the bottom edge in the second
    EXPECT_EQ(thumb_pixel(info, 16 * SATIN_THUMB_W + 60), 0xFFFF0000u);
    EXPECT_EQ(thumb_pixel(info, 136 * SATIN_THUMB_W + 60), 0xFF00FF00u);
    EXPECT_EQ(thumb_pixel(info, 60 * SATIN_THUMB_W + 122), 0xFFFF0000u);
    EXPECT_EQ(thumb_pixel(info, 60 * SATIN_THUMB_W + 2), 0xFF00FF00u);
    // The inside of the square and the margin stay transparent, since just the stitch lines are
    // drawn.
    EXPECT_EQ(thumb_pixel(info, 60 * SATIN_THUMB_W + 60), 0u);
    EXPECT_EQ(thumb_pixel(info, 0), 0u);
    // with no colours the lines are black
    ASSERT_TRUE(QvSatinStitch::writeInfFile(path, w.data(), w.size(), fi, {}));
    EXPECT_EQ(thumb_pixel(read_sidecar(path + ".inf"), 16 * SATIN_THUMB_W + 60), 0xFF000000u);
}

TEST(SatinFile, SidecarOfAPathWithoutAFolderSaysDotSlash)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    qv_test::make_dirs("/tmp/here");
    // chdir works on the real file system, so the folder has to go through qv_path. The relative
    // name below is then resolved in that folder.
    ASSERT_EQ(chdir(qv_path("/tmp/here").c_str()), 0);
    const words w = {mv(0, 0), mv(5, 5), ST_END};
    const _FLOWER_INFO fi = QvSatinStitch::summaryOf(w.data(), w.size(), 1);
    // The result is kept and checked after changing back: a failing ASSERT leaves the test at
    // once, and later tests would then run in the wrong folder.
    const bool ok = QvSatinStitch::writeInfFile("x.dst", w.data(), w.size(), fi, {});
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(ok);
    const _EMB_INFO info = read_sidecar("/tmp/here/x.dst.inf");
    EXPECT_STREQ(info.filepath, "./");
    EXPECT_STREQ(info.filename, "x.dst");
}

TEST(SatinFile, DrawingBecomesADesignFileOurReaderTakes)
{
    PathInfo d;
    PenProp pen;
    pen.size = 30;
    // Neighbouring strokes of one colour share it without a change, so three strokes give two
    // colours and one colour change.
    const uint32_t colors[] = {0xFF0074D9, 0xFF0074D9, 0xFFFF4136};
    for (int s = 0; s < 3; s++) {
        pen.color = colors[s];
        d.lineStart({100, 100.0f + 150 * s}, pen);
        for (int i = 1; i <= 100; i++)
            d.lineMove({100.0f + 5 * i, 100.0f + 150 * s + 30 * std::sin(i / 10.0f)});
        d.lineEnd({600, 100.0f + 150 * s});
    }
    const std::string path = dst_path("paintview1.dst");
    _FLOWER_INFO fi;
    // Filled with a pattern so that a field generateDst leaves unset shows up in the comparisons.
    memset(&fi, 0x55, sizeof(fi));
    ASSERT_TRUE(QvSatinStitch::generateDst(d, g_paint_param, path, &fi));
    EXPECT_EQ(fi.co, 2);
    const std::string f = qv_test::read_file(path);
    _FLOWER_INFO head;
    ASSERT_EQ(JudgeDstDsbHead((const uint8_t*)f.data(), &head), 1);
    EXPECT_EQ(head.st, fi.st);
    EXPECT_EQ(head.co, 2);
    words back(1 << 18);
    const long n = read_design_image(FILE_DST, (const uint8_t*)f.data(), (uint32_t)f.size(), back.data(),
                                     (uint32_t)back.size());
    ASSERT_GT(n, 0);
    int changes = 0, x = 0, y = 0, xmax = 0, ymin = 0;
    // Replays the file from the origin. Codes are skipped, but the move behind a jump is an
    // ordinary word and is added, so the final position and the extents must agree with the
    // summary.
    for (long i = 0; i < n && back[i] != ST_END; i++) {
        if (back[i] == ST_COLOR)
            changes++;
        if (st_is_code(back[i]))
            continue;
        int16_t xy[2];
        GetXYFromData(back[i], xy);
        x += xy[0], y += xy[1];
        xmax = std::max(xmax, x), ymin = std::min(ymin, y);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(x, fi.lastx);
    EXPECT_EQ(y, fi.lasty);
    EXPECT_EQ(xmax, fi.xp);
    EXPECT_EQ(-ymin, fi.yn);
    // 500 pixels at 0.045 mm: about 22.5 mm wide; three strokes 6.75 mm apart downwards
    EXPECT_NEAR(fi.xp + fi.xn, 225, 20);
    // The outer strokes are 300 pixels apart, 13.5 mm or 135 tenths; the pen's width and the waves
    // come on top.
    EXPECT_GT(fi.yn, 135);
    const _EMB_INFO info = read_sidecar(path + ".inf");
    EXPECT_EQ(info.emb_base.src_stitches, (uint32_t)fi.st);
    EXPECT_EQ(info.emb_base.filesize, f.size());
}
