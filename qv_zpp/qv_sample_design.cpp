#include "qv_zpp/qv_sample_design.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "design/qv_embdecode.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

constexpr int k_colours = 4;
constexpr int k_column_stitches = 60;  // zig-zags of a satin column
constexpr int k_column_advance = 4;    // 0.4 mm a stitch
constexpr int k_run_step = 24;         // running stitch back down
constexpr int k_column_gap = 30;
constexpr int k_row_gap = 300;

struct writer {
    std::vector<uint16_t> w;
    int x = 0, y = 0;
    _FLOWER_INFO info{};

    void move(int dx, int dy)
    {
        w.push_back(st_move(dx, dy));
        x += dx;
        y += dy;
        info.st++;
        info.xp = std::max(info.xp, x);
        info.xn = std::max(info.xn, -x);
        info.yp = std::max(info.yp, y);
        info.yn = std::max(info.yn, -y);
    }
    // a jump in pieces no longer than the largest step
    void jump(int dx, int dy)
    {
        while (dx != 0 || dy != 0) {
            const int sx = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dx));
            const int sy = std::max(-ST_MAX_STEP, std::min(ST_MAX_STEP, dy));
            w.push_back(ST_JUMP);
            move(sx, sy);
            dx -= sx;
            dy -= sy;
        }
    }
};

void satin_column(writer& out, int width)
{
    for (int i = 0; i < k_column_stitches; i++)
        out.move(i % 2 ? -width : width, k_column_advance);
    const int height = k_column_stitches * k_column_advance;
    out.jump(width + k_column_gap / 2, 0);
    for (int down = 0; down < height; down += k_run_step)
        out.move(0, -k_run_step);
}

}  // namespace

std::vector<uint16_t> sample_design_words(int columns_per_colour)
{
    writer out;
    for (int c = 0; c < k_colours; c++) {
        if (c > 0) {
            out.w.push_back(ST_COLOR);
            out.move(0, 0);
            out.jump(-out.x, k_row_gap);
        }
        for (int col = 0; col < columns_per_colour; col++) {
            const int width = 30 + (col * 7) % 25;
            satin_column(out, width);
            out.jump(k_column_gap / 2, 0);
        }
    }
    out.w.push_back(ST_END);
    return out.w;
}

bool make_sample_design(const std::string& folder, const std::string& name, int columns_per_colour)
{
    std::vector<uint16_t> words = sample_design_words(columns_per_colour);
    // the summary the header carries
    writer sum;
    int16_t xy[2];
    for (uint16_t w : words)
        if (!st_is_code(w)) {
            GetXYFromData(w, xy);
            sum.move(xy[0], xy[1]);
        }
    sum.info.co = k_colours - 1;
    sum.info.lastx = sum.x;
    sum.info.lasty = sum.y;
    std::string file(DST_HEADER_SIZE, ' ');
    SetDstDsbHeader(&sum.info, reinterpret_cast<uint8_t*>(&file[0]));
    std::vector<uint8_t> records(words.size() * 3 + 4);
    uint16_t* start = words.data();
    const long n = DecodeToDstFile(&start, words.data() + words.size(), records.data(), records.size());
    if (n < 0)
        return false;
    file.append(reinterpret_cast<const char*>(records.data()), (size_t)n);
    if (!durable_replace(folder + name, file))
        return false;
    static _EMB_INFO info;  // 83 KB: kept off the stack
    InitEmbInfo(1, &info);
    _EMB_BASE& b = info.emb_base;
    b.filesize = (uint32_t)file.size();
    b.src_stitches = b.cur_stitches = (uint32_t)sum.info.st;
    b.src_colors = b.cur_colors = k_colours;
    b.src_xplusa = b.cur_xplusa = (uint16_t)sum.info.xp;
    b.src_xnegative = b.cur_xnegative = (uint16_t)sum.info.xn;
    b.src_yplusa = b.cur_yplusa = (uint16_t)sum.info.yp;
    b.src_ynegative = b.cur_ynegative = (uint16_t)sum.info.yn;
    for (int c = 0; c < k_colours; c++)
        info.color[c] = (uint8_t)(c + 1);  // needles 1 to 4
    log::d("sample design %s%s: %zu words, %d stitches", folder.c_str(), name.c_str(), words.size(),
           sum.info.st);
    return write_emb_sidecar(folder.c_str(), name.c_str(), &info);
}
