// One parsed XML document loaded from a file. Blank text between elements
// is dropped, so walks see elements and comments only and formatted saving
// re-indents cleanly.
//
// libxml2 is set up once per process (xml_lib_init) and its global parser
// state is released once, at exit, never after a single document: any
// thread may parse, walk or delete its own documents while others do.
//
// Threads: a document is used by one thread at a time.
#pragma once

#include <libxml/tree.h>

#include <string>

// The bounds of every XML file read (parameter files, layouts, window
// lists): the largest shipped file is about 90 KB (the hoop file) and the
// most attributes of one element 16, so these leave a wide margin and keep
// a hostile file from holding up the start.
constexpr long long XML_MAX_FILE_BYTES = 256ll << 10;
constexpr int XML_MAX_ATTRIBUTES = 64;

class xml
{
public:
    // A new document that the caller deletes, or null when the file is
    // missing, not well-formed or has no root element (each logged).
    static xml* load(const std::string& path);

    explicit xml(const std::string& path);
    ~xml();
    xml(const xml&) = delete;
    xml& operator=(const xml&) = delete;

    xmlNode* root() const { return m_p_root; }

    // Parses a file (system path, mapped here) without blank text nodes.
    // On failure logs "<path>\tfail,xml message=...,第<line>行,第<col>列"
    // or "<path>\tfail1" and gives null. A file above XML_MAX_FILE_BYTES
    // is refused unread, one with an element of more than
    // XML_MAX_ATTRIBUTES attributes before it is parsed, and a document
    // type declaration (with any entity) where the parser meets it, each
    // with a "<path>\tfail,refused: ..." line. The caller frees the
    // document.
    static xmlDoc* parse(const std::string& path);

    xmlDoc* m_p_doc;
    xmlNode* m_p_root;
    std::string m_path;  // declared, stays empty
};

// The document formatted as UTF-8 (declaration line, one element a line,
// children indented) into out; false when it cannot be serialised.
bool xml_dump(xmlDoc* doc, std::string* out);
// Writes the formatted document to "<sys_path>.bak" and then to sys_path,
// each replaced whole and synchronised; the file is written even when its
// twin could not be. False, logged under who, when either write failed.
bool xml_save_with_twin(xmlDoc* doc, const std::string& sys_path, const char* who);

// Initialises libxml2 once for the process and registers its clean-up at
// exit. Called by every parse; safe from any thread.
void xml_lib_init();
