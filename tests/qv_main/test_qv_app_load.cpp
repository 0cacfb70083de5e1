// Window loading from the window list and window switching, on the
// toolkit's memory display with layout files written into the program
// folder of the test root.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lv_ctl/xwin.h"
#include "qv_zpp/qv_app.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/win.h"
#include "tests/lv_ctl/layout_env.h"

namespace
{

// What the shell called on the windows of the test classes, in order.
std::vector<std::string> s_calls;
// Constructions per class name. A name not seen before starts at 0 in the map, so a count of
// exactly 1 shows that a window listed twice was not built again and thrown away.
std::map<std::string, int> s_created;

// Base of the test windows. Each override pushes its verb and the window's name into the one
// shared s_calls, so a single comparison checks both which windows were called and the order
// across windows.
class app_test_win : public win
{
public:
    explicit app_test_win(const char* n) : m_name(n) { s_created[n]++; }
    void OnInit() override { s_calls.push_back("init " + m_name); }
    void OnShow() override { s_calls.push_back("show " + m_name); }
    void OnHide() override { s_calls.push_back("hide " + m_name); }
    std::string m_name;
};

// The class name is turned into the string given to the base, so the class, the names in s_calls
// and the keys of s_created share one spelling. CreateSlef ignores its argument and returns a new
// object.
#define APP_TEST_WIN(cls)                                                                                    \
    class cls : public app_test_win                                                                          \
    {                                                                                                        \
    public:                                                                                                  \
        cls() : app_test_win(#cls) {}                                                                        \
        static cls* CreateSlef(void*) { return new cls(); }                                                  \
    };                                                                                                       \
    QV_REGISTER_WIN(cls)

// The tags in k_a, k_b and k_c below must spell these class names exactly, since an entry whose
// tag has no registered class is left out of the loaded windows.
APP_TEST_WIN(win_load_a);
APP_TEST_WIN(win_load_b);
APP_TEST_WIN(pop_load_c);

// a window layout: root tag, its name, a button
std::string layout(const char* root, const char* name)
{
    // The root tag opens and closes the document, so "xpop" in place of "xwin" is all that makes a
    // popup layout; pop_load_c is then expected on E_LAYER_SYS and the others on E_LAYER_ACT.
    return std::string("<") + root + " name=\"" + name + "\" dir_png=\"" + name +
           "/\" rect=\"0,0,800,1280\">\n  <xbtn name=\"btn_ok\" rect=\"100,100,200,80\"/>\n</" + root + ">\n";
}

// With a null first the first_win attribute is left out altogether, not written empty.
std::string project(const char* name, const std::string& windows, const char* first = nullptr)
{
    return std::string("  <project name=\"") + name + "\" load_all=\"true\"" +
           (first ? std::string(" first_win=\"") + first + "\"" : std::string()) + ">\n" + windows +
           "  </project>\n";
}

// The projects are pasted in as they come, so a test can repeat a project name; an empty selected
// still writes the attribute, with no value.
std::string window_list(const char* selected, const std::string& projects)
{
    return std::string("<?xml version=\"1.0\"?>\n<projects select_project_name=\"") + selected + "\">\n" +
           projects + "</projects>\n";
}

const std::string k_a = "    <win_load_a path=\"a/a.xml\"/>\n";
const std::string k_b = "    <win_load_b path=\"b/b.xml\"/>\n";
const std::string k_c = "    <pop_load_c path=\"c/c.xml\"/>\n";

class AppLoad : public lv_ctl_test::layout_env
{
protected:
    void SetUp() override
    {
        layout_env::SetUp();
        // Both records are globals that outlive a test, so they are emptied before any window is
        // built.
        s_calls.clear();
        s_created.clear();
        qv_msg_clear();
        m_app = new qv_app();
        // The global app and m_app are one object. TearDown deletes it through m_app and then
        // nulls app, so that the global does not keep a dangling pointer.
        app = m_app;
        write_layout("a/a.xml", layout("xwin", "win_load_a"));
        write_layout("b/b.xml", layout("xwin", "win_load_b"));
        write_layout("c/c.xml", layout("xpop", "pop_load_c"));
    }
    void TearDown() override
    {
        // The program object goes before the base fixture takes down what layout_env::SetUp
        // prepared, the reverse of the order in SetUp.
        delete m_app;
        app = nullptr;
        qv_msg_clear();
        layout_env::TearDown();
    }
    // Each call overwrites app.xml and loads into the same m_app, so windows from an earlier call
    // in the test are still there.
    bool load(const std::string& list)
    {
        write_layout("app.xml", list);
        return m_app->load_ui(std::string(lv_ctl_test::k_dir_app) + "app.xml");
    }
    // Names in the order windows() holds them, so comparing the result checks the loading order as
    // well as the set.
    std::vector<std::string> loaded() const
    {
        std::vector<std::string> out;
        for (const xwin_inf* inf : m_app->windows())
            out.push_back(inf->name);
        return out;
    }
    qv_app* m_app = nullptr;
};

}  // namespace

TEST_F(AppLoad, EveryWindowOfTheSelectedProjectsOnce)
{
    // Only the two "panel" projects count. The first gives a and c, with the comment and the
    // second a adding nothing, and the next gives b: a, c, b. The b under "other" is not taken, or
    // it would come first.
    const std::string list = window_list(
        "panel", project("other", "    <win_load_b path=\"b/b.xml\"/>\n") +
                     project("panel", k_a + "    <!-- a comment -->\n" + k_c + k_a, "win_load_b") +
                     project("panel", k_b));
    EXPECT_TRUE(load(list));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"win_load_a", "pop_load_c", "win_load_b"}));
    EXPECT_EQ(s_created["win_load_a"], 1) << "a window listed twice is created once";
    EXPECT_EQ(s_calls, (std::vector<std::string>{"init win_load_a", "init pop_load_c", "init win_load_b"}));
    // The first "panel" asks for win_load_b and the second names no first window, so win_main
    // shows that the earlier project's choice is not carried over.
    EXPECT_EQ(m_app->first_win, "win_main") << "the last project loaded gives the first window";
    EXPECT_EQ(m_app->get_win_inf("pop_load_c")->layer, E_LAYER_SYS);
    EXPECT_EQ(m_app->get_win_inf("win_load_a")->layer, E_LAYER_ACT);
    xwin_inf* a = m_app->get_win_inf("win_load_a");
    // One record is found by name, by its p_call and by its p_xwin, and those two objects point at
    // each other.
    EXPECT_EQ(m_app->get_win_inf(a->p_call), a);
    EXPECT_EQ(m_app->get_win_inf(a->p_xwin), a);
    EXPECT_EQ(a->p_call->p_xwin, a->p_xwin);
    EXPECT_EQ(a->p_xwin->p_call, a->p_call);
    // The first "panel" has three window entries and the second has one, so 1 is neither the first
    // project's count nor the sum of 4.
    EXPECT_EQ(m_app->get_xwin_total(std::string(lv_ctl_test::k_dir_app) + "app.xml"), 1)
        << "the last project of the selected name";
}

TEST_F(AppLoad, AFailingWindowIsLeftOutAndTheRestLoad)
{
    // This text ends before its tags are closed, so it cannot be parsed; the next file is well
    // formed but its root has no name.
    write_layout("broken/broken.xml", "<xwin name=\"x\" dir_png=\"x/\"><xbtn name=\"a\"");
    write_layout("noname/noname.xml", "<xwin dir_png=\"n/\" rect=\"0,0,800,1280\"/>");
    // Four entries fail, each for another reason: an unregistered class with a sound layout, a
    // missing layout file, a broken one and one without a name. The good entry stands second, so
    // loading has to go on past failures.
    const std::string windows = "    <win_not_registered path=\"a/a.xml\"/>\n" + k_a +
                                "    <win_load_b path=\"missing/missing.xml\"/>\n" +
                                "    <pop_load_c path=\"broken/broken.xml\"/>\n" +
                                "    <win_main path=\"noname/noname.xml\"/>\n";
    EXPECT_FALSE(load(window_list("panel", project("panel", windows))));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"win_load_a"}));
    EXPECT_EQ(log_count("xwin name=win_not_registered,p_inf->p_xwin=(nil),p_inf->p_call=(nil)"), 1);
    EXPECT_EQ(log_count("xwin name=win_load_b,p_inf->p_xwin=(nil)"), 1);
    EXPECT_EQ(log_count("xwin name=pop_load_c"), 1);
    EXPECT_EQ(log_count("xwin name=win_main"), 1);
    m_app->show_win("win_load_b");
    EXPECT_EQ(m_app->get_cur_win_inf(), nullptr) << "showing a window left out shows nothing";
}

TEST_F(AppLoad, ListsThatLoadNothing)
{
    // An empty selection, or one that matches no project, still returns true with no window
    // loaded; false is kept for a list that cannot be read or parsed.
    EXPECT_TRUE(load(window_list("", project("panel", k_a))));
    EXPECT_TRUE(loaded().empty());
    EXPECT_EQ(log_count("请配置一个project"), 1);
    EXPECT_EQ(m_app->get_xwin_total(std::string(lv_ctl_test::k_dir_app) + "app.xml"), 0);

    EXPECT_TRUE(load(window_list("nothing", project("panel", k_a))));
    EXPECT_TRUE(loaded().empty());

    EXPECT_FALSE(load("<projects select_project_name=\"panel\"><project name=\"panel\">"));
    EXPECT_TRUE(loaded().empty());
    // Called directly because load() would first write the file that has to be missing here.
    EXPECT_FALSE(m_app->load_ui("/opt/QV3KA90N/no_such_list.xml"));
    EXPECT_EQ(m_app->get_xwin_total("/opt/QV3KA90N/no_such_list.xml"), 0);
}

TEST_F(AppLoad, WindowsLoadedFirstAreSkippedAndTheProgressFollows)
{
    // win_load_b is loaded ahead of the list, so it stays first and the list's own b entry is
    // skipped: b, a, c, with b built once.
    m_app->load_xwin_ex(std::string(lv_ctl_test::k_dir_app) + "b/b.xml", "win_load_b");
    EXPECT_EQ(loaded(), (std::vector<std::string>{"win_load_b"}));
    EXPECT_TRUE(load(window_list("panel", project("panel", k_a + k_b + k_c))));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"win_load_b", "win_load_a", "pop_load_c"}));
    EXPECT_EQ(s_created["win_load_b"], 1);
}

TEST_F(AppLoad, ShowWinSwitchesTheActWindow)
{
    ASSERT_TRUE(load(window_list("panel", project("panel", k_a + k_b + k_c))));
    // Loading has already recorded three "init" calls; without this the comparison at the end
    // would have to include them.
    s_calls.clear();
    m_app->show_win("win_load_a");
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_load_a");
    m_app->show_win("win_load_b");
    EXPECT_EQ(m_app->get_cur_win_inf()->name, "win_load_b");
    EXPECT_TRUE(m_app->get_win_inf("win_load_b")->p_xwin->is_show());
    EXPECT_FALSE(m_app->get_win_inf("win_load_a")->p_xwin->is_show());
    m_app->show_win("pop_load_c");  // a popup is no window
    EXPECT_EQ(m_app->get_cur_win_inf(), nullptr);
    m_app->show_win("win_unknown");
    EXPECT_EQ(m_app->get_cur_win_inf(), nullptr);
    // The old window is hidden before the new one is shown. Asking for the popup hides b and shows
    // nothing, and the unknown name adds no call because no window is current by then.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"show win_load_a", "hide win_load_a", "show win_load_b",
                                                 "hide win_load_b"}));
}
