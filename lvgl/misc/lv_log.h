// The toolkit's own log lines, handed to a registered print callback.
//
// Threads: the toolkit's thread only.
#pragma once

typedef void (*lv_log_print_g_cb_t)(const char* buf);

void lv_log_register_print_cb(lv_log_print_g_cb_t print_cb);
// printf-style; the line starts with the level ("[Warn]", "[Error]").
void _lv_log_add(const char* level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

#define LV_LOG_WARN(...) _lv_log_add("[Warn]", __VA_ARGS__)
#define LV_LOG_ERROR(...) _lv_log_add("[Error]", __VA_ARGS__)
