/*
 * Reads the panel program's window list and layout XML into plain tables, and answers from them
 * where a window's named elements lie and which keys are showing. Loading walks each window's
 * element tree, following sub-layout files, and stores with each key the names and default
 * visibility of the elements around it. Visibility is worked out only when asked for, from that
 * chain and the caller's lists of shown and hidden names. Queries need a successful load first,
 * and the pointers they return last only until the next one.
 */
#include "taps_layout.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "uilt/xml.h"

namespace taps
{

namespace
{

const char* const k_key_classes[] = {"qvbtn2", "xbtn_txt", "xbtn_img", "xswitch"};
const int k_max_depth = 8;  // sub-layouts within sub-layouts

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over a
// copy, which has to be freed here.
std::string attr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// True only when all four numbers are read. Fields are filled from the left, so "10,20,30" sets x,
// y and w and still returns false.
bool parse_rect(const std::string& text, rect* r)
{
    return sscanf(text.c_str(), "%d,%d,%d,%d", &r->x, &r->y, &r->w, &r->h) == 4;
}

bool is_key_class(const char* tag)
{
    for (const char* k : k_key_classes)
        if (strcmp(tag, k) == 0)
            return true;
    return false;
}

struct walker {
    std::string dir;  // the program folder, with '/'
    layout* out;
    std::vector<std::pair<std::string, bool>> chain;

    // depth counts nested files, not nested elements: children keep their parent's depth and a
    // sub-layout's root gets one more. The limit ends the walk when a layout includes itself.
    void element(xmlNode* n, int depth)
    {
        if (n->type != XML_ELEMENT_NODE || depth > k_max_depth)
            return;
        const char* tag = reinterpret_cast<const char*>(n->name);
        const std::string name = attr(n, "name");
        rect r;
        const bool has_rect = parse_rect(attr(n, "rect"), &r);
        if (!name.empty() && has_rect)
            out->named.push_back({name, r});
        // Pushed before the key test, so a key's chain ends with the key itself. Unnamed elements
        // go in too, as a hidden one still hides what it holds; anything but "false" counts as
        // shown.
        chain.push_back({name, attr(n, "show") != "false"});
        if (is_key_class(tag) && has_rect && !name.empty())
            out->keys.push_back({name, r, chain});
        // The sub-layout is walked while this element is still on the chain, so its keys inherit
        // this element's visibility.
        const std::string sub = attr(n, "path_xml");
        if (!sub.empty()) {
            std::unique_ptr<xml> doc(xml::load(dir + sub));
            if (doc && doc->root())
                element(doc->root(), depth + 1);
        }
        for (xmlNode* c = n->children; c; c = c->next)
            element(c, depth);
        chain.pop_back();
    }
};

bool read_layout(const std::string& dir, const std::string& name, const std::string& path, layout* out)
{
    std::unique_ptr<xml> doc(xml::load(dir + path));
    if (!doc || !doc->root())
        return false;
    out->name = name;
    xmlNode* root = doc->root();
    parse_rect(attr(root, "rect"), &out->r);
    const std::string border = attr(root, "border_color");
    // A border needs both a colour and a width above 0; a missing width reads as 0.
    out->has_border = !border.empty() && atoi(attr(root, "border_width").c_str()) > 0;
    out->border = static_cast<uint32_t>(strtoul(border.c_str(), nullptr, 16));
    walker w{dir, out, {}};
    w.element(root, 0);
    if (!out->named.empty() && out->named.front().first == attr(root, "name"))
        out->named.erase(out->named.begin());  // the root itself
    // the root's own default (hidden until shown) does not hide its keys
    for (key& k : out->keys)
        k.chain.front().second = true;
    return true;
}

}  // namespace

bool layouts::load(const std::string& program_dir)
{
    const std::string dir = program_dir.back() == '/' ? program_dir : program_dir + "/";
    std::unique_ptr<xml> list(xml::load(dir + "app.xml"));
    if (!list || !list->root())
        return false;
    // Cleared only once the new list has been read, so a failed read leaves the earlier layouts in
    // place.
    m_layouts.clear();
    for (xmlNode* project = list->root()->children; project; project = project->next) {
        if (project->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNode* w = project->children; w; w = w->next) {
            if (w->type != XML_ELEMENT_NODE)
                continue;
            layout l;
            // A window whose layout cannot be read is left out, and the others still load.
            if (read_layout(dir, reinterpret_cast<const char*>(w->name), attr(w, "path"), &l))
                m_layouts.push_back(std::move(l));
        }
    }
    return !m_layouts.empty();
}

const layout* layouts::find(const std::string& window) const
{
    for (const layout& l : m_layouts)
        if (l.name == window)
            return &l;
    return nullptr;
}

const key* layouts::key_of(const std::string& window, const std::string& name) const
{
    const layout* l = find(window);
    if (!l)
        return nullptr;
    for (const key& k : l->keys)
        if (k.name == name)
            return &k;
    return nullptr;
}

bool layouts::rect_of(const std::string& window, const std::string& name, rect* out) const
{
    const layout* l = find(window);
    if (!l)
        return false;
    for (const auto& n : l->named)
        if (n.first == name) {
            *out = n.second;
            return true;
        }
    return false;
}

std::vector<key> layouts::keys_of(const std::string& window, const std::vector<std::string>& show,
                                  const std::vector<std::string>& hide) const
{
    std::vector<key> out;
    const layout* l = find(window);
    if (!l)
        return out;
    auto named = [](const std::vector<std::string>& v, const std::string& n) {
        return !n.empty() && std::find(v.begin(), v.end(), n) != v.end();
    };
    for (const key& k : l->keys) {
        // Worked out from the root inwards, the innermost named entry deciding. With a hidden
        // "box" around key "a", "a" is not shown; "box" or "a" in show brings it back. A name in
        // both lists counts as shown.
        bool shown = true;
        for (const auto& e : k.chain)
            shown = named(show, e.first) || (!named(hide, e.first) && shown && e.second);
        // Of shown keys with the same rect only the first in document order is kept; a hidden one
        // does not displace a later one.
        const bool twin = std::any_of(out.begin(), out.end(), [&](const key& o) { return o.r == k.r; });
        if (shown && !twin)
            out.push_back(k);
    }
    return out;
}

}  // namespace taps
