#include "qv_pop/kb_ara_text.h"

#include "qv_pop/kb_text.h"

void kb_ara_text::delete_step()
{
    removeLastUtf8Char(s_utf8);
}
