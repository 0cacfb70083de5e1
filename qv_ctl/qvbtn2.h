// qvbtn2: the standard button of every window and popup. Its looks come
// from the shared style table by id, one per look; it can show a picture in
// its up, down and disabled looks (child elements "jimg_up", "jimg_dn",
// "jimg_dis") and a caption (child element "xlab"); it can be a toggle.
// After a click it returns to its up look, keeps its down look
// ("down_hold" "press") or turns disabled ("down_hold" "disable").
//
// Threads: main-loop thread only.
#pragma once

#include <string>

#include "lv_ctl/xbtn.h"

class xlab;
class ximg;

class qvbtn2 : public xbtn
{
public:
    explicit qvbtn2(xobj* parent);
    ~qvbtn2() override;
    static qvbtn2* CreateSlef(xobj* parent);

    // The common initialisation only, then its own attributes and children.
    // Always true.
    bool load(xml_node node, void* pdlg) override;
    // A checked toggle takes its down look on press, press lost and click;
    // an unchecked one keeps its look. Other buttons: down on press, up on
    // press lost, the latch look (up, down or disabled) on click.
    void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj) override;
    // The button base's state, the caption's colour and the look's picture.
    void set_state(_QV_STATE s) override;
    void update_language(uint8_t lang) override;

    // Only for a toggle, and only when the value changes: down look when
    // checked, up look when not.
    void set_checked(bool checked);
    bool is_checkable() const { return m_checkable; }
    bool is_checked() const { return m_checked; }

    // Caption pass-throughs; nothing (or "") without a caption.
    void set_txt(const std::string& t);
    // The caption's text from the text database in the current language;
    // false without a caption or for a missing id.
    bool set_db_id(int db_id);
    void set_txt_color(lv_color_t c);
    std::string txt() const;
    xlab* get_xlab() const { return m_p_txt2; }

private:
    void load_pictures(xml_node node);

    int16_t m_style_id[4] = {-1, -1, -1, -1};
    xlab* m_p_txt2 = nullptr;
    bool m_checkable = false;
    bool m_checked = false;
    ximg* m_img[4] = {};
};
