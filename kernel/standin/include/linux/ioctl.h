/* the stand-in kernel API (kstandin_kernel.h) */
#include "../../kstandin_kernel.h"
