// The hoop the board reported last, kept in the small state file
// "/opt/qv_frame_type.dat" (the frame type as a decimal number), so that
// the panel shows the hoop in use from its first frame, before the board
// has answered; the board's own report replaces it at the first status
// reply.
//
// Threads: the start-up thread that loads the parameter blocks reads it;
// the main-loop thread writes it.
#pragma once

#include <cstdint>

// system path of the state file
extern const char* const FRAME_TYPE_FILE;

// Stores the frame type when it is not the one stored already. False, with
// a log line, when the file could not be written.
bool store_frame_type(uint8_t type);
// The stored frame type; false when none is stored or the file holds no
// frame type (0 to 23).
bool stored_frame_type(uint8_t* type);
// The machine state's frame type from the stored one (nothing when none is
// stored).
void seed_frame_type_from_store();
