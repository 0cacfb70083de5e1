// The boot launcher qv_app_launcher (tool/qv_app_launcher/launcher.h).
#include "tool/qv_app_launcher/launcher.h"

int main()
{
    return tool::launcher_main();
}
