// The parameter windows' layouts in every language of the text table: each
// caption, and each value a row can show, on one line within its widget.
#include <gtest/gtest.h>

#include "lv_ctl/txt_style.h"
#include "lv_ctl/xlab.h"
#include "lv_ctl/xtxt.h"
#include "qv_win/win_set_param_emb.h"
#include "qv_win/win_set_param_frame.h"
#include "qv_zpp/qv_msg.h"
#include "tests/qv_win/param_env.h"
#include "uilt/user_xml.h"

namespace
{

const uint8_t k_languages[] = {0, 1, 8, 11};  // the table's columns

int width_of(const txt_style_inf* style, const std::string& text)
{
    lv_point_t size = {0, 0};
    if (style)
        lv_txt_get_size(&size, text.c_str(), style->lv_font(), 0, 0, LV_COORD_MAX, LV_TEXT_FLAG_NONE);
    return size.x;
}

class ParamLayouts : public param_test::param_env
{
protected:
    void SetUp() override
    {
        param_env::SetUp();
        load_windows({"win_set_param_emb", "win_set_param_frame"});
    }
    void TearDown() override
    {
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, 1, nullptr);
        param_env::TearDown();
    }
    // Every text of the widget tree that does not fit, as "name (language): text".
    void overflowing(xobj* o, uint8_t lang, std::vector<std::string>* out)
    {
        if (!o || o->name() == "include_title")
            return;
        if (auto* t = dynamic_cast<xtxt*>(o))
            check(t->name(), lang, t->txt(), width_of(t->style_inf(), t->txt()), t->w(), out);
        if (auto* l = dynamic_cast<xlab*>(o))
            check(l->name(), lang, l->txt(), width_of(l->style_inf(), l->txt()),
                  lv_obj_get_width(l->lv_obj()), out);
        for (xobj* c : o->children())
            overflowing(c, lang, out);
    }
    static void check(const std::string& name, uint8_t lang, const std::string& text, int need, int room,
                      std::vector<std::string>* out)
    {
        if (need > room)
            out->push_back(name + " (" + std::to_string(lang) + "): " + text + " " + std::to_string(need) +
                           " > " + std::to_string(room));
    }
};

}  // namespace

TEST_F(ParamLayouts, EveryTextFitsItsWidgetInEveryLanguage)
{
    auto* emb = static_cast<win_set_param_emb*>(m_app->get_win("win_set_param_emb"));
    auto* frame = static_cast<win_set_param_frame*>(m_app->get_win("win_set_param_frame"));
    std::vector<std::string> bad;
    for (uint8_t lang : k_languages) {
        m_app->OnMsg(MSG_PARAM1_TO_APP_APP_UPDATE_LANGUAGE, lang, nullptr);
        for (const char* name : {"win_set", "win_set_param_emb", "win_set_param_frame"})
            overflowing(m_app->get_win_inf(name)->p_xwin, lang, &bad);
        // every value a row can show
        user_xml* file = user_xml::Inst(e_param_emb);
        ASSERT_NE(file, nullptr);
        for (const param_row& r : emb->m_rows) {
            for (int v = r.meta->min; v <= r.meta->max; v++) {
                param_show_row(file, r, v);
                check(r.txt->name(), lang, r.txt->txt(), width_of(r.txt->style_inf(), r.txt->txt()),
                      r.txt->w(), &bad);
            }
        }
        user_xml::Release();
        for (int id : {TEXT_ON, TEXT_OFF}) {
            emb->txt_open_screen->set_db_id(id);
            check("txt_open_screen", lang, emb->txt_open_screen->txt(),
                  width_of(emb->txt_open_screen->style_inf(), emb->txt_open_screen->txt()),
                  emb->txt_open_screen->w(), &bad);
        }
        for (int kind = 0; kind <= 2; kind++) {
            frame->txt_frame_type->set_db_id(TEXT_FRAME_KIND_FIRST + kind);
            check("txt_frame_type", lang, frame->txt_frame_type->txt(),
                  width_of(frame->txt_frame_type->style_inf(), frame->txt_frame_type->txt()),
                  frame->txt_frame_type->w(), &bad);
        }
    }
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}
