/*
 * Carries parameter values from a backup document into a freshly installed one, type by type.
 * run_parameter_restore loads both documents of a type, hands them to one of two strategies and
 * counts the types that fail, going on with the rest. A strategy walks the source elements, looks
 * up partners with find_paired_child and lets sync_pair decide which attributes move. The changes
 * gather in the loaded target, which is saved once after the walk, and only when something
 * changed.
 */
#include "tool/qv_update2/param_restore.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "tool/uilt/fs_opt.h"
#include "tool/uilt/log.h"
#include "uilt/e_param_type.h"

namespace tool
{

namespace
{

// The whole text must parse: "12" passes, "12mm" does not, because end then stops at the first m.
bool number(const std::string& s, double* out)
{
    // For an empty text strtod leaves end at the terminator, so without this test it would pass as
    // the number 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    *out = strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// A backed-up value brought into the new element's "min".."max" (both
// numbers); the value itself when it lies inside or no range is given.
std::string in_range(const std::string& val, xml_node target)
{
    const std::string lo = target.attr("min", ""), hi = target.attr("max", "");
    double v, a, b;
    // A missing "min" or "max" reads as "" and is refused by number, so the value then passes
    // unclamped, as it does when the range is inverted.
    if (!number(val, &v) || !number(lo, &a) || !number(hi, &b) || a > b)
        return val;
    // The limit comes back as its own text: "120" with max "100" gives "100", not a reformatted
    // number.
    return v < a ? lo : (v > b ? hi : val);
}

// The attribute step of one pair: "val" when the source has one (an empty
// one is skipped, one outside the new range clamped); an element without
// "val" gets every attribute when whole_elements (frame and curve data),
// nothing otherwise.
bool sync_pair(xml_node source, xml_node target, bool whole_elements)
{
    if (!source.has_attr("val"))
        return whole_elements && user_xml::sync_attributes(source, target);
    const std::string from = source.attr("val", "");
    if (from.empty()) {
        log::d("Empty val for %s (skipped)", source.name());
        return false;
    }
    const std::string old = target.attr("val", "");
    if (from == old)
        return false;
    const std::string want = in_range(from, target);
    if (want == from)
        return user_xml::sync_val_attr(source, target);
    log::d("Clamped %s from '%s' to '%s'", target.name(), from.c_str(), want.c_str());
    // The clamped value may be there already: "120" from the backup, max "100" and old "100"
    // change nothing, so no save is triggered.
    return want != old && target.try_set_attr("val", want);
}

int saved(user_xml* target)
{
    if (target->save())
        return 1;
    log::d("Failed to save %s", target->m_path.c_str());
    return -1;
}

}  // namespace

xml_node find_paired_child(xml_node parent, xml_node source)
{
    int place = 0;
    // Counts the earlier siblings of the same name; the third of its name gets place 2. Text and
    // comment nodes are passed over.
    for (xml_node s = source; (s = xml_node(xmlPreviousElementSibling(s.m_p_node))).exist();)
        if (strcmp(s.name(), source.name()) == 0)
            place++;
    for (xml_node t = parent.child_first(); t.exist(); t = t.brother_next())
        if (strcmp(t.name(), source.name()) == 0 && place-- == 0)
            return t;
    return xml_node();
}

int SimpleAttrSyncStrategy::sync(user_xml* pTarget, user_xml* pSource)
{
    if (!pTarget || !pSource || !pTarget->m_p_root || !pSource->m_p_root)
        return -1;
    xml_node target_root(pTarget->m_p_root), source_root(pSource->m_p_root);
    // A root without element children, on either side, is reported as a failure and not as
    // "nothing changed".
    if (!target_root.child_first().exist() || !source_root.child_first().exist())
        return -1;
    bool changed = false;
    for (xml_node s = source_root.child_first(); s.exist(); s = s.brother_next()) {
        xml_node t = find_paired_child(target_root, s);
        if (!t.exist()) {
            log::d("Node missing in target: %s (skipped)", s.name());
            continue;
        }
        if (sync_pair(s, t, false)) {
            log::d("Restored val for %s", s.name());
            changed = true;
        }
    }
    return changed ? saved(pTarget) : 0;
}

// Position plays no part here: repeated siblings would all lead to the first one, which is why the
// recursion pairs with find_paired_child.
xml_node RecursiveAttrSyncStrategy::find_child_node_by_name(xml_node parent, const std::string& name)
{
    for (xml_node c = parent.child_first(); c.exist(); c = c.brother_next())
        if (name == c.name())
            return c;
    return xml_node();
}

bool RecursiveAttrSyncStrategy::recursive_sync_nodes(xml_node nodeTarget, xml_node nodeSource)
{
    bool hasChanges = false;
    if (sync_pair(nodeSource, nodeTarget, true)) {
        hasChanges = true;
        log::d("Updated node: %s", nodeTarget.name());
    }
    for (xml_node s = nodeSource.child_first(); s.exist(); s = s.brother_next()) {
        xml_node t = find_paired_child(nodeTarget, s);
        // The call must not be guarded by hasChanges, or the subtrees after the first change would
        // be left unmerged. A source element without a partner is dropped with all below it.
        if (t.exist() && recursive_sync_nodes(t, s))
            hasChanges = true;
    }
    return hasChanges;
}

int RecursiveAttrSyncStrategy::sync(user_xml* pTarget, user_xml* pSource)
{
    if (!pTarget || !pSource) {
        log::d("RecursiveSync: Invalid XML instances.");
        return -1;
    }
    if (!pTarget->m_p_root || !pSource->m_p_root) {
        log::d("RecursiveSync: <data> node missing.");
        return -1;
    }
    xml_node target_root(pTarget->m_p_root), source_root(pSource->m_p_root);
    log::d("RecursiveSync: Start. Target: %s, Source: %s", target_root.name(), source_root.name());
    if (!recursive_sync_nodes(target_root, source_root)) {
        log::d("RecursiveSync: No changes detected.");
        return 0;
    }
    int rc = saved(pTarget);
    if (rc == 1)
        log::d("RecursiveSync: Changes saved to Target.");
    return rc;
}

int run_parameter_restore(std::string pro_name, std::string backup_dir)
{
    log::d("Restoring parameters from: %s", backup_dir.c_str());
    const std::string target_dir = "/opt/" + pro_name;
    int failures = 0;
    for (int type : user_xml::get_all_param_types()) {
        std::unique_ptr<user_xml> p_backup(user_xml::load_xml_manual(type, backup_dir));
        std::unique_ptr<user_xml> p_target(user_xml::load_xml_manual(type, target_dir));
        if (!p_backup || !p_target) {
            log::d("Skipping param type %d (File missing)", type);
            // a backup may lack the optional laser file; anything else is a failure
            const std::string bak = backup_dir + "/" + user_xml::get_filename_by_type(type);
            // A laser backup that has content but did not load still counts as a failure, and so
            // does a target that did not load.
            const bool optional_absent = p_target && type == e_param_laser &&
                                         !is_file_exist_and_not_empty(bak) &&
                                         !is_file_exist_and_not_empty(bak + ".bak");
            if (!optional_absent)
                failures++;
            continue;
        }
        int rc;
        if (type == e_param_curve || type == e_param_frame) {
            log::d("Merging type: %d [Recursive]", type);
            rc = RecursiveAttrSyncStrategy().sync(p_target.get(), p_backup.get());
        } else {
            log::d("Merging type: %d [Simple]", type);
            rc = SimpleAttrSyncStrategy().sync(p_target.get(), p_backup.get());
        }
        if (rc < 0) {
            log::d("Merge failed for param type %d", type);
            failures++;
        }
    }
    if (failures > 0)
        log::d("Parameter merge: %d file(s) failed", failures);
    return failures;
}

}  // namespace tool
