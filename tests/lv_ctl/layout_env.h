// Test environment of the widget layer: the toolkit's test environment with
// the shared styles, the display layers, a program folder in the test root
// with the kit's fonts and a text database of the test's texts (language 0),
// layout files written by the test, windows loaded as the shell loads them,
// a recording window object and the log lines of each test.
#pragma once

#include <string>
#include <vector>

#include "lv_ctl/win_call.h"
#include "lv_ctl/xwin.h"
#include "tests/common/text_db_fixture.h"
#include "tests/lvgl/lv_test_env.h"

namespace lv_ctl_test
{

// The program folder of the tests (a system path).
extern const char* const k_dir_app;

// A window object that records what the widget layer calls on it and keeps
// the route's messages until dispatch().
class rec_win : public win_call
{
public:
    struct msg {
        uint32_t code;
        uint32_t xy;
        xobj* widget;
    };

    void OnShow() override { note("show"); }
    void OnHide() override { note("hide"); }
    void OnPaint() override { note("paint"); }
    void OnPaintInclude(xinclude* p) override;
    void OnPressed(xobj* w, uint32_t xy) override;
    void OnPressing(xobj*, uint32_t) override { pressing++; }
    void OnClicked(xobj* w, uint32_t xy) override;

    // Delivers the queued messages to OnLvMsg, in order.
    void dispatch();
    // The calls so far, without the continuous pressing ones.
    std::vector<std::string> calls;
    std::vector<msg> queue;
    int pressing = 0;
    uint32_t last_xy = 0;

protected:
    void post_from_lv(uint32_t code, uint32_t xy, xobj* widget) override;
    void key_click() override { note("key click"); }
    void tp_clear() override { note("touches dropped"); }

private:
    void note(const std::string& s) { calls.push_back(s); }
};

class layout_env : public lv_test::env
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the program folder (a path relative to it).
    void write_layout(const std::string& rel, const std::string& text);
    // Loads a window file as the shell does: the root its tag chooses,
    // window object w, load. The root is kept (and destroyed at tear-down);
    // a root whose load fails is destroyed at once and null returned.
    xwin* load_window(const std::string& rel, win_call* w);
    // Presses at (x, y), slides to an empty corner of the screen, releases.
    void press_at_and_slide_off(lv_coord_t x, lv_coord_t y);
    // Loads a full-screen window "test_window" with picture folder "w/"
    // holding body, its window object m_win (as load_window).
    xwin* load_body(const std::string& body);
    // Destroys a kept root now.
    void drop_window(xwin* root);
    // Writes a picture of w x h pixels of one colour under the program folder.
    void write_picture(const std::string& rel, int w, int h, uint32_t argb);
    // Rewrites the text database with these rows (table "tdbid_test", the
    // kit's fonts) and loads fonts and texts afresh. No text widget may be
    // alive.
    void use_texts(const std::vector<text_db_fixture::text_row>& rows);
    // Forgets the shared text styles, the fonts and the texts.
    void drop_texts();
    // The number of log lines of this test holding text.
    int log_count(const std::string& text) const;
    // The log lines of this test, in order.
    std::vector<std::string> log_lines() const;

    std::vector<xwin*> m_roots;
    rec_win m_win;
};

}  // namespace lv_ctl_test
