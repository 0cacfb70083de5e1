/*
 * Opens a connection to the display for one call, turns the window's corner into root coordinates,
 * and copies that rectangle of the root window into a row-by-row pixel array.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x_screen
{

bool grab_window(const std::string& display, unsigned long window, int w, int h, std::vector<uint32_t>* px)
{
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    Window root = DefaultRootWindow(dpy), child;
    int x0 = 0, y0 = 0;
    XImage* img = nullptr;
    if (XTranslateCoordinates(dpy, static_cast<Window>(window), root, 0, 0, &x0, &y0, &child))
        img = XGetImage(dpy, root, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                        ZPixmap);
    if (img) {
        // Reached only with an image in hand, so after a failure the caller's vector is unchanged.
        px->resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                (*px)[static_cast<size_t>(y) * w + x] =
                    static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
        XDestroyImage(img);
    }
    XCloseDisplay(dpy);
    return img != nullptr;
}

}  // namespace x_screen
