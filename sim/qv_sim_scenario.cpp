/*
 * Turns a line of text into one action on the simulated board. scenario_run() takes the first word
 * as the command, finds it in k_commands, checks the number of arguments, converts those that are
 * not marked as words to integers and calls the handler. The handler gets the arguments both as
 * text and as numbers, acts through the board's public methods and returns ok, bad or quit. The
 * same table supplies the help text, so a command is added by writing a handler and one table row.
 */
#include "sim/qv_sim_scenario.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "sim/qv_sim_keys.h"

namespace qv_sim
{

namespace
{

// The arguments of one line, each an integer, as written and as read.
struct scenario_args {
    // Argument i has the same index in both vectors. Where the table marks an argument as a word,
    // v holds 0 and the handler must use text.
    std::vector<std::string> text;
    std::vector<long> v;
};

// The number of arguments and their form as integers are checked before the call, so a handler can
// index without checks; ranges are left to the handler.
typedef scenario_result (*scenario_fn)(board& b, const scenario_args& a);

struct scenario_cmd {
    const char* name;
    size_t argc;
    // For key this is 1: the name stays text and only the 0 or 1 after it is read as a number.
    size_t words;  // leading arguments taken as words, the others are integers
    scenario_fn run;
    const char* usage;  // the arguments, for the help text
};

scenario_result done(bool ok)
{
    return ok ? scenario_result::ok : scenario_result::bad;
}

// One status field set from the first argument.
template <class T, T sim_status::*field>
scenario_result set_field(board& b, const scenario_args& a)
{
    // The cast keeps the low bits of a number too wide for the field: state 260 stores 4 in the
    // 8-bit mac_state.
    b.update_status([&](sim_status& s) { s.*field = static_cast<T>(a.v[0]); });
    return scenario_result::ok;
}

scenario_result set_frame(board& b, const scenario_args& a)
{
    // One update for both, so that X and Y change under a single hold of the board's lock. The
    // values go in as given, without the clamp that the motion code applies.
    b.update_status([&](sim_status& s) {
        s.abs_frame_x = static_cast<int32_t>(a.v[0]);
        s.abs_frame_y = static_cast<int32_t>(a.v[1]);
    });
    return scenario_result::ok;
}

scenario_result set_counters(board& b, const scenario_args& a)
{
    b.update_status([&](sim_status& s) {
        s.stitch_count = static_cast<uint32_t>(a.v[0]);
        s.cut_count = static_cast<uint32_t>(a.v[1]);
        s.power_time = static_cast<uint32_t>(a.v[2]);
    });
    return scenario_result::ok;
}

scenario_result set_version(board& b, const scenario_args& a)
{
    // Uses the text and not the number, as leading zeros count: 001234 has six characters, while
    // its integer is 1234.
    return done(b.set_version(a.text[0]));
}

scenario_result send_error(board& b, const scenario_args& a)
{
    return done(b.send_error(static_cast<uint8_t>(a.v[0])));
}

scenario_result set_silent(board& b, const scenario_args& a)
{
    b.set_silent(a.v[0] != 0);
    return scenario_result::ok;
}

scenario_result set_ignore(board& b, const scenario_args& a)
{
    b.set_ignore_commands(a.v[0] != 0);
    return scenario_result::ok;
}

scenario_result set_stream(board& b, const scenario_args& a)
{
    b.set_stream(a.v[0] != 0);
    return scenario_result::ok;
}

scenario_result refuse(board& b, const scenario_args& a)
{
    b.refuse_next(static_cast<int>(a.v[0]));
    return scenario_result::ok;
}

scenario_result damage(board& b, const scenario_args& a)
{
    b.damage_next(static_cast<int>(a.v[0]));
    return scenario_result::ok;
}

scenario_result damage_ack(board& b, const scenario_args& a)
{
    b.damage_next_ack(static_cast<int>(a.v[0]));
    return scenario_result::ok;
}

scenario_result split(board& b, const scenario_args& a)
{
    b.split_next(static_cast<int>(a.v[0]), static_cast<int>(a.v[1]));
    return scenario_result::ok;
}

scenario_result restart(board& b, const scenario_args& a)
{
    b.set_firmware_restart_ms(static_cast<int>(a.v[0]));
    return scenario_result::ok;
}

scenario_result firmware_refuse(board& b, const scenario_args& a)
{
    // The board compares chunk numbers as one byte, and numbering starts at 1. Without the check,
    // 257 would be cast to 1 and hit the wrong chunk. A count of 0 refuses nothing, and a later
    // line replaces the chunk and count of an earlier one.
    if (a.v[0] < 1 || a.v[0] > 255 || a.v[1] < 0)
        return scenario_result::bad;
    b.refuse_firmware_chunk(static_cast<uint8_t>(a.v[0]), static_cast<int>(a.v[1]));
    return scenario_result::ok;
}

scenario_result firmware_drop(board& b, const scenario_args& a)
{
    // The same chunk range as for a refusal. The drop works once: the board forgets the number
    // when the chunk comes and goes silent, and the line "silent 0" makes it answer again.
    if (a.v[0] < 1 || a.v[0] > 255)
        return scenario_result::bad;
    b.drop_link_at_firmware_chunk(static_cast<uint8_t>(a.v[0]));
    return scenario_result::ok;
}

scenario_result sew_speed(board& b, const scenario_args& a)
{
    // A negative number would become a huge speed in the cast to unsigned.
    if (a.v[0] < 0)
        return scenario_result::bad;
    b.set_sew_speed(static_cast<unsigned>(a.v[0]));
    return scenario_result::ok;
}

scenario_result break_at(board& b, const scenario_args& a)
{
    b.sew_break_at(static_cast<uint32_t>(a.v[0]));
    return scenario_result::ok;
}

scenario_result error_at(board& b, const scenario_args& a)
{
    b.sew_error_at(static_cast<uint32_t>(a.v[0]), static_cast<uint8_t>(a.v[1]));
    return scenario_result::ok;
}

// Sleeps on the calling thread. A board running on its own thread carries on meanwhile; one that
// the caller drives with pump() handles nothing until the sleep ends.
scenario_result pause(board&, const scenario_args& a)
{
    if (a.v[0] < 0)
        return scenario_result::bad;
    usleep(static_cast<useconds_t>(a.v[0]) * 1000);
    return scenario_result::ok;
}

// A machine key pressed (1) or released (0): its bit in the input or the
// head-key word of the status.
scenario_result press_key(board& b, const scenario_args& a)
{
    // An unknown name or a value other than 0 and 1 is refused before the status is touched.
    const machine_key* k = find_machine_key(a.text[0].c_str());
    if (!k || (a.v[1] != 0 && a.v[1] != 1))
        return scenario_result::bad;
    b.update_status([&](sim_status& s) {
        uint16_t& word = k->head ? s.mac_head_key : s.test_input;
        // Changes this key's bit alone, so that several keys can be held together. With left
        // (0x40) held, pressing up (0x10) gives 0x50, and releasing left then gives 0x10.
        word = static_cast<uint16_t>(a.v[1] ? word | k->bit : word & ~k->bit);
    });
    return scenario_result::ok;
}

// Leaves the board as it is; the result alone carries the request to the caller.
scenario_result quit(board&, const scenario_args&)
{
    return scenario_result::quit;
}

// clang-format off
const scenario_cmd k_commands[] = {
    // name        args  words  handler                                           arguments
    {"state",      1,    0,     set_field<uint8_t,  &sim_status::mac_state>,      "N"},
    {"stitch",     1,    0,     set_field<uint32_t, &sim_status::cur_stitch>,     "N"},
    {"stopstitch", 1,    0,     set_field<uint32_t, &sim_status::stop_stitch>,    "N"},
    {"request",    1,    0,     set_field<uint32_t, &sim_status::ifsenddata>,     "N"},
    {"special",    1,    0,     set_field<uint8_t,  &sim_status::if_special>,     "N"},
    {"input",      1,    0,     set_field<uint16_t, &sim_status::test_input>,     "N"},
    {"keys",       1,    0,     set_field<uint16_t, &sim_status::mac_head_key>,   "N"},
    {"needle",     1,    0,     set_field<uint8_t,  &sim_status::cur_needle>,     "N"},
    {"check",      1,    0,     set_field<uint8_t,  &sim_status::bline_check>,    "0|1"},
    {"hoop",       1,    0,     set_field<uint8_t,  &sim_status::frame_type>,     "N"},
    {"frame",      2,    0,     set_frame,                                        "X Y"},
    {"counters",   3,    0,     set_counters,                                     "STITCH CUT POWER"},
    {"version",    1,    0,     set_version,                                      "XXXXXX"},
    {"error",      1,    0,     send_error,                                       "CODE"},
    {"silent",     1,    0,     set_silent,                                       "0|1"},
    {"ignore",     1,    0,     set_ignore,                                       "0|1"},
    {"refuse",     1,    0,     refuse,                                           "N"},
    {"damage",     1,    0,     damage,                                           "N"},
    {"damageack",  1,    0,     damage_ack,                                       "N"},
    {"split",      2,    0,     split,                                            "N MS"},
    {"stream",     1,    0,     set_stream,                                       "0|1"},
    {"restart",    1,    0,     restart,                                          "MS"},
    {"fwrefuse",   2,    0,     firmware_refuse,                                  "CHUNK TIMES"},
    {"fwdrop",     1,    0,     firmware_drop,                                    "CHUNK"},
    {"speed",      1,    0,     sew_speed,                                        "WORDS_PER_S"},
    {"breakat",    1,    0,     break_at,                                         "WORD"},
    {"errorat",    2,    0,     error_at,                                         "WORD CODE"},
    {"sleep",      1,    0,     pause,                                            "MS"},
    {"key",        2,    1,     press_key,                                        "NAME 0|1"},
    {"quit",       0,    0,     quit,                                             ""},
};
// clang-format on

const scenario_cmd* find_command(const std::string& name)
{
    for (const scenario_cmd& c : k_commands)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The whole word must be a decimal number that fits a long: -12 passes, while 12x and 0x10 fail
// because strtol() stops at the x. *out is written even when the result is false.
bool read_integer(const std::string& word, long* out)
{
    // strtol() reports a value out of range through errno and does not clear it on success, so an
    // older error would make a good number fail.
    errno = 0;
    char* end = nullptr;
    *out = strtol(word.c_str(), &end, 10);
    return errno == 0 && end != word.c_str() && *end == '\0';
}

}  // namespace

scenario_result scenario_run(board& b, const std::string& line)
{
    std::istringstream in(line);
    std::string name;
    // An empty or blank line and a comment line count as done. A # further along is an ordinary
    // word and counts as an argument.
    if (!(in >> name) || name[0] == '#')
        return scenario_result::ok;
    const scenario_cmd* cmd = find_command(name);
    if (!cmd)
        return scenario_result::bad;
    scenario_args a;
    for (std::string w; in >> w;)
        a.text.push_back(w);
    // Extra words are refused just as missing ones are: "frame 10" and "frame 10 20 30" both fail.
    if (a.text.size() != cmd->argc)
        return scenario_result::bad;
    // For "key up 1" v becomes 0, 1: the loop starts at cmd->words, so the name keeps the 0 that
    // resize() put there.
    a.v.resize(a.text.size());
    for (size_t i = cmd->words; i < a.text.size(); i++)
        if (!read_integer(a.text[i], &a.v[i]))
            return scenario_result::bad;
    // Reached only after all conversions have succeeded, so a malformed number never leaves a
    // command half carried out.
    return cmd->run(b, a);
}

// Lists the commands in table order, one a line, then the key names on a single line.
std::string scenario_help()
{
    std::string out;
    // The space depends on the usage text, so that quit, which has none, gets no trailing blank.
    for (const scenario_cmd& c : k_commands)
        out += std::string(c.name) + (*c.usage ? " " : "") + c.usage + "\n";
    out += "key names:";
    for (int i = 0; i < k_machine_key_count; i++)
        out += std::string(" ") + k_machine_keys[i].name;
    return out + "\n";
}

}  // namespace qv_sim
