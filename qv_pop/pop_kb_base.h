// pop_kb_base: what the four on-screen keyboards share as popups: cancel
// acts on its press and closes with no, closing puts the popup kind back,
// and the pinyin, Russian and Arabic keyboards delete while their delete
// key is held (one step at the press, then the repeat of
// kb_delete_repeat.h until the key's click or release). Also the helpers
// with which each keyboard finds, labels and reads its numbered keys.
//
// Threads: main-loop thread only (the delete repeat runs in the toolkit's
// timer handler on that thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qv_pop/kb_delete_repeat.h"
#include "qv_pop/kb_text.h"
#include "qv_pop/pop.h"

class xcont;

class pop_kb_base : public pop
{
public:
    // Finds btn_yes, btn_cancel, cont_kb and the two delete keys.
    void OnInit() override;
    void OnPaint() override {}
    void OnExit() override {}
    void OnHide() override;
    // Cancel (on press); a delete key of a repeating keyboard.
    void OnPressed(xobj* p_xbtn, uint32_t p) override;

    qvbtn2* btn_cancel = nullptr;
    xcont* cont_kb = nullptr;
    qvbtn2* btn_abc_delete = nullptr;
    qvbtn2* btn_123_delete = nullptr;
    kb_delete_repeat m_delete;

protected:
    explicit pop_kb_base(bool delete_repeats) : m_delete_repeats(delete_repeats) {}
    // What cancel does to the text before the popup closes.
    virtual void on_cancel() {}
    // One delete of a repeating keyboard.
    virtual void delete_once() {}
    // The delete key of the page shown (whose pressed state keeps the repeat going).
    virtual qvbtn2* shown_delete_key() const { return btn_abc_delete; }
    bool is_delete_key(const xobj* b) const;

private:
    bool m_delete_repeats;
};

// The one object of a keyboard class T (created by the class factory and
// kept for the run), which the class-wide accessors of the pinyin, Russian
// and Arabic keyboards read; without it they return empty results. T keeps
// its result in confirmed_text.
template <class T>
class kb_single
{
public:
    static T* active() { return s_active_instance ? static_cast<T*>(s_active_instance) : nullptr; }
    static std::string get_confirmed_text()
    {
        T* kb = active();
        return kb ? kb->confirmed_text : std::string();
    }
    static std::vector<uint8_t> get_utf16le()
    {
        T* kb = active();
        return kb ? utf8_to_utf16le(kb->confirmed_text) : std::vector<uint8_t>();
    }

protected:
    kb_single() { s_active_instance = this; }
    ~kb_single()
    {
        if (s_active_instance == this)
            s_active_instance = nullptr;
    }

private:
    static kb_single* s_active_instance;
};

template <class T>
kb_single<T>* kb_single<T>::s_active_instance = nullptr;

// Finds the keys prefix + "0" .. prefix + (n - 1) in the popup's layout.
std::vector<qvbtn2*> kb_find_keys(xwin* root, const char* prefix, int n);
// The index of b among keys, or -1.
int kb_key_index(const std::vector<qvbtn2*>& keys, const xobj* b);
// Key i gets labels[i].
void kb_label_keys(const std::vector<qvbtn2*>& keys, const char* const* labels);
// Key i gets the letter first + i.
void kb_label_letters(const std::vector<qvbtn2*>& keys, char first);
// The case key's look: an opaque background with a vertical gradient.
void kb_case_key_look(qvbtn2* key);
// The key still reports the toolkit's pressed state.
bool kb_key_held(const qvbtn2* key);
void kb_show(xobj* o, bool shown);
void kb_set_state(qvbtn2* key, _QV_STATE s);
// The key's label, "" for no key or a key without one.
std::string kb_label(const xobj* b);
