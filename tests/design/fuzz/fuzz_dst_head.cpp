// Any 512 bytes as a design-file header, checked and written back.
#include <cstring>

#include "design/qv_embdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t header[DST_HEADER_SIZE] = {};
    memcpy(header, data, size < sizeof(header) ? size : sizeof(header));
    _FLOWER_INFO info;
    if (JudgeDstDsbHead(header, &info) == 1) {
        memset(header, ' ', sizeof(header));
        SetDstDsbHeader(&info, header);
    }
    return 0;
}
