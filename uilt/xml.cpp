#include "uilt/xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/qv_root.h"
#include "uilt/log.h"

namespace
{

std::once_flag s_lib_once;

void lib_cleanup()
{
    xmlCleanupParser();
}

// libxml2's message without its closing line break, so the log line stays one line
std::string message_of(const xmlError* e)
{
    std::string m = e->message ? e->message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r'))
        m.pop_back();
    return m;
}

}  // namespace

void xml_lib_init()
{
    std::call_once(s_lib_once, [] {
        xmlInitParser();
        atexit(lib_cleanup);
    });
}

xmlDoc* xml::parse(const std::string& path)
{
    xml_lib_init();
    // the process-wide switch and the per-parse option both drop blank text
    xmlKeepBlanksDefault(0);
    xmlResetLastError();
    xmlDoc* doc = xmlReadFile(qv_path(path).c_str(), nullptr,
                              XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc)
        return doc;
    const xmlError* e = xmlGetLastError();
    if (e) {
        log::d("%s\tfail,xml message=%s,第%d行,第%d列", path.c_str(), message_of(e).c_str(), e->line,
               e->int2);
        xmlResetLastError();
    } else {
        log::d(path + "\tfail1");
    }
    return nullptr;
}

xml* xml::load(const std::string& path)
{
    FILE* f = fopen(qv_path(path).c_str(), "rb");
    if (!f) {
        log::d("xml::load() --> error : no find xml,path=" + path + "\t\tfail");
        return nullptr;
    }
    fclose(f);
    xml* doc = new xml(path);
    if (!doc->m_p_doc || !doc->m_p_root) {
        delete doc;
        return nullptr;
    }
    return doc;
}

xml::xml(const std::string& path) : m_p_doc(nullptr), m_p_root(nullptr)
{
    m_p_doc = parse(path);
    if (!m_p_doc)
        return;
    m_p_root = xmlDocGetRootElement(m_p_doc);
    if (!m_p_root)
        log::d(path + "\tfail2");
}

xml::~xml()
{
    if (m_p_doc)
        xmlFreeDoc(m_p_doc);
}
