// Every widget tag of the layouts is a registered class with its type text;
// window roots and unknown tags are not.
#include <gtest/gtest.h>

#include <memory>

#include "lv_ctl/xfactory.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xobj.h"
#include "tests/lv_ctl/layout_env.h"

namespace
{

class WidgetClasses : public lv_ctl_test::layout_env
{
};

// Compares each tag's type text with what type() gives for the finished widget. An empty text is a
// valid result, as for xobj and qvlist, so creation is judged by the pointer and not by the text.
TEST_F(WidgetClasses, EachLayoutTagMakesItsWidget)
{
    struct {
        const char* tag;
        const char* type;
    } cases[] = {
        {"xobj", ""},
        {"xcont", "xcont"},
        {"xsub", "xsub"},
        {"xinclude", "xinclude"},
        {"xbtn", "xbtn"},
        {"xbtn_img", "xbtn"},  // keeps the button base's type text
        {"xbtn_txt", "xbtn_txt"},
        {"qvbtn", "qvbtn"},
        {"qvbtn2", "qvbtn2"},
        {"ximgbtn", "ximgbtn"},
        {"xswitch", "xswitch"},
        {"xslider", "xslider"},
        {"xlab", "xlab"},
        {"ximg", "ximg"},
        {"xline", "xline"},
        {"xarc", "xarc"},
        {"qvarc", "qvarc"},
        {"qvcircle", "qvcircle"},
        {"qvlist", ""},
        {"qvlist_scrollbar", "qvlist_scrollbar"},
    };
    xobj* parent = Layer::act();
    for (const auto& c : cases) {
        // The unique_ptr deletes the widget at the end of each pass, so the active layer does not
        // fill up with the widgets of earlier rows.
        std::unique_ptr<xobj> w(ClassFactory::getInstance()->CreateObjectByName(c.tag, parent));
        ASSERT_NE(w, nullptr) << c.tag;
        EXPECT_EQ(w->type(), c.type) << c.tag;
        EXPECT_EQ(w->parent(), parent);
    }
    // "Xcont" differs from a registered tag only in its capital letter, so the lookup has to
    // respect case.
    for (const char* tag : {"xwin", "xpop", "xtop", "Xcont", "xtxt_x", "win_main"})
        EXPECT_EQ(ClassFactory::getInstance()->CreateObjectByName(tag, parent), nullptr) << tag;
}

}  // namespace
