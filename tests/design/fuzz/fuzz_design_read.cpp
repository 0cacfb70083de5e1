// Any bytes as a DST, DSB or maker-format file (first byte: kind, room,
// and whether a valid header goes in front), read into stitch words that
// must stay within the stitch range, then written back as DST, which reads
// back as the same words.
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
    // a word pair of 15 sequins is 15 records: 45 bytes for 2 words
    std::vector<uint8_t> out(DST_HEADER_SIZE + (size_t)n * 23 + 4, ' ');
    uint16_t* start = words;
    const long bytes =
        DecodeToDstFile(&start, words + n, out.data() + DST_HEADER_SIZE, out.size() - DST_HEADER_SIZE);
    if (bytes < 4 || start != words + n)
        abort();
    if (type == FILE_DSB)
        return 0;  // two DSB colour changes in a row read back as one
    // DST words written as DST read back as the same words
    _FLOWER_INFO info = {1, 1, 1, 1, 1, 1, 0, 0};
    SetDstDsbHeader(&info, out.data());
    static uint16_t s_back[1 << 14];
    const long m =
        read_design_image(FILE_DST, out.data(), (uint32_t)(DST_HEADER_SIZE + bytes), s_back, 1 << 14);
    if (m != n || memcmp(s_back, words, (size_t)n * 2) != 0)
        abort();
    return 0;
}
