// The busy-animation hook, which the fuzz targets build without the
// application shell.
#include "qv_zpp/qv_gob.h"

void (*g_p_pop_gif_repaint)() = nullptr;
