// Any bytes as a DST, DSB or maker-format file (first byte: kind, room,
// and whether a valid header goes in front), read into stitch words that
// must stay within the stitch range, then written back as DST.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "design/qv_embdecode.h"
#include "design/qv_stitch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int type = data[0] & 3;  // 3 is no kind at all
    std::vector<uint8_t> file;
    if (data[0] & 0x80) {
        _FLOWER_INFO info = {1, 1, 1, 1, 1, 1, 0, 0};
        file.assign(DST_HEADER_SIZE, ' ');
        SetDstDsbHeader(&info, file.data());
    }
    file.insert(file.end(), data + 1, data + size);
    static uint16_t s_small[64];
    static uint16_t s_large[1 << 14];
    uint16_t* words = (data[0] & 0x40) ? s_small : s_large;
    const uint32_t cap = (data[0] & 0x40) ? 64 : 1 << 14;
    long n = read_design_image(type, file.data(), (uint32_t)file.size(), words, cap);
    if (n <= 0)
        return 0;
    for (long i = 0; i < n; i++) {
        int16_t xy[2];
        GetXYFromData(words[i], xy);
        if (!st_is_code(words[i]) && (abs(xy[0]) > ST_MAX_STEP || abs(xy[1]) > ST_MAX_STEP))
            abort();
    }
    std::vector<uint8_t> out(n * 3 + 4);
    uint16_t* start = words;
    DecodeToDstFile(&start, words + n, out.data(), out.size());
    return 0;
}
