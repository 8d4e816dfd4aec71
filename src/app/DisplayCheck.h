#pragma once

#include <optional>
#include <string>

// Why no window could be shown (no display set, or neither the Wayland
// compositor nor the X display can be reached), or none when the display
// looks usable. Checked before the window system is opened, which would
// otherwise abort the process. `platform` is the command line's -platform
// (empty: the environment decides). When a Wayland session named in the
// environment cannot be reached but the X display can, the X display is
// chosen for the process.
std::optional<std::string> displayProblem(const std::string& platform);
