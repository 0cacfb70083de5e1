// A parameter set generated from the built-in tables into the test root,
// and small readers of the XML the tests look at.
#pragma once

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qv_root.h"
#include "qv_param_xml/param_repair.h"
#include "qv_param_xml/param_xml_gen.h"
#include "tests/common/test_root.h"
#include "tests/uilt/param_file_fixture.h"
#include "uilt/qv_gob.h"
#include "uilt/user_xml.h"
#include "uilt/xml.h"

namespace param_set
{

using param_fixture::fill_g;

// Every parameter file generated into the parameter and user folders (no
// ".bak" twins), and no instance kept from an earlier test.
inline bool generate_one(const std::string& path)
{
    unlink(qv_path(path + ".bak").c_str());
    bool ok = recovery_xml(path);
    user_xml::forget_file(path);
    return ok;
}

inline bool generate_all()
{
    bool ok = true;
    for (const char* name : g_param_check_files)
        ok = generate_one(g.dir_param + name) && ok;
    return generate_one(g.dir_user + g_user_check_files[0]) && ok;
}

// "name=value" of every attribute of an element, in document order
inline std::vector<std::string> attrs_of(xml_node n)
{
    std::vector<std::string> out;
    for (const std::string& a : n.get_attribute_names())
        out.push_back(a + "=" + n.attr(a, ""));
    return out;
}

// names of the element children, in order
inline std::vector<std::string> child_names(xml_node n)
{
    std::vector<std::string> out;
    for (xml_node c = n.child_first(); c.exist(); c = c.brother_next())
        out.push_back(c.tag());
    return out;
}

// the element at a path of names below the node; empty when missing
inline xml_node at(xml_node n, const std::vector<std::string>& path)
{
    for (const std::string& p : path)
        n = n.child_find(p);
    return n;
}

// the "val" of a row of a file on disk; empty when missing
inline std::string val_of(const std::string& sys_path, const char* caption)
{
    xml* doc = xml::load(sys_path);
    std::string v = doc ? at(xml_node(doc->root()), {caption}).attr("val", "") : "";
    delete doc;
    return v;
}

// Changes a file on disk through its document (fn gets the root element);
// a kept instance of it is dropped.
inline void edit(const std::string& sys_path, const std::function<void(xml_node root)>& fn)
{
    xmlDoc* doc = xml::parse(sys_path);
    if (!doc)
        return;
    fn(xml_node(xmlDocGetRootElement(doc)));
    xmlSaveFormatFileEnc(qv_path(sys_path).c_str(), doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    user_xml::forget_file(sys_path);
}

// Sets (or, with a null value, removes) an attribute of the element at a path.
inline void edit_attr(const std::string& sys_path, const std::vector<std::string>& path, const char* name,
                      const char* value)
{
    edit(sys_path, [&](xml_node root) {
        xml_node n = at(root, path);
        if (!n.exist())
            return;
        if (value)
            xmlSetProp(n.m_p_node, reinterpret_cast<const xmlChar*>(name),
                       reinterpret_cast<const xmlChar*>(value));
        else
            xmlUnsetProp(n.m_p_node, reinterpret_cast<const xmlChar*>(name));
    });
}

// A test on a fresh parameter set in the program's folders; files are named
// by their name in the parameter folder.
class generated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fill_g();
        ASSERT_TRUE(generate_all());
    }
    static std::string param_file(const std::string& file) { return g.dir_param + file; }
    static std::string read(const std::string& file) { return qv_test::read_file(param_file(file)); }
    static std::string val_of(const std::string& file, const char* caption)
    {
        return param_set::val_of(param_file(file), caption);
    }
    static void store(const std::string& file, const char* caption, const std::string& v)
    {
        edit_attr(param_file(file), {caption}, "val", v.c_str());
    }
};

}  // namespace param_set
