// Demonstration program: builds a screen of every widget, renders it into
// the memory display and writes it to a PNG file. With --window and a
// display present it also shows the screen in a desktop window, the mouse
// acting as the pointer, until the window is closed.
//
// Usage: lv_demo [out.png] [--window]
//
// Threads: one (the toolkit's).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lv_demo_screen.h"
#include "lv_demo_window.h"
#include "lvgl/lvgl.h"

int main(int argc, char** argv)
{
    const char* out = "lv_demo.png";
    bool window = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--window") == 0)
            window = true;
        else
            out = argv[i];
    }
    lv_init();
    lv_mem_disp_t* md = lv_mem_disp_create(800, 1280, 0);
    lv_demo_screen_build();
    lv_refr_now(nullptr);
    if (!lv_mem_disp_write_png(md, out)) {
        fprintf(stderr, "lv_demo: cannot write %s\n", out);
        return 1;
    }
    printf("lv_demo: wrote %s\n", out);
    int rc = 0;
    if (window)
        rc = lv_demo_window_run(md) ? 0 : 2;
    lv_mem_disp_delete(md);
    lv_deinit();
    lv_demo_screen_release();
    return rc;
}
