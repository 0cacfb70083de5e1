#include "uilt/xml.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/qv_root.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"

namespace
{

std::once_flag s_lib_once;

void lib_cleanup()
{
    xmlCleanupParser();
}

// The largest shipped parameter file (the hoop file, whose 24 hoops are a
// fixed set) is about 90 KB and the largest layout about 17 KB; a larger
// file than this is refused unread.
const long long k_max_file_bytes = XML_MAX_FILE_BYTES;
// The most attributes an element of a shipped file carries is 16 (a
// layout; 10 in a parameter file). The XML library checks an element's
// attributes for duplicates in quadratic time, so an element with very many
// is refused before the file is parsed.
const int k_max_attributes = XML_MAX_ATTRIBUTES;
const int k_parse_options = XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// A parameter file or layout is plain elements and attributes. A document
// type declaration, and with it any entity, stops the parser where it
// starts, before its declarations are read or anything is expanded.
void refuse_doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    *static_cast<bool*>(ctxt->_private) = true;
    xmlStopParser(ctxt);
}

// The bytes of a regular file no larger than the limit; false (logged) when
// it cannot be opened or read, is no regular file or is larger.
bool read_bounded(const std::string& path, std::string* out)
{
    int fd = open(qv_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log::d(path + "\tfail1");
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > k_max_file_bytes) {
        log::d("%s\tfail,refused: not a file of at most %lld bytes", path.c_str(), k_max_file_bytes);
        close(fd);
        return false;
    }
    out->clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            close(fd);
            log::d(path + "\tfail1");
            return false;
        }
        if (n == 0)
            break;
        out->append(buf, static_cast<size_t>(n));
        if (static_cast<long long>(out->size()) > k_max_file_bytes) {  // grew while read
            close(fd);
            log::d("%s\tfail,refused: not a file of at most %lld bytes", path.c_str(), k_max_file_bytes);
            return false;
        }
    }
    close(fd);
    return true;
}

// The most attributes any one element of the text carries, counted as the
// '=' signs outside quotes within a start tag (comments, processing
// instructions and declarations skipped); stops counting past limit.
int most_attributes(const std::string& t, int limit)
{
    int most = 0;
    const size_t n = t.size();
    for (size_t i = 0; i < n; i++) {
        if (t[i] != '<')
            continue;
        if (t.compare(i, 4, "<!--") == 0) {
            const size_t end = t.find("-->", i + 4);
            if (end == std::string::npos)
                break;
            i = end + 2;
            continue;
        }
        if (i + 1 < n && (t[i + 1] == '?' || t[i + 1] == '!' || t[i + 1] == '/'))
            continue;
        int count = 0;
        char quote = 0;
        for (i++; i < n; i++) {
            const char c = t[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++count > limit)
                    return count;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        if (count > most)
            most = count;
        if (i < n && t[i] == '<')
            i--;  // a new tag starts here
    }
    return most;
}

// libxml2's message without its closing line break, so the log line stays one line
std::string message_of(const xmlError* e)
{
    std::string m = e->message ? e->message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r'))
        m.pop_back();
    return m;
}

void log_parse_error(const std::string& path, const xmlError* e)
{
    if (e && e->code != XML_ERR_OK)
        log::d("%s\tfail,xml message=%s,第%d行,第%d列", path.c_str(), message_of(e).c_str(), e->line,
               e->int2);
    else
        log::d(path + "\tfail1");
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
    std::string text;
    if (!read_bounded(path, &text))
        return nullptr;
    if (most_attributes(text, k_max_attributes) > k_max_attributes) {
        log::d("%s\tfail,refused: an element with more than %d attributes", path.c_str(), k_max_attributes);
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        log::d(path + "\tfail1");
        return nullptr;
    }
    bool doctype = false;
    ctxt->_private = &doctype;
    ctxt->sax->internalSubset = refuse_doctype;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                    k_parse_options);
    if (doctype || (doc && (doc->intSubset || doc->extSubset))) {
        log::d(path + "\tfail,refused: a document type or entity declaration");
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
    } else if (!doc) {
        log_parse_error(path, xmlCtxtGetLastError(ctxt));
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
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

bool xml_dump(xmlDoc* doc, std::string* out)
{
    xmlChar* buf = nullptr;
    int size = 0;
    if (doc)
        xmlDocDumpFormatMemoryEnc(doc, &buf, &size, "UTF-8", 1);
    bool ok = buf && size > 0;
    if (ok)
        out->assign(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
    if (buf)
        xmlFree(buf);
    return ok;
}

bool xml_save_with_twin(xmlDoc* doc, const std::string& sys_path, const char* who)
{
    std::string bytes;
    if (!xml_dump(doc, &bytes)) {
        log::d("%s fail,cannot serialise,path=%s", who, sys_path.c_str());
        return false;
    }
    // the twin first, then the file; each is replaced whole or left as it
    // was, so a twin that cannot be written does not keep the file from
    // taking the change
    bool twin_ok = durable_replace(sys_path + ".bak", bytes);
    if (!twin_ok)
        log::d("%s fail,backup not written,path=%s", who, sys_path.c_str());
    bool file_ok = durable_replace(sys_path, bytes);
    if (!file_ok)
        log::d("%s fail,path=%s", who, sys_path.c_str());
    return twin_ok && file_ok;
}
