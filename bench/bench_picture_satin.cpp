// A 600 x 400 picture turned into stitches (saturation, sharpening, the
// CMYK split, the four hatch layers and the stitch words), and a 20-stroke
// drawing turned into a satin design file with its sidecar: prints the
// milliseconds of each (best of several rounds, one core).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_root.h"
#include "design/qv_bmp_color.h"
#include "design/qv_bmp_stitch.h"
#include "design/qv_satin_stitch.h"

namespace
{

constexpr int k_w = 600, k_h = 400;
constexpr int k_rounds = 5;
constexpr uint32_t k_points = 2000000;  // the picture window's buffers
constexpr uint32_t k_words = 4000000;

// At namespace scope because the word buffer alone takes 8,000,000 bytes, which would fill a usual
// stack. Each round overwrites both buffers.
_C16Point s_points[k_points];
uint16_t s_words[k_words];

// Gradients, a disc and stripes: every ink at every level somewhere.
std::vector<uint8_t> make_picture()
{
    std::vector<uint8_t> p((size_t)k_w * k_h * 4);
    for (int y = 0; y < k_h; y++) {
        for (int x = 0; x < k_w; x++) {
            uint8_t* px = &p[((size_t)y * k_w + x) * 4];
            // The disc has radius 120 around (200, 200), so it spans about 80 to 320 both ways and
            // stays inside the 400 rows.
            const bool disc = (x - 200) * (x - 200) + (y - 200) * (y - 200) < 120 * 120;
            // Integer division makes bands 16 pixels wide: x from 421 to 431 gives 26, a stripe,
            // and 432 to 447 gives 27, a gap.
            const bool stripe = x > 420 && (x / 16) % 2 == 0;
            px[0] = (uint8_t)(disc ? 40 : 255 - y / 2);
            px[1] = (uint8_t)(stripe ? 20 : x * 255 / k_w);
            px[2] = (uint8_t)(disc ? 230 : (x + y) % 256);
            px[3] = 255;
        }
    }
    return p;
}

PathInfo make_drawing()
{
    PathInfo d;
    for (int s = 0; s < 20; s++) {
        PenProp pen;
        pen.color = getPaletteColor(s / 5);  // four colours
        pen.size = 30;
        // Strokes start 26 apart and swing by at most 12, all in the same phase, so neighbouring
        // centre lines never cross.
        const float y0 = 40.0f + 26 * s;
        d.lineStart({50, y0, 0.8f}, pen);
        for (int i = 1; i <= 140; i++)
            d.lineMove(
                {50.0f + 5 * i, y0 + 12 * std::sin(i / 9.0f), 0.6f + 0.4f * std::fabs(std::sin(i / 25.0f))});
        // The last move has i = 140, so x = 50 + 5 * 140 = 750, where the stroke also ends.
        d.lineEnd({750, y0});
    }
    return d;
}

}  // namespace

int main()
{
    const std::string root = bench_root();
    if (root.empty())
        return 2;

    const std::vector<uint8_t> picture = make_picture();
    std::vector<uint8_t> work(picture.size()), sharp(picture.size());
    std::vector<_CCMYK> cmyk((size_t)k_w * k_h);
    double best_prep = 1e9, best_stitch = 1e9;
    _EMB_INFO info;
    int made = 0;
    for (int r = 0; r < k_rounds; r++) {
        // The saturation step is given no output buffer and changes work in place, so every round
        // needs a fresh copy, made before the clock starts.
        work = picture;
        auto t0 = std::chrono::steady_clock::now();
        AdjustSaturation(work.data(), k_w, k_h, 4);
        GaussianBlur(work.data(), k_w, k_h, 4, 10, sharp.data());
        ImageToCmyk(sharp.data(), k_w, k_h, 4, cmyk.data());
        best_prep = std::min(best_prep, ms_since(t0));
        // Set before the second clock reading, like the info reset below, so that neither counts
        // as hatching time.
        g_bmp_param = {k_w, k_h, 2500, 20, 2500.0f / k_w};
        InitEmbInfo(0, &info);
        t0 = std::chrono::steady_clock::now();
        made = CreateBmpStitch(cmyk.data(), s_points, k_points, s_words, k_words, &info);
        best_stitch = std::min(best_stitch, ms_since(t0));
    }
    // The total adds two separate minima, which may come from different rounds; the stitch count
    // and made are the last round's.
    printf("picture %d x %d, 4 layers: colour preparation %.1f ms, hatching and stitch words %.1f ms, "
           "total %.1f ms (%u stitches, made %d)\n",
           k_w, k_h, best_prep, best_stitch, best_prep + best_stitch, info.emb_base.src_stitches, made);

    const PathInfo drawing = make_drawing();
    double best_satin = 1e9;
    _FLOWER_INFO fi{};
    bool written = false;
    for (int r = 0; r < k_rounds; r++) {
        const auto t0 = std::chrono::steady_clock::now();
        written = QvSatinStitch::generateDst(drawing, g_paint_param, "/tmp/paintview0.dst", &fi);
        best_satin = std::min(best_satin, ms_since(t0));
    }
    printf("drawing of 20 strokes to a satin design file: %.1f ms (%d stitches, %d colours, written %d)\n",
           best_satin, fi.st, fi.co, written ? 1 : 0);
    // Exit status 0 needs both results good in their last round; 2 is kept for a missing root.
    return made == 1 && written ? 0 : 1;
}
