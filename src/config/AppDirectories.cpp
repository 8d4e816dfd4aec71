/*
 * Applies the directory rule: a resource package beside the executable keeps everything there, and
 * one in the installed data directory sends profiles to the user's configuration directory.
 */
#include "config/AppDirectories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace {

bool holdsResourcePackage(const std::filesystem::path& directory)
{
    std::error_code error;
    // An empty directory is refused, so an unreadable executable path never finds "uires" relative
    // to the current directory.
    return !directory.empty() && std::filesystem::is_directory(directory / kResourcePackageDirName, error);
}

}  // namespace

UserEnvironment currentUserEnvironment()
{
    UserEnvironment environment;
    if (const char* value = std::getenv("XDG_CONFIG_HOME")) {
        environment.xdgConfigHome = value;
    }
    // An empty HOME falls back to the account database.
    if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
        environment.home = value;
    } else if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_dir != nullptr) {
        environment.home = account->pw_dir;
    }
    return environment;
}

std::filesystem::path executableDirectory()
{
    std::error_code error;
    // Reads the symlink of the running process; any error gives an empty path.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path userProfileDirectory(const UserEnvironment& environment)
{
    const std::filesystem::path xdg(environment.xdgConfigHome);
    // A relative or empty XDG_CONFIG_HOME is ignored.
    if (xdg.is_absolute()) {
        return xdg / "mousecfg";
    }
    if (environment.home.empty()) {
        return {};
    }
    return std::filesystem::path(environment.home) / ".config" / "mousecfg";
}

std::optional<AppDirectories> resolveAppDirectories(const std::filesystem::path& executableDir,
                                                    const std::filesystem::path& installedDataDir,
                                                    const UserEnvironment& environment)
{
    // Checked first, so a build tree or portable copy wins over an installed data directory.
    if (holdsResourcePackage(executableDir)) {
        return AppDirectories{executableDir, executableDir, false};
    }
    if (holdsResourcePackage(installedDataDir)) {
        return AppDirectories{installedDataDir.lexically_normal(), userProfileDirectory(environment), true};
    }
    return std::nullopt;
}
