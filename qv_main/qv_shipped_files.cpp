/*
 * Tests whether the window list parses and whether the wired network's settings can all be read,
 * and replaces a broken file with the copy named by shipped_default. Both checks follow one path:
 * load, restore by a durable copy, log, and leave a note with the outcome. False means that a
 * repair was tried, not that it succeeded.
 */
#include "qv_main/qv_shipped_files.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/qv_root.h"
#include "qv_bsp/ethernet_conf.h"
#include "qv_param_xml/param_repair.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

namespace
{

const char* const k_window_list = "app.xml";
const char* const k_ethernet_conf = "qv_Ethernet.conf";

// The file replaced by its shipped copy; false, logged, when it cannot be.
bool restore(const std::string& sys_path, const std::string& shipped)
{
    if (durable_copy(shipped, sys_path))
        return true;
    log::d("[main] the shipped copy %s cannot be put in place of %s", shipped.c_str(), sys_path.c_str());
    return false;
}

}  // namespace

std::string shipped_default(const std::string& name)
{
    return g.dir_app + "resources/default/" + name;
}

bool check_window_list()
{
    const std::string path = g.dir_app + k_window_list;
    // The document is parsed just for this test and freed on return.
    std::unique_ptr<xml> doc(xml::load(path));
    if (doc)
        return true;
    const std::string shipped = shipped_default(k_window_list);
    log::d("[main] the window list %s is missing or broken: only the main window would come up",
           path.c_str());
    const bool restored = restore(path, shipped);
    if (restored)
        log::d("[main] the window list %s restored from %s", path.c_str(), shipped.c_str());
    xml_recovery_note("app", restored);
    return false;
}

bool check_ethernet_conf()
{
    ethernet_conf c;
    bool whole = false;
    // A failed load ends the check with true; just a file that loads without all its settings goes
    // on to the repair.
    if (!ethernet_conf_load(&c, &whole) || whole)
        return true;
    const std::string shipped = shipped_default(k_ethernet_conf);
    log::d("[main] %s is broken: not every setting of the wired network can be read", ETHERNET_CONF_FILE);
    const bool restored = restore(ETHERNET_CONF_FILE, shipped);
    if (restored) {
        log::d("[main] %s restored from %s: the wired network is off until it is set up again",
               ETHERNET_CONF_FILE, shipped.c_str());
    } else if (unlink(qv_path(ETHERNET_CONF_FILE).c_str()) == 0 || errno == ENOENT) {
        // A file that is already gone (ENOENT) counts as removed.
        log::d("[main] %s removed: the wired network is off until it is set up again", ETHERNET_CONF_FILE);
    }
    xml_recovery_note("Ethernet", restored);
    return false;
}
