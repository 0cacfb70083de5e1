/*
 * Plays the touch converter by decoding line changes into commands and shifting samples back.
 * qv_gpio_standin_set_clear passes each new data-out value to qv_adc_standin_lines, which finds
 * the clock edges; rising_edge gathers the command, takes a sample and puts its bits on the
 * data-in register. The touch, release and queue calls feed the same s_conv under its lock.
 */
#include "platform/qv_adc_standin.h"

#include <deque>
#include <mutex>

#include "platform/qv_gpio_banks.h"

namespace
{

const int k_bank = 0;
const uint32_t k_clk = 1u << 2;
const int k_miso_bit = 3;
const uint32_t k_mosi = 1u << 4;
const uint32_t k_cs = 1u << 5;
const int k_pen_bank = 1;
const int k_pen_bit = 9;
const uint8_t k_cmd_x = 0x90;
const uint8_t k_cmd_y = 0xD0;
const int k_cmd_edges = 8;
const int k_first_out_edge = 10;  // after the busy clock
const int k_out_bits = 16;

struct converter {
    // Not recursive, and held while calling qv_gpio_standin_set_input: that call must not lead
    // back into qv_adc_standin_lines, or the thread would deadlock.
    std::mutex lock;
    std::deque<uint16_t> queued_x, queued_y;
    uint16_t held_x = 0, held_y = 0;
    unsigned conv_x = 0, conv_y = 0;
    bool selected = false;
    bool clk = false;
    int edges = 0;
    uint8_t cmd = 0;
    uint16_t out = 0;
};

converter s_conv;

uint16_t next_sample(converter& c, uint8_t cmd)
{
    std::deque<uint16_t>& q = cmd == k_cmd_x ? c.queued_x : c.queued_y;
    (cmd == k_cmd_x ? c.conv_x : c.conv_y)++;
    if (!q.empty()) {
        uint16_t v = q.front();
        q.pop_front();
        return v;
    }
    return cmd == k_cmd_x ? c.held_x : c.held_y;
}

void rising_edge(converter& c, bool mosi)
{
    c.edges++;
    if (c.edges <= k_cmd_edges) {
        c.cmd = static_cast<uint8_t>(c.cmd << 1 | (mosi ? 1 : 0));
        if (c.edges == k_cmd_edges)
            c.out = (c.cmd == k_cmd_x || c.cmd == k_cmd_y) ? static_cast<uint16_t>(next_sample(c, c.cmd) << 4)
                                                           : 0;
        return;
    }
    // Edge 9 gives bit 16 and changes nothing, the busy clock; edge 10 gives bit 15 and edge 25
    // bit 0. A sample of 0xABC was stored as 0xABC0, so the last four bits shifted out are 0.
    int bit = k_out_bits - 1 - (c.edges - k_first_out_edge);
    if (bit >= 0 && bit < k_out_bits)
        qv_gpio_standin_set_input(k_bank, k_miso_bit, (c.out >> bit) & 1);
}

}  // namespace

void qv_adc_standin_touch(uint16_t rx, uint16_t ry)
{
    std::lock_guard<std::mutex> lk(s_conv.lock);
    s_conv.held_x = rx;
    s_conv.held_y = ry;
    qv_gpio_standin_set_input(k_pen_bank, k_pen_bit, false);
}

void qv_adc_standin_release()
{
    std::lock_guard<std::mutex> lk(s_conv.lock);
    s_conv.held_x = s_conv.held_y = 0;
    qv_gpio_standin_set_input(k_pen_bank, k_pen_bit, true);
}

void qv_adc_standin_queue(uint8_t command, const std::vector<uint16_t>& samples)
{
    std::lock_guard<std::mutex> lk(s_conv.lock);
    std::deque<uint16_t>& q = command == k_cmd_x ? s_conv.queued_x : s_conv.queued_y;
    q.insert(q.end(), samples.begin(), samples.end());
}

void qv_adc_standin_reset()
{
    {
        std::lock_guard<std::mutex> lk(s_conv.lock);
        s_conv.queued_x.clear();
        s_conv.queued_y.clear();
        s_conv.conv_x = s_conv.conv_y = 0;
    }
    // Called after the lock's scope has ended, since the release takes the lock again.
    qv_adc_standin_release();
}

unsigned qv_adc_standin_conversions(uint8_t command)
{
    std::lock_guard<std::mutex> lk(s_conv.lock);
    return command == k_cmd_x ? s_conv.conv_x : (command == k_cmd_y ? s_conv.conv_y : 0);
}

void qv_adc_standin_lines(int bank, uint32_t data_out)
{
    if (bank != k_bank)
        return;
    std::lock_guard<std::mutex> lk(s_conv.lock);
    converter& c = s_conv;
    bool selected = !(data_out & k_cs);
    bool clk = (data_out & k_clk) != 0;
    // Only a fresh select starts a new command; without one the edge count runs past 25 and
    // further clocks change nothing.
    if (selected && !c.selected) {
        c.edges = 0;
        c.cmd = 0;
    }
    if (selected && clk && !c.clk)
        rising_edge(c, (data_out & k_mosi) != 0);
    // Tracked while deselected too, so a clock already high at select is not taken for an edge.
    c.selected = selected;
    c.clk = clk;
}
