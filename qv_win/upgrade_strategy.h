// An upgrade of the design browser's upgrade views: the file picked on the
// U-disk is checked (validate), then installed (execute). Each strategy is
// one object kept for the whole run, found by its name in the browser's
// table (win_pattern_udisk::get_upgrade_strategy).
//
// Threads: main-loop thread only; execute blocks it until the upgrade ends.
#pragma once

#include <string>

class win_pattern_udisk;

class IUpgradeStrategy
{
public:
    virtual ~IUpgradeStrategy() = default;
    // Installs the file (a system path); true when it was installed.
    virtual bool execute(win_pattern_udisk* p_ctx, const std::string& src_path) = 0;
    // The file may be installed; otherwise the operator has been told why.
    virtual bool validate(win_pattern_udisk* p_ctx, const std::string& src_path) = 0;
};
