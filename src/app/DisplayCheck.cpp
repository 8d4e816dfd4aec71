/*
 * Probes the display before Qt opens its platform plugin, by connecting straight to the Wayland
 * socket or the X server and closing again. The platform comes from -platform, else
 * QT_QPA_PLATFORM. A wayland or xcb prefix probes that system only, any other name is not checked,
 * and with none set a named Wayland session is tried before X. Each probe returns an empty string
 * on success or a reason, which displayProblem prefixes with "no display: " and follows with the
 * hint.
 */
#include "app/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give an empty view, so callers treat them alike.
    return value ? std::string_view(value) : std::string_view();
}

constexpr char kHint[] = "; run it in a desktop session, or under a virtual display: xvfb-run -a mousecfg --simulate";

// The compositor's socket: WAYLAND_DISPLAY as a path, or a name in XDG_RUNTIME_DIR.
std::string waylandSocketPath()
{
    const std::string_view display = environment("WAYLAND_DISPLAY");
    // An unset WAYLAND_DISPLAY falls back to wayland-0; a relative name without XDG_RUNTIME_DIR
    // yields an empty path, which waylandProblem reports.
    const std::string name = display.empty() ? std::string("wayland-0") : std::string(display);
    if (name.starts_with('/')) {
        return name;
    }
    const std::string_view runtime = environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : std::string(runtime) + "/" + name;
}

// Empty when the compositor answers, else why not.
std::string waylandProblem()
{
    const std::string path = waylandSocketPath();
    if (path.empty()) {
        return "XDG_RUNTIME_DIR is not set, so the Wayland compositor's socket cannot be found";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL copied below, hence >=: a path exactly as long
    // as the array would not fit.
    if (path.size() >= sizeof(address.sun_path)) {
        return "the Wayland socket path is too long: " + path;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("cannot make a socket: ") + std::strerror(errno);
    }
    const bool reached = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    close(fd);
    return reached ? std::string() : "cannot reach the Wayland compositor at " + path + ": " + std::strerror(error);
}

// Empty when the X display answers, else why not.
std::string x11Problem()
{
    const std::string_view display = environment("DISPLAY");
    if (display.empty()) {
        return "DISPLAY is not set";
    }
    // With a null name xcb_connect reads DISPLAY; it returns a connection object even on failure,
    // so the error is tested on it and it is disconnected either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    return failed ? "cannot connect to the X display \"" + std::string(display) + "\"" : std::string();
}

}  // namespace

std::optional<std::string> displayProblem(const std::string& platformOption)
{
    const std::string platform = !platformOption.empty() ? platformOption : std::string(environment("QT_QPA_PLATFORM"));
    // A prefix test lets platform names with a suffix or plugin arguments select the same probe.
    if (platform.starts_with("wayland")) {
        if (const std::string problem = waylandProblem(); !problem.empty()) {
            return "no display: " + problem + kHint;
        }
        return std::nullopt;
    }
    if (platform.starts_with("xcb")) {
        if (const std::string problem = x11Problem(); !problem.empty()) {
            return "no display: " + problem + kHint;
        }
        return std::nullopt;
    }
    if (!platform.empty()) {
        return std::nullopt;  // another window system chosen on purpose (offscreen, vnc, ...)
    }
    // With WAYLAND_DISPLAY set, an unreachable compositor falls back to X when X answers; if
    // neither answers, the Wayland reason is the one reported.
    if (!environment("WAYLAND_DISPLAY").empty()) {
        const std::string wayland = waylandProblem();
        if (wayland.empty()) {
            return std::nullopt;
        }
        if (x11Problem().empty()) {
            // Overwrites QT_QPA_PLATFORM so that Qt, started after this check, opens the X
            // display.
            setenv("QT_QPA_PLATFORM", "xcb", 1);  // the compositor is gone, its X server is not
            return std::nullopt;
        }
        return "no display: " + wayland + kHint;
    }
    if (const std::string problem = x11Problem(); !problem.empty()) {
        return "no display: " + problem + kHint;
    }
    return std::nullopt;
}
