// The application object: the window registry, window loading and
// switching, and the small shared services.
//
// Threads: main-loop thread (see qv_app.h).
#include "qv_zpp/qv_app.h"

#include <memory>

#include "lv_ctl/xfactory.h"
#include "lv_ctl/xwin.h"
#include "machine/qv_beep.h"
#include "qv_pop/pop_bar.h"
#include "qv_zpp/qv_msg.h"
#include "qv_zpp/win.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

qv_app* app = nullptr;

namespace
{

// Looked up by this name in the registry, so progress shows only once this window has itself been
// loaded from the list.
const char* const k_progress_popup = "pop_bar";
const uint16_t k_key_start_bit = 1u << 8;
const uint16_t k_key_stop_bit = 1u << 9;

// The element siblings from n on, n included.
template <class F>
void each_element(xml_node n, F fn)
{
    // The next sibling is read after fn(n) returns, so fn must not remove or free the node it is
    // given. Text and comment nodes between the elements are skipped.
    for (; n.exist(); n = n.brother_next())
        if (n.type() == XML_ELEMENT_NODE)
            fn(n);
}

// The projects of the window list whose name is selected; false when none
// is selected (logged).
template <class F>
bool each_selected_project(xml_node root, F fn)
{
    // Stays true until a "projects" element lacks its selection; the elements after that one are
    // then ignored. A name that matches no project is not an error here: fn is simply not called
    // and the result is still true.
    bool selected = true;
    each_element(root, [&](xml_node n) {
        if (!selected || n.tag() != "projects")
            return;
        const std::string pick = n.attr("select_project_name", "");
        if (pick.empty()) {
            log::d("请配置一个project");
            selected = false;
            return;
        }
        // When fn returns false, the remaining projects of this "projects" element are skipped.
        bool go_on = true;
        each_element(n.child_first(), [&](xml_node p) {
            if (go_on && p.attr("name", "") == pick)
                go_on = fn(p);
        });
    });
    return selected;
}

}  // namespace

xwin_inf::~xwin_inf()
{
    name.clear();
    // The window object goes before its widget tree, so its destructor still finds the tree in
    // place. Either pointer may be null when create_window gives up halfway.
    delete p_call;
    delete p_xwin;
}

qv_app::qv_app() = default;

qv_app::~qv_app()
{
    release_windows();
}

// Can be called more than once: handles are nulled and the lists emptied, so the destructor finds
// nothing left after an earlier call.
void qv_app::release_windows()
{
    if (indev_mouse) {
        lv_indev_delete(indev_mouse);
        indev_mouse = nullptr;
    }
    if (m_p_cursor) {
        lv_obj_del(m_p_cursor);
        m_p_cursor = nullptr;
    }
    // These pointers and the popup stack borrow entries that m_v owns. They are cleared first, so
    // that none of them points to a freed window while the entries are being deleted.
    m_p_inf_win = m_p_inf_pop = m_p_inf_top = nullptr;
    m_pop_stack.clear();
    // the latest first: a window shows the shared blocks of windows loaded
    // before it, and their widgets report to the window that built them
    for (auto it = m_v.rbegin(); it != m_v.rend(); ++it)
        delete *it;
    m_v.clear();
}

// ---- messages ---------------------------------------------------------------

void qv_app::PostMsgToWin(const std::string& class_name, uint32_t param1, uint32_t param2, void* p_void)
{
    // A message for a window that is not loaded is dropped silently.
    if (xwin_inf* inf = get_win_inf(class_name))
        qv_post_to_win(inf->p_call, param1, param2, p_void);
}

void qv_app::PostMsgToApp(uint32_t param1, uint32_t param2, void* p_void)
{
    qv_post_to_app(this, param1, param2, p_void);
}

int qv_app::PeekMsg(char type, uint32_t param1)
{
    return qv_peek_msg(static_cast<_Target_Type>(type), param1);
}

void qv_app::DelMsg(char type, uint32_t param1)
{
    qv_del_msg(static_cast<_Target_Type>(type), param1);
}

uint32_t qv_app::TolMsg(char type, uint32_t param1)
{
    return qv_tol_msg(static_cast<_Target_Type>(type), param1);
}

// ---- window loading ---------------------------------------------------------

xwin* qv_app::load_xwin(const std::string& path, win* p_call)
{
    // The document lives only until this method returns, so load() has to take what it needs from
    // the nodes while it runs.
    std::unique_ptr<xml> doc(xml::load(path));
    if (!doc || !doc->root())
        return nullptr;
    xml_node root(doc->root());
    if (root.type() != XML_ELEMENT_NODE)
        return nullptr;
    xwin* w = xwin_create_root(root.tag());
    // Set before load(), so that the window is already known while the widget tree is being built.
    w->p_call = p_call;
    if (!w->load(root, nullptr)) {
        delete w;
        return nullptr;
    }
    return w;
}

// Builds a window and its widget tree, links them and registers the pair. On failure it returns
// null and the unique_ptrs free whatever was made, so a half-built window never enters m_v.
xwin_inf* qv_app::create_window(const std::string& class_name, const std::string& path)
{
    std::unique_ptr<xwin_inf> inf(new xwin_inf());
    inf->name = class_name;
    std::unique_ptr<win_call> made(ClassFactory::getInstance()->CreateWinByName(class_name));
    inf->p_call = dynamic_cast<win*>(made.get());
    if (inf->p_call) {
        // From here inf owns the object. If the cast fails instead, made keeps the object and
        // deletes it on return.
        made.release();
        inf->p_xwin = load_xwin(path, inf->p_call);
    }
    if (!inf->p_call || !inf->p_xwin) {
        log::d("xwin name=%s,p_inf->p_xwin=%p,p_inf->p_call=%p", class_name.c_str(), (void*)inf->p_xwin,
               (void*)inf->p_call);
        return nullptr;
    }
    inf->p_xwin->p_call = inf->p_call;
    // Both links and the layer must be in place before OnInit(), which may use them.
    inf->p_call->p_xwin = inf->p_xwin;
    inf->layer = inf->p_xwin->Layer();
    inf->p_call->OnInit();
    // Registered only after OnInit(), so during that call a lookup by name does not find this
    // window yet. Ownership passes to m_v in the next statement, after push_back has succeeded.
    m_v.push_back(inf.get());
    return inf.release();
}

bool qv_app::load_project(xml_node project)
{
    first_win = project.attr("first_win", "win_main");
    bool ok = true;
    // Counts every element, also those skipped or failing, so the bar's position matches the total
    // of get_xwin_total: five windows give positions 0 to 4.
    int i = 0;
    each_element(project.child_first(), [&](xml_node n) {
        const int index = i++;
        // A name already registered is not built again, which covers windows loaded ahead of the
        // list and duplicate entries.
        if (get_win_inf(n.tag()))
            return;
        if (auto* bar = dynamic_cast<pop_bar*>(get_win(k_progress_popup)))
            bar->set_pos(static_cast<uint32_t>(index));
        // The toolkit runs after each window so that the progress bar can repaint during this long
        // loop. A window that fails makes the result false but does not stop the others.
        if (create_window(n.tag(), xobj::dir_app + n.attr("path", "")))
            lv_timer_handler();
        else
            ok = false;
    });
    return ok;
}

bool qv_app::load_ui(const std::string& path)
{
    std::unique_ptr<xml> doc(xml::load(path));
    if (!doc) {
        log::d("load_ui() %s cannot be parsed", path.c_str());
        return false;
    }
    bool ok = true;
    each_selected_project(xml_node(doc->root()), [&](xml_node p) {
        ok = load_project(p);
        return ok;
    });
    return ok;
}

void qv_app::load_xwin_ex(const std::string& path, const std::string& class_name)
{
    create_window(class_name, path);
}

int qv_app::get_xwin_total(const std::string& path)
{
    std::unique_ptr<xml> doc(xml::load(path));
    if (!doc)
        return 0;
    int total = 0;
    each_selected_project(xml_node(doc->root()), [&](xml_node p) {
        // Restarts for each matching project, so counts are not added up across projects.
        total = 0;
        each_element(p.child_first(), [&](xml_node) { total++; });
        return true;
    });
    return total;
}

void qv_app::release_ui()
{
    // Drops the layer object only; the windows are freed by release_windows().
    Layer::delete_Inst();
}

// ---- windows ----------------------------------------------------------------

xwin_inf* qv_app::get_win_inf(const std::string& name)
{
    for (xwin_inf* inf : m_v)
        if (inf->name == name)
            return inf;
    return nullptr;
}

xwin_inf* qv_app::get_win_inf(const win* p_call)
{
    for (xwin_inf* inf : m_v)
        if (inf->p_call == p_call)
            return inf;
    return nullptr;
}

xwin_inf* qv_app::get_win_inf(const xwin* p_xwin)
{
    for (xwin_inf* inf : m_v)
        if (inf->p_xwin == p_xwin)
            return inf;
    return nullptr;
}

win* qv_app::get_win(const std::string& name)
{
    xwin_inf* inf = get_win_inf(name);
    return inf ? inf->p_call : nullptr;
}

// Hides the current window and shows the named one. Only windows of the E_LAYER_ACT layer qualify,
// so the name of a popup counts as not loaded, and then no window is current afterwards. Naming
// the current window hides it and shows it again.
void qv_app::show_win(const std::string& name)
{
    if (m_p_inf_win) {
        m_p_inf_win->p_xwin->hide();
        m_p_inf_win = nullptr;
    }
    for (xwin_inf* inf : m_v) {
        if (inf->layer == E_LAYER_ACT && inf->name == name) {
            inf->p_xwin->show();
            m_p_inf_win = inf;
            break;
        }
    }
    log::d("[WIN] show_win %s%s", name.c_str(), m_p_inf_win ? "" : ", not loaded: no window shown");
    if (m_p_inf_win)
        update_lv_hander();
    tp_clear();
}

// ---- small services ---------------------------------------------------------

void qv_app::open_speaker(uint16_t times, uint16_t on_time, uint16_t off_time)
{
    if (g.b_btn_voice)
        OpenSpeaker(times, on_time, off_time);
}

bool qv_app::get_kb_emb_start()
{
    // Takes a fresh snapshot at each call, so this and get_kb_emb_stop() may see different
    // moments. With test_input 0x0300 both keys read as held.
    return (g_mac_state.get().test_input & k_key_start_bit) != 0;
}

bool qv_app::get_kb_emb_stop()
{
    return (g_mac_state.get().test_input & k_key_stop_bit) != 0;
}
