/*
 * Walks the source's elements, looks each one up by name in the target, changes the target in
 * memory and saves it once at the end. The import clamps what it copies and saves even without a
 * change; the two reset rules share restore_node and save only after one. A failed save gives -1,
 * although the target in memory already holds the merged values.
 */
#include "uilt/param_sync.h"

#include <climits>
#include <cstdlib>

#include "uilt/log.h"

namespace
{

// a number as atoi reads it, kept within int
int as_int(const std::string& s)
{
    // Where long has 64 bits, "3000000000" becomes INT_MAX here instead of turning negative in the
    // cast. Text that holds no number gives 0.
    const long v = strtol(s.c_str(), nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

xml_node root_of(user_xml* doc)
{
    return doc ? xml_node(doc->m_p_root) : xml_node();
}

// Both documents with a root that holds at least one element.
bool flat_pair_ok(user_xml* target, user_xml* source)
{
    return root_of(target).child_first().exist() && root_of(source).child_first().exist();
}

// The save of a merged target; a failed save is a failed merge.
bool saved(user_xml* target)
{
    if (target->save())
        return true;
    log::d("sync: could not save %s", target->m_path.c_str());
    return false;
}

// "val" when the source has one, else every differing attribute.
bool restore_node(xml_node source, xml_node target)
{
    // A "val" that is present but empty counts as absent, so such an element goes through
    // sync_attributes.
    if (!source.attr("val", "").empty())
        return user_xml::sync_val_attr(source, target);
    return user_xml::sync_attributes(source, target);
}

// The source value held within the target's limits, when it has both.
std::string clamped(const char* name, xml_node target, const std::string& value)
{
    const std::string min = target.attr("min", ""), max = target.attr("max", "");
    if (min.empty() || max.empty())
        return value;
    // The comparison uses integers, but the result is always one of the original texts: with
    // limits "10" and "200", "250" gives "200" and "150" comes back as it was.
    const int v = as_int(value), lo = as_int(min), hi = as_int(max);
    if (v < lo) {
        log::d("Clamped val for %s: %d -> %d (below min)", name, v, lo);
        return min;
    }
    if (v > hi) {
        log::d("Clamped val for %s: %d -> %d (above max)", name, v, hi);
        return max;
    }
    return value;
}

}  // namespace

// ---- the import ---------------------------------------------------------------------------------

int ParamValOnlySyncStrategy::sync(user_xml* target, user_xml* source)
{
    if (!flat_pair_ok(target, source))
        return -1;
    bool mismatch = false;
    xml_node to = root_of(target);
    for (xml_node s = root_of(source).child_first(); s.exist(); s = s.brother_next()) {
        // When the source repeats a name, each repeat lands on the same target element, so the
        // last non-empty value wins.
        xml_node t = to.child_find(s.name());
        if (!t.exist()) {
            mismatch = true;
            log::d("Node missing in target: %s", s.name());
            continue;
        }
        const std::string from = s.attr("val", ""), old = t.attr("val", "");
        // An empty source value never erases the target's. Texts are compared, not numbers, so
        // "05" over "5" still counts as a difference.
        if (from.empty() || from == old)
            continue;
        const std::string val = clamped(s.name(), t, from);
        t.try_set_attr("val", val);
        log::d("Imported val for %s: %s -> %s", s.name(), old.c_str(), val.c_str());
    }
    if (!saved(target))
        return -1;
    // The result speaks of pairing only: it is 1 even when no value differed.
    return mismatch ? 0 : 1;
}

// ---- the factory reset --------------------------------------------------------------------------

int SimpleAttrSyncStrategy::sync(user_xml* target, user_xml* source)
{
    if (!flat_pair_ok(target, source))
        return -1;
    bool changed = false;
    xml_node to = root_of(target);
    for (xml_node s = root_of(source).child_first(); s.exist(); s = s.brother_next()) {
        xml_node t = to.child_find(s.name());
        if (!t.exist()) {
            // Unlike in the import, a missing element shows only in the log, not in the result.
            log::d("Node missing in target: %s (skipped)", s.name());
            continue;
        }
        if (restore_node(s, t)) {
            changed = true;
            log::d("Restored val for %s", s.name());
        }
    }
    if (!changed)
        return 0;
    return saved(target) ? 1 : -1;
}

int RecursiveAttrSyncStrategy::sync(user_xml* target, user_xml* source)
{
    if (!target || !source) {
        log::d("RecursiveSync: Invalid XML instances.");
        return -1;
    }
    // A root without children is accepted here, unlike in the flat rules, because the root's own
    // attributes take part in the merge.
    xml_node to = root_of(target), from = root_of(source);
    if (!to.exist() || !from.exist()) {
        log::d("RecursiveSync: <data> node missing.");
        return -1;
    }
    log::d("RecursiveSync: Start. Target: %s, Source: %s", to.name(), from.name());
    if (!recursive_sync_nodes(to, from)) {
        log::d("RecursiveSync: No changes detected.");
        return 0;
    }
    if (!saved(target))
        return -1;
    log::d("RecursiveSync: Changes saved to Target.");
    return 1;
}

bool RecursiveAttrSyncStrategy::recursive_sync_nodes(xml_node target, xml_node source)
{
    bool changed = restore_node(source, target);
    if (changed)
        log::d("Updated node: %s", target.name());
    for (xml_node s = source.child_first(); s.exist(); s = s.brother_next()) {
        xml_node t = find_child_node_by_name(target, s.name());
        // The call comes before changed is set, so later siblings are still merged after a first
        // change; a short-circuit on changed would skip them. A source child without a partner is
        // passed over with its whole subtree.
        if (t.exist() && recursive_sync_nodes(t, s))
            changed = true;
    }
    return changed;
}

xml_node RecursiveAttrSyncStrategy::find_child_node_by_name(xml_node parent, const std::string& name)
{
    return parent.child_find(name);
}
