// A small stand-in of the panel program for the power-cut test: started by
// the launcher under the process name QV3KA90N (through the program file,
// a script naming its version), it resolves its folders from that name as
// the panel program does, fills its parameter folder with the panel
// program's own code, reads every parameter file, and only then writes the
// handshake. Like the panel program it first removes the temporaries a cut
// left in "/opt/" (those in its own folder are the updater's to clear). It
// ends by itself after a while, or when stopped.
//
//   QV3KA90N            (argv[0] is the process name; QV_ROOT the root)
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/qv_root.h"
#include "qv_zpp/qv_xml_prepare.h"
#include "uilt/durable_file.h"
#include "uilt/log.h"
#include "uilt/qv_gob.h"
#include "uilt/xml.h"

namespace
{

void quiet(const std::string&) {}

}  // namespace

int main(int argc, char** argv)
{
    ::log::set_sink(quiet);
    xml_lib_init();
    g.get_process_dir(argc, argv);
    durable_sweep("/opt/");
    prepare_param_folders();
    for (const char* name : dir_param_fn) {
        xmlDoc* doc = xml::parse(g.dir_param + name);
        if (!doc) {
            fprintf(stderr, "fake panel: %s%s does not parse\n", g.dir_param.c_str(), name);
            return 3;
        }
        xmlFreeDoc(doc);
    }
    FILE* f = fopen(qv_path("/tmp/qv_app_is_ready").c_str(), "w");
    if (!f || fputs("ready", f) < 0 || fclose(f) != 0)
        return 4;
    sleep(60);
    return 0;
}
