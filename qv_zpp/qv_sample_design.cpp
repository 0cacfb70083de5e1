#include "qv_zpp/qv_sample_design.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "design/qv_emb_store.h"
#include "design/qv_embdecode.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "design/qv_stitch_writer.h"
#include "design/qv_usb_thumb.h"
#include "machine/qv_embinfo.h"
#include "platform/qv_usb_standin.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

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

// The design file, and with a sidecar (summary, thumbnail, needles 1 to
// colours) when it is stored in the design memory.
bool write_design(const std::string& folder, const std::string& name, const stitch_writer& out, int colours,
                  bool sidecar)
{
    const std::string file = out.dst_file();
    if (file.empty() || !durable_replace(folder + name, file))
        return false;
    if (!sidecar)
        return true;
    static _EMB_INFO info;  // 83 KB: kept off the stack
    InitEmbInfo(1, &info);
    _EMB_BASE& b = info.emb_base;
    const _FLOWER_INFO& sum = out.info();
    b.filesize = (uint32_t)file.size();
    // the count the working design gets when it is built from the file
    const std::vector<uint16_t>& words = out.words();
    const uint32_t stitches = st_stitches_at(words.data(), (uint32_t)words.size(), (uint32_t)words.size());
    b.src_stitches = b.cur_stitches = stitches;
    b.src_colors = b.cur_colors = (uint16_t)colours;
    b.src_xplusa = b.cur_xplusa = (uint16_t)sum.xp;
    b.src_xnegative = b.cur_xnegative = (uint16_t)sum.xn;
    b.src_yplusa = b.cur_yplusa = (uint16_t)sum.yp;
    b.src_ynegative = b.cur_ynegative = (uint16_t)sum.yn;
    for (int c = 0; c < colours && c < EMB_INFO_COLORS; c++)
        info.color[c] = (uint8_t)(c % 15 + 1);
    draw_thumbnail(folder, name, (uint32_t)file.size(), &info);
    log::d("sample design %s%s: %zu words, %u stitches", folder.c_str(), name.c_str(), words.size(),
           stitches);
    return write_emb_sidecar(folder.c_str(), name.c_str(), &info);
}

constexpr double k_pi = 3.14159265358979323846;
constexpr int k_petal_step = 40;   // along a petal's ray, 0.1 mm
constexpr int k_petal_width = 30;  // half the zig-zag across it

// A rosette: each petal a zig-zag out along its ray and a run back to the
// middle, the petals in turn in colours of their own.
stitch_writer sample_rosette(int petals, int radius, int colours)
{
    stitch_writer out;
    for (int p = 0; p < petals; p++) {
        if (p > 0 && p % ((petals + colours - 1) / colours) == 0)
            out.color();
        const double a = 2 * k_pi * p / petals;
        const double ux = cos(a), uy = sin(a);
        int x = 0, y = 0;
        auto to = [&](double tx, double ty) {
            const int nx = (int)lround(tx), ny = (int)lround(ty);
            out.move(nx - x, ny - y);
            x = nx;
            y = ny;
        };
        for (int r = k_petal_step, side = 1; r <= radius; r += k_petal_step, side = -side)
            to(ux * r - uy * side * k_petal_width, uy * r + ux * side * k_petal_width);
        for (int r = radius - k_petal_step; r >= 0; r -= k_petal_step)
            to(ux * r, uy * r);
        to(0, 0);
    }
    out.end();
    return out;
}

const char* const k_udisk_folder = "/.standin/disk/sda1/";

}  // namespace

bool make_sample_design(const std::string& folder, const std::string& name, int columns_per_colour)
{
    return write_design(folder, name, sample_design(columns_per_colour), k_colours, true);
}

bool make_sample_designs(const std::string& emb_folder)
{
    bool ok = true;
    // the design memory: two pages of columns, and a folder of rosettes
    for (int i = 1; i <= 11; i++)
        ok = ok && write_design(emb_folder, tprintf("COLUMNS%02d.DST", i), sample_design(1 + i % 4),
                                k_colours, true);
    const std::string stored = emb_folder + "samples/";
    ok = ok && make_open_folder(stored);
    ok = ok && write_design(stored, "ROSE_A.DST", sample_rosette(8, 400, 2), 2, true);
    ok = ok && write_design(stored, "ROSE_B.DST", sample_rosette(12, 600, 3), 3, true);
    ok = ok && write_design(stored, "ROSE_C.DST", sample_rosette(6, 300, 1), 1, true);
    // a U-disk: rosettes and columns in folders, a large rosette at its root
    ok = ok && qv_usb_standin_plug_disk("sda");
    const std::string disk = k_udisk_folder;
    ok = ok && make_open_folder(disk + "rosettes/") && make_open_folder(disk + "columns/");
    for (int i = 0; i < 5; i++)
        ok = ok && write_design(disk + "rosettes/", tprintf("ROSE%d.DST", i + 1),
                                sample_rosette(5 + 2 * i, 300 + 100 * i, 1 + i % 3), 1 + i % 3, false);
    for (int i = 0; i < 3; i++)
        ok = ok && write_design(disk + "columns/", tprintf("COL%d.DST", i + 1), sample_design(2 + i),
                                k_colours, false);
    ok = ok && write_design(disk, "BIG_ROSE.DST", sample_rosette(1200, 1200, 6), 6, false);
    return ok;
}
