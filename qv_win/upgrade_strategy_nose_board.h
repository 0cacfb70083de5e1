// The nose-board upgrade: the view lists ".bin" files, and a file chosen
// passes and installs nothing; the panel and the board stay as they are.
//
// Threads: main-loop thread only.
#pragma once

#include "qv_win/upgrade_strategy.h"

class NoseBoardUpgradeStrategy : public IUpgradeStrategy
{
public:
    bool execute(win_pattern_udisk* p_ctx, const std::string& src_path) override;
    bool validate(win_pattern_udisk* p_ctx, const std::string& src_path) override;
};
