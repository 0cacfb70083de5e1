// Test environment of the widget layer.
#include "tests/lv_ctl/layout_env.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "drivers/qv_db_id.h"
#include "lv_ctl/qv_style.h"
#include "lv_ctl/ximg.h"
#include "lv_ctl/xinclude.h"
#include "lv_ctl/xlayer.h"
#include "lv_ctl/xtxt.h"
#include "platform/qv_root.h"
#include "tests/common/test_root.h"
#include "uilt/log.h"
#include "uilt/xml.h"

namespace lv_ctl_test
{

// Ends with a slash because relative paths are appended to it directly.
const char* const k_dir_app = "/opt/QV3KA90N/";

namespace
{

// the logger's own threads log too
std::mutex s_log_lock;
// Guarded by s_log_lock. The lines outlive their test and are cleared by the next SetUp.
std::vector<std::string> s_log;

void keep_line(log::level, const std::string& text)
{
    std::lock_guard<std::mutex> hold(s_log_lock);
    s_log.push_back(text);
}

std::string name_of(const xobj* w)
{
    return w ? w->name() : std::string("null");
}

}  // namespace

void rec_win::OnPaintInclude(xinclude* p)
{
    note("include " + name_of(p));
}

void rec_win::OnPressed(xobj* w, uint32_t xy)
{
    last_xy = xy;
    note("pressed " + name_of(w));
}

void rec_win::OnClicked(xobj* w, uint32_t xy)
{
    last_xy = xy;
    note("clicked " + name_of(w));
}

// Pressing messages are queued like the others but not noted, since they repeat while the finger
// is down. The widget's state is read now, not at dispatch. The queue holds plain pointers, so a
// widget must live until its messages are dispatched.
void rec_win::post_from_lv(uint32_t code, uint32_t xy, xobj* widget)
{
    if (code != LV_EVENT_PRESSING)
        note("post " + std::to_string(code) + " look " + std::to_string(widget->get_state()));
    queue.push_back({code, xy, widget});
}

void rec_win::dispatch()
{
    // Handlers may post again while this runs. The swap sends those messages to the emptied queue,
    // where they wait for the next dispatch, and leaves the loop's vector unchanged.
    std::vector<msg> now;
    now.swap(queue);
    for (const msg& m : now)
        OnLvMsg(m.code, m.xy, m.widget);
}

void layout_env::SetUp()
{
    env::SetUp();
    {
        std::lock_guard<std::mutex> hold(s_log_lock);
        s_log.clear();
    }
    log::set_observer(keep_line);
    qv_style_init();
    xobj::dir_app = k_dir_app;
    qv_test::make_dirs(k_dir_app);
    text_db_fixture::use_program_folder(k_dir_app);
    xtxt::s_lang_id = 0;
    use_texts({});
}

void layout_env::use_texts(const std::vector<text_db_fixture::text_row>& rows)
{
    drop_texts();
    text_db_fixture::write_texts(rows);
    qv_lv_font_and_db_id_init();
}

void layout_env::drop_texts()
{
    // LVGL styles refer to fonts by pointer, so the styles are released before the fonts.
    xtxt::release_styles();
    qv_lv_font_and_db_id_deinit();
}

void layout_env::TearDown()
{
    // Windows go first, while the layers, texts, pictures and styles their widgets use still
    // exist.
    for (xwin* r : m_roots)
        delete r;
    m_roots.clear();
    Layer::delete_Inst();
    drop_texts();
    ximg::forget_shared();
    xtxt::s_lang_id = -1;
    qv_style_deinit();
    log::set_observer(nullptr);
    env::TearDown();
}

void layout_env::write_layout(const std::string& rel, const std::string& text)
{
    qv_test::write_file(k_dir_app + rel, text);
}

xwin* layout_env::load_window(const std::string& rel, win_call* w)
{
    std::unique_ptr<xml> doc(xml::load(k_dir_app + rel));
    if (!doc)
        return nullptr;
    xml_node node(doc->root());
    xwin* root = xwin_create_root(node.tag());
    // Set before load so that calls made during loading already reach w.
    root->p_call = w;
    if (!root->load(node, nullptr)) {
        // This root has not entered m_roots, so TearDown will not delete it a second time.
        delete root;
        return nullptr;
    }
    m_roots.push_back(root);
    return root;
}

void layout_env::press_at_and_slide_off(lv_coord_t x, lv_coord_t y)
{
    press(x, y);
    // Just inside the far corner of the 800 x 1280 screen, so the release lands away from the
    // pressed widget.
    move(790, 1270);
    release();
}

xwin* layout_env::load_body(const std::string& body)
{
    write_layout("test_window.xml",
                 "<xwin name=\"test_window\" dir_png=\"w/\" rect=\"0,0,800,1280\">" + body + "</xwin>");
    return load_window("test_window.xml", &m_win);
}

void layout_env::drop_window(xwin* root)
{
    // Removed from the list before deletion, or TearDown would delete it again.
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), root), m_roots.end());
    delete root;
}

void layout_env::write_picture(const std::string& rel, int w, int h, uint32_t argb)
{
    // Everything before the last slash is the folder: "w/a.png" gives "/opt/QV3KA90N/w". The
    // picture writer gets the path through qv_path, while make_dirs takes the system path.
    qv_test::make_dirs((k_dir_app + rel).substr(0, (k_dir_app + rel).rfind('/')));
    ASSERT_TRUE(lv_test::write_png(qv_path(k_dir_app + rel), w, h, argb));
}

int layout_env::log_count(const std::string& text) const
{
    std::lock_guard<std::mutex> hold(s_log_lock);
    // Counts lines, so a line holding the text twice adds one.
    return (int)std::count_if(s_log.begin(), s_log.end(),
                              [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> layout_env::log_lines() const
{
    std::lock_guard<std::mutex> hold(s_log_lock);
    return s_log;
}

}  // namespace lv_ctl_test
