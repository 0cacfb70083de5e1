// The merge rules of one parameter document into another of the same type.
// The target keeps its elements, limits and options; only values come from
// the source. Elements are paired by name (the first target element of
// that name), never added or removed.
//
//   ParamValOnlySyncStrategy   the import: "val" only, held within the
//                              target's "min".."max"; the target is saved
//                              every time
//   SimpleAttrSyncStrategy     the factory reset of a flat file: "val", or
//                              every attribute of a source element without
//                              one; saved only when something changed
//   RecursiveAttrSyncStrategy  the same through the whole element tree (the
//                              curve and frame files)
//
// sync() results: -1 when the merge did not start (no document, no root, or
// for the two flat rules a root without element children; nothing written),
// else 1 or 0 as each rule says. A strategy neither opens, locks, releases
// nor frees the documents.
//
// Threads: the caller's; the documents belong to the caller for the call.
#pragma once

#include <string>

#include "uilt/user_xml.h"
#include "uilt/xml_node.h"

class ISyncStrategy
{
public:
    virtual ~ISyncStrategy() = default;
    virtual int sync(user_xml* target, user_xml* source) = 0;
};

// 1 when every source element found its target element, 0 when some did
// not ("Node missing in target: ..."); the target is saved in both cases.
class ParamValOnlySyncStrategy : public ISyncStrategy
{
public:
    int sync(user_xml* target, user_xml* source) override;
};

// 1 when something changed (and the target was saved), 0 when nothing did
// (nothing written).
class SimpleAttrSyncStrategy : public ISyncStrategy
{
public:
    int sync(user_xml* target, user_xml* source) override;
};

// As SimpleAttrSyncStrategy, over the roots and everything below them.
class RecursiveAttrSyncStrategy : public ISyncStrategy
{
public:
    int sync(user_xml* target, user_xml* source) override;
    // The pair and everything below it; true when anything changed.
    static bool recursive_sync_nodes(xml_node target, xml_node source);
    // The first element child of parent named name; empty when none.
    static xml_node find_child_node_by_name(xml_node parent, const std::string& name);
};
