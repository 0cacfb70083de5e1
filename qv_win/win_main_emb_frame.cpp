#include "qv_win/win_main_emb_frame.h"

uint8_t win_main_emb_frame::frame_view = 0;
