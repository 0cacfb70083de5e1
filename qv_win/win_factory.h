// win_factory: the production step that gives a new panel its identity:
// the type record (factory, machine and small type, two characters each)
// and the production record (year, month, day, number), typed on the
// window's own keyboard (letters and digits), confirmed into the device
// code shown, then saved. The start-up shows it instead of the first
// window when the production record cannot be read; the board link then
// stays idle for that run.
//
// Threads: main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "qv_pop/kb_text.h"
#include "qv_zpp/win.h"
#include "uilt/qv_factory.h"

class qvbtn2;
class xcont;
class xsub;

// The keyboard page (e_chi is not used here).
typedef _e_ui_type e_ui_type;
// The field being typed into.
enum e_val_type { e_null = 0, e_fac = 1, e_mac = 2, e_sm = 3, e_year = 4, e_month = 5, e_day = 6, e_id = 7 };

class win_factory : public win
{
public:
    static win_factory* CreateSlef(void*) { return new win_factory(); }

    void OnInit() override;
    // An empty entry: no field, capital letters, no code.
    void OnShow() override;
    void OnClicked(xobj* p_xbtn, uint32_t p) override;
    void show_ui(e_ui_type type);

    ID m_id = {};
    _qv_factory m_qv_factory = {};
    qvbtn2* btn_factory = nullptr;
    qvbtn2* btn_mac = nullptr;
    qvbtn2* btn_small = nullptr;
    qvbtn2* btn_year = nullptr;
    qvbtn2* btn_month = nullptr;
    qvbtn2* btn_day = nullptr;
    qvbtn2* btn_num = nullptr;
    std::string s_utf8;  // the text typed into the selected field
    qvbtn2* btn_save = nullptr;
    xsub* sub_kb = nullptr;
    xcont* cont_kb = nullptr;
    xcont* cont_abc = nullptr;
    qvbtn2* btn_26_[26] = {};
    qvbtn2* btn_abc_case = nullptr;
    qvbtn2* btn_abc_num = nullptr;
    qvbtn2* btn_abc_space = nullptr;
    qvbtn2* btn_abc_delete = nullptr;
    xcont* cont_num = nullptr;
    qvbtn2* btn_123_[10] = {};
    qvbtn2* btn_123_delete = nullptr;
    qvbtn2* btn_num_abc = nullptr;
    qvbtn2* btn_num_123 = nullptr;  // not bound
    qvbtn2* btn_123_space = nullptr;
    qvbtn2* btn_yes = nullptr;
    qvbtn2* txt_utf8 = nullptr;  // the device code (a disabled key used as a label)
    e_ui_type m_type = e_big;
    e_val_type m_val_type = e_null;

private:
    qvbtn2* field(e_val_type v) const;
    void select_field(e_val_type v);
    void type_key(const std::string& label);
    void delete_key();
    void confirm();
    void save();
};

constexpr const char* FACTORY_LENGTH_TEXT = "factory length = 2 ?\nmac = 2, small = 2 ?\nyear length = 4 ?";
constexpr int TEXT_FACTORY_DATE = 62860;       // the date cannot be a production date
constexpr int TEXT_FACTORY_NOT_SAVED = 62861;  // a record could not be written
