/*
 * Parses each named file and its ".bak" twin and uses whichever is good to repair the other; when
 * neither parses, recovery_xml builds the file from the built-in tables. startup_check_file_xml
 * drives this name by name, and repairs of a main file append to g_xml_err_msg, while a refreshed
 * twin is only logged. xml_check_init empties those notes, so it has to run before the checks, and
 * xml_recovery_notice after them.
 */
#include "qv_param_xml/param_repair.h"

#include "platform/qv_root.h"
#include "qv_param_xml/param_xml_gen.h"
#include "uilt/busy_hook.h"
#include "uilt/durable_file.h"
#include "uilt/fs_opt.h"
#include "uilt/log.h"
#include "uilt/popup_hook.h"
#include "uilt/user_xml.h"
#include "uilt/xml.h"

std::string g_xml_err_msg;

// The length 13 is repeated in the header, so both change together. A name added here also needs a
// matching key in k_generators, or it cannot be rebuilt once file and twin are both broken.
const char* const g_param_check_files[13] = {
    "param_axis.xml",  "param_x.xml",     "param_y.xml",      "param_emb.xml",  "param_mac.xml",
    "param_foot.xml",  "param_gold.xml",  "param_cord.xml",   "param_bead.xml", "param_laser.xml",
    "param_frame.xml", "param_curve.xml", "param_config.xml",
};
const char* const g_user_check_files[1] = {"param_user.xml"};

namespace
{

// log_line is used as a format string with the path as its one argument, so it must hold exactly
// one %s.
struct generator_row {
    const char* key;  // part of the file name
    bool (*generate)(const char* path);
    const char* log_line;
};

// clang-format off
// the first row whose key the file name contains
const generator_row k_generators[] = {
    {"param_emb",    GenerateEmbParamXml,     "Regenerating EMB param: %s"},
    {"param_mac",    GenerateMacParamXml,     "Regenerating MAC param: %s"},
    {"param_axis",   GenerateAxisParamXml,    "Regenerating AXIS param: %s"},
    {"param_bead",   GenerateBeadParamXml,    "Regenerating BEAD param: %s"},
    {"param_config", GenerateConfigParamXml,  "Regenerating conifg param: %s"},
    {"param_foot",   GenerateFootParamXml,    "Regenerating FOOT param: %s"},
    {"param_x",      GenerateXParamXml,       "Regenerating XMOTOR param: %s"},
    {"param_y",      GenerateYParamXml,       "Regenerating YMOTOR param: %s"},
    {"param_cord",   GenerateCordParamXml,    "Regenerating CORD param: %s"},
    {"param_laser",  GenerateLaserParamXml,   "Regenerating LASER param: %s"},
    {"param_gold",   GenerateGoldParamXml,    "Regenerating GOLD param: %s"},
    {"param_curve",  GenerateCurveDefaultXml, "Regenerating CURVE param: %s"},
    {"param_frame",  GenerateParamFrameXML,   "Regenerating FRAME param: %s"},
    {"param_user",   GenerateUserParamXml,    "Regenerating USER param: %s"},
};
// clang-format on

const char* const k_notice_head = "Param error! ";

// Copies a file whole and durably, open to everyone; false, logged, when it fails.
bool copy_file(const std::string& from, const std::string& to)
{
    if (!durable_copy(from, to)) {
        log::d("copy %s -> %s failed", from.c_str(), to.c_str());
        return false;
    }
    open_to_everyone(to);
    return true;
}

// "emb" for param_emb.xml; empty when either end is missing
std::string short_name(const std::string& filename)
{
    size_t start = filename.find("param_");
    size_t end = filename.rfind(".xml");
    // For "param_emb.xml" start is 0 and end is 9, giving 3 characters from position 6: "emb". The
    // last test keeps the unsigned length from wrapping when ".xml" comes before the end of
    // "param_".
    if (start == std::string::npos || end == std::string::npos || end < start + 6)
        return "";
    return filename.substr(start + 6, end - start - 6);
}

// The file and its twin both broken: generate it again, and its twin from
// it, so that neither is left broken.
bool regenerate(const std::string& main_path, const std::string& filename)
{
    const std::string name = short_name(filename);
    if (recovery_xml(main_path)) {
        // Done only once the new content is on disk, as in restore_from_backup.
        user_xml::forget_file(main_path);
        // A failed twin copy does not change the outcome: the main file is already good, so the
        // note still says Reset.
        if (copy_file(main_path, main_path + ".bak"))
            log::d("%s: the twin written from the regenerated file", filename.c_str());
        g_xml_err_msg += name + " Reset!" + " ";
        log::d("%s Broken, Reset Default OK", filename.c_str());
    } else {
        g_xml_err_msg += name + " Broken!" + " ";
        log::d("%s Broken, Recovery FAILED!\n", filename.c_str());
    }
    // False even after a successful rebuild, because the file now holds the built-in values and
    // not the ones it had before.
    return false;
}

// The file broken, its twin good: copy the twin back.
bool restore_from_backup(const std::string& main_path, const std::string& filename)
{
    const std::string backup = main_path + ".bak";
    log::d("Recovering %s from backup...", filename.c_str());
    if (!copy_file(backup, main_path)) {
        g_xml_err_msg += short_name(filename) + " Broken!" + " ";
        log::d("%s Broken, Recovery FAILED!\n", filename.c_str());
        return false;
    }
    user_xml::forget_file(main_path);
    g_xml_err_msg += short_name(filename) + "R";
    log::d("%s Broken, Recovery from backup!\n", filename.c_str());
    return true;
}

}  // namespace

bool open_file_xml(const std::string& path)
{
    xml* doc = xml::load(path);
    // The document is parsed only to see whether it loads; the tree is dropped at once, and
    // deleting a null pointer does nothing.
    bool ok = doc != nullptr;
    delete doc;
    return ok;
}

bool recovery_xml(const std::string& path)
{
    // Only the part after the last slash is matched, so a folder name containing a key cannot
    // choose the generator.
    size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const generator_row& g_row : k_generators) {
        // Keys match as substrings and the first hit wins. No present key contains another; a
        // longer key that contains a shorter one would have to stand before it.
        if (name.find(g_row.key) == std::string::npos)
            continue;
        log::d(g_row.log_line, path.c_str());
        if (!g_row.generate(path.c_str())) {
            log::d("Recovery failed: %s", path.c_str());
            return false;
        }
        open_to_everyone(path);
        log::d("Recovery success: %s", path.c_str());
        return true;
    }
    log::d("Recovery failed: %s", path.c_str());
    return false;
}

bool check_and_restore_one(const std::string& dir, const std::string& filename)
{
    const std::string main_path = dir + filename;
    const std::string backup = main_path + ".bak";
    if (!open_file_xml(main_path)) {
        log::d("Main xml broken, try backup: %s", filename.c_str());
        if (!open_file_xml(backup)) {
            log::d("CRITICAL: Both xml and backup failed! path = %s", backup.c_str());
            return regenerate(main_path, filename);
        }
        return restore_from_backup(main_path, filename);
    }
    if (!open_file_xml(backup)) {
        log::d("Backup broken, syncing from main: %s", filename.c_str());
        // The result is not used: the main file parsed, so the pair counts as good even if the
        // twin could not be refreshed.
        copy_file(main_path, backup);
    }
    return true;
}

bool startup_check_file_xml(const std::string& dir, const char* const* names, int count)
{
    bool all = true;
    for (int i = 0; i < count; i++) {
        busy_repaint();
        // A failure is remembered but does not end the loop, so the remaining files still get
        // their repair. A count of 0 gives true.
        if (!check_and_restore_one(dir, names[i]))
            all = false;
    }
    return all;
}

void xml_check_init()
{
    g_xml_err_msg.clear();
}

void xml_recovery_note(const std::string& name, bool restored)
{
    g_xml_err_msg += name + (restored ? " Reset!" : " Broken!") + " ";
}

bool xml_recovery_notice()
{
    if (g_xml_err_msg.empty())
        return false;
    // With mac rebuilt and foot not recoverable, the text reads "Param error! mac Reset! foot
    // Broken! ".
    if (!show_pop_text(POP_ERR_LEFT_JUSTIFY, k_notice_head + g_xml_err_msg))
        return false;
    g_xml_err_msg.clear();
    return true;
}
