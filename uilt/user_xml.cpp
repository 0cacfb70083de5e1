/*
 * Loads the parameter XML files, keeps parsed documents in one slot per type and lends them out
 * under a lock per family, internal or U-disk. Inst and Inst_udisk_import_param choose a path, and
 * hand_out locks the family, fills the slot and returns the instance with the lock still held. The
 * caller then reads, steps or changes rows, calls save if the file should follow, and ends with
 * Release on the same thread. Instances from load_xml_manual stand outside this cycle: they take
 * no lock, enter no slot and belong to the caller.
 */
#include "uilt/user_xml.h"

#include <libxml/parser.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/qv_root.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/tstr.h"
#include "uilt/xml.h"

// Held from a successful hand_out until Release, so it protects the lent document as well as the
// slots.
pthread_mutex_t user_xml::m_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t user_xml::m_lock_udisk = PTHREAD_MUTEX_INITIALIZER;
user_xml* user_xml::s_p_inst = nullptr;
user_xml* user_xml::s_p_inst_udisk = nullptr;
// Folder of the import files only. The export types in Inst build their own path from the project
// name.
std::string user_xml::s_current_udisk_path = "/mnt/udisk";

namespace
{

// The values also index t_held, so they must stay 0 and 1.
enum family : int { k_internal = 0, k_udisk = 1 };

const int k_export_last = e_param_udisk_user;
const int k_import_first = e_param_udisk_emb_import;
const int k_import_last = e_param_udisk_config_import;

// clang-format off
// file names of types 0 to 24: internal files (types 0 to 13 in the parameter
// folder, the user file in the user folder), then the U-disk export targets
const char* const k_file_of_type[] = {
    "param_emb.xml",   // e_param_emb
    "param_mac.xml",   // e_param_mac
    "param_foot.xml",  // e_param_foot
    "param_gold.xml",  // e_param_msequ
    "param_cord.xml",  // e_param_cord
    "param_bead.xml",  // e_param_bead
    "param_laser.xml", // e_param_laser
    "param_axis.xml",  // e_param_axis
    "param_x.xml",     // e_param_x
    "param_y.xml",     // e_param_y
    "param_config.xml", // e_param_config
    "param_user.xml",  // e_param_user
    "param_curve.xml", // e_param_curve
    "param_frame.xml", // e_param_frame
    "param_emb.xml",   // e_param_udisk_emb
    "param_mac.xml",   // e_param_udisk_mac
    "param_foot.xml",  // e_param_udisk_foot
    "param_gold.xml",  // e_param_udisk_gold
    "param_cord.xml",  // e_param_udisk_cord
    "param_bead.xml",  // e_param_udisk_bead
    "param_axis.xml",  // e_param_udisk_axis
    "param_x.xml",     // e_param_udisk_x
    "param_y.xml",     // e_param_udisk_y
    "param_config.xml", // e_param_udisk_config
    "param_user.xml",  // e_param_udisk_user
};
// import sources, read from the picked U-disk folder
const char* const k_import_file[] = {
    "param_emb.xml",   // e_param_udisk_emb_import
    "param_mac.xml",   // e_param_udisk_mac_import
    "param_foot.xml",  // e_param_udisk_foot_import
    "param_gold.xml",  // e_param_udisk_msequ_import
    "param_cord.xml",  // e_param_udisk_cord_import
    "param_bead.xml",  // e_param_udisk_bead_import
    "param_axis.xml",  // e_param_udisk_axis_import
    "param_curve.xml", // e_param_udisk_curve_import
    "param_frame.xml", // e_param_udisk_frame_import
    "param_x.xml",     // e_param_udisk_x_import
    "param_y.xml",     // e_param_udisk_y_import
    "param_config.xml", // e_param_udisk_config_import
};
// clang-format on
static_assert(sizeof(k_file_of_type) / sizeof(k_file_of_type[0]) == k_export_last + 1, "one name per type");
// Both checks compare counts, not order: a name on the wrong row still compiles and would open
// another type's file.
static_assert(sizeof(k_import_file) / sizeof(k_import_file[0]) == k_import_last - k_import_first + 1,
              "one name per import type");

// Atomic, so the hook can be set while another thread is loading. Null means nobody is told.
std::atomic<user_xml::load_failure_fn> s_load_failure{nullptr};

// Null means not loaded. A filled slot serves later Inst calls without reading the file again,
// whereas an import slot is refilled on each request.
user_xml* s_slot[k_export_last + 1];
user_xml* s_import_slot[k_import_last - k_import_first + 1];

// the families the calling thread holds
thread_local bool t_held[2];

pthread_mutex_t* lock_of(int fam)
{
    return fam == k_internal ? &user_xml::m_lock : &user_xml::m_lock_udisk;
}

// Returns a reference so that hand_out and Release can assign the family's pointer through it.
user_xml*& current_of(int fam)
{
    return fam == k_internal ? user_xml::s_p_inst : user_xml::s_p_inst_udisk;
}

// decimal as atoi reads it, kept within int
int to_int(const std::string& s, int base)
{
    // Text without leading digits gives 0, and a number too large for int is clamped:
    // "99999999999" becomes INT_MAX.
    long v = strtol(s.c_str(), nullptr, base);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// The way through unsigned avoids signed overflow: INT_MAX + 1 comes out as INT_MIN.
int wrap_to_int(long long v)
{
    return static_cast<int>(static_cast<unsigned int>(v));
}

}  // namespace

// ---- class operations -----------------------------------------------------

user_xml::~user_xml()
{
    // Frees the whole tree, m_p_root included, so xml_node values taken from this instance must
    // not be used afterwards.
    if (m_p_doc)
        xmlFreeDoc(m_p_doc);
}

bool user_xml::open(const std::string& path)
{
    // A probe only: it lets a missing file be logged apart from one that does not parse.
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f) {
        log::d("user_xml::fopen() --> error : no find xml,path=" + path + "\t\tfail");
        return false;
    }
    fclose(f);
    xmlDoc* doc = xml::parse(path);
    if (!doc)
        return false;
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) {
        log::d(path + "\tfail2");
        xmlFreeDoc(doc);
        return false;
    }
    // The members are set once everything has succeeded. A failed open leaves the instance empty,
    // which lets load_xml_manual try the backup on the same object.
    m_p_doc = doc;
    m_p_root = root;
    m_path = path;
    log::d(path + "\tok");
    return true;
}

// Takes the family lock, fills the slot when empty (or always, for a fresh
// read), and records the instance as the family's current one.
user_xml* user_xml::hand_out(int fam, user_xml** slot, const std::string& path, int type, bool fresh)
{
    // A thread that already holds the family must not come here again: a default mutex would block
    // it for good. After use_error_checking_locks the second attempt returns an error code and
    // ends in the branch below.
    int rc = pthread_mutex_lock(lock_of(fam));
    if (rc != 0) {
        log::d("user_xml::Inst lock fail,type=%d,rc=%d", type, rc);
        return nullptr;
    }
    // Pointers kept from an earlier import of this type become invalid here.
    if (fresh && *slot) {
        delete *slot;
        *slot = nullptr;
    }
    if (!*slot) {
        user_xml* inst = new user_xml();
        if (!inst->open(path)) {
            delete inst;
            // On failure the lock is given back and the slot stays empty, so a null result needs
            // no Release and the next call tries the file again.
            pthread_mutex_unlock(lock_of(fam));
            return nullptr;
        }
        *slot = inst;
    }
    // From here the caller owns the lock, and t_held is what later tells Release which family to
    // unlock.
    current_of(fam) = *slot;
    t_held[fam] = true;
    (*slot)->m_type = type;
    return *slot;
}

user_xml* user_xml::Inst(int type)
{
    log::d("user_xml::Inst  =%d", type);
    std::string path;
    if (type >= 0 && type < e_param_udisk_emb) {
        // The folder and the file name are joined without a separator, so both folder strings must
        // end in a slash.
        const std::string& dir = type == e_param_user ? g.dir_user : g.dir_param;
        path = dir + k_file_of_type[type];
    } else if (type >= e_param_udisk_emb && type <= k_export_last) {
        // Type 14, e_param_udisk_emb, gives /mnt/udisk/<project name>/param_emb.xml.
        path = "/mnt/udisk/" + g.project_name + "/" + k_file_of_type[type];
    } else {
        return nullptr;
    }
    int fam = type < e_param_udisk_emb ? k_internal : k_udisk;
    return hand_out(fam, &s_slot[type], path, type, false);
}

user_xml* user_xml::Inst_udisk_import_param(int type)
{
    log::d("user_xml::Inst =%d", type);
    if (type < k_import_first || type > k_import_last)
        return nullptr;
    std::string path = s_current_udisk_path + "/" + k_import_file[type - k_import_first];
    log::d("Inst_udisk_import_param is analyzing path : %s", path.c_str());
    // The fresh flag forces a new read, because the same type may now come from another folder or
    // a changed file.
    return hand_out(k_udisk, &s_import_slot[type - k_import_first], path, type, true);
}

void user_xml::Release()
{
    // A thread holding both families gives up the internal one first and needs a second call for
    // the U-disk one.
    int fam = t_held[k_internal] ? k_internal : (t_held[k_udisk] ? k_udisk : -1);
    if (fam < 0) {
        log::d("user_xml::Release() fail,this thread holds no parameter family");
        return;
    }
    // Cleared before the unlock: afterwards another thread may already have stored its own
    // instance there.
    current_of(fam) = nullptr;
    t_held[fam] = false;
    int rc = pthread_mutex_unlock(lock_of(fam));
    if (rc != 0)
        log::d("user_xml::Release() unlock fail,family=%d,rc=%d", fam, rc);
}

std::vector<int> user_xml::get_all_param_types()
{
    // The internal types except e_param_user, which lives in a different folder.
    return {e_param_emb,    e_param_mac,   e_param_foot,  e_param_msequ, e_param_axis,
            e_param_bead,   e_param_cord,  e_param_laser, e_param_x,     e_param_y,
            e_param_config, e_param_curve, e_param_frame};
}

std::vector<int> user_xml::get_all_critical_param_types()
{
    // The same set without e_param_laser.
    return {e_param_emb,  e_param_mac, e_param_foot, e_param_msequ,  e_param_axis,  e_param_bead,
            e_param_cord, e_param_x,   e_param_y,    e_param_config, e_param_curve, e_param_frame};
}

std::string user_xml::get_filename_by_type(int type)
{
    // The table also holds U-disk names, so the range is cut at e_param_frame. An empty name is
    // the refusal load_xml_manual tests for.
    if (type < 0 || type > e_param_frame || type == e_param_user)
        return "";
    return k_file_of_type[type];
}

void user_xml::SetUdiskPath(const std::string& path)
{
    s_current_udisk_path = path;
    // Inst_udisk_import_param adds its own slash, so "/mnt/udisk/a/" is stored as "/mnt/udisk/a".
    if (!s_current_udisk_path.empty() && s_current_udisk_path.back() == '/')
        s_current_udisk_path.pop_back();
}

// Tries the file, then its .bak twin. The caller must delete the result and must not pair it with
// Release, since no family is locked.
user_xml* user_xml::load_xml_manual(int type, const std::string& folder_path)
{
    const std::string name = get_filename_by_type(type);
    if (name.empty())
        return nullptr;
    const std::string main_path = folder_path + "/" + name;
    user_xml* inst = new user_xml();
    inst->m_type = type;
    log::d("DEBUG: Loading XML manually from: %s", main_path.c_str());
    if (inst->open(main_path))
        return inst;
    log::d("Warning: Failed to load %s, trying backup...", name.c_str());
    if (inst->open(main_path + ".bak")) {
        log::d("Recovered %s from backup file.", name.c_str());
        return inst;
    }
    log::d("Error: Both main and backup files for %s are corrupted or missing!", name.c_str());
    delete inst;
    // The hook is read once into fn, so a change by another thread cannot slip in between the test
    // and the call. It receives the bare file name, without the folder.
    if (load_failure_fn fn = s_load_failure.load())
        fn(name);
    return nullptr;
}

void user_xml::set_load_failure_hook(load_failure_fn fn)
{
    s_load_failure.store(fn);
}

bool user_xml::sync_attributes(xml_node source, xml_node target)
{
    bool changed = false;
    // Walks the source's attributes, so those found only in target are left alone.
    for (const std::string& name : source.get_attribute_names()) {
        const std::string from = source.attr(name, "");
        const std::string old = target.attr(name, "");
        // A missing attribute reads as "", so an empty source value does not create one in target.
        if (from == old)
            continue;
        if (target.try_set_attr(name, from)) {
            log::d("Updated attribute %s from '%s' to '%s'", name.c_str(), old.c_str(), from.c_str());
            changed = true;
        } else {
            log::d("Failed to update attribute %s", name.c_str());
        }
    }
    return changed;
}

bool user_xml::sync_val_attr(xml_node source, xml_node target)
{
    const std::string from = source.attr("val", "");
    // An empty or missing source val keeps the target's value instead of erasing it.
    if (from.empty())
        return false;
    const std::string old = target.attr("val", "");
    if (from == old || !target.try_set_attr("val", from))
        return false;
    log::d("Updated val from '%s' to '%s'", old.c_str(), from.c_str());
    return true;
}

void user_xml::forget_file(const std::string& path)
{
    // Takes the internal lock itself, so the calling thread must have released that family first.
    // Waiting for it also ensures that no borrower still uses the instance deleted below.
    pthread_mutex_lock(&m_lock);
    for (int t = 0; t < e_param_udisk_emb; t++) {
        // m_path is the path as given to open, before qv_path maps it, so the argument must be
        // spelled the same way.
        if (s_slot[t] && s_slot[t]->m_path == path) {
            delete s_slot[t];
            s_slot[t] = nullptr;
        }
    }
    pthread_mutex_unlock(&m_lock);
}

void user_xml::use_error_checking_locks()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    // Destroying a mutex that is held or waited for is undefined, so this must run while no thread
    // uses either family.
    pthread_mutex_destroy(&m_lock);
    pthread_mutex_destroy(&m_lock_udisk);
    pthread_mutex_init(&m_lock, &attr);
    pthread_mutex_init(&m_lock_udisk, &attr);
    pthread_mutexattr_destroy(&attr);
}

// ---- rows -----------------------------------------------------------------

xml_node user_xml::find_node(const std::string& node_name)
{
    if (!m_p_root)
        return xml_node();
    if (!m_p_root->children) {
        log::d("find_node error: m_p_root has no children (XML parse fail?)");
        return xml_node();
    }
    return xml_node(m_p_root).child_find(node_name);
}

void user_xml::add_tag(const std::string& tag)
{
    // An existing row is kept as it is, so adding a tag twice makes no duplicate.
    if (!m_p_root || find_node(tag).exist())
        return;
    // a name that is no XML name would make the saved file unreadable
    if (xmlValidateName(xml_chars(tag), 0) != 0) {
        log::d("add_tag() fail,not an element name,tag=" + tag);
        return;
    }
    xmlNewChild(m_p_root, nullptr, xml_chars(tag), nullptr);
}

std::string user_xml::get_val(const std::string& tag, const std::string& atr)
{
    // The row found stays in m_cur_node after the call, replacing the one from the previous
    // get_val.
    m_cur_node = find_node(tag);
    return m_cur_node.attr(atr, "");
}

void user_xml::set_val(const std::string& tag, const std::string& atr, const std::string& val)
{
    xml_node n = find_node(tag);
    // A missing row is skipped silently, so call add_tag first for a new one. On an existing row
    // xmlSetProp creates the attribute when it is absent.
    if (n.exist())
        xmlSetProp(n.m_p_node, xml_chars(atr), xml_chars(val));
}

void user_xml::set_val(const std::string& tag, const std::string& atr, int val)
{
    set_val(tag, atr, tprintf("%d", val));
}

xml_node user_xml::find_sibling(xml_node p_sibling, int sibling_number)
{
    if (!p_sibling.exist() || sibling_number < 0)
        return xml_node();
    // Callers pass the first child, which in an indented file is white-space text. Moving off it
    // first makes number 0 the first option.
    xml_node n = p_sibling.type() == XML_ELEMENT_NODE ? p_sibling : p_sibling.brother_next();
    for (int i = 0; i < sibling_number && n.exist(); i++)
        n = n.brother_next();
    return n;
}

// ---- values ---------------------------------------------------------------

int user_xml::get_hex(const std::string& tag)
{
    xml_node n = find_node(tag);
    if (!n.exist()) {
        log::d("get_hex()::finde_noed fail,tag=" + tag);
        return 0;
    }
    // On a row without children val is the result itself. With children it is an option number:
    // val="2" picks the third option, and its hex="1F" returns 31.
    int v = to_int(n.attr("val", "0"), 10);
    if (!n.m_p_node->children)
        return v;
    xml_node opt = find_sibling(xml_node(n.m_p_node->children), v);
    if (!opt.exist()) {
        log::d("get_hex()::xmlNextElementSibling fail,over sub tolal ,tag:=" + tag);
        return 0;
    }
    return to_int(opt.attr("hex", "0"), 16);
}

// The stepped value of cur between the row's bounds; false (logged) when the
// row or a bound is missing.
bool user_xml::step(const char* who, const std::string& tag, int cur, bool right, int* out)
{
    xml_node n = find_node(tag);
    if (!n.exist()) {
        log::d(std::string(who) + " fail1,no find tag=" + tag);
        return false;
    }
    if (!n.has_attr("min") || !n.has_attr("max")) {
        log::d(std::string(who) + " fail2,val min max no find,tag=" + tag);
        return false;
    }
    int lo = to_int(n.attr("min", ""), 10);
    int hi = to_int(n.attr("max", ""), 10);
    // The step wraps at the bounds: with min 0 and max 5, right of 5 is 0 and left of 0 is 5. Only
    // equality wraps, so a cur outside the bounds just moves on by one.
    if (right)
        *out = cur == hi ? lo : wrap_to_int(static_cast<long long>(cur) + 1);
    else
        *out = cur == lo ? hi : wrap_to_int(static_cast<long long>(cur) - 1);
    return true;
}

int user_xml::hex_step(const char* who, const std::string& tag, int cur, bool right)
{
    int v = 0;
    if (!step(who, tag, cur, right, &v))
        return 0;
    // Needs no exist() test, since step has already found this row.
    xml_node n = find_node(tag);
    if (!n.m_p_node->children)
        return v;
    xml_node opt = find_sibling(xml_node(n.m_p_node->children), v);
    if (!opt.exist()) {
        log::d(std::string(who) + "::xmlNextElementSibling fail,over sub tolal ,tag:=" + tag);
        // Unlike get_hex, a missing option returns the stepped number, not 0. The same number
        // stands in below when the option has no hex attribute.
        return v;
    }
    return opt.has_attr("hex") ? to_int(opt.attr("hex", ""), 16) : v;
}

int user_xml::get_hex_left(const std::string& tag, int cur)
{
    return hex_step("get_hex_left()", tag, cur, false);
}

int user_xml::get_hex_right(const std::string& tag, int cur)
{
    return hex_step("get_hex_right()", tag, cur, true);
}

// Display text of value on a row that has both bounds.
std::string user_xml::ui_of(const char* who, const std::string& tag, int* p_dbid, int value, bool log_dbid)
{
    const std::string w = who;
    // Used without a test, so callers must have passed step for this tag first.
    xml_node n = find_node(tag);
    if (!n.m_p_node->children) {
        if (!n.has_attr("offset") || !n.has_attr("multiplier")) {
            log::d(w + " fail1,no find offset,multiplier, tag=" + tag);
            return "";
        }
        // A plain number is shown scaled: offset 10, multiplier 5 and value 3 give "25". The
        // 64-bit type keeps the product of two ints from overflowing.
        long long off = to_int(n.attr("offset", ""), 10);
        long long mul = to_int(n.attr("multiplier", ""), 10);
        return tprintf("%lld", off + mul * value);
    }
    xml_node opt = find_sibling(xml_node(n.m_p_node->children), value);
    if (!opt.exist()) {
        log::d(w + " fail3,no find p_sub,tag=" + tag);
        return "";
    }
    std::string type = opt.attr("type", "");
    // Only the first four characters are compared, so a longer type that starts with dbid counts
    // too. The answer then travels through p_dbid and the returned text is empty.
    if (type.compare(0, 4, "dbid") == 0 && opt.has_attr("val")) {
        int id = to_int(opt.attr("val", ""), 10);
        if (p_dbid)
            *p_dbid = id;
        if (log_dbid)
            log::d((w + " dbid=%d").c_str(), id);
        return "";
    }
    if (type.compare(0, 6, "string") == 0 && opt.has_attr("val"))
        return opt.attr("val", "");
    log::d(w + " fail3,no find type,dbid,string,tag=" + tag);
    return "";
}

std::string user_xml::get_ui(const std::string& tag, int* p_dbid, int cur)
{
    // The stepped value is thrown away: step is called for its checks, and ui_of shows cur itself.
    int ignored = 0;
    // the bounds are required here too
    if (!step("get_ui()", tag, cur, true, &ignored))
        return "";
    return ui_of("get_ui()", tag, p_dbid, cur, false);
}

std::string user_xml::get_ui_left(const std::string& tag, int* p_dbid, int cur)
{
    int v = 0;
    if (!step("get_ui_left()", tag, cur, false, &v))
        return "";
    // Shows the neighbour's text, not that of cur. *p_dbid is written only for a dbid option, so
    // the caller should preset it to tell the cases apart.
    return ui_of("get_ui_left()", tag, p_dbid, v, false);
}

std::string user_xml::get_ui_right(const std::string& tag, int* p_dbid, int cur)
{
    int v = 0;
    if (!step("get_ui_right()", tag, cur, true, &v))
        return "";
    return ui_of("get_ui_right()", tag, p_dbid, v, true);
}

// ---- saving ---------------------------------------------------------------

bool user_xml::save()
{
    // Stops an instance that never opened a file, which has neither a document nor a path to write
    // to.
    if (!m_p_doc || m_path.empty()) {
        log::d("user_xml::save() fail,no document,path=" + m_path);
        return false;
    }
    return xml_save_with_twin(m_p_doc, m_path, "user_xml::save()");
}
