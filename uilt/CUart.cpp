/*
 * Opens a serial device, discards input that was waiting and applies the caller's terminal
 * settings; uart_link_termios builds those for the board link. The send lock is set up only after
 * a successful open, so the destructor destroys it together with closing the descriptor.
 */
#include "uilt/CUart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/qv_root.h"
#include "uilt/log.h"

CUart::CUart(const char* path, termios tio, bool& ok) : m_fd(-1), m_open(false)
{
    memset(&m_tio, 0, sizeof(m_tio));
    m_tio = tio;
    memset(&m_lock_snd, 0, sizeof(m_lock_snd));
    m_fd = open(qv_path(path ? path : "").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        log::d("open %s err", path ? path : "");
        ok = false;
        return;
    }
    ok = true;
    m_open = true;
    tcflush(m_fd, TCIFLUSH);
    tcsetattr(m_fd, TCSANOW, &m_tio);
    pthread_mutex_init(&m_lock_snd, nullptr);
}

CUart::~CUart()
{
    if (m_fd > 0) {
        close(m_fd);
        pthread_mutex_destroy(&m_lock_snd);
    }
    m_fd = 0;
}

termios uart_link_termios()
{
    termios t;
    memset(&t, 0, sizeof(t));
    t.c_cflag = B921600 | CS8 | CREAD | CLOCAL;
    t.c_iflag = IGNPAR;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // With these two values a blocking read waits for the first byte and returns once something
    // has arrived.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 1;
    cfsetispeed(&t, B921600);
    cfsetospeed(&t, B921600);
    return t;
}
