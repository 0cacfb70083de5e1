// The needle colour table: the current design's 1,000 colour-sequence bytes
// as board block (2, 12).
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>

constexpr int EMB_COLOR_TABLE_SIZE = 1000;
constexpr uint8_t COLOR_SEG_LASER = 0xF7;  // a laser segment of the colour sequence

// Sends the table (nothing for a null one); while no needle is set for the
// laser (laserneedle 0) a laser segment goes out as needle 1.
void SendEmbColorParamToBoard(const uint8_t* colors, bool need_ack);
