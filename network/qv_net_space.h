// The design volume's figures as the PC link reports and checks them: read
// from the disk report at most once a second (each reading runs the
// report, and a download sends a status with every block), read again
// after an upload has stored a design.
//
// Threads: the network data thread (tests: the test thread).
#pragma once

#include <cstdint>

// Total and free bytes of the design volume (0 and 0 when the report failed).
void net_design_volume(uint64_t* total, uint64_t* spare);

// Forgets the last reading: the next one runs the report (a design stored,
// tests that change the volume).
void net_status_space_forget();
