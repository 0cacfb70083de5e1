#include "qv_win/engineer_access.h"

#include <cstdlib>
#include <memory>

#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"
#include "uilt/xml_node.h"

namespace
{

// The setting as text; "" when the file or the element is missing.
std::string code_setting(const char* element)
{
    std::unique_ptr<xml> doc(xml::load(g.dir_app + SETTINGS_FILE));
    if (!doc)
        return "";
    return xml_node(doc->root()).child_find(element).attr("val", "");
}

bool code_matches(const char* element, const std::string& typed)
{
    const std::string code = code_setting(element);
    if (code.empty()) {
        log::d("access code: no %s set in %s", element, SETTINGS_FILE);
        return false;
    }
    return strtol(typed.c_str(), nullptr, 10) == strtol(code.c_str(), nullptr, 10);
}

}  // namespace

bool engineer_code_matches(const std::string& typed)
{
    return code_matches("engineer_access_code", typed);
}

bool backup_code_matches(const std::string& typed)
{
    return code_matches("backup_access_code", typed);
}
