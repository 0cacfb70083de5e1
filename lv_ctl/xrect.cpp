// Rect: parsing of the layout text.
//
// Threads: any.
#include "lv_ctl/xrect.h"

#include "uilt/tstr.h"

bool Rect::setRect(const std::string& text)
{
    if (text.empty())
        return false;
    std::vector<std::string> v = tsplit(text, ",");
    if (v.size() != 4)
        return false;
    set_xywh(atoi(v[0].c_str()), atoi(v[1].c_str()), atoi(v[2].c_str()), atoi(v[3].c_str()));
    return true;
}
