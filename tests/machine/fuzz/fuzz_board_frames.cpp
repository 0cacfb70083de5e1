// Any bytes as what the board sends on the serial line (first byte: the
// link phase, a command in hand and the size of the pieces the bytes
// arrive in), parsed frame
// by frame into the machine state, the error code and the command slot as
// the link thread parses them; the stitch block a status reply asks for is
// worked out as the streaming works it out.
#include <algorithm>
#include <mutex>

#include "machine/qv_embstream.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "tests/common/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv_fuzz::init();
    if (size < 1)
        return 0;
    InitOprationParam(static_cast<uint8_t>(data[0] % 5));
    g_output_sci.inhand = data[0] >> 7;  // a command in hand, waiting for its answer
    const size_t piece = 1 + (data[0] >> 3) * 9u;
    for (size_t at = 1; at < size; at += piece) {
        std::lock_guard<std::mutex> lk(g_lock_link);
        RectUartToRXbuf(data + at, static_cast<int>(std::min(piece, size - at)));
        RectCmdThread();
    }
    uint32_t block;
    uint8_t sub;
    emb_request_block(g_mac_state.get().ifsenddata, &block, &sub);
    return 0;
}
