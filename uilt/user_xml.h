// One parameter file: parsed once, on first use, into a document kept for
// the whole run; values are read and changed by caption (the element name of
// a row) and written back only by save().
//
// Two families share the files: the panel's own (types 0 to 13, lock
// m_lock) and the U-disk copies (types 14 to 37, lock m_lock_udisk). Inst and
// Inst_udisk_import_param return an instance with its family's lock held by
// the calling thread; Release gives back a lock that the calling thread
// holds (the internal family first when it holds both), never one that
// another thread holds.
//
// Threads: any thread. Instance operations only between Inst and Release,
// on the thread that holds the family. The locks are not recursive: a
// thread that already holds a family must not call Inst for that family.
#pragma once

#include <libxml/tree.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "uilt/e_param_type.h"
#include "uilt/xml_node.h"

class user_xml
{
public:
    // ---- class operations -------------------------------------------------
    // Instance of a file of type 0 to 24 with its family held, or null
    // (unknown type, missing or broken file; no lock is then held).
    static user_xml* Inst(int type);
    // Import source of type 25 to 36, read afresh from the import folder on
    // every request, with the U-disk family held; or null.
    static user_xml* Inst_udisk_import_param(int type);
    // Gives back one family held by the calling thread.
    static void Release();

    // internal types in factory-reset order (all but the user file)
    static std::vector<int> get_all_param_types();
    // the types a parameter backup must hold: all of the above but the laser file
    static std::vector<int> get_all_critical_param_types();
    // file name of an internal type but the user file; "" otherwise
    static std::string get_filename_by_type(int type);
    // import folder; one trailing '/' removed
    static void SetUdiskPath(const std::string& path);

    // A new instance of the internal file of type read from folder_path, or
    // from its ".bak" twin there when the file itself is missing or broken;
    // null when both are (or the type has no internal file, the user file
    // included). No lock, no slot: the caller owns and deletes it; deleting
    // does not save. m_path is the path actually read.
    static user_xml* load_xml_manual(int type, const std::string& folder_path);
    // Told the file name each time load_xml_manual finds both the file and
    // its twin unusable (the updater shows it on its screen); null to stop.
    typedef void (*load_failure_fn)(const std::string& file_name);
    static void set_load_failure_hook(load_failure_fn fn);
    // Copies onto target every attribute of source whose value differs
    // (options are not compared); true when anything changed.
    static bool sync_attributes(xml_node source, xml_node target);
    // Copies source's "val" onto target when it is not empty and differs;
    // true when it changed.
    static bool sync_val_attr(xml_node source, xml_node target);

    // Drops the kept instance of the internal file at this system path, so
    // that the next Inst reads the file again (after it was repaired on
    // disk). Takes the internal family: not while the caller holds it.
    static void forget_file(const std::string& path);

    // ---- instance operations ----------------------------------------------
    xml_node find_node(const std::string& node_name);
    void add_tag(const std::string& tag);
    std::string get_val(const std::string& tag, const std::string& atr);
    void set_val(const std::string& tag, const std::string& atr, const std::string& val);
    void set_val(const std::string& tag, const std::string& atr, const char* val)
    {
        set_val(tag, atr, std::string(val ? val : ""));
    }
    void set_val(const std::string& tag, const std::string& atr, int val);

    // value of a row: plain "val", or the "hex" of the option numbered "val"
    int get_hex(const std::string& tag);
    // the value one step before / after cur between "min" and "max", with wrap
    int get_hex_left(const std::string& tag, int cur);
    int get_hex_right(const std::string& tag, int cur);
    // display text of cur / of the value before / after it; for an option
    // shown by text id the id goes to *p_dbid and the result is ""
    std::string get_ui(const std::string& tag, int* p_dbid, int cur);
    std::string get_ui_left(const std::string& tag, int* p_dbid, int cur);
    std::string get_ui_right(const std::string& tag, int* p_dbid, int cur);

    // element number sibling_number among p_sibling and its element siblings
    static xml_node find_sibling(xml_node p_sibling, int sibling_number);

    // Writes the document to "<file>.bak" and then to the file, each
    // replaced whole and synchronised. False when either could not be
    // written (the one that failed is left as it was).
    bool save();

    // Tests: turns both family locks into error-checking mutexes, so that an
    // unlock by a thread not holding the lock fails instead of breaking it.
    // Call while both families are free.
    static void use_error_checking_locks();

    // ---- state (read-only for callers) ------------------------------------
    std::string m_path;
    xmlDoc* m_p_doc = nullptr;
    xmlNode* m_p_root = nullptr;
    xml_node m_cur_node;
    int m_type = -1;

    static pthread_mutex_t m_lock;
    static pthread_mutex_t m_lock_udisk;
    static user_xml* s_p_inst;
    static user_xml* s_p_inst_udisk;
    static std::string s_current_udisk_path;

    ~user_xml();
    user_xml(const user_xml&) = delete;
    user_xml& operator=(const user_xml&) = delete;

private:
    user_xml() = default;
    bool open(const std::string& path);
    static user_xml* hand_out(int family, user_xml** slot, const std::string& path, int type, bool fresh);
    bool step(const char* who, const std::string& tag, int cur, bool right, int* out);
    int hex_step(const char* who, const std::string& tag, int cur, bool right);
    std::string ui_of(const char* who, const std::string& tag, int* p_dbid, int value, bool log_dbid);
};
