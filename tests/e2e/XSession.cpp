/*
 * Builds and tears down a private X desktop for the test process. start() makes a temporary folder
 * tree, rewrites the process environment to point at it and at the xcb platform, starts the X
 * server and reads back its display number, then starts the window manager and, if asked, the tray
 * host. Before going on, each step polls the server until that program's root property or
 * selection owner appears. Every wait opens its own short-lived xcb connection and frees each
 * reply it gets. stop() ends the child processes in the reverse order of starting and deletes the
 * folder tree, error_ keeps the reason of the last failure, and the destructor calls stop() as
 * well.
 */
#include "XSession.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Waiting.h"

namespace {

using namespace std::chrono_literals;

// Each wait gets the full ten seconds of its own: the display number, the window manager's
// property and the tray's selection owner.
constexpr auto kStartTimeout = 10s;

// Reads the display number Xvfb writes to its -displayfd pipe.
std::string readDisplayNumber(int fd, std::chrono::milliseconds timeout)
{
    // Reads may deliver the line in pieces, so text keeps growing until it holds a newline: "4"
    // then "2\n" gives "42". It returns empty on time-out, on a poll or read error, or on end of
    // file with no newline.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find('\n') == std::string::npos) {
        // The time left is taken again on each pass from one fixed deadline, so partial reads
        // never stretch the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        // poll gives 0 on time-out and -1 on error, including an interrupted call; both end the
        // wait with no number.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means end of file: every write end is closed, for example because the server exited
        // without writing.
        if (n <= 0) {
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

// With only_if_exists set to 0 the server creates the atom if it has none by that name. A failed
// request yields a null reply and so XCB_ATOM_NONE; free accepts null.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    return value;
}

}  // namespace

XSession::~XSession() { stop(); }

bool XSession::startXvfb(const Options& options)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    // With the default options this gives "1280x800x24".
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    ChildProcess::Options keepPipe;
    // The child must keep the pipe's write end open across its start, since the server writes the
    // display number to the descriptor number it is given.
    keepPipe.keepFd = fds[1];
    const bool started = xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"},
                                     keepPipe);
    // The parent's copy of the write end is closed before reading, so if the server exits without
    // writing, read sees end of file instead of waiting out the whole deadline.
    close(fds[1]);
    const std::string number = started ? readDisplayNumber(fds[0], kStartTimeout) : std::string();
    close(fds[0]);
    // An empty number covers both a server that never started and one that reported nothing in
    // time.
    if (number.empty()) {
        error_ = started ? "Xvfb did not report a display" : "Xvfb could not be started";
        return false;
    }
    display_ = ":" + number;
    // The QApplication and every program started after this point inherit this display.
    setenv("DISPLAY", display_.c_str(), 1);
    // A key held while a test waits must not repeat: tests type exact
    // sequences of presses and releases.
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    const uint32_t autoRepeatOff = XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &autoRepeatOff);
    // xcb only buffers requests; waiting for this reply flushes them and, since the server handles
    // requests in order, ensures the keyboard change has been applied before the connection
    // closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

bool XSession::waitForSelectionOwner(const char* selection, std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure, so it is disconnected on this path
    // as well.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_atom_t name = internAtom(c, selection);
    const bool owned = pollUntil(
        [&] {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, name), nullptr);
            // An owner of XCB_NONE means no client has claimed the selection yet.
            const bool has = owner && owner->owner != XCB_NONE;
            std::free(owner);
            return has;
        },
        timeout);
    xcb_disconnect(c);
    return owned;
}

bool XSession::waitForRootProperty(const char* property, std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    // The first screen's root, the only screen the server was started with.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t name = internAtom(c, property);
    const bool present = pollUntil(
        [&] {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, name, XCB_ATOM_ANY, 0, 1), nullptr);
            const bool has = reply && reply->type != XCB_NONE;
            std::free(reply);
            return has;
        },
        timeout);
    xcb_disconnect(c);
    return present;
}

bool XSession::makePrivateFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mousecfg-desktop-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
    // name.
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = std::string("cannot create the desktop's folder: ") + std::strerror(errno);
        return false;
    }
    folder_ = pattern;
    std::error_code error;
    for (const char* name : {"runtime", "config", "data"}) {
        std::filesystem::create_directory(std::filesystem::path(folder_) / name, error);
    }
    if (error) {
        error_ = "cannot create the desktop's folders: " + error.message();
        return false;
    }
    // The XDG base-directory rules ask for a runtime folder that only its owner can use.
    std::filesystem::permissions(std::filesystem::path(folder_) / "runtime", std::filesystem::perms::owner_all);
    return true;
}

void XSession::setEnvironment() const
{
    // Each would take the programs away from this desktop or change how
    // they look or behave: another display server, a session bus (Qt's tray
    // icon would go to a StatusNotifier watcher), a desktop's platform theme,
    // scaling, input methods, the programs' own switches.
    static const char* const kCleared[] = {
        "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
        "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
        "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
        "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_XCB_GL_INTEGRATION",
        "QT_IM_MODULE", "XMODIFIERS", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "MOUSECFG_TRACE",
        "MOUSECFG_SIM_CONTROL", "MOUSECFG_WIRE_LOG", "MOUSECFG_WIDGET_MAP"};
    for (const char* name : kCleared) {
        unsetenv(name);
    }
    const std::filesystem::path folder(folder_);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_SESSION_TYPE", "x11", 1);
    // Pointing the XDG folders into the private tree keeps whatever the programs write out of the
    // user's home, and stop() deletes all of it.
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    // The three language variables cleared above would outrank LANG, which is why they go first.
    setenv("LANG", "C.UTF-8", 1);
}

bool XSession::start(const Options& options)
{
    // The folders come first because setEnvironment() names them; the environment is set before
    // any child starts so that every child inherits it, and DISPLAY exists only once the server
    // has reported a number.
    if (!makePrivateFolders()) {
        return false;
    }
    setEnvironment();
    if (!startXvfb(options)) {
        return false;
    }
    // A window manager following the extended window manager hints sets this property on the root
    // once it manages the screen.
    if (!windowManager_.start({"openbox", "--sm-disable"}) || !waitForRootProperty("_NET_SUPPORTING_WM_CHECK", kStartTimeout)) {
        error_ = "openbox did not take the screen";
        return false;
    }
    if (options.tray && !restartTray()) {
        return false;
    }
    return true;
}

bool XSession::restartTray()
{
    // The old host is ended first so that it gives up the tray selection the new one must claim.
    tray_.stop();
    if (!tray_.start({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                      "--height", "32", "--SetDockType", "true", "--transparent", "false"}) ||
        !waitForSelectionOwner("_NET_SYSTEM_TRAY_S0", kStartTimeout)) {
        error_ = "trayer did not take the tray";
        return false;
    }
    return true;
}

void XSession::stop()
{
    tray_.stop();
    windowManager_.stop();
    xvfb_.stop();
    // Clearing folder_ makes a second stop(), such as the destructor's after an explicit stop,
    // skip the removal; removal errors are ignored.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}
