// The parameter merge after an update: the operator's values from the
// backup folder into the parameter files the new program folder brings.
// The new files give the structure, the backup the values. The frame and
// curve files are merged through their whole element tree, the others at
// the level of the parameter elements under the root.
//
// Elements are paired by name and, among siblings of the same name, by
// position. A backed-up "val" that is empty is skipped; only "val" is
// carried over, and a value outside the new element's "min".."max" is
// clamped to that range. Elements without "val" (frame and curve data) get
// every differing attribute.
//
// Threads: the updater's main thread; the documents are private to it.
#pragma once

#include <string>

#include "uilt/user_xml.h"
#include "uilt/xml_node.h"

namespace tool
{

class ISyncStrategy
{
public:
    virtual ~ISyncStrategy() = default;
    // 1 when something changed and the target was saved, 0 when nothing
    // changed (nothing written), -1 on invalid input or a failed save.
    virtual int sync(user_xml* pTarget, user_xml* pSource) = 0;
};

class SimpleAttrSyncStrategy : public ISyncStrategy
{
public:
    int sync(user_xml* pTarget, user_xml* pSource) override;
};

class RecursiveAttrSyncStrategy : public ISyncStrategy
{
public:
    int sync(user_xml* pTarget, user_xml* pSource) override;
    // One node pair and all below it; true when anything changed.
    static bool recursive_sync_nodes(xml_node nodeTarget, xml_node nodeSource);
    // The first element child of parent named name; empty when none.
    static xml_node find_child_node_by_name(xml_node parent, const std::string& name);
};

// The element child of parent that pairs with source: the one named like
// it at the same place among the siblings of that name.
xml_node find_paired_child(xml_node parent, xml_node source);

// The merge of every parameter type into "/opt/<pro_name>". The number of
// types that could not be merged (a file that did not load, except a
// backup without the optional laser file, or a failed save); 0 when all
// were merged.
int run_parameter_restore(std::string pro_name, std::string backup_dir);

}  // namespace tool
