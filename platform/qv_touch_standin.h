// The capacitive touch panel off the panel: its controller's 16-byte probe
// reply and the records its kernel driver delivers for a finger. The driver
// reports one absolute event (type 3, code 24) whose value packs the touch,
// negative while pressed, bits 16..30 the controller's x and bits 0..15 its
// y, followed by a synchronisation record. The controller's axes are turned
// against the portrait screen: screen x follows the controller's y, screen y
// runs against its x. The stand-in controller reports equal ranges on both
// axes, so that every screen point has a reading.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const uint16_t QV_TOUCH_STANDIN_RANGE = 1280;

// The controller's reply: x range in bytes 0-1, y range in bytes 2-3.
std::vector<uint8_t> qv_touch_standin_reply(uint16_t x_max = QV_TOUCH_STANDIN_RANGE,
                                            uint16_t y_max = QV_TOUCH_STANDIN_RANGE);
// The event value for a finger at portrait point (sx, sy), for a controller
// with those ranges: the reading that the panel program maps back to it.
int32_t qv_touch_standin_value(int sx, int sy, bool pressed, uint16_t x_max = QV_TOUCH_STANDIN_RANGE,
                               uint16_t y_max = QV_TOUCH_STANDIN_RANGE);
// Writes the touch record and its synchronisation record to an open node.
bool qv_touch_standin_send(int fd, int sx, int sy, bool pressed);
