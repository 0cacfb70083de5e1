// Touch calibration of the resistive panel: four crosses drawn straight on
// the framebuffer (without LVGL), the operator's taps checked for plausible
// geometry, and the six coefficients of tp_dev.check kept in
// "/etc/qv_touch_adjust.dat" (six 32-bit floats, little-endian, 24 bytes).
//
// Threads: the procedure runs on the thread that calls it (start-up before
// the touch thread exists, or the main loop for a recalibration) and holds
// the touch sampling for its whole run, so the touch thread never samples
// meanwhile. tp_adjust_run is the procedure tick by tick, for that thread.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<bool> g_b_adjust;  // a calibration is running
extern const char* const file_path_adjust;

// Reads the file into tp_dev.check; runs the procedure when it is missing or
// not acceptable. True when a calibration is in force afterwards.
bool TP_Get_Adjdata();
// The file check alone: a file of at least 24 bytes whose six floats are all
// finite is taken into tp_dev.check; otherwise nothing changes.
bool tp_load_adjdata();
// Writes the file durably; false (coefficients kept for this run only) when
// it cannot be written.
bool TP_Set_Adjdata();
// The blocking procedure: true when a calibration was accepted, false when
// it timed out and the fallback is in force.
bool qv_tp_adjust();

// The procedure, one millisecond tick at a time.
class tp_adjust_run
{
public:
    enum e_phase { e_collecting, e_accepted, e_done, e_timed_out };

    // Draws the first screen and starts collecting (sets g_b_adjust).
    void start();
    // One tick: a touch sample and what follows from it. True once finished
    // (accepted and saved, or timed out).
    bool step();

    e_phase phase() const { return m_phase; }
    int point() const { return m_point; }  // the cross being waited for, 0..3
    bool has_candidate() const { return m_have_candidate; }

    // Ticks without a point taken after which the fallback is used.
    static constexpr unsigned k_timeout_ticks = 60000;
    // Ticks the accepted message stays before the file is saved.
    static constexpr unsigned k_accepted_ticks = 1000;

private:
    void take_point();
    bool plausible() const;
    void compute();
    void finish(e_phase how);

    e_phase m_phase = e_done;
    int m_point = 0;
    bool m_have_candidate = false;
    uint16_t m_cand_x = 0, m_cand_y = 0;
    uint16_t m_raw[4][2] = {};
    unsigned m_idle = 0;
    unsigned m_shown = 0;
};
