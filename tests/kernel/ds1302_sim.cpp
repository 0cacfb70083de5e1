#include "tests/kernel/ds1302_sim.h"

#include <cstdio>

#include "kernel/standin/kstandin_ctl.h"

namespace
{

const unsigned long long k_second_us = 1000000;

int dec(uint8_t bcd)
{
    // Tens sit in the high four bits: 0x59 gives 5 * 10 + 9 = 59.
    return (bcd >> 4) * 10 + (bcd & 0x0F);
}

uint8_t bcd(int v)
{
    // Holds for 0 to 99, as each digit gets four bits.
    return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

bool bit(unsigned long phys, uint32_t mask)
{
    return (kstandin_reg_read(phys) & mask) != 0;
}

}  // namespace

Ds1302Sim::Ds1302Sim()
{
    for (unsigned long bank : {k_bank0, k_bank1}) {
        // All lines start as inputs with their output bits low, so the chip sees CE and SCLK low
        // until the module drives them.
        kstandin_reg_write(bank + k_oe, 0xFFFFFFFFu);
        kstandin_reg_write(bank + k_dataout, 0);
    }
    m_last_us = kstandin_now_us();
    m_ce_changed = m_sclk_changed = m_io_changed = m_last_us;
    kstandin_set_io_hook(&Ds1302Sim::hook, this);
}

Ds1302Sim::~Ds1302Sim()
{
    kstandin_set_io_hook(nullptr, nullptr);
}

void Ds1302Sim::set_clock(const std::vector<uint8_t>& seconds_to_year)
{
    // Takes raw register bytes, seconds first. Extra bytes are dropped, and a shorter list leaves
    // the remaining registers alone.
    for (size_t i = 0; i < seconds_to_year.size() && i < 7; i++)
        m_regs[i] = seconds_to_year[i];
}

std::vector<uint8_t> Ds1302Sim::clock() const
{
    // Does not advance the time, so it shows the registers as of the last access the simulation
    // handled.
    return std::vector<uint8_t>(m_regs, m_regs + 7);
}

void Ds1302Sim::set_next_second_in(unsigned long us)
{
    // Time already passed is counted with the old phase first. After that, us = 300000 sets the
    // phase to 700000, so the tick comes 300000 us later; a second or more gives one full second.
    advance(kstandin_now_us());
    m_phase_us = us >= k_second_us ? 0 : k_second_us - us;
}

void Ds1302Sim::set_dead(bool level)
{
    // A dead chip still has its transfers recorded and timed, but stores nothing and never drives
    // I/O, which then reads as the given level.
    m_dead = true;
    m_float_level = level;
}

void Ds1302Sim::set_user_lines(uint32_t bank0, uint32_t bank1)
{
    m_user_masks[0] = bank0;
    m_user_masks[1] = bank1;
    // These levels are the reference for the next check, so the lines need their starting values
    // before this call.
    m_user_levels[0] = kstandin_reg_read(k_bank0 + k_dataout) & bank0;
    m_user_levels[1] = kstandin_reg_read(k_bank1 + k_dataout) & bank1;
}

void Ds1302Sim::hook(void* ctx, int is_write, unsigned long phys, unsigned int value)
{
    auto* sim = static_cast<Ds1302Sim*>(ctx);
    // The subtraction is unsigned: an address below the bank wraps to a huge number, so one
    // comparison tests both ends of the 0x1000 window.
    if (phys - k_bank0 >= 0x1000 && phys - k_bank1 >= 0x1000)
        return;
    // Runs ahead of the access that follows a read, which is exactly the gap inside a
    // read-modify-write.
    if (sim->m_user_pending)
        sim->user_space_runs();
    if (is_write)
        sim->on_write(phys, value);
    else
        sim->on_read(phys);
}

// what the main program does to its own lines between two of the module's accesses
void Ds1302Sim::user_space_runs()
{
    m_user_pending = false;
    m_user_runs++;
    const unsigned long banks[2] = {k_bank0, k_bank1};
    for (int b = 0; b < 2; b++) {
        if (!m_user_masks[b])
            continue;
        uint32_t out = kstandin_reg_read(banks[b] + k_dataout);
        if ((out & m_user_masks[b]) != m_user_levels[b])
            m_violations.push_back("user space's lines of bank " + std::to_string(b) +
                                   " changed behind its back");
        // Flipping the lines at each run is what exposes a stale write: a module that writes back
        // a whole word read earlier restores the old levels, and the check above finds them on the
        // next run.
        m_user_levels[b] ^= m_user_masks[b];
        kstandin_reg_write(banks[b] + k_dataout, (out & ~m_user_masks[b]) | m_user_levels[b]);
    }
}

void Ds1302Sim::on_write(unsigned long phys, uint32_t value)
{
    unsigned long bank = phys - k_bank0 < 0x1000 ? k_bank0 : k_bank1;
    unsigned off = static_cast<unsigned>(phys - bank);
    uint32_t out = kstandin_reg_read(bank + k_dataout);
    // Set and clear change only the bits given: an output of 5 with a set of 2 becomes 7, and
    // clearing 1 then leaves 6. The two registers themselves are not stored.
    if (off == k_set)
        kstandin_reg_write(bank + k_dataout, out | value);
    else if (off == k_clear)
        kstandin_reg_write(bank + k_dataout, out & ~value);
    else if (off == k_dataout)
        m_direct_writes++;
    if (off != k_set && off != k_clear)
        kstandin_reg_write(phys, value);
    unsigned long long now = kstandin_now_us();
    advance(now);
    // Has to follow the register update, because it reads the line levels back from the registers.
    lines_changed(now);
}

void Ds1302Sim::on_read(unsigned long phys)
{
    unsigned long long now = kstandin_now_us();
    advance(now);
    // Any read in the two banks may be the first half of a read-modify-write, so user space gets
    // its turn before the next access.
    m_user_pending = true;
    if (phys != k_bank0 + k_datain)
        return;
    bool level = m_float_level;
    if (m_host_drives_io) {
        level = m_host_io;
    } else if (m_chip_drives) {
        level = m_chip_bit;
        // A sample taken too early also returns the previous bit, so the module reads wrong data
        // as well as being reported.
        if (now - m_driven_at < k_data_delay_us) {
            violation("I/O sampled before the chip's data was valid", now);
            level = m_chip_bit_before;
        }
    }
    uint32_t in = kstandin_reg_read(phys);
    kstandin_reg_write(phys, level ? in | k_io : in & ~k_io);
}

// ---- timekeeping ----

void Ds1302Sim::advance(unsigned long long now)
{
    // Bit 7 of the seconds register halts the clock. m_last_us still moves on below, so halted
    // time is not made up later.
    if (!(m_regs[0] & 0x80)) {
        m_phase_us += now - m_last_us;
        // Several seconds may have passed since the last access: 2.5 s from phase 0 gives two
        // ticks and leaves 500000 us.
        while (m_phase_us >= k_second_us) {
            m_phase_us -= k_second_us;
            tick();
        }
    }
    m_last_us = now;
}

// one second on, 24-hour mode, the chip's leap years (every fourth)
void Ds1302Sim::tick()
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int sec = dec(m_regs[0]) + 1, min = dec(m_regs[1]), hour = dec(m_regs[2] & 0x3F);
    int date = dec(m_regs[3]), month = dec(m_regs[4]), day = dec(m_regs[5]), year = dec(m_regs[6]);
    if (sec == 60) {
        sec = 0;
        if (++min == 60) {
            min = 0;
            if (++hour == 24) {
                hour = 0;
                day = day % 7 + 1;
                // The range check keeps an invalid month from indexing outside the table; such a
                // month gets 31 days. February has 28 + 1 = 29 days when the two-digit year
                // divides by four.
                int last = month >= 1 && month <= 12 ? days[month - 1] + (month == 2 && year % 4 == 0) : 31;
                if (++date > last) {
                    date = 1;
                    if (++month > 12) {
                        month = 1;
                        year = (year + 1) % 100;
                    }
                }
            }
        }
    }
    m_regs[0] = bcd(sec);
    m_regs[1] = bcd(min);
    m_regs[2] = bcd(hour);
    m_regs[3] = bcd(date);
    m_regs[4] = bcd(month);
    m_regs[5] = bcd(day);
    m_regs[6] = bcd(year);
}

// ---- the three-wire bus ----

void Ds1302Sim::lines_changed(unsigned long long now)
{
    // A line counts as high only when its enable bit is 0, making it an output, and its output bit
    // is 1. An undriven CE or SCLK is therefore low.
    bool ce = !bit(k_bank0 + k_oe, k_ce) && bit(k_bank0 + k_dataout, k_ce);
    bool sclk = !bit(k_bank1 + k_oe, k_sclk) && bit(k_bank1 + k_dataout, k_sclk);
    bool drives = !bit(k_bank0 + k_oe, k_io);
    bool io = bit(k_bank0 + k_dataout, k_io);
    // Taking or releasing the line counts as a change even at the same level; a new output bit on
    // an undriven line does not.
    if (drives != m_host_drives_io || (drives && io != m_host_io)) {
        m_io_changed = now;
        if (drives && m_chip_drives)
            violation("I/O driven by the bank while the chip drives it", now);
    }
    m_host_drives_io = drives;
    m_host_io = io;
    if (ce != m_ce)
        ce_edge(ce, now);
    if (sclk != m_sclk) {
        m_sclk = sclk;
        if (m_ce)
            sclk ? sclk_rise(now) : sclk_fall(now);
        // Updated after the edge handlers, which need the old value to measure how long the ended
        // half of the clock lasted.
        m_sclk_changed = now;
    }
}

void Ds1302Sim::ce_edge(bool high, unsigned long long now)
{
    m_ce = high;
    if (high) {
        if (m_sclk)
            violation("CE rose with SCLK high", now);
        if (now - m_ce_changed < k_ce_low_us)
            violation("CE low for too short a time", now);
        m_state = COMMAND;
        m_bits = 0;
        m_shift = 0;
        m_clocked = false;
        m_current = Transfer{};
    } else {
        // CE falling ends the transfer at any point, even in the middle of a byte.
        end_transfer();
    }
    m_ce_changed = now;
}

void Ds1302Sim::sclk_rise(unsigned long long now)
{
    // The first rise is measured from CE, later ones from the last SCLK fall.
    if (!m_clocked && now - m_ce_changed < k_ce_setup_us)
        violation("SCLK rose too soon after CE", now);
    if (m_clocked && now - m_sclk_changed < k_clock_half_us)
        violation("SCLK low for too short a time", now);
    m_clocked = true;
    if (m_state != COMMAND && m_state != WRITE)
        return;
    if (!m_host_drives_io)
        violation("a bit clocked in while nobody drives I/O", now);
    else if (now - m_io_changed < k_data_setup_us)
        violation("I/O changed too close to the rising edge", now);
    take_bit(m_host_io);
}

void Ds1302Sim::take_bit(bool bit_value)
{
    // Bits arrive lowest first: a 1, six 0s and a 1 make 0x81.
    if (bit_value)
        m_shift = static_cast<uint8_t>(m_shift | (1 << m_bits));
    if (++m_bits < 8)
        return;
    uint8_t byte = m_shift;
    m_bits = 0;
    m_shift = 0;
    if (m_state == COMMAND) {
        m_current.command = byte;
        if (!(byte & 0x80)) {
            m_violations.push_back("command byte without bit 7");
            m_state = IGNORE;
        } else if (byte & 1) {
            m_state = READ;
            // The falling edge right after the command's last bit increments this to 0, so it
            // already puts out the first data bit.
            m_read_bit = -1;
            // A burst read is served from this copy, so a tick during the transfer cannot mix two
            // different times.
            for (int i = 0; i < 8; i++)
                m_snapshot[i] = m_regs[i];
        } else {
            m_state = WRITE;
        }
        return;
    }
    // a write's data byte
    m_current.data.push_back(byte);
    // Only one data byte is accepted per write. It is recorded before the checks below, so the
    // transfer list also shows writes the chip refuses.
    m_state = IGNORE;
    if (m_dead)
        return;
    // Bits 1 to 5 hold the register number: 0x80 is register 0 and 0x8E register 7.
    int reg = (m_current.command >> 1) & 0x1F;
    if ((m_current.command & 0x40) || reg == 31) {
        m_violations.push_back("write to RAM or in burst mode");
        return;
    }
    // Register 7 stays writable under protection, since clearing its bit 7 is the way to lift it.
    if (reg != 7 && (m_regs[7] & 0x80))
        return;  // write-protected: the chip keeps the register
    if (reg == 0)
        m_phase_us = 0;  // a write of the seconds restarts the second
    m_regs[reg] = byte;
}

uint8_t Ds1302Sim::read_byte(int index) const
{
    int reg = (m_current.command >> 1) & 0x1F;
    if (reg == 31)  // the clock burst, from the copy taken at its command
        return m_snapshot[index % 8];
    return m_regs[reg & 7];
}

void Ds1302Sim::sclk_fall(unsigned long long now)
{
    if (now - m_sclk_changed < k_clock_half_us)
        violation("SCLK high for too short a time", now);
    if (m_state != READ || m_dead)
        return;
    m_read_bit++;
    int index = m_read_bit / 8;
    // A new byte is fetched on every eighth bit: bit 8 starts byte 1, taken from the low end
    // again.
    if (m_read_bit % 8 == 0)
        m_current.data.push_back(read_byte(index));
    // Kept for on_read, which returns this level until the new bit has had time to settle.
    m_chip_bit_before = m_chip_drives ? m_chip_bit : m_float_level;
    m_chip_bit = (m_current.data.back() >> (m_read_bit % 8)) & 1;
    m_driven_at = now;
    // Tested before m_chip_drives is set, so the clash is reported once, when the chip starts to
    // drive, and not for each bit.
    if (!m_chip_drives && m_host_drives_io)
        violation("the chip drives I/O while the bank drives it", now);
    m_chip_drives = true;
}

void Ds1302Sim::end_transfer()
{
    // Transfers cut short are recorded too, with whatever command and data had been completed.
    if (m_state != IDLE)
        m_transfers.push_back(m_current);
    m_state = IDLE;
    m_chip_drives = false;
}

void Ds1302Sim::violation(const std::string& what, unsigned long long now)
{
    // Large enough for any time: 4 characters, up to 20 digits, 3 more and the terminator make 28.
    char at[40];
    snprintf(at, sizeof(at), " at %llu us", now);
    m_violations.push_back(what + at);
}
