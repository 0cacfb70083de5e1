/*
 * Shows the panel's page in an SDL window and turns mouse and key events into panel_io actions.
 * run_window() opens the window and then repeats one round until an event asks to close: wait
 * briefly for input, handle all that is queued, draw the current frame. window_state keeps the SDL
 * handles and the finger's state between events, and to_panel() converts mouse positions so that
 * panel_io gets panel pixels. close_window() copes with a partly opened window, so it also cleans
 * up after a failed start.
 */
#include "sim/qv_panel_window.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "sim/qv_sim_keys.h"

namespace qv_sim
{

namespace
{

const Uint32 k_frame_ms = 33;  // about 30 refreshes a second
const char* const k_title = "QV3KA90N panel";

// clang-format off
const struct {
    SDL_Keycode key;
    const char* machine_key;
    const char* label;
} k_key_map[] = {
    // keyboard     machine key  shown as
    {SDLK_s,        "start",     "S"},
    {SDLK_x,        "stop",      "X"},
    {SDLK_a,        "shaft",     "A"},
    {SDLK_t,        "trim",      "T"},
    {SDLK_v,        "speed",     "V"},
    {SDLK_UP,       "up",        "Up"},
    {SDLK_DOWN,     "down",      "Down"},
    {SDLK_LEFT,     "left",      "Left"},
    {SDLK_RIGHT,    "right",     "Right"},
};
// clang-format on

const char* machine_key_of(SDL_Keycode k)
{
    for (const auto& m : k_key_map)
        if (m.key == k)
            return m.machine_key;
    // Null marks a key that the machine does not have; on_event() then sends nothing.
    return nullptr;
}

// A window point as a point of the portrait screen.
void to_panel(SDL_Window* w, int wx, int wy, int* x, int* y)
{
    // The starting values and the tests below keep the divisor above zero. On a panel 800 wide in
    // a 400 pixel window, 250 becomes 500, while 410, from a drag past the edge, becomes 820 and
    // is cut to 799.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    *x = wx * PANEL_W / (ww > 0 ? ww : 1);
    *y = wy * PANEL_H / (wh > 0 ? wh : 1);
    *x = *x < 0 ? 0 : (*x >= PANEL_W ? PANEL_W - 1 : *x);
    *y = *y < 0 ? 0 : (*y >= PANEL_H ? PANEL_H - 1 : *y);
}

struct window_state {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;
    // Holds what press() returned, so a refused press is followed by no moves and no release.
    bool pressed = false;
    int last_x = -1, last_y = -1;
};

void on_mouse(window_state& s, panel_io& io, const SDL_Event& e)
{
    int x = 0, y = 0;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        to_panel(s.win, e.button.x, e.button.y, &x, &y);
        s.pressed = io.press(x, y);
    } else if (e.type == SDL_MOUSEMOTION && s.pressed) {
        to_panel(s.win, e.motion.x, e.motion.y, &x, &y);
        // In an enlarged window several mouse positions fall on one panel pixel; repeats of the
        // same point are not sent.
        if (x != s.last_x || y != s.last_y)
            io.move(x, y);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && s.pressed) {
        to_panel(s.win, e.button.x, e.button.y, &x, &y);
        // release() takes no position and lifts the finger where it last was, so the final point
        // is sent as a move first.
        io.move(x, y);
        io.release();
        s.pressed = false;
    } else {
        // Leaves before the lines below, which would overwrite the last point with 0, 0.
        return;
    }
    s.last_x = x;
    s.last_y = y;
}

// False when the window is to close.
bool on_event(window_state& s, panel_io& io, const window_options& opt, const SDL_Event& e)
{
    if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
        return false;
    // Auto-repeat is dropped, so a key held down gives the board one down and one up.
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) {
            bool ok = io.shot(opt.shot);
            printf("%s %s\n", ok ? "screenshot" : "screenshot failed:", opt.shot.c_str());
            fflush(stdout);
        } else if (const char* k = machine_key_of(e.key.keysym.sym)) {
            io.key(k, e.type == SDL_KEYDOWN);
        }
    }
    on_mouse(s, io, e);
    return true;
}

void redraw(window_state& s, panel_io& io, std::vector<uint32_t>& px)
{
    // If no frame can be read, the texture keeps its last picture and that is drawn again. The
    // pitch is in bytes, four for each ARGB pixel.
    if (io.frame().portrait(io.rotation(), &px))
        SDL_UpdateTexture(s.tex, nullptr, px.data(), PANEL_W * 4);
    SDL_RenderClear(s.ren);
    SDL_RenderCopy(s.ren, s.tex, nullptr, nullptr);
    SDL_RenderPresent(s.ren);
}

bool open_window(window_state& s, double scale)
{
    // every click is a finger on the panel, also the one that gives the
    // window the focus (else it is dropped when both arrive together)
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    // Adding 0.5 rounds to the nearest pixel: 800 at scale 0.3335 is 266.8 and gives 267, not 266.
    const int w = static_cast<int>(PANEL_W * scale + 0.5), h = static_cast<int>(PANEL_H * scale + 0.5);
    // Each step runs only if the one before it worked, so the texture alone tells the outcome.
    // Handles made before a failure stay in s for close_window().
    s.win = SDL_CreateWindow(k_title, 0, 0, w, h, 0);
    s.ren = s.win ? SDL_CreateRenderer(s.win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    s.tex = s.ren ? SDL_CreateTexture(s.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PANEL_W,
                                      PANEL_H)
                  : nullptr;
    return s.tex != nullptr;
}

void close_window(window_state& s)
{
    // Taken down in reverse order of creation, as the texture belongs to the renderer and the
    // renderer to the window.
    if (s.tex)
        SDL_DestroyTexture(s.tex);
    if (s.ren)
        SDL_DestroyRenderer(s.ren);
    if (s.win)
        SDL_DestroyWindow(s.win);
    SDL_Quit();
}

}  // namespace

std::string window_key_help()
{
    std::string out = "mouse: the finger; F12: screenshot; Escape: quit\n";
    // Every machine_key in the table must be known to find_machine_key(), because its result is
    // used here without a test.
    for (const auto& m : k_key_map)
        out += std::string("  ") + m.label + ": " + find_machine_key(m.machine_key)->what + "\n";
    return out;
}

bool run_window(panel_io& io, const window_options& opt)
{
    window_state s;
    if (!open_window(s, opt.scale)) {
        // The error text is read before close_window(), whose SDL calls could change it.
        fprintf(stderr, "qv_panel_viewer: no window: %s\n", SDL_GetError());
        close_window(s);
        return false;
    }
    printf("%s", window_key_help().c_str());
    fflush(stdout);
    std::vector<uint32_t> px;
    for (bool open = true; open;) {
        SDL_Event e;
        // Input ends the wait early; without any, the time runs out and the page is still redrawn.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(k_frame_ms))) {
            // on_event() stands before "&& open", so events queued behind a close request are
            // still handled and cannot turn open back to true.
            do
                open = on_event(s, io, opt, e) && open;
            while (SDL_PollEvent(&e));
        }
        redraw(s, io, px);
    }
    close_window(s);
    return true;
}

}  // namespace qv_sim
