// The start-up files of which the program folder ships a default copy in
// "resources/default/": the window list "app.xml" and the wired network's
// set-up "/opt/qv_Ethernet.conf". A broken one is said in the log, restored
// from its shipped copy, and noted for the notice the operator sees once
// the screen is up, beside the parameter files' notes ("app Reset! ",
// "Ethernet Reset! "; " Broken! " when it could not be restored).
//
// Threads: the first start-up thread, after the parameter files' check and
// before any window is built.
#pragma once

#include <string>

// The shipped copy of a file of that name (a system path).
std::string shipped_default(const std::string& name);

// The window list of the program folder: missing, or not a document that
// parses, counts as broken. True when it was sound.
bool check_window_list();
// The wired network's set-up: a file whose six settings cannot all be read
// counts as broken; a missing one is no fault (the network stays off). True
// when it was sound or missing.
bool check_ethernet_conf();
