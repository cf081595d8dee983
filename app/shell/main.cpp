// The process entry: the self-test runs without any application object (so
// it works with no display); every other launch starts the desktop application.
#include "shell/application_main.h"
#include "shell/selftest_command.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const agendo::ui::LaunchFlags flags = agendo::ui::LaunchFlags::fromArgv(argc, argv);
    if (flags.selftest()) return agendo::ui::runSelftestCommand(flags.repo(), stdout);
    return agendo::ui::runApplication(flags, argc, argv);
}
