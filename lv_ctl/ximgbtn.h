// ximgbtn: a toolkit image button whose released, pressed and disabled
// looks are pictures, with a caption drawn over them in a released and a
// pressed text colour. The pictures are hidden child widgets that serve as
// the image button's sources. It reports its input to its window like a
// button; while a finger is down the toolkit shows the pressed picture by
// itself.
//
// Threads: main-loop thread only.
#pragma once

#include <string>
#include <vector>

#include "drivers/qv_db_id.h"
#include "lv_ctl/xobj.h"

class ximg;
struct txt_style_inf;

class ximgbtn : public xobj
{
public:
    explicit ximgbtn(xobj* parent);
    ~ximgbtn() override;
    static ximgbtn* CreateSlef(xobj* parent);

    // The common attributes, "down_hold", the pictures (shared first, then
    // window pictures, each replacing the earlier one of its look; the last
    // one loaded sizes the button) and the caption. False (logged) when the
    // caption's text id cannot be had.
    bool load(xml_node node, void* pdlg) override;
    void exit() override;
    // Pressed latches the pressed look only when the button latches; a
    // click leaves it pressed when it latches, else released.
    void lv_event_call(win_call* w, uint32_t code, uint32_t xy, void* obj) override;
    // Up, down and disabled choose the released, pressed and disabled
    // look; the recorded state is not changed.
    void set_state(_QV_STATE s) override;
    // The toolkit look; the caption takes its pressed colour for the
    // pressed and disabled looks and its released colour for released.
    virtual void set_state(lv_imgbtn_state_t state);

    // The middle picture of a look (no left or right one). A null middle
    // picture is ignored. The pictures stay the caller's.
    void set_img(lv_imgbtn_state_t state, ximg* left, ximg* mid, ximg* right);
    void set_dsc(lv_imgbtn_state_t state, const void* left, const void* mid, const void* right);

private:
    void load_pictures(xml_node node);

    ximg* m_img[_LV_IMGBTN_STATE_NUM][3] = {};
    std::string m_txt;
    DB_ID* m_p_db_id = nullptr;
    txt_style_inf* m_p_style_inf = nullptr;
    lv_obj_t* m_p_lv_lable = nullptr;
    txt_style_inf* m_p_style_inf_pr = nullptr;
    std::vector<ximg*> m_owned;  // the pictures the load made
};
