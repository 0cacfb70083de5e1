// A drawing's point list to stitch words, its summary, the DST file and the
// design-info sidecar with its thumbnail.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "design/qv_embdecode.h"
#include "design/qv_render.h"
#include "design/qv_satin_stitch.h"
#include "design/qv_sidecar.h"
#include "design/qv_stitch.h"
#include "machine/qv_embinfo.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

constexpr int MIN_EXTENT = 2;  // tenths across an axis of a design on one point
constexpr uint16_t SIDECAR_MEM_NO = 1;
constexpr int THUMB_FIT_W = 121, THUMB_FIT_H = 149, THUMB_MARGIN = 2;
// sidecar_record copies the whole thumbnail into the record's image without a size check of its
// own, so this assertion is what keeps that memcpy in bounds.
static_assert(SATIN_THUMB_W * SATIN_THUMB_H * 4 <= EMB_INFO_IMAGE_SIZE, "thumbnail fits the record");

// The word stream being built: a jump code waits for the stitch point that
// completes it.
struct word_writer {
    std::vector<uint16_t>& w;
    // True only while the last word of w is an ST_JUMP still without its move word. move() relies
    // on this when it pops that word, so anything else that appends to w has to call flush_jump()
    // first.
    bool jump_pending = false;

    // Called before a colour change and at the end of the list, so that no jump code is left
    // without the word that encode_records and summaryOf take along with it.
    void flush_jump()
    {
        if (jump_pending)
            w.push_back(0x0000);  // a jump with nowhere to go
        jump_pending = false;
    }
    // Several jump points in a row leave a single code, since one code covers the next move.
    void jump()
    {
        if (!jump_pending)
            w.push_back(ST_JUMP);
        jump_pending = true;
    }
    // A move within the step limit is one word and completes a waiting jump. A longer one is split
    // into parts that each carry their own jump code, so the waiting code is taken back first.
    void move(int dx, int dy)
    {
        if (std::abs(dx) <= ST_MAX_STEP && std::abs(dy) <= ST_MAX_STEP) {
            w.push_back(st_move(dx, dy));
            jump_pending = false;
            return;
        }
        // the destination is reached by jumps only
        if (jump_pending)
            w.pop_back();
        jump_pending = false;
        // The divisions round up, so no part exceeds 121 on either axis. A split move of 250, 0
        // gives (250 + 120) / 121 = 3 parts.
        const int segs = std::max({2, (std::abs(dx) + 120) / 121, (std::abs(dy) + 120) / 121});
        float ax = 0, ay = 0;
        int sx = 0, sy = 0;
        // ax and ay carry the rounding rest into the next part, while sx and sy add up what has
        // been written. For 250 in 3 parts, 83.33 gives 83, then 83.67 gives 84, and the last part
        // takes the remaining 250 - 167 = 83.
        for (int i = 0; i < segs; i++) {
            ax += (float)dx / segs, ay += (float)dy / segs;
            int px = (int)std::round(ax), py = (int)std::round(ay);
            if (i == segs - 1)
                px = dx - sx, py = dy - sy;  // the parts add up to the move exactly
            ax -= px, ay -= py, sx += px, sy += py;
            w.push_back(ST_JUMP);
            w.push_back(st_move(px, py));
        }
    }
};

void put_record(std::string& out, int x, int y, uint8_t kind)
{
    uint8_t b[3];
    get_code(x, y, &b[0], &b[1], &b[2]);
    // The kind is OR-ed in because the third byte also holds bits of the move.
    b[2] |= kind;
    out.append((const char*)b, 3);
}

// One record per word; a colour change is its own record and the word after
// it a record of its own. The end record closes the records, also when the
// words lack an end word.
std::string encode_records(const uint16_t* w, size_t total)
{
    std::string out;
    // An upper bound: a word yields at most one record, and the end record adds three bytes.
    out.reserve(total * 3 + 3);
    int16_t xy[2];
    for (size_t i = 0; i < total; i++) {
        if (w[i] == ST_END)
            break;
        if (w[i] == ST_JUMP) {
            // A jump code as the very last word has no move to encode and is dropped.
            if (i + 1 >= total)
                break;
            GetXYFromData(w[++i], xy);
            put_record(out, xy[0], xy[1], DST_REC_JUMP);
        } else if (w[i] == ST_COLOR) {
            put_record(out, 0, 0, DST_REC_COLOR);
        } else if (!st_is_code(w[i])) {
            GetXYFromData(w[i], xy);
            put_record(out, xy[0], xy[1], DST_REC_STITCH);
        }
    }
    put_record(out, 0, 0, DST_REC_END);
    return out;
}

// Widens an axis whose two extents add up to 0 or 1, changing only a side that is 0. For plus and
// minus, 0 and 0 become 0 and 2, 0 and 1 become 2 and 1, and 1 and 0 become 1 and 2.
void fix_min_extent(int32_t& plus, int32_t& minus)
{
    if (plus + minus > 1)
        return;
    if (plus == 0 && minus == 0)
        minus = MIN_EXTENT;
    else if (plus == 0)
        plus = MIN_EXTENT;
    else
        minus = MIN_EXTENT;
}

// The thumbnail: the records drawn as 1-pixel lines, centred with a margin.
void draw_thumbnail(const std::string& records, const _FLOWER_INFO& fi, const std::vector<uint32_t>& colors,
                    uint32_t* thumb)
{
    const int64_t embx = std::max(1, fi.xn + fi.xp), emby = std::max(1, fi.yn + fi.yp);
    // Pixels per design unit in 20-bit fixed point; the smaller ratio lets both axes fit. A design
    // of 1000 x 500 gives 0.121, or 126877, hence 120 x 60 pixels with sx = 0 and sy = 44.
    const uint32_t rate =
        (uint32_t)(std::min((double)THUMB_FIT_W / embx, (double)THUMB_FIT_H / emby) * (1 << 20));
    const int64_t sx = (THUMB_FIT_W - ((embx * rate) >> 20)) >> 1,
                  sy = (THUMB_FIT_H - ((emby * rate) >> 20)) >> 1;
    const RECT area{0, 0, SATIN_THUMB_W - 1, SATIN_THUMB_H - 1};
    // Adding xn and yp moves the left and top edges of the design to 0. ay grows downwards, so the
    // top edge is at -yp.
    auto map = [&](int64_t ax, int64_t ay) {
        return POINT{(int32_t)((((ax + fi.xn) * rate) >> 20) + sx + THUMB_MARGIN),
                     (int32_t)((((ay + fi.yp) * rate) >> 20) + sy + THUMB_MARGIN)};
    };
    uint8_t color = 0;
    int64_t ax = 0, ay = 0;
    for (size_t i = 0; i + 3 <= records.size(); i += 3) {
        const uint8_t* r = (const uint8_t*)records.data() + i;
        if (dst_is_end(r[2]))
            break;
        // Only colour records are singled out, so the moves of jump records are drawn as lines
        // just like stitches.
        if ((r[2] & DST_KIND_MASK) == DST_KIND_COLOR)
            color++;
        int16_t dx, dy;
        DstDecode(r, &dx, &dy);
        // Colour records end here too, as they are written with a zero move.
        if (dx == 0 && dy == 0)
            continue;
        // With more runs than colours the palette is used again from its start; without a palette
        // the lines are opaque black.
        const uint32_t c = colors.empty() ? 0xFF000000 : colors[color % colors.size()];
        MemLine(map(ax, ay), map(ax + dx, ay - dy), &area, thumb, c);
        ax += dx, ay -= dy;
    }
}

}  // namespace

// Turns the linked points into relative words in tenths of the list's unit. A null list returns
// false with the output emptied; a list without points still returns true and gives just the end
// word.
bool QvSatinStitch::StBuffHandle(const _EmbStPoint* databuff, std::vector<uint16_t>* out_stbuff)
{
    out_stbuff->clear();
    if (!databuff)
        return false;
    word_writer ww{*out_stbuff};
    bool have_ref = false;
    int refX = 0, refY = 0;
    for (const _EmbStPoint* n = databuff; n; n = n->next) {
        if (n->func_type == EMBST_END)
            break;
        if (n->func_type == EMBST_JUMP) {
            ww.jump();
            continue;
        }
        if (n->func_type == EMBST_COLOR) {
            // The jump must be completed before the colour code is appended, or the colour code
            // would stand where the jump's move word belongs.
            ww.flush_jump();
            out_stbuff->push_back(ST_COLOR);
            // summaryOf takes the word after a colour code as its move, so the code needs this
            // companion. The reference point stays, and the next move starts from the last point
            // before the change.
            out_stbuff->push_back(0x0000);
            continue;
        }
        // Positions are rounded, not differences, so errors do not add up: scaled values 0.4, 0.8
        // and 1.2 become 0, 1 and 1, whereas steps of 0.4 would each round to 0.
        const int X = (int)std::round(n->x * 10), Y = (int)std::round(n->y * 10);
        // The first point becomes the origin and gives a zero move, wherever it lies in the
        // drawing.
        if (!have_ref)
            refX = X, refY = Y, have_ref = true;
        // The y axis of the words runs opposite to that of the point list.
        ww.move(X - refX, -(Y - refY));
        refX = X, refY = Y;
    }
    ww.flush_jump();
    out_stbuff->push_back(ST_END);
    return true;
}

// Follows the needle from the origin and keeps the furthest reach on each side. The extents start
// at 0, so they are never negative and the starting point counts as part of the design.
_FLOWER_INFO QvSatinStitch::summaryOf(const uint16_t* w, size_t total, int colors)
{
    _FLOWER_INFO fi{};
    int32_t x = 0, y = 0;
    int16_t xy[2];
    for (size_t i = 0; i < total; i++) {
        if (w[i] == ST_END) {
            fi.st++;
            break;
        }
        // The code and its move word count as one stitch; the end word counts as one as well.
        if (w[i] == ST_JUMP || w[i] == ST_COLOR) {
            fi.st++;
            if (++i >= total)
                break;
        } else if (st_is_code(w[i])) {
            continue;
        } else {
            fi.st++;
        }
        GetXYFromData(w[i], xy);
        x += xy[0], y += xy[1];
        fi.xp = std::max(fi.xp, x), fi.xn = std::max(fi.xn, -x);
        fi.yp = std::max(fi.yp, y), fi.yn = std::max(fi.yn, -y);
    }
    // Only the extents are widened; lastx and lasty keep the true end position.
    fix_min_extent(fi.xp, fi.xn);
    fix_min_extent(fi.yp, fi.yn);
    fi.lastx = x, fi.lasty = y;
    fi.co = (int16_t)colors;
    return fi;
}

void QvSatinStitch::dstEncodeStitch(int x_data, int y_data, uint8_t* byte0, uint8_t* byte1, uint8_t* byte2)
{
    get_code(x_data, y_data, byte0, byte1, byte2);
}

namespace
{

// The DST file of the words: the drawing's header, one record a word and
// the closing byte.
std::string dst_image(const uint16_t* stbuff, size_t total, const _FLOWER_INFO& info)
{
    uint8_t header[DST_HEADER_SIZE];
    // Bytes that SetDstDsbHeader leaves alone stay blanks.
    memset(header, ' ', sizeof(header));
    SetDstDsbHeader(&info, header);
    // Comes after SetDstDsbHeader so that these digits are not overwritten by it.
    memset(header + 98, '0', 4);  // "MX:+00000"
    memset(header + 108, '0', 4);
    std::string file((const char*)header, sizeof(header));
    file += encode_records(stbuff, total);
    file += (char)DST_FILE_END;
    return file;
}

// The sidecar record of the words with the thumbnail in the run colours; the
// folder and the name of dstPath into folder and name.
void sidecar_record(const std::string& dstPath, const uint16_t* stbuff, size_t stTotal,
                    const _FLOWER_INFO& fi, const std::vector<uint32_t>& colorPalette, _EMB_INFO* info,
                    std::string* folder, std::string* name)
{
    const std::string records = encode_records(stbuff, stTotal);
    std::vector<uint32_t> thumb((size_t)SATIN_THUMB_W * SATIN_THUMB_H, 0);
    draw_thumbnail(records, fi, colorPalette, thumb.data());
    InitEmbInfo(SIDECAR_MEM_NO, info);
    _EMB_BASE& b = info->emb_base;
    set_emb_base_figures(fi, &b);
    // Has to equal the length of what dst_image builds from the same words: header, records and
    // the closing byte.
    b.filesize = (uint32_t)(DST_HEADER_SIZE + records.size() + 1);  // the DST file's bytes
    memcpy(info->image, thumb.data(), thumb.size() * sizeof(uint32_t));
    // The folder keeps its trailing slash: "a/b.dst" splits into "a/" and "b.dst".
    const size_t slash = dstPath.rfind('/');
    *folder = slash == std::string::npos ? "./" : dstPath.substr(0, slash + 1);
    *name = slash == std::string::npos ? dstPath : dstPath.substr(slash + 1);
}

}  // namespace

// Unlike the two writers below, it accepts a total of 0 and then writes a header with just the end
// record and closing byte.
bool QvSatinStitch::writeDstFile(const std::string& path, const uint16_t* stbuff, size_t total,
                                 const _FLOWER_INFO& info)
{
    if (path.empty() || !stbuff)
        return false;
    if (!durable_replace(path, dst_image(stbuff, total, info))) {
        log::d("writeDstFile: failed, file=%s", path.c_str());
        return false;
    }
    return true;
}

// The size and thumbnail come from the words, not from the file on disk, so pass the same words
// that the DST file was written from.
bool QvSatinStitch::writeInfFile(const std::string& dstPath, const uint16_t* stbuff, size_t stTotal,
                                 const _FLOWER_INFO& fi, const std::vector<uint32_t>& colorPalette)
{
    if (dstPath.empty() || !stbuff || stTotal == 0)
        return false;
    std::unique_ptr<_EMB_INFO> info(new _EMB_INFO);
    std::string folder, name;
    sidecar_record(dstPath, stbuff, stTotal, fi, colorPalette, info.get(), &folder, &name);
    if (!write_emb_sidecar(folder.c_str(), name.c_str(), info.get())) {
        log::d("writeInfFile: failed, file=%s.inf", dstPath.c_str());
        return false;
    }
    return true;
}

// Builds the record and the file image from the same words and hands both to one call, so the
// recorded size matches the file.
bool QvSatinStitch::writeDstWithInf(const std::string& path, const uint16_t* stbuff, size_t total,
                                    const _FLOWER_INFO& fi, const std::vector<uint32_t>& colorPalette)
{
    if (path.empty() || !stbuff || total == 0)
        return false;
    std::unique_ptr<_EMB_INFO> info(new _EMB_INFO);
    std::string folder, name;
    sidecar_record(path, stbuff, total, fi, colorPalette, info.get(), &folder, &name);
    const std::string file = dst_image(stbuff, total, fi);
    if (!write_emb_with_sidecar(folder.c_str(), name.c_str(), file.data(), file.size(), info.get())) {
        log::d("writeDstWithInf: failed, file=%s", path.c_str());
        return false;
    }
    return true;
}
