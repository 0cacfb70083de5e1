/*
 * Both steps ignore their arguments, touch nothing and report success at once.
 */
#include "qv_win/upgrade_strategy_nose_board.h"

bool NoseBoardUpgradeStrategy::execute(win_pattern_udisk*, const std::string&)
{
    return true;
}

bool NoseBoardUpgradeStrategy::validate(win_pattern_udisk*, const std::string&)
{
    return true;
}
