#include "lv_test_env.h"
