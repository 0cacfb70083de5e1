// Screenshot of every button kind in its up, down, checked and disabled
// looks, built from one layout, against tests/qv_ctl/ref/button_looks.png
// (tolerance and regeneration: lv_test::check_screen; regenerate with
//   LV_UPDATE_REFS=1 build/dev/tests/qv_ctl/test_qv_ctl --gtest_filter='ButtonLooks*'
// and look at the picture before committing it).
#include <cmath>

#include "platform/qv_root.h"
#include "qv_ctl/qvbtn2.h"
#include "tests/common/test_root.h"
#include "tests/lv_ctl/layout_env.h"

using namespace lv_ctl_test;

namespace
{

// A picture of w x h: a disc of colour (transparent outside it) with a
// lighter dot at its upper left, drawn here.
void write_disc(const std::string& rel, int w, int h, uint32_t argb)
{
    std::vector<lv_color_t> px((size_t)w * h);
    // The centre lies between pixels when a side is even: 28 wide gives 13.5 and a radius of 13.5.
    // The shorter side sets the radius, so a 170 x 130 face has a disc of radius 64.5 with
    // transparent sides.
    double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r = std::min(w, h) / 2.0 - 0.5;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            double d = std::hypot(x - cx, y - cy);
            double dot = std::hypot(x - cx + r / 3, y - cy + r / 3);
            // The OR raises the three colour bytes and leaves the alpha byte alone: 0xFF2E7D32
            // becomes 0xFFAEFDB2.
            uint32_t c = dot < r / 4 ? (argb | 0x00A0A0A0u) : argb;
            px[(size_t)y * w + x].full = d <= r ? c : 0x00000000u;
        }
    }
    std::string sys = std::string(k_dir_app) + rel;
    qv_test::make_dirs(sys.substr(0, sys.rfind('/')));
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_TRUE(lv_png_write(qv_path(sys).c_str(), px.data(), w, h, w));
}

// One row per button kind; the four buttons of a row differ only in name,
// position and, for the toggle, in being checked.
std::string row(int r, const std::string& tag, const std::string& attrs, const std::string& children)
{
    static const char* const looks[4] = {"up", "down", "checked", "disabled"};
    std::string out;
    for (int c = 0; c < 4; c++) {
        // Columns are 190 apart for buttons 170 wide, and rows 180 apart for a height of 130. The
        // last button, at c = 3 and r = 5, ends at 770 x 1140, inside the 800 x 1280 window.
        std::string rect = std::to_string(30 + c * 190) + "," + std::to_string(110 + r * 180) + ",170,130";
        std::string extra = tag == "qvbtn2" && c == 2 ? " checkable=\"true\" checked=\"true\"" : "";
        // Names are the tag and the look, such as xbtn_down; the test finds the buttons by them to
        // set their states.
        out += "  <" + tag + " name=\"" + tag + "_" + looks[c] + "\" rect=\"" + rect + "\" " + attrs + extra;
        // Without children the element closes itself; otherwise they go between an opening and a
        // closing tag.
        out += children.empty() ? "/>\n" : ">" + children + "</" + tag + ">\n";
    }
    return out;
}

std::string heading(int c, const char* text)
{
    // Same left edge and width as the buttons' columns, ending at y = 80, above the first row at
    // 110.
    return "  <xlab txt=\"" + std::string(text) + "\" rect=\"" + std::to_string(30 + c * 190) +
           ",40,170,40\" up_txt_color=\"333333\"/>\n";
}

class ButtonLooks : public layout_env
{
};

TEST_F(ButtonLooks, EveryKindInEveryLook)
{
    // The badge goes to res/ because the layout names it by that path through up_share_png; the
    // pictures in w/ are named without a folder, which the window's dir_png supplies.
    write_disc("res/badge.png", 28, 28, 0xFFFFB300);
    write_disc("w/up.png", 44, 44, 0xFF2E7D32);
    write_disc("w/down.png", 44, 44, 0xFFC62828);
    write_disc("w/dis.png", 44, 44, 0xFF9E9E9E);
    // The face pictures have the exact size of a button's rect, 170 x 130.
    write_disc("w/face_up.png", 170, 130, 0xFF4D6AB2);
    write_disc("w/face_down.png", 170, 130, 0xFF17418D);
    write_disc("w/face_dis.png", 170, 130, 0xFFBDBDBD);
    std::string layout =
        "<xwin name=\"looks\" dir_png=\"w/\" rect=\"0,0,800,1280\" bg_color=\"F1F3F9\" opa=\"255\">\n";
    // Must stay in the order of the looks in row(), or the headings would stand over the wrong
    // columns.
    const char* looks[4] = {"up", "down", "checked", "disabled"};
    for (int c = 0; c < 4; c++)
        layout += heading(c, looks[c]);
    layout += row(
        0, "xbtn",
        R"(bg_color="8599CA" opa="255" radius="10" border_width="2" border_opa="255" border_color="17418D")",
        "");
    // Pictures and label are child elements here, one picture for each of up, down and disabled,
    // with the text on the right.
    layout += row(
        1, "qvbtn2", R"(up_style_id="0" dn_style_id="1" dis_style_id="223")",
        R"(<jimg_up png="up.png" align="left" ofs_x="12"/><jimg_dn png="down.png" align="left" ofs_x="12"/>)"
        R"(<jimg_dis png="dis.png" align="left" ofs_x="12"/>)"
        R"(<xlab txt="qvbtn2" align="right" up_txt_color="17418D" down_txt_color="C62828" dis_txt_color="777777"/>)");
    layout += row(
        2, "qvbtn",
        R"(bg_color="FFFFFF" bg_grad_color="CFD4E3" opa="255" radius="12" border_width="2" border_opa="255")"
        R"( border_color="BBBBBB" down_bg_color="17418D" down_border_width="3" down_border_color="FFB300")"
        R"( up_png="up.png" down_png="down.png" txt="qvbtn" up_txt_color="000000" down_txt_color="FFFFFF")",
        "");
    // There is no picture for the checked look, so that column shows what the control falls back
    // on.
    layout += row(3, "ximgbtn",
                  R"(up_png="face_up.png" down_png="face_down.png" dis_png="face_dis.png" txt="ximgbtn")"
                  R"( up_txt_color="FFFFFF" down_txt_color="FFB300")",
                  "");
    layout += row(
        4, "xbtn_img",
        R"(bg_color="FFFFFF" opa="255" radius="8" border_width="1" border_opa="255" border_color="999999")"
        R"( up_png="up.png" up_share_png="res/badge.png" ofs_x="6" ofs_y="6")",
        "");
    layout += row(5, "xbtn_txt",
                  R"(up_style_id="101" dn_style_id="109" dis_style_id="223" txt="xbtn_txt")"
                  R"( up_txt_color="FFFFFF")",
                  "");
    layout += "</xwin>\n";
    write_layout("looks.xml", layout);
    rec_win w;
    xwin* root = load_window("looks.xml", &w);
    ASSERT_TRUE(root);
    // The "_up" buttons are only looked up and keep the state they were loaded with; the other
    // three get theirs by force, without any touch input.
    for (const char* kind : {"xbtn", "qvbtn2", "qvbtn", "ximgbtn", "xbtn_img", "xbtn_txt"}) {
        std::string k = kind;
        ASSERT_TRUE(root->ByName(k + "_up")) << k;
        root->ByName(k + "_down")->set_state(QV_STATE_PRESSED);
        if (k != "qvbtn2")  // the toggle shows its checked look by itself
            root->ByName(k + "_checked")->set_state(QV_STATE_CHECKED);
        root->ByName(k + "_disabled")->set_state(QV_STATE_DISABLE);
    }
    // Confirms that the checked attribute of the layout reached the toggle. The cast holds because
    // row() made this element with the qvbtn2 tag.
    EXPECT_TRUE(((qvbtn2*)root->ByName("qvbtn2_checked"))->is_checked());
    // Comes last, since the picture must show every state set above.
    lv_test::check_screen(m_disp, QV_CTL_REF_DIR, "button_looks");
}

}  // namespace
