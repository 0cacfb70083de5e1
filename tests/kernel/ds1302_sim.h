// A DS1302 clock chip on the stand-in's GPIO register pages: it watches the
// module's writes to the two banks' output-enable and set/clear data-out
// registers, takes bits on SCLK's rising edges, drives the data-in bit of
// I/O from the falling edges on, keeps its eight registers and counts
// seconds on the stand-in's virtual clock. It writes down each transfer and
// every breach of the chip's timing and of the bus (both sides driving I/O).
//
// The banks come out of reset: every line an input, data out 0.
// Threads: one (the stand-in's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Ds1302Sim
{
public:
    static const unsigned long k_bank0 = 0x44E07000;  // CE, I/O
    static const unsigned long k_bank1 = 0x4804C000;  // SCLK
    static const unsigned k_oe = 0x134, k_datain = 0x138, k_dataout = 0x13C;
    static const unsigned k_clear = 0x190, k_set = 0x194;
    static const uint32_t k_ce = 0x2000, k_io = 0x1000, k_sclk = 0x100;

    // the chip's timing, in microseconds
    static const unsigned k_ce_setup_us = 4;    // CE high before the first rising edge
    static const unsigned k_ce_low_us = 4;      // CE low between transfers
    static const unsigned k_clock_half_us = 1;  // SCLK high, SCLK low
    static const unsigned k_data_setup_us = 1;  // I/O stable before a rising edge
    static const unsigned k_data_delay_us = 1;  // I/O valid after a falling edge

    struct Transfer {
        uint8_t command;
        std::vector<uint8_t> data;  // written, or presented by the chip
    };

    Ds1302Sim();
    ~Ds1302Sim();
    Ds1302Sim(const Ds1302Sim&) = delete;
    Ds1302Sim& operator=(const Ds1302Sim&) = delete;

    // registers 0..7: seconds, minutes, hours, date, month, day, year, control
    uint8_t reg(int n) const { return m_regs[n]; }
    void set_reg(int n, uint8_t v) { m_regs[n] = v; }
    // seconds to year, in BCD as the chip holds them
    void set_clock(const std::vector<uint8_t>& seconds_to_year);
    std::vector<uint8_t> clock() const;
    // virtual microseconds until the running chip counts its next second
    void set_next_second_in(unsigned long us);
    // A chip that never drives I/O, which then floats at level.
    void set_dead(bool level);
    // Simulated user space: right after each register read of the module
    // its own lines (masks) of bank 0 and 1 change level through set and
    // clear; finding them other than it left them is a breach.
    void set_user_lines(uint32_t bank0, uint32_t bank1);
    // the levels user space last set on its lines
    uint32_t user_levels(int bank) const { return m_user_levels[bank]; }
    unsigned long user_runs() const { return m_user_runs; }

    const std::vector<Transfer>& transfers() const { return m_transfers; }
    void clear_transfers() { m_transfers.clear(); }
    const std::vector<std::string>& violations() const { return m_violations; }
    // writes to a data-out register itself (not through set and clear)
    unsigned long direct_dataout_writes() const { return m_direct_writes; }

private:
    enum State { IDLE, COMMAND, WRITE, READ, IGNORE };

    static void hook(void* ctx, int is_write, unsigned long phys, unsigned int value);
    void user_space_runs();
    void on_write(unsigned long phys, uint32_t value);
    void on_read(unsigned long phys);
    void advance(unsigned long long now);
    void tick();
    void lines_changed(unsigned long long now);
    void ce_edge(bool high, unsigned long long now);
    void sclk_rise(unsigned long long now);
    void sclk_fall(unsigned long long now);
    void take_bit(bool bit);
    void end_transfer();
    uint8_t read_byte(int index) const;
    void violation(const std::string& what, unsigned long long now);

    uint8_t m_regs[8] = {};
    uint8_t m_snapshot[8] = {};
    unsigned long long m_phase_us = 0;  // within the current second
    unsigned long long m_last_us = 0;
    bool m_dead = false;
    bool m_float_level = false;
    uint32_t m_user_masks[2] = {};
    uint32_t m_user_levels[2] = {};
    bool m_user_pending = false;  // user space runs right after the module's read
    unsigned long m_user_runs = 0;

    // lines as last seen
    bool m_ce = false, m_sclk = false, m_host_drives_io = false, m_host_io = false;
    unsigned long long m_ce_changed = 0, m_sclk_changed = 0, m_io_changed = 0;
    bool m_clocked = false;  // a rising edge since CE rose

    State m_state = IDLE;
    uint8_t m_shift = 0;
    int m_bits = 0;
    Transfer m_current{};
    bool m_chip_drives = false;
    bool m_chip_bit = false, m_chip_bit_before = false;
    unsigned long long m_driven_at = 0;
    int m_read_bit = -1;  // bits presented so far, -1 before the first

    std::vector<Transfer> m_transfers;
    std::vector<std::string> m_violations;
    unsigned long m_direct_writes = 0;
};
