// Any 512 bytes as a design-file header, checked and written back; a
// summary whose numbers fit their fields reads back the same.
#include <cstdlib>
#include <cstring>

#include "design/qv_embdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t header[DST_HEADER_SIZE] = {};
    memcpy(header, data, size < sizeof(header) ? size : sizeof(header));
    _FLOWER_INFO info;
    if (JudgeDstDsbHead(header, &info) != 1)
        return 0;
    memset(header, ' ', sizeof(header));
    SetDstDsbHeader(&info, header);
    if (info.st < 0 || info.st > 9999999 || info.co < 0 || info.co > 999)
        return 0;
    _FLOWER_INFO back;
    if (JudgeDstDsbHead(header, &back) != 1 || memcmp(&back, &info, sizeof(info)) != 0)
        abort();
    return 0;
}
