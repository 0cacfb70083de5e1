// The class factory: widget and window classes by name, registered before
// main by the classes themselves.
#include <gtest/gtest.h>

#include "lv_ctl/win_call.h"
#include "lv_ctl/xfactory.h"
#include "lv_ctl/xobj.h"

namespace
{

// A window class of this test, registered as the shell's windows are.
class test_window : public win_call
{
public:
    static test_window* CreateSlef(void*) { return new test_window; }
    int id = 7;

protected:
    void post_from_lv(uint32_t, uint32_t, xobj*) override {}
};

class test_window_second : public win_call
{
public:
    static test_window_second* CreateSlef(void*) { return new test_window_second; }

protected:
    void post_from_lv(uint32_t, uint32_t, xobj*) override {}
};

QV_REGISTER_WIN(test_window);

win_call* second_under_a_taken_name(void*)
{
    return new test_window_second;
}

TEST(ClassRegistry, WindowClassesByName)
{
    ClassFactory* f = ClassFactory::getInstance();
    win_call* w = f->CreateWinByName("test_window");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dynamic_cast<test_window*>(w)->id, 7);
    delete w;
    EXPECT_EQ(f->CreateWinByName("no_such_window"), nullptr);
    // a window class is no widget class, and the other way round
    EXPECT_EQ(f->CreateObjectByName("test_window", nullptr), nullptr);
    EXPECT_EQ(f->CreateWinByName("xcont"), nullptr);
}

TEST(ClassRegistry, TheFirstRegistrationOfANameStays)
{
    RegisterActionEx again("test_window", second_under_a_taken_name);
    win_call* w = ClassFactory::getInstance()->CreateWinByName("test_window");
    EXPECT_NE(dynamic_cast<test_window*>(w), nullptr);
    delete w;
}

TEST(ClassRegistry, TheWindowRootTagsAreNotClasses)
{
    for (const char* tag : {"xwin", "xpop", "xtop", ""})
        EXPECT_EQ(ClassFactory::getInstance()->CreateObjectByName(tag, nullptr), nullptr) << tag;
}

}  // namespace
