/*
 * Cuts the design's stitch words into zero-padded blocks of fixed size and sends them to the
 * board. One function sends the opening blocks with the check number, one refills the ring around
 * the current stitch, and one answers the board's own request for a single block. All three claim
 * the send buffer, fill it and then hand that same buffer on, so the claim has to come before the
 * copying. The last refused request is the only state kept here between calls.
 */
#include "machine/qv_embstream.h"

#include <cstring>

#include "machine/qv_boardcmd.h"
#include "machine/qv_boardcmd_table.h"
#include "machine/qv_macstate.h"
#include "machine/qv_oprationcmd.h"
#include "uilt/log.h"

namespace
{

constexpr uint16_t k_check_bytes = 4;

// Block `block` of the stream into dst; words past the stream are zeros.
void copy_block(uint8_t* dst, const uint16_t* words, uint32_t nwords, uint64_t block)
{
    memset(dst, 0, EMB_BLOCK_BYTES);
    const uint64_t first = block * EMB_BLOCK_WORDS;
    if (!words || first >= nwords)
        return;
    // With nwords 600, block 2 starts at word 512, so 88 words are copied and the other 168 stay
    // zero.
    const uint64_t n = nwords - first < EMB_BLOCK_WORDS ? nwords - first : EMB_BLOCK_WORDS;
    memcpy(dst, words + first, n * sizeof(uint16_t));
}

// The ring slot of each of the three blocks around block b.
void start_up_blocks(uint32_t b, uint64_t slot_block[EMB_RING_BLOCKS])
{
    // For b = 5 the blocks 4, 5 and 6 land in slots 1, 2 and 0. Block 0 has no predecessor and b -
    // 1 would wrap, hence its own case.
    for (uint32_t k = 0; k < EMB_RING_BLOCKS; k++) {
        if (b == 0) {
            slot_block[k] = k;
            continue;
        }
        // the one of b - 1, b, b + 1 whose number leaves k modulo 3
        for (uint64_t n = b - 1; n <= (uint64_t)b + 1; n++)
            if (n % EMB_RING_BLOCKS == k)
                slot_block[k] = n;
    }
}

uint32_t s_refused = 0;  // the last request not answered, logged once

}  // namespace

// Request 300 lies in block 1 and yields block 2; 0x80000300 is word 768, in block 3, with the
// back bit set and also yields block 2. The outputs are left untouched when the result is false.
bool emb_request_block(uint32_t request, uint32_t* block, uint8_t* sub)
{
    if (request == 0)
        return false;
    const uint32_t w = request & ~EMB_REQUEST_BACK;
    if (request & EMB_REQUEST_BACK) {
        if (w / EMB_BLOCK_WORDS == 0)
            return false;
        *block = w / EMB_BLOCK_WORDS - 1;
        *sub = EMB_DATA_PREVIOUS;
    } else {
        *block = w / EMB_BLOCK_WORDS + 1;
        *sub = EMB_DATA_NEXT;
    }
    return true;
}

void SendInFrontFile(const uint16_t* words, uint32_t nwords, uint32_t checkNo)
{
    uint8_t* buf = board_cmd_claim_send_buff();
    for (uint32_t k = 0; k < EMB_RING_BLOCKS; k++)
        copy_block(buf + k * EMB_BLOCK_BYTES, words, nwords, k);
    uint8_t* check = buf + EMB_RING_BLOCKS * EMB_BLOCK_BYTES;
    for (uint16_t i = 0; i < k_check_bytes; i++)
        check[i] = (uint8_t)(checkNo >> (8 * i));
    SendArrayToBoardCmd(CMD1_EMB_DATA, EMB_DATA_FRONT, buf, EMB_RING_BLOCKS * EMB_BLOCK_BYTES + k_check_bytes,
                        true);
}

void SendStartUpFile(const uint16_t* words, uint32_t nwords)
{
    const _MAC_STATE st = g_mac_state.get();
    if (st.mac_state == MAC_STATE_RUNNING || st.mac_state == MAC_STATE_MOVING)
        return;
    uint64_t slot_block[EMB_RING_BLOCKS];
    start_up_blocks(st.cur_stitch / EMB_BLOCK_WORDS, slot_block);
    uint8_t* buf = board_cmd_claim_send_buff();
    for (uint32_t k = 0; k < EMB_RING_BLOCKS; k++)
        copy_block(buf + k * EMB_BLOCK_BYTES, words, nwords, slot_block[k]);
    SendArrayToBoardCmd(CMD1_EMB_DATA, EMB_DATA_START_UP, buf, EMB_RING_BLOCKS * EMB_BLOCK_BYTES, true);
}

void SendDynamicFile(const uint16_t* words, uint32_t nwords)
{
    if (g_output_sci.cmd_type != LINK_READY)
        return;
    const uint32_t request = g_mac_state.get().ifsenddata;
    uint32_t block = 0;
    uint8_t sub = 0;
    const bool asks = emb_request_block(request, &block, &sub);
    if (!asks || (uint64_t)block * EMB_BLOCK_WORDS >= nwords) {
        if (request != 0 && request != s_refused)
            log::d("SendDynamicFile: request 0x%08X is outside the design of %u words; not answered", request,
                   nwords);
        // A request of 0 is stored too, so the same bad request is logged again once the board has
        // withdrawn it in between.
        s_refused = request;
        return;
    }
    s_refused = 0;
    uint8_t* buf = board_cmd_claim_send_buff();
    copy_block(buf, words, nwords, block);
    SendArrayToBoardCmd(CMD1_EMB_DATA, sub, buf, EMB_BLOCK_BYTES, true);
}
