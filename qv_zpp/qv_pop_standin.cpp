/*
 * Appends each recorded call to s_events in call order and logs it; popup_current and
 * update_screen leave no line.
 */
#include "qv_zpp/qv_pop_standin.h"

#include "uilt/log.h"

namespace pop_standin
{

namespace
{

std::vector<std::string> s_events;
bool s_answer = false;

void record(const std::string& e)
{
    s_events.push_back(e);
    log::d("[POP] %s", e.c_str());
}

}  // namespace

bool popup_current()
{
    return false;
}

void show_busy()
{
    record("busy on");
}

void hide_busy()
{
    record("busy off");
}

bool ask(int text_id)
{
    // The answer is recorded as it stands now: after set_answer(true), ask(60305) adds "ask 60305
    // yes".
    record("ask " + std::to_string(text_id) + (s_answer ? " yes" : " no"));
    return s_answer;
}

void show_win(const char* name)
{
    record(std::string("show ") + name);
}

void update_screen() {}

void set_answer(bool yes)
{
    s_answer = yes;
}

std::vector<std::string> events()
{
    return s_events;
}

void clear()
{
    // The preset answer stays.
    s_events.clear();
}

}  // namespace pop_standin
