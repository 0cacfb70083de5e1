// The updater qv_update2 (tool/qv_update2/qv_update.h).
#include "tool/qv_update2/qv_update.h"

int main(int argc, char** argv)
{
    return tool::updater_main(argc, argv);
}
