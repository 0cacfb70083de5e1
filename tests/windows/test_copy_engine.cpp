#include "tests/windows/setup_fakes.h"
