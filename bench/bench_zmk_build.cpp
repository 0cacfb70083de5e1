// Building a 20-character lettering design in satin columns with underlay
// from a generated font: prints the time of one build in milliseconds
// (median and best of several rounds, one core). Target: under 20 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "design/qv_zmklayout.h"

#ifndef QV_ZMK_FONT_DIR
#error "QV_ZMK_FONT_DIR names the generated fonts"
#endif

namespace
{

// An odd count, so that the sorted times have a true middle: index 31 / 2 = 15 has 15 rounds on
// either side.
constexpr int k_rounds = 31;
constexpr double k_target_ms = 20;
const char16_t k_text[] = u"QuickBrownFoxJumpsOv";  // 20 characters

alignas(16) uint8_t s_mem[ZMK_MEM_SIZE];
alignas(16) uint8_t s_load_mem[ZMK_LOAD_MEM_SIZE];

}  // namespace

int main()
{
    init_zmk_mem(s_mem, sizeof(s_mem), s_load_mem, sizeof(s_load_mem));
    if (!load_zmk_file_ex_new(std::string(QV_ZMK_FONT_DIR) + "/", e_zmk0)) {
        fprintf(stderr, "bench_zmk_build: no font in %s\n", QV_ZMK_FONT_DIR);
        return 1;
    }
    _ZMK_PARAM p;
    init_zmk_param(&p);
    // Each character takes two bytes, low byte first: 'Q' (0x51) at index 0 gives character[0] =
    // 0x51 and character[1] = 0. The text's closing zero ends the loop and is not copied.
    for (size_t i = 0; k_text[i]; i++) {
        p.character[2 * i] = (uint8_t)(k_text[i] & 0xFF);
        p.character[2 * i + 1] = (uint8_t)(k_text[i] >> 8);
    }
    std::vector<double> ms;
    // Both are reused by every round, so the check and the figures printed below belong to the
    // last one.
    _ZMK_EMB emb{};
    uint32_t size = 0;
    for (int r = 0; r < k_rounds; r++) {
        // Only the build lies between the two clock readings; loading the font and filling in the
        // parameters stay outside the figure.
        const auto t0 = std::chrono::steady_clock::now();
        size = BuildFontFlower_new(p, &emb, 1.0f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (size == 0) {
        fprintf(stderr, "bench_zmk_build: the build failed\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    printf("lettering build, 20 characters, satin with underlay (height 20 mm, density 0.5 mm):\n");
    // The extents on both sides of the origin are added and divided by 10 for millimetres: 600 +
    // 634 prints as 123.4.
    printf("  %d stitches, %u bytes, %.1f x %.1f mm\n", emb.st, size, (emb.xn + emb.xp) / 10.0,
           (emb.yn + emb.yp) / 10.0);
    printf("  median %.2f ms, best %.2f ms (target: median under %.0f ms: %s)\n", ms[ms.size() / 2], ms[0],
           k_target_ms, ms[ms.size() / 2] < k_target_ms ? "met" : "missed");
    return 0;
}
