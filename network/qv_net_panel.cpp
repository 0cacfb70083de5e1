/*
 * Passes small pieces of state between threads: the panel view is copied in and out whole under a
 * lock, the thumbnail size travels as one atomic word, and application messages go through a hook
 * that may be unset.
 */
#include "network/qv_net_panel.h"

#include <atomic>
#include <mutex>

namespace
{

std::mutex s_lock;
net_panel_view s_view;
// width in the high half, height in the low one: both change together
std::atomic<uint64_t> s_thumb{uint64_t{NET_THUMB_W} << 32 | NET_THUMB_H};

}  // namespace

void (*g_p_net_post_app)(uint32_t msg) = nullptr;

void net_panel_publish(const net_panel_view& v)
{
    std::lock_guard<std::mutex> lk(s_lock);
    s_view = v;
    // Keeps the path terminated even when the caller filled all 256 bytes.
    s_view.work_design[NET_WORK_PATH - 1] = 0;
}

net_panel_view net_panel_get()
{
    std::lock_guard<std::mutex> lk(s_lock);
    return s_view;
}

void net_set_thumb_size(uint32_t w, uint32_t h)
{
    s_thumb = uint64_t{w} << 32 | h;
}

void net_thumb_size(uint32_t* w, uint32_t* h)
{
    const uint64_t v = s_thumb;
    *w = static_cast<uint32_t>(v >> 32);
    *h = static_cast<uint32_t>(v);
}

void net_post_app(uint32_t msg)
{
    if (g_p_net_post_app)
        g_p_net_post_app(msg);
}
