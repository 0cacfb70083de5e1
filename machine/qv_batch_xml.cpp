/*
 * Runs one batch of work on an XML file: open_batch() parses the document, the accessors read or
 * change attributes in memory, and release_batch() saves, frees and unlocks. The family's lock is
 * held for the whole batch, while the slots mutex is taken only briefly around the bookkeeping.
 * Changes stay in memory until the release, which must come from the thread that opened the batch.
 */
#include "machine/qv_batch_xml.h"

#include <libxml/parser.h>

#include <cstdlib>

#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

batch_xml::~batch_xml()
{
    if (m_p_doc)
        xmlFreeDoc(m_p_doc);
}

bool batch_xml::open(const std::string& path)
{
    xmlDoc* doc = xml::parse(path);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) {
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    m_p_doc = doc;
    m_p_root = root;
    return true;
}

bool batch_xml::close(const std::string& path)
{
    bool ok = xml_save_with_twin(m_p_doc, path, "batch_xml::close()");
    xmlFreeDoc(m_p_doc);
    // Cleared so that the destructor, which runs soon after in release_batch(), does not free the
    // document again.
    m_p_doc = nullptr;
    m_p_root = nullptr;
    m_cur_node = xml_node();
    return ok;
}

xml_node batch_xml::find_node(const char* const* tag, int tag_num)
{
    xml_node n(m_p_root);
    // Stops at the first missing level; with tag_num 0 the root itself is returned.
    for (int i = 0; i < tag_num && n.exist(); i++)
        n = n.child_find(tag[i]);
    return n;
}

void batch_xml::set_val(const char* const* tag, int tag_num, const char* atr, const std::string& val)
{
    m_cur_node = find_node(tag, tag_num);
    if (m_cur_node.exist())
        xmlSetProp(m_cur_node.m_p_node, reinterpret_cast<const xmlChar*>(atr), xml_chars(val));
}

std::string batch_xml::get_val(const char* const* tag, int tag_num, const char* atr)
{
    m_cur_node = find_node(tag, tag_num);
    return m_cur_node.attr(atr, "");
}

uint16_t batch_xml::get_u16(const char* const* tag, int tag_num, const char* atr)
{
    return static_cast<uint16_t>(strtol(get_val(tag, tag_num, atr).c_str(), nullptr, 10));
}

// ---- batches ------------------------------------------------------------------------------------

batch_xml* batch_xml::open_batch(family& f, int which, batch_xml* fresh, const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(f.slots);
        const int other = 1 - which;
        bool mine_elsewhere = f.held[other] && pthread_equal(f.owner[other], pthread_self());
        if (f.inst[which] || mine_elsewhere) {
            delete fresh;
            return nullptr;
        }
        // The slot is claimed before the slow part, so a second open of the same instance is
        // refused even while the first is still parsing or waiting.
        f.inst[which] = fresh;
    }
    if (!fresh->open(path)) {
        std::lock_guard<std::mutex> hold(f.slots);
        f.inst[which] = nullptr;
        delete fresh;
        return nullptr;
    }
    // Taken without slots held: this may wait for the other batch, whose release needs slots to
    // finish.
    pthread_mutex_lock(f.lock);
    std::lock_guard<std::mutex> hold(f.slots);
    f.held[which] = true;
    f.owner[which] = pthread_self();
    f.path[which] = path;
    return fresh;
}

bool batch_xml::release_batch(family& f, int which)
{
    batch_xml* inst = nullptr;
    std::string path;
    {
        std::lock_guard<std::mutex> hold(f.slots);
        if (!f.held[which])
            return false;
        if (!pthread_equal(f.owner[which], pthread_self())) {
            log::d("batch_xml release refused: the batch on %s belongs to another thread",
                   f.path[which].c_str());
            return false;
        }
        inst = f.inst[which];
        path = f.path[which];
    }
    bool ok = inst->close(path);
    {
        std::lock_guard<std::mutex> hold(f.slots);
        f.inst[which] = nullptr;
        f.held[which] = false;
    }
    delete inst;
    // Unlocked last, so a waiting batch goes on only after the save has ended and the slot is
    // cleared.
    pthread_mutex_unlock(f.lock);
    return ok;
}

std::string param_folder_file(const char* name)
{
    return g.dir_param + name;
}

std::string udisk_export_file(const char* name)
{
    return "/mnt/udisk/" + g.project_name + "/" + name;
}
