/*
 * Builds the design as relative moves in a stitch_writer, then saves it. sample_design lays out
 * one row for each colour from satin_column calls; sample_design_words returns just its words,
 * while make_sample_design writes the DST file first and then a sidecar filled from the same
 * writer.
 */
#include "qv_zpp/qv_sample_design.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "design/qv_embdecode.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "design/qv_stitch_writer.h"
#include "machine/qv_embinfo.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

constexpr int k_colours = 4;
constexpr int k_column_stitches = 60;  // zig-zags of a satin column
constexpr int k_column_advance = 4;    // 0.4 mm a stitch
// Must divide the column height, 60 * 4 = 240: ten steps of 24 end at the starting y.
constexpr int k_run_step = 24;         // running stitch back down
constexpr int k_column_gap = 30;
constexpr int k_row_gap = 300;

void satin_column(stitch_writer& out, int width)
{
    // Even passes go right by width and odd ones back, so an even number of stitches ends at the
    // starting x.
    for (int i = 0; i < k_column_stitches; i++)
        out.move(i % 2 ? -width : width, k_column_advance);
    const int height = k_column_stitches * k_column_advance;
    out.jump(width + k_column_gap / 2, 0);
    for (int down = 0; down < height; down += k_run_step)
        out.move(0, -k_run_step);
}

stitch_writer sample_design(int columns_per_colour)
{
    stitch_writer out;
    for (int c = 0; c < k_colours; c++) {
        if (c > 0) {
            out.color();
            // Back to x = 0 and up 300; the columns are 240 high, which leaves 60 between rows.
            out.jump(-out.x(), k_row_gap);
        }
        for (int col = 0; col < columns_per_colour; col++) {
            // Widths stay within 30 to 54: columns 0 to 4 get 30, 37, 44, 51 and 33.
            satin_column(out, 30 + (col * 7) % 25);
            out.jump(k_column_gap / 2, 0);
        }
    }
    out.end();
    return out;
}

}  // namespace

std::vector<uint16_t> sample_design_words(int columns_per_colour)
{
    return sample_design(columns_per_colour).words();
}

bool make_sample_design(const std::string& folder, const std::string& name, int columns_per_colour)
{
    const stitch_writer out = sample_design(columns_per_colour);
    const std::string file = out.dst_file();
    // Empty file contents count as a failure before anything is written; a failed replace ends
    // here too, so no sidecar is written for it.
    if (file.empty() || !durable_replace(folder + name, file))
        return false;
    static _EMB_INFO info;  // 83 KB: kept off the stack
    InitEmbInfo(1, &info);
    _EMB_BASE& b = info.emb_base;
    const _FLOWER_INFO& sum = out.info();
    b.filesize = (uint32_t)file.size();
    // the count the working design gets when it is built from the file
    const std::vector<uint16_t>& words = out.words();
    const uint32_t stitches = st_stitches_at(words.data(), (uint32_t)words.size(), (uint32_t)words.size());
    b.src_stitches = b.cur_stitches = stitches;
    b.src_colors = b.cur_colors = k_colours;
    b.src_xplusa = b.cur_xplusa = (uint16_t)sum.xp;
    b.src_xnegative = b.cur_xnegative = (uint16_t)sum.xn;
    b.src_yplusa = b.cur_yplusa = (uint16_t)sum.yp;
    b.src_ynegative = b.cur_ynegative = (uint16_t)sum.yn;
    for (int c = 0; c < k_colours; c++)
        info.color[c] = (uint8_t)(c + 1);  // needles 1 to 4
    log::d("sample design %s%s: %zu words, %u stitches", folder.c_str(), name.c_str(), words.size(),
           stitches);
    return write_emb_sidecar(folder.c_str(), name.c_str(), &info);
}
