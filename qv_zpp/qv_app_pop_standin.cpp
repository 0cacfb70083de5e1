/*
 * Turns popup calls and application messages into text lines that note() logs and appends to one
 * list. That list and the preset answer share a mutex; the pop_record functions read, reset or set
 * them from outside.
 */
#include "qv_zpp/qv_app_pop_standin.h"

#include <mutex>

#include "qv_zpp/qv_app.h"
#include "uilt/log.h"
#include "uilt/tstr.h"

namespace
{

// Guards both s_events and s_answer.
std::mutex s_lock;
std::vector<std::string> s_events;
bool s_answer = true;

void note(const std::string& line)
{
    log::d("[POP_STANDIN] %s", line.c_str());
    std::lock_guard<std::mutex> hold(s_lock);
    s_events.push_back(line);
}

bool answer()
{
    std::lock_guard<std::mutex> hold(s_lock);
    return s_answer;
}

bool non_blocking(e_pop_type kind)
{
    return kind == e_bar || kind == e_gif;
}

}  // namespace

namespace pop_record
{

std::vector<std::string> events()
{
    std::lock_guard<std::mutex> hold(s_lock);
    return s_events;
}

// Also puts the answer back to yes, so set_answer(false) has to come after this call.
void clear()
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_events.clear();
    s_answer = true;
}

void set_answer(bool yes)
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_answer = yes;
}

}  // namespace pop_record

bool qv_app::show_pop(e_pop_type kind)
{
    // These kinds ask nothing, so the preset answer is not used.
    if (non_blocking(kind)) {
        note(tprintf("show %u", kind));
        return false;
    }
    note(tprintf("pop %u", kind));
    return answer();
}

bool qv_app::show_pop(e_pop_type kind, int db_id)
{
    note(tprintf("pop %u %d", kind, db_id));
    return answer();
}

bool qv_app::show_pop(e_pop_type kind, const char* text)
{
    // A null text leaves no line in the record.
    if (!text)
        return false;
    note(tprintf("text %u %s", kind, text));
    return answer();
}

void qv_app::hide_pop(e_pop_type kind)
{
    note(tprintf("hide %u", kind));
}

void qv_app::OnMsg(uint32_t param1, uint32_t param2, void*)
{
    note(tprintf("app msg %u %u", param1, param2));
}

void call_pop_sudden() {}

void call_pop_net() {}
