/*
 * Fills a message popup with its text, dresses it for the current popup kind and turns a button
 * press into the popup's result. Each show sets the text first and then applies a row of a look
 * table, which decides the visible group of buttons and captions, the colours and the label's
 * place. That order matters, because the label is placed by the measured size of the text just
 * set. A kind without a row keeps whatever look the widgets had before.
 */
#include "qv_pop/pop_msgbox.h"

#include <algorithm>

#include "lv_ctl/xtxt.h"
#include "qv_ctl/qvbtn2.h"
#include "uilt/log.h"

QV_REGISTER_WIN(pop_msgbox);

DB_ID* pop_msgbox::s_db_id = nullptr;
const char* pop_msgbox::s_p_str = nullptr;

namespace
{

// the three sets of title, buttons and captions
enum msgbox_group : uint8_t { group_msg, group_tip, group_err, group_count };

// where the text's label lies in the message area
enum label_place : uint8_t {
    place_wide_centre,     // the area's width, centred
    place_content_centre,  // the text's own size, centred
    place_top_left,        // the area's width, at the top
};

// One row of the look table. Adding a kind means adding a row here, with a group that has its
// widgets listed in apply_look.
struct msgbox_look {
    e_pop_type kind;
    msgbox_group group;
    lv_text_align_t align;
    label_place place;
    uint32_t text_color;  // RRGGBB
    uint32_t bg_color;
};

// clang-format off
const msgbox_look k_looks[] = {
    // kind                group       text alignment         label                 text      background
    {e_inf,                group_msg,  LV_TEXT_ALIGN_CENTER,  place_wide_centre,    0x17418D, 0xF1F3F9},
    {e_tip,                group_tip,  LV_TEXT_ALIGN_CENTER,  place_content_centre, 0xD2691E, 0xFDF5E6},
    {e_err,                group_err,  LV_TEXT_ALIGN_CENTER,  place_content_centre, 0xDF0000, 0xFFF2F2},
    {e_err_left_justify,   group_err,  LV_TEXT_ALIGN_LEFT,    place_top_left,       0xDF0000, 0xFFF2F2},
};
// clang-format on

void place_label(xtxt* t, label_place place)
{
    lv_obj_t* label = t->lv_lable();
    if (!label)
        return;
    const lv_point_t size = t->get_str_wh();
    // The text's height is held to the control's height so that the centring offset cannot turn
    // negative: in an area 200 high a text of 60 lies at y 70, while one of 260 is cut to 200 and
    // lies at 0.
    const lv_coord_t h = (lv_coord_t)std::min<int32_t>(size.y, t->h());
    const lv_coord_t w =
        place == place_content_centre ? (lv_coord_t)std::min<int32_t>(size.x, t->w()) : (lv_coord_t)t->w();
    lv_obj_set_size(label, w, h);
    if (place == place_top_left)
        lv_obj_set_pos(label, 0, 0);
    else
        lv_obj_set_pos(label, (lv_coord_t)((t->w() - w) / 2), (lv_coord_t)((t->h() - h) / 2));
}

}  // namespace

pop_msgbox* pop_msgbox::CreateSlef(void*)
{
    return new pop_msgbox();
}

void pop_msgbox::OnInit()
{
    pop::OnInit();
    txt_bg = pop_find<xobj>(p_xwin, "txt_bg");
    txt_title_msg = pop_find<xtxt>(p_xwin, "txt_title_msg");
    txt_title_tip = pop_find<xtxt>(p_xwin, "txt_title_tip");
    txt_title_err = pop_find<xtxt>(p_xwin, "txt_title_err");
    txt_str = pop_find<xtxt>(p_xwin, "txt_str");
    btn_no_tip = pop_find<qvbtn2>(p_xwin, "btn_no_tip");
    btn_yes_tip = pop_find<qvbtn2>(p_xwin, "btn_yes_tip");
    txt_no_tip = pop_find<xtxt>(p_xwin, "txt_no_tip");
    txt_yes_tip = pop_find<xtxt>(p_xwin, "txt_yes_tip");
    btn_yes_msg = pop_find<qvbtn2>(p_xwin, "btn_yes_msg");
    txt_yes_msg = pop_find<xtxt>(p_xwin, "txt_yes_msg");
    btn_yes_err = pop_find<qvbtn2>(p_xwin, "btn_yes_err");
    txt_yes_err = pop_find<xtxt>(p_xwin, "txt_yes_err");
}

void pop_msgbox::OnShow()
{
    pop::OnShow();
    show_text();
    apply_look(s_type);
}

void pop_msgbox::show_text()
{
    if (!txt_str)
        return;
    // The database text wins when both sources are set; with neither set the control keeps its
    // former text.
    if (s_db_id)
        txt_str->set_p_db_id(s_db_id);
    else if (s_p_str)
        txt_str->set_txt(s_p_str);
}

void pop_msgbox::apply_look(e_pop_type kind)
{
    const msgbox_look* look = nullptr;
    for (const msgbox_look& l : k_looks)
        if (l.kind == kind)
            look = &l;
    if (!look)
        return;  // e_string and the rest keep the look they have
    // The rows are indexed by msgbox_group, so they must stay in the order of that enum. Shorter
    // groups are filled up with nullptr, which the loop skips just like a widget that was not
    // found.
    xobj* groups[group_count][5] = {
        {btn_yes_msg, txt_yes_msg, txt_title_msg, nullptr, nullptr},
        {btn_no_tip, btn_yes_tip, txt_no_tip, txt_yes_tip, txt_title_tip},
        {btn_yes_err, txt_yes_err, txt_title_err, nullptr, nullptr},
    };
    for (int g = 0; g < group_count; g++) {
        for (xobj* w : groups[g]) {
            if (w && g == look->group)
                w->show();
            else if (w)
                w->hide();
        }
    }
    if (txt_bg)
        txt_bg->set_bg_color(lv_color_hex(look->bg_color));
    if (!txt_str)
        return;
    txt_str->set_txt_color(lv_color_hex(look->text_color));
    txt_str->set_style_text_align(look->align);
    // This needs the new text already in the control, since the placement measures it.
    place_label(txt_str, look->place);
}

void pop_msgbox::OnClicked(xobj* p_xbtn, uint32_t p)
{
    // A call without a widget carries just the code p, which the base class interprets.
    if (!p_xbtn) {
        pop::OnClicked(p_xbtn, p);
        return;
    }
    if (p_xbtn == btn_no_tip)
        close(false);
    else if (p_xbtn == btn_yes_tip || p_xbtn == btn_yes_msg || p_xbtn == btn_yes_err)
        close(true);
}

bool pop_msgbox::OnLvEvent(xobj* p_xobj, lv_event_t* e)
{
    const lv_event_code_t code = lv_event_get_code(e);
    if (p_xobj && code == LV_EVENT_PRESSED)
        log::d("LV_EVENT_PRESSED,name=%s", p_xobj->name().c_str());
    else if (p_xobj && code == LV_EVENT_CLICKED)
        log::d("LV_EVENT_CLICKED,name=%s", p_xobj->name().c_str());
    // The branches above merely log; the event goes on to the base class in either case.
    return pop::OnLvEvent(p_xobj, e);
}
