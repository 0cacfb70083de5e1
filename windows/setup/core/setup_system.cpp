/*
 * Keeps one file-local set of service pointers, all null until set_sys copies a set in.
 */
#include "windows/setup/core/setup_system.h"

namespace setup
{

namespace
{
setup_system s_services;
}

const setup_system& sys()
{
    return s_services;
}

setup_system set_sys(const setup_system& services)
{
    setup_system previous = s_services;
    s_services = services;
    return previous;
}

}  // namespace setup
