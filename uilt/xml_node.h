// A by-value handle on one node of a parsed XML document. The handle owns
// nothing: nodes belong to their document and stay valid while it lives.
// Walks visit element nodes only (text and comments are passed over).
//
// Threads: a handle is used by the thread that holds its document.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

// libxml2's character type over a std::string's bytes
inline const xmlChar* xml_chars(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

class xml_node
{
public:
    xml_node() : m_p_node(nullptr) {}
    xml_node(xmlNode* node) : m_p_node(node) {}

    bool exist() const { return m_p_node != nullptr; }
    // libxml2 node type (1 for an element); 20 for an empty handle, a value
    // no element or text node has
    int type() const;
    std::string tag() const;
    // the name as stored in the document; "" for an empty handle
    const char* name() const;

    // The attribute's value; def when the handle is empty or the attribute is
    // missing (a present empty value gives "").
    std::string attr(const std::string& name, const std::string& def) const;
    // True when the handle is not empty and the attribute is present.
    bool has_attr(const std::string& name) const;
    // Sets the attribute (creating it) when its value differs; a missing
    // attribute counts as "". False for an empty handle or an equal value.
    bool try_set_attr(const std::string& name, const std::string& value);

    int child_count() const;
    xml_node child_first() const;
    xml_node brother_next() const;
    xml_node child_find(const std::string& tag) const;
    // attribute names in document order
    std::vector<std::string> get_attribute_names() const;

    xmlNode* m_p_node;
};
