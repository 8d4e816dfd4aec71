#pragma once

#include "config/AppDirectories.h"

class RunningMousecfg;

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Exit statuses of mousectl.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUnavailable = 1;  // the mouse or a file is unavailable, or a write failed
inline constexpr int kExitBadArguments = 2;

// Where mousectl's files are when `--dir` names no directory: what the rule
// mousecfg follows makes of mousectl's own place, or none, with `searched`
// telling where it looked.
struct DefaultDirectories {
    std::optional<AppDirectories> found;
    std::string searched;
};

// The rule of mousecfg for an executable in `executableDir` whose installed
// data directory is `installedDataDir`.
DefaultDirectories findDefaultDirectories(const std::filesystem::path& executableDir,
                                          const std::filesystem::path& installedDataDir,
                                          const UserEnvironment& environment);

// Runs mousectl with the arguments after the program name. config.xml and
// the profile files are in `--dir`, or else where `defaults` says. Results go
// to `out`, one-line errors naming their cause to `err`.
//
// A command for the mouse goes to `running` when a mousecfg runs there with
// the same kind of mouse (simulated or real): it owns that mouse and its
// profile. `--simulate --dir DIR` is private (its own simulated mouse and
// files) and never goes there; `--dir` with the real mouse while mousecfg owns
// it is refused. `doctor` always looks at the system itself.
int runMouseCtl(const std::vector<std::string>& arguments, const DefaultDirectories& defaults, std::ostream& out,
                std::ostream& err, RunningMousecfg* running = nullptr);
