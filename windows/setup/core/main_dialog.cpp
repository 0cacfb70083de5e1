// The main dialog's decisions: Install in each phase, the status timer and
// the language set-up with its captions.
#include "windows/setup/core/language_texts.h"
#include "windows/setup/core/setup_dialogs.h"
#include "windows/setup/core/setup_helpers.h"
#include "windows/setup/core/setup_ids.h"

namespace setup
{

const ustring main_title = u"Extract installation files";

// A running worker overrides the phase, so a second press cannot start another one. Phase 4 and
// unknown phases do nothing.
install_action install_press_action(int32_t phase, bool worker_running)
{
    if (worker_running)
        return install_action::nothing;
    switch (phase) {
    case 0:
    case 1: return install_action::start_worker;
    case 2: return install_action::cancel_and_end;
    case 3:
    case 5: return install_action::end_ok;
    default: return install_action::nothing;
    }
}

status_tick status_timer_tick(bool destination_ready, bool install_done, bool worker_running)
{
    // The first field stays false while the worker runs, even with a destination known; the second
    // passes install_done on unchanged.
    return {destination_ready && !worker_running, install_done};
}

namespace
{
// The first entry from `from` on that equals the marker as a whole, or no_text.
int find_marker(int from, const char16_t* marker)
{
    for (int i = from; i < language_text_count; i++) {
        if (LanguageText[i] == marker)
            return i;
    }
    return no_text;
}

// Line `line` (from 1) of a block; null past the 60 texts.
const ustring* block_line(int block, int line)
{
    int at = block + line - 1;
    return block == no_text || at >= language_text_count ? nullptr : &LanguageText[at];
}

void set_text_from(dialog_controls& c, int id, int block, int line)
{
    // A line that does not exist leaves the control's present text alone.
    if (const ustring* text = block_line(block, line))
        c.set_text(id, *text);
}
}  // namespace

void main_dialog_texts::ApplyPhaseTexts(dialog_controls& dialog, product_page& select,
                                        progress_page& progress)
{
    // Each search starts at the marker found before it, so the markers must stand in phase order
    // in the language file. When one is missing, the blocks after it keep the positions they had
    // before.
    int i = find_marker(0, u"Phase0:product-select");
    if (i != no_text) {
        // A block begins one entry after its marker. A marker in the last entry, 59, has nothing
        // behind it and yields no_text.
        m_pProductSelectTexts = i + 1 < language_text_count ? i + 1 : no_text;
        select.m_pTexts = m_pProductSelectTexts;
        int j = find_marker(i, u"Phase1:installation");
        if (j != no_text) {
            progress.m_pTexts = j + 1 < language_text_count ? j + 1 : no_text;
            int k = find_marker(j, u"Phase2:end");
            int m = k == no_text ? no_text : find_marker(k, u"Phase3:language");
            if (m != no_text)
                m_pLanguageTexts = m + 1 < language_text_count ? m + 1 : no_text;
        }
    }
    set_text_from(dialog, window_itself, m_pProductSelectTexts, 1);
    set_text_from(dialog, IDC_BACK, m_pProductSelectTexts, 6);
    set_text_from(dialog, IDC_LANGUAGE_LABEL, m_pLanguageTexts, 4);
    set_text_from(dialog, IDC_INSTALL, m_pLanguageTexts, 2);
}

void language_setup(bool list, combo_box& box, main_dialog_texts& texts, dialog_controls& dialog,
                    product_page& select, progress_page& progress)
{
    if (list) {
        ListLanguages(box);
        SelectSystemLanguage(box);
    }
    const ustring* chosen = chosen_language();
    if (!chosen)
        return;
    // The title is copied since chosen points into g_language_names, which another ListLanguages
    // call would delete.
    ustring title = *chosen;
    LoadLanguageTexts(title);
    // The order matters: the markers are searched in the texts just loaded, and the product page
    // must receive its block position before ApplyTexts uses it.
    texts.ApplyPhaseTexts(dialog, select, progress);
    select.ApplyTexts();
    if (g_item_package)
        g_item_package->language_name = HexToText(title);
}

}  // namespace setup
