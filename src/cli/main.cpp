/*
 * Entry point of mousectl: finds the default directories from the executable's own directory and
 * the build-time data directory beneath it, then runs the arguments with a session-bus link to any
 * running mousecfg.
 */
#include "cli/MouseCtl.h"
#include "cli/SessionBusClient.h"

#include <iostream>
#include <string>
#include <vector>

#ifndef MOUSECFG_INSTALLED_DATA_DIR
#error "MOUSECFG_INSTALLED_DATA_DIR must be defined by the build"
#endif

int main(int argc, char** argv)
{
    const std::filesystem::path executableDir = executableDirectory();
    const DefaultDirectories defaults =
        findDefaultDirectories(executableDir, executableDir / MOUSECFG_INSTALLED_DATA_DIR, currentUserEnvironment());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    SessionBusClient sessionBus;
    return runMouseCtl(arguments, defaults, std::cout, std::cerr, &sessionBus);
}
