/*
 * Caches the design volume's figures for up to a second, in whole mebibytes, and returns them as
 * bytes; net_status_space_forget makes the next call read the disk report again.
 */
#include "network/qv_net_space.h"

#include "uilt/fs_opt.h"
#include "uilt/log.h"

namespace
{

// The 64-bit type widens the products below: 8192 MB is 8,589,934,592 bytes, too many for 32 bits.
constexpr uint64_t k_mib = 1024 * 1024;
constexpr unsigned k_space_max_age_ms = 1000;

struct space_figures {
    bool valid = false;
    unsigned at_ms = 0;
    uint32_t tol_mb = 0, spare_mb = 0;
};
space_figures s_space;  // data thread only

}  // namespace

void net_design_volume(uint64_t* total, uint64_t* spare)
{
    const unsigned now = ms();
    if (!s_space.valid || ms_elapsed_at(now, s_space.at_ms) >= k_space_max_age_ms) {
        uint32_t tol = 0, free_mb = 0;
        fs_get_info(&tol, &free_mb);
        s_space.tol_mb = tol;
        s_space.spare_mb = free_mb;
        s_space.at_ms = now;
        s_space.valid = true;
    }
    *total = s_space.tol_mb * k_mib;
    *spare = s_space.spare_mb * k_mib;
}

void net_status_space_forget()
{
    s_space = space_figures();
}
