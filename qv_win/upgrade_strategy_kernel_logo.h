// The boot-logo upgrade: a ".z" logo image from the U-disk written into the
// flash partition whose "/proc/mtd" line names "log.kerner", then the
// reboot. The image is checked by its header (a logo image of 1 to 4096
// pixels each way) and its size against the partition's before anything
// is erased; the boot loader reads the rest, which is written as it stands.
// The flash tools (flash_erase, nandwrite) are the panel's programs.
//
// Threads: main-loop thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qv_win/upgrade_strategy.h"

// The first 16 bytes of a ".z" file, little-endian.
struct _Z_LOGO_HEADER {
    uint32_t type;      // 3 for a logo image
    uint32_t width;     // pixels, 1 to 4096
    uint32_t height;    // pixels, 1 to 4096
    uint32_t clutsize;  // the colour table's size (not checked)
};
static_assert(sizeof(_Z_LOGO_HEADER) == 16, "logo header size");
static_assert(offsetof(_Z_LOGO_HEADER, height) == 8, "logo header layout");

constexpr uint32_t LOGO_TYPE_IMAGE = 3;
constexpr uint32_t LOGO_SIDE_MAX = 4096;
constexpr const char* LOGO_PARTITION_KEY = "log.kerner";
constexpr const char* LOGO_STAGING_FILE = "/tmp/logo_update.z";

class KernelLogoUpgradeStrategy : public IUpgradeStrategy
{
public:
    bool execute(win_pattern_udisk* p_ctx, const std::string& src_path) override;
    bool validate(win_pattern_udisk* p_ctx, const std::string& src_path) override;
};

// The size in bytes of the partition of a device ("/dev/mtd11") as its
// "/proc/mtd" line gives it; 0 when the line or its size is missing.
uint64_t mtd_partition_size(const std::string& device);
