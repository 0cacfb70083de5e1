/*
 * Handles what the keyboards share: finding common keys, cancelling on press, and deleting
 * repeatedly while a key is held. OnPressed starts the repeat, which calls the derived class's
 * delete_once; that class's click handler or OnHide stops it. The free functions work on key lists
 * in which a missing key may be null.
 */
#include "qv_pop/pop_kb_base.h"

#include "lv_ctl/xcont.h"
#include "qv_ctl/qvbtn2.h"
#include "uilt/tstr.h"

void pop_kb_base::OnInit()
{
    pop::OnInit();
    btn_cancel = pop_find<qvbtn2>(p_xwin, "btn_cancel");
    cont_kb = pop_find<xcont>(p_xwin, "cont_kb");
    btn_abc_delete = pop_find<qvbtn2>(p_xwin, "btn_abc_delete");
    btn_123_delete = xfind_optional<qvbtn2>(p_xwin, "btn_123_delete");  // the Arabic one has no digit page
}

void pop_kb_base::OnHide()
{
    // Ends a repeat that is still running, so that no delete step follows once the popup is
    // hidden.
    m_delete.stop();
    pop::s_type = e_no;
}

bool pop_kb_base::is_delete_key(const xobj* b) const
{
    // The null test matters because btn_123_delete may be null, and a null b would then count as a
    // delete key.
    return b && (b == btn_abc_delete || b == btn_123_delete);
}

void pop_kb_base::OnPressed(xobj* p_xbtn, uint32_t)
{
    if (!p_xbtn)
        return;
    if (p_xbtn == btn_cancel) {
        m_delete.stop();
        on_cancel();
        close(false);
    } else if (m_delete_repeats && is_delete_key(p_xbtn)) {
        // The held test asks shown_delete_key() anew each time, so it follows the page shown at
        // that moment.
        m_delete.press([this] { delete_once(); }, [this] { return kb_key_held(shown_delete_key()); });
    }
}

std::vector<qvbtn2*> kb_find_keys(xwin* root, const char* prefix, int n)
{
    std::vector<qvbtn2*> keys((size_t)n, nullptr);
    for (int i = 0; i < n; i++)
        keys[(size_t)i] = pop_find<qvbtn2>(root, tprintf("%s%d", prefix, i).c_str());
    return keys;
}

int kb_key_index(const std::vector<qvbtn2*>& keys, const xobj* b)
{
    // Without this test a null b would match the first missing key in the list.
    if (!b)
        return -1;
    for (size_t i = 0; i < keys.size(); i++)
        if (keys[i] == b)
            return (int)i;
    return -1;
}

void kb_label_keys(const std::vector<qvbtn2*>& keys, const char* const* labels)
{
    // labels needs at least keys.size() entries, as there is no end marker.
    for (size_t i = 0; i < keys.size(); i++)
        if (keys[i])
            keys[i]->set_txt(labels[i]);
}

void kb_label_letters(const std::vector<qvbtn2*>& keys, char first)
{
    // With first 'a', key 2 gets "c"; the position in the list decides the letter, even when
    // earlier keys are missing.
    for (size_t i = 0; i < keys.size(); i++)
        if (keys[i])
            keys[i]->set_txt(std::string(1, (char)(first + i)));
}

void kb_case_key_look(qvbtn2* key)
{
    if (!key)
        return;
    key->set_style_bg_opa(LV_OPA_COVER);
    key->set_style_bg_grad_dir(LV_GRAD_DIR_VER);
}

bool kb_key_held(const qvbtn2* key)
{
    return key && (key->lv_state() & LV_STATE_PRESSED) != 0;
}

void kb_show(xobj* o, bool shown)
{
    if (!o)
        return;
    if (shown)
        o->show();
    else
        o->hide();
}

void kb_set_state(qvbtn2* key, _QV_STATE s)
{
    if (key)
        key->set_state(s);
}

std::string kb_label(const xobj* b)
{
    const qvbtn2* k = dynamic_cast<const qvbtn2*>(b);
    return k ? k->txt() : std::string();
}
