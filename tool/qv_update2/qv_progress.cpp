/*
 * Keeps one step record (name, percentage, increment, position) and draws it as a text line.
 * start_step fills the record, thread_ui_update advances it on each pass, and finish_step sets it
 * to 100, relying on the name and position start_step left there. Each of them works on the record
 * under LCD_Lock, but draws from local copies after unlocking.
 */
#include "tool/qv_update2/qv_progress.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tool/qv_bsp/qv_lcd.h"
#include "tool/uilt/tool_env.h"

namespace tool
{

std::atomic<bool> g_ui_running{true};
int g_rotate = 0;
char g_step_name[256] = {0};
float g_cur_percent = 0;
float g_step_inc = 0;
int g_draw_x = 100;
int g_draw_y = 100;

namespace
{

const int k_box_w = 500;
const int k_box_h = 50;
const int k_size = 24;

void draw(int x, int y, const char* text)
{
    LCD_ShowString(static_cast<uint16_t>(x), static_cast<uint16_t>(y), k_box_w, k_box_h, k_size, text,
                   g_rotate);
}

}  // namespace

void* thread_ui_update(void*)
{
    int last = -1;
    while (g_ui_running) {
        LCD_Lock();
        // The cap at 99 leaves 100 to finish_step; once that is set this test fails, so the thread
        // cannot pull the line back.
        if (g_cur_percent < 99) {
            g_cur_percent += g_step_inc;
            if (g_cur_percent > 99)
                g_cur_percent = 99;
        }
        const bool idle = g_step_name[0] == '\0';
        const int percent = static_cast<int>(g_cur_percent);
        LCD_Unlock();
        // Before the first step the name is empty; the shorter pause lets a new step be noticed
        // sooner.
        if (idle) {
            pause_ms(10);
            continue;
        }
        if (percent != last) {
            last = percent;
            char name[256];
            LCD_Lock();
            snprintf(name, sizeof(name), "%s", g_step_name);
            const int x = g_draw_x, y = g_draw_y;
            LCD_Unlock();
            char line[512];
            snprintf(line, sizeof(line), "%s... %d%%     ", name, percent);
            draw(x, y, line);
        }
        pause_ms(100);
    }
    return nullptr;
}

void start_step(const char* name, float duration_sec, int x, int y)
{
    LCD_Lock();
    g_draw_x = x;
    g_draw_y = y;
    memset(g_step_name, 0, sizeof(g_step_name));
    snprintf(g_step_name, sizeof(g_step_name), "%s", name ? name : "");
    g_cur_percent = 0;
    float passes = duration_sec / 0.1f;
    // At least one pass keeps the division below valid for a duration of 0. A 2 second step has
    // about 20 passes, so each adds about 4.95.
    if (passes < 1)
        passes = 1;
    g_step_inc = 99 / passes;
    char line[512];
    snprintf(line, sizeof(line), "%s... 0%%     ", g_step_name);
    LCD_Unlock();
    draw(x, y, line);
    pause_ms(50);
}

void finish_step()
{
    LCD_Lock();
    g_cur_percent = 100;
    // at most 127 characters: a longer text is cut
    std::string line = std::string(g_step_name) + "... 100%    ";
    if (line.size() > 127)
        line.resize(127);
    const int x = g_draw_x, y = g_draw_y;
    LCD_Unlock();
    draw(x, y, line.c_str());
    pause_ms(150);
}

// Sets g_ui_running again, without which a newly started thread_ui_update would return at once.
void progress_reset()
{
    LCD_Lock();
    g_ui_running = true;
    memset(g_step_name, 0, sizeof(g_step_name));
    g_cur_percent = 0;
    g_step_inc = 0;
    g_draw_x = g_draw_y = 100;
    LCD_Unlock();
}

}  // namespace tool
