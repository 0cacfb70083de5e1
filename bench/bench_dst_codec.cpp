// Reading a 1,000,000-stitch DST into stitch words and writing it back:
// prints stitches per second for both (best of several rounds, one core).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"

namespace
{

constexpr int k_stitches = 1000000;
constexpr int k_rounds = 7;

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Stitches of every step length, a jump every 50 and a colour change every
// 10,000; then the end word.
std::vector<uint16_t> make_words()
{
    // The reserve is an upper bound of 1,020,101 words.
    std::vector<uint16_t> w;
    w.reserve(k_stitches + k_stitches / 50 + k_stitches / 10000 + 1);
    for (int i = 0; i < k_stitches; i++) {
        if (i % 10000 == 9999)
            w.push_back(ST_COLOR);
        else if (i % 50 == 49)
            w.push_back(ST_JUMP);
        w.push_back(st_move((i * 37) % 243 - 121, (i * 53) % 243 - 121));
    }
    w.push_back(ST_END);
    return w;
}

}  // namespace

int main()
{
    const std::vector<uint16_t> words = make_words();
    std::vector<uint8_t> file(DST_HEADER_SIZE + 3 * (size_t)k_stitches + 8, ' ');
    _FLOWER_INFO info = {k_stitches, 100, 121, 121, 121, 121, 0, 0};
    SetDstDsbHeader(&info, file.data());

    double best_write = 1e9, best_read = 1e9;
    long bytes = 0, got = 0;
    std::vector<uint16_t> back(words.size() + COPY_BLOCK_MAX_WORDS);
    for (int r = 0; r < k_rounds; r++) {
        uint16_t* start = const_cast<uint16_t*>(words.data());
        auto t0 = std::chrono::steady_clock::now();
        bytes = DecodeToDstFile(&start, words.data() + words.size(), file.data() + DST_HEADER_SIZE,
                                file.size() - DST_HEADER_SIZE);
        best_write = std::min(best_write, seconds_since(t0));

        t0 = std::chrono::steady_clock::now();
        got = read_design_image(FILE_DST, file.data(), (uint32_t)(DST_HEADER_SIZE + bytes), back.data(),
                                (uint32_t)back.size());
        best_read = std::min(best_read, seconds_since(t0));
    }
    if (bytes <= 0 || got != (long)words.size() || memcmp(back.data(), words.data(), words.size() * 2) != 0) {
        fprintf(stderr, "round trip failed: %ld bytes, %ld words\n", bytes, got);
        return 1;
    }
    printf("DST file: %d stitches, %ld bytes\n", k_stitches, DST_HEADER_SIZE + bytes);
    printf("read  DST -> stitch words: %8.2f ms  %7.1f M stitches/s\n", best_read * 1e3,
           k_stitches / best_read / 1e6);
    printf("write stitch words -> DST: %8.2f ms  %7.1f M stitches/s\n", best_write * 1e3,
           k_stitches / best_write / 1e6);
    return 0;
}
