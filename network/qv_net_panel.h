// What the PC link knows of the rest of the panel, and how it reaches it.
//
// The link runs on the network data thread and must not read the main
// loop's records (the work design record, the embroidery parameters) while
// the main loop writes them. The main loop publishes the little it needs
// instead, each pass (net_panel_publish: the work design's memory number
// and path, and the palette numbers of the first thumbnail colours); the
// link reads the last copy (net_panel_get).
//
// The thumbnail size of an upload is the size of the design browser's
// design image; the browser sets it once it has laid out its cells
// (net_set_thumb_size); until then it is 125 x 153.
//
// Messages to the application go through a hook that the shell sets (the
// layers below it know no message queue).
//
// Threads: publish and set from the main loop; get from any thread (each
// value under its own lock or atomic). g_p_net_post_app is set before the
// data thread starts and called on it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int NET_THUMB_COLORS = 16;
constexpr uint32_t NET_THUMB_W = 125;
constexpr uint32_t NET_THUMB_H = 153;
constexpr size_t NET_WORK_PATH = 256;

struct net_panel_view {
    uint16_t mem_no = 0;                           // of the work design; 0 none
    char work_design[NET_WORK_PATH] = {0};         // its folder and file name
    uint8_t thumb_colors[NET_THUMB_COLORS] = {0};  // palette numbers of colours 1-16
};

void net_panel_publish(const net_panel_view& v);
net_panel_view net_panel_get();

void net_set_thumb_size(uint32_t w, uint32_t h);
void net_thumb_size(uint32_t* w, uint32_t* h);

// The upload's application messages.
constexpr uint32_t NET_MSG_RECEIVE_DST_DATA_DO = 396;   // one more block of a design arrived
constexpr uint32_t NET_MSG_RECEIVE_DST_DATA_END = 397;  // a design arrived whole

extern void (*g_p_net_post_app)(uint32_t msg);
void net_post_app(uint32_t msg);
