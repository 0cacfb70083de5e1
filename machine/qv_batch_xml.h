// What the hoop file and the curve file share: a document opened for one
// batch of reads or writes and saved and closed when the batch ends, with
// values found by a path of element names below the root.
//
// Each file has an internal instance (in the parameter folder) and a U-disk
// instance ("/mnt/udisk/<project>/"), which share one lock held from Inst to
// Release: a batch on one waits while a batch on the other is open. A
// second Inst of an instance that is open is refused at once, not waited
// for, so a thread never waits for itself.
//
// Threads: any thread; the instance's operations only between its Inst and
// its Release, on the thread that opened it.
#pragma once

#include <libxml/tree.h>
#include <pthread.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "uilt/xml_node.h"

class batch_xml
{
public:
    virtual ~batch_xml();

    // The element at the end of the path of tag_num names below the root;
    // an empty handle when a level is missing.
    xml_node find_node(const char* const* tag, int tag_num);
    // Sets the attribute where the path leads to an element; never creates
    // elements.
    void set_val(const char* const* tag, int tag_num, const char* atr, const std::string& val);
    // The attribute's text; empty when the element or the attribute is missing.
    std::string get_val(const char* const* tag, int tag_num, const char* atr);
    // The attribute as a decimal number truncated to 16 bits; 0 when missing.
    uint16_t get_u16(const char* const* tag, int tag_num, const char* atr);

    xmlDoc* m_p_doc = nullptr;
    xmlNode* m_p_root = nullptr;
    xml_node m_cur_node;

protected:
    batch_xml() = default;
    // Parses the file (system path); true with a root element.
    bool open(const std::string& path);
    // Writes the document to path + ".bak" and then to path, each replaced
    // whole and synchronised, and frees it. False when either write failed.
    bool close(const std::string& path);

    // One file's pair of instances and their lock.
    struct family {
        explicit family(pthread_mutex_t* l) : lock(l) {}
        pthread_mutex_t* lock;    // held from Inst to Release
        std::mutex slots;         // guards the fields below, held briefly
        batch_xml* inst[2] = {};  // internal, U-disk; set from Inst to Release
        bool held[2] = {};        // the instance's batch holds the lock
        pthread_t owner[2] = {};  // the thread that opened it
        std::string path[2];      // the file it was read from
    };
    enum : int { k_internal = 0, k_udisk = 1 };

    // Opens the instance `which` of the family with a fresh object; null
    // (no lock held) when it is open already or the file cannot be read.
    static batch_xml* open_batch(family& f, int which, batch_xml* fresh, const std::string& path);
    // Saves and closes the instance opened by the calling thread; false when
    // none is open by it or the save failed.
    static bool release_batch(family& f, int which);

private:
    batch_xml(const batch_xml&) = delete;
    batch_xml& operator=(const batch_xml&) = delete;
};

// system path of a file in the parameter folder, and of its U-disk copy
std::string param_folder_file(const char* name);
std::string udisk_export_file(const char* name);
