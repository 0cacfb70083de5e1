/*
 * Reads, changes and walks libxml2 nodes through handles that may be empty. Each method tests for
 * the empty handle, directly or through another method, and gives a neutral result, so a failed
 * child_find can be followed by attr without a check. Strings are returned as copies, except by
 * name, whose pointer is into the document.
 */
#include "uilt/xml_node.h"

#include <cstring>

namespace
{

const int k_empty_type = 20;

}  // namespace

int xml_node::type() const
{
    return m_p_node ? static_cast<int>(m_p_node->type) : k_empty_type;
}

std::string xml_node::tag() const
{
    return std::string(name());
}

const char* xml_node::name() const
{
    if (!m_p_node || !m_p_node->name)
        return "";
    return reinterpret_cast<const char*>(m_p_node->name);
}

std::string xml_node::attr(const std::string& name, const std::string& def) const
{
    if (!m_p_node)
        return def;
    // xmlGetProp allocates its result, so it is copied and then released with xmlFree.
    xmlChar* v = xmlGetProp(m_p_node, xml_chars(name));
    if (!v)
        return def;
    std::string out(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return out;
}

bool xml_node::has_attr(const std::string& name) const
{
    return m_p_node && xmlHasProp(m_p_node, xml_chars(name)) != nullptr;
}

bool xml_node::try_set_attr(const std::string& name, const std::string& value)
{
    if (!m_p_node)
        return false;
    // Setting "" on an element without the attribute stops here and does not create it.
    if (attr(name, "") == value)
        return false;
    return xmlSetProp(m_p_node, xml_chars(name), xml_chars(value)) != nullptr;
}

int xml_node::child_count() const
{
    return m_p_node ? static_cast<int>(xmlChildElementCount(m_p_node)) : 0;
}

xml_node xml_node::child_first() const
{
    return m_p_node ? xml_node(xmlFirstElementChild(m_p_node)) : xml_node();
}

xml_node xml_node::brother_next() const
{
    return m_p_node ? xml_node(xmlNextElementSibling(m_p_node)) : xml_node();
}

xml_node xml_node::child_find(const std::string& tag) const
{
    // Looks at direct children only and returns the first match; an empty handle ends the loop at
    // once.
    for (xml_node n = child_first(); n.exist(); n = n.brother_next())
        if (strcmp(n.name(), tag.c_str()) == 0)
            return n;
    return xml_node();
}

std::vector<std::string> xml_node::get_attribute_names() const
{
    std::vector<std::string> out;
    // Only element nodes have a valid properties list; libxml2 lays out some other node types
    // differently.
    if (!m_p_node || m_p_node->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttr* a = m_p_node->properties; a; a = a->next)
        out.push_back(a->name ? reinterpret_cast<const char*>(a->name) : "");
    return out;
}
