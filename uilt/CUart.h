// One serial device opened with a terminal configuration given by its
// creator; the descriptor stays open for the life of the object.
//
// Threads: the board link creates it and is the only reader and writer of m_fd.
#pragma once

#include <pthread.h>
#include <termios.h>

class CUart
{
public:
    // path is a system path ("/dev/ttyO1"); it is opened under the path root.
    CUart(const char* path, termios tio, bool& ok);
    ~CUart();
    CUart(const CUart&) = delete;
    CUart& operator=(const CUart&) = delete;

    termios m_tio;
    pthread_mutex_t m_lock_snd;
    int m_fd;
    bool m_open;
};

// The board link's configuration: 921,600 baud, 8N1, raw, VMIN 1, VTIME 1.
termios uart_link_termios();
