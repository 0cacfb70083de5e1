#include "qv_zpp/qv_sample_design.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "design/qv_emb_store.h"
#include "design/qv_embdecode.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "design/qv_stitch_writer.h"
#include "design/qv_usb_thumb.h"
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

void satin_column(stitch_writer& out, int width)
{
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
            out.jump(-out.x(), k_row_gap);
        }
        for (int col = 0; col < columns_per_colour; col++) {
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

namespace
{

// The browser's thumbnail of the design file, drawn from the file.
void draw_thumbnail(const std::string& folder, const std::string& name, uint32_t size, _EMB_INFO* info)
{
    FILINFO entry{};
    entry.fsize = size;
    snprintf(reinterpret_cast<char*>(entry.fname), sizeof(entry.fname), "%s", name.c_str());
    static Usb_Load load;
    usb_thumb_file file;
    initusbload(reinterpret_cast<const uint8_t*>(folder.c_str()), &entry, &load,
                reinterpret_cast<uint32_t*>(info->image), EMB_THUMB_W, EMB_THUMB_H);
    while (!usb_load_finished(&load))
        drawusbbreviary(&file, &load);
    usb_thumb_close(&file);
}

}  // namespace

bool make_sample_design(const std::string& folder, const std::string& name, int columns_per_colour)
{
    const stitch_writer out = sample_design(columns_per_colour);
    const std::string file = out.dst_file();
    if (file.empty() || !durable_replace(folder + name, file))
        return false;
    static _EMB_INFO info;  // 83 KB: kept off the stack
    InitEmbInfo(1, &info);
    _EMB_BASE& b = info.emb_base;
    const _FLOWER_INFO& sum = out.info();
    b.filesize = (uint32_t)file.size();
    b.src_stitches = b.cur_stitches = (uint32_t)sum.st;
    b.src_colors = b.cur_colors = k_colours;
    b.src_xplusa = b.cur_xplusa = (uint16_t)sum.xp;
    b.src_xnegative = b.cur_xnegative = (uint16_t)sum.xn;
    b.src_yplusa = b.cur_yplusa = (uint16_t)sum.yp;
    b.src_ynegative = b.cur_ynegative = (uint16_t)sum.yn;
    for (int c = 0; c < k_colours; c++)
        info.color[c] = (uint8_t)(c + 1);  // needles 1 to 4
    draw_thumbnail(folder, name, (uint32_t)file.size(), &info);
    log::d("sample design %s%s: %zu words, %d stitches", folder.c_str(), name.c_str(), out.words().size(),
           sum.st);
    return write_emb_sidecar(folder.c_str(), name.c_str(), &info);
}
