// The toolkit's own log lines.
//
// Threads: the toolkit's thread only.
#include "lv_log.h"

#include <cstdarg>
#include <cstdio>

// Formats messages into one line for the registered callback, dropping them while none is set.
// Messages are cut at 399 characters, leaving room for level and newline.
static lv_log_print_g_cb_t s_print = nullptr;

void lv_log_register_print_cb(lv_log_print_g_cb_t print_cb)
{
    s_print = print_cb;
}

void _lv_log_add(const char* level, const char* fmt, ...)
{
    if (!s_print)
        return;
    char msg[400];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof(msg), fmt, ap);
    va_end(ap);
    char line[512];
    snprintf(line, sizeof(line), "%s %s\n", level, msg);
    s_print(line);
}
