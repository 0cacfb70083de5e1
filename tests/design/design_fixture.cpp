/*
 * Prepares the global design state for tests and builds small stitch streams. polygon makes a
 * stream, load copies one into design memory and fills g_emb_info from extent_of and
 * colour_changes, and reset_all puts the globals back to a start state. Since reset_all
 * initialises g_emb_info again, call it before load.
 */
#include "tests/design/design_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "design/qv_embmemory.h"
#include "design/qv_render.h"
#include "machine/qv_embinfo.h"
#include "machine/qv_embparam.h"
#include "machine/qv_macstate.h"

namespace design_fixture
{

// Measures the reach from the start point in each direction as values of 0 or more: x moves of +10
// and -25 end at -15 and give xp 10, xn 15.
extent extent_of(const words& w)
{
    int x = 0, y = 0;
    extent e = {0, 0, 0, 0};
    for (uint16_t word : w) {
        if (word == ST_END)
            break;
        if (st_is_code(word))
            continue;
        int16_t xy[2];
        GetXYFromData(word, xy);
        x += xy[0];
        y += xy[1];
        e.xp = std::max(e.xp, x);
        e.xn = std::max(e.xn, -x);
        e.yp = std::max(e.yp, y);
        e.yn = std::max(e.yn, -y);
    }
    return e;
}

int colour_changes(const words& w)
{
    return (int)std::count(w.begin(), w.end(), ST_COLOR);
}

void load(const words& w, const std::string& filename)
{
    std::copy(w.begin(), w.end(), MEM_FILE_START);
    // The end word is added whether or not w has one, so design memory needs room for w.size() + 1
    // words; memory_totle leaves the added word out.
    MEM_FILE_START[w.size()] = ST_END;
    InitEmbInfo(1, &g_emb_info);
    snprintf(g_emb_info.filename, sizeof(g_emb_info.filename), "%s", filename.c_str());
    _EMB_BASE& b = g_emb_info.emb_base;
    const extent e = extent_of(w);
    b.cur_xplusa = b.src_xplusa = (uint16_t)e.xp;
    b.cur_xnegative = b.src_xnegative = (uint16_t)e.xn;
    b.cur_yplusa = b.src_yplusa = (uint16_t)e.yp;
    b.cur_ynegative = b.src_ynegative = (uint16_t)e.yn;
    // Two colour changes make three colours.
    b.cur_colors = b.src_colors = (uint16_t)(colour_changes(w) + 1);
    b.memory_totle = (uint32_t)w.size();
}

words polygon(const std::vector<std::pair<int, int>>& corners, int stitch_len)
{
    words out;
    for (size_t i = 0; i < corners.size(); i++) {
        // The last corner joins back to the first, so the outline closes. Moves are relative, so
        // the stream starts at 0, 0 wherever the first corner lies.
        const auto a = corners[i], b = corners[(i + 1) % corners.size()];
        const int dx = b.first - a.first, dy = b.second - a.second;
        const int n = std::max(1, (int)std::ceil(std::max(std::abs(dx), std::abs(dy)) / (double)stitch_len));
        int px = 0, py = 0;
        for (int k = 1; k <= n; k++) {
            // Each stitch is the difference of two rounded positions, so rounding errors do not
            // add up: dx = 10 with stitch_len 4 gives n = 3, positions 3, 6, 10 and stitches 3, 3,
            // 4.
            const int x = dx * k / n, y = dy * k / n;
            out.push_back(mv(x - px, y - py));
            px = x;
            py = y;
        }
    }
    out.push_back(ST_END);
    return out;
}

void reset_all()
{
    InitMacState(&g_mac_state);
    InitEmbInfo(0, &g_emb_info);
    memset(&g_emb_param, 0, sizeof(g_emb_param));
    memset(g_frame_param, 0, sizeof(g_frame_param));
    // sizeof covers the whole buffer only while these names are arrays; with pointers it would
    // clear just a few bytes. The words at MEM_FILE_START are not cleared.
    memset(MEM_MAIN_IMAGE_BASE, 0, sizeof(MEM_MAIN_IMAGE_BASE));
    memset(MEM_MAIN_MOVE_BASE, 0, sizeof(MEM_MAIN_MOVE_BASE));
    memset(MEM_EMB_IMAGE_BASE, 0, sizeof(MEM_EMB_IMAGE_BASE));
    memset(MEM_EMB_MOVE_BASE, 0, sizeof(MEM_EMB_MOVE_BASE));
}

}  // namespace design_fixture
