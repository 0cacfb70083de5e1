/*
 * Defines the one shared hook pointer, null until a function is stored.
 */
#include "uilt/busy_hook.h"

void (*g_p_pop_gif_repaint)() = nullptr;
