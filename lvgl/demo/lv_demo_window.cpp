// The optional desktop window of the demonstration program (SDL2).
//
// Threads: the toolkit's thread.
#include "lv_demo_window.h"

#include <cstdio>
#include <cstdlib>

#ifdef LV_DEMO_HAVE_SDL
#include <SDL2/SDL.h>

namespace
{
// Shows the memory display's pixels in an SDL window and feeds the mouse back as a pointer. The
// event loop writes s_mouse and s_down, and mouse_read() hands them to the toolkit when it reads
// the device, all on one thread.
lv_point_t s_mouse = {0, 0};
bool s_down = false;

void mouse_read(lv_indev_drv_t*, lv_indev_data_t* data)
{
    data->point = s_mouse;
    data->state = s_down ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
}
}  // namespace

bool lv_demo_window_run(lv_mem_disp_t* md)
{
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        fprintf(stderr, "lv_demo: no display, no window\n");
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "lv_demo: %s\n", SDL_GetError());
        return false;
    }
    int w = md->drv.hor_res, h = md->drv.ver_res;
    SDL_Window* win =
        SDL_CreateWindow("toolkit demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w / 2, h / 2, 0);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    SDL_Texture* tex =
        ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    // A failed window or renderer leaves the later pointers null, so this one test covers all
    // three.
    if (!tex) {
        fprintf(stderr, "lv_demo: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    lv_indev_drv_t drv;
    lv_indev_drv_init(&drv);
    drv.type = LV_INDEV_TYPE_POINTER;
    drv.read_cb = mouse_read;
    lv_indev_t* indev = lv_indev_drv_register(&drv);
    bool quit = false;
    uint32_t last = SDL_GetTicks();
    while (!quit) {
        SDL_Event ev;
        // The window is half the display's size, so mouse positions are doubled: (100, 200) in the
        // window is (200, 400) on the display.
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT)
                quit = true;
            else if (ev.type == SDL_MOUSEMOTION)
                s_mouse = {(lv_coord_t)(ev.motion.x * 2), (lv_coord_t)(ev.motion.y * 2)};
            else if (ev.type == SDL_MOUSEBUTTONDOWN)
                s_down = true;
            else if (ev.type == SDL_MOUSEBUTTONUP)
                s_down = false;
        }
        uint32_t now = SDL_GetTicks();
        // Timers run on this tick, so it advances before the handler. The unsigned difference
        // stays right when SDL's counter wraps.
        lv_tick_inc(now - last);
        last = now;
        lv_timer_handler();
        // The last argument is bytes a row, 3200 for a width of 800.
        SDL_UpdateTexture(tex, nullptr, lv_mem_disp_get_fb(md), w * 4);
        SDL_RenderClear(ren);
        SDL_RenderCopy(ren, tex, nullptr, nullptr);
        SDL_RenderPresent(ren);
        SDL_Delay(10);
    }
    lv_indev_delete(indev);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return true;
}
#else
bool lv_demo_window_run(lv_mem_disp_t*)
{
    fprintf(stderr, "lv_demo: built without SDL2, no window\n");
    return false;
}
#endif
