// xinclude: a shared block of layout, built once from its file by the first
// window (in load order) whose layout includes it, and moved into whichever
// of those windows is shown. A later include of the same file stays an
// empty container and only adds a record for its window.
//
// The registry holds one record per pair of window and include element.
// Destroying an include widget removes the records it made and, when it
// built the block, every record of that block.
//
// Threads: main-loop thread only; records are written while windows load
// and read by the paint step.
#pragma once

#include <string>
#include <vector>

#include "lv_ctl/xcont.h"

class xinclude;

struct xinclude_inf {
    std::string path_xml;  // the included file (program folder + "path_xml")
    xinclude* p_xinclude;  // the include widget that built and owns the block
    xobj* p_xcont;         // the block's root widget (the file's root element)
    xwin* p_xwin;          // the window whose layout holds the include element
    xinclude* p_from;      // the include widget whose element made this record
};

class xinclude : public xcont
{
public:
    explicit xinclude(xobj* parent);
    ~xinclude() override;
    static xinclude* CreateSlef(xobj* parent);

    // The common attributes; then the block of "path_xml": built here when
    // no record has its path (a file that cannot be read builds nothing and
    // is no failure), else shared with the include that built it.
    bool load(xml_node node, void* pdlg) override;
    // Removes this widget's records, then deletes its toolkit object.
    void exit() override;

    // Index of the first record with that path, -1 when none.
    static int exist(const std::string& path);
    // Moves every block recorded for w under w's root, drawn above it.
    static void update_parent(xwin* w);
    // The owners of the blocks recorded for w, in record order.
    static std::vector<xinclude*> blocks_of(const xwin* w);
    static const std::vector<xinclude_inf*>& records() { return v_xinclude_inf; }

private:
    bool build_block(const std::string& path);
    void add_record(const std::string& path, xinclude* owner, xobj* block);

    static std::vector<xinclude_inf*> v_xinclude_inf;
};
