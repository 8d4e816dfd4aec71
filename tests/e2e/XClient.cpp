/*
 * Drives and inspects the test's X display through XCB: each XClient has its own connection,
 * injects keys and clicks with XTEST, reads window properties (WM_CLASS, _NET_WM_NAME, WM_STATE,
 * the EWMH stacking list) to find windows by name, and probes key and keyboard grabs. connect() or
 * open() must come first, since every other method uses connection_ and root_. Replies are owned
 * by Reply, which frees them with std::free. Calls that only send requests end with a flush or a
 * synchronous get-input-focus round trip, so the server has handled them before the method
 * returns.
 */
#include "XClient.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Waiting.h"

namespace {

// Only Shift and Control survive into ReceivedKey::modifiers; other state bits, such as Lock or
// the pointer button bits, are masked away so key comparisons do not depend on them.
constexpr uint16_t kReportedModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL;

// Deleter for XCB replies and events, which XCB allocates with malloc; a null reply from a failed
// request never reaches it, since unique_ptr skips the deleter for null.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

}  // namespace

// Renders keys for failure messages: a press of keycode 38 with Shift (mask 1) and then its
// release give "+38[1] -38 ", with modifiers shown only when non-zero; an empty list gives
// "(none)".
std::string describe(const std::vector<ReceivedKey>& keys)
{
    std::string text;
    for (const ReceivedKey& k : keys) {
        text += k.press ? '+' : '-';
        text += std::to_string(k.keycode);
        if (k.modifiers) {
            text += '[';
            text += std::to_string(k.modifiers);
            text += ']';
        }
        text += ' ';
    }
    return text.empty() ? "(none)" : text;
}

XClient::~XClient()
{
    // connect() keeps whatever xcb_connect returned, even a connection in an error state, and that
    // still has to be disconnected; a client that never connected has null here.
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

int XClient::fd() const { return xcb_get_file_descriptor(connection_); }

std::size_t XClient::keycodeCount() const
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycodes run from min to max inclusive, hence the +1: a server with keycodes 8 to 255 has
    // 248.
    return static_cast<std::size_t>(setup->max_keycode - setup->min_keycode + 1);
}

bool XClient::connect()
{
    // A null display name makes XCB use the DISPLAY environment variable, so the client reaches
    // whichever display that names.
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        return false;
    }
    // The first screen's root; all searches, clicks and grabs start from it.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    return true;
}

bool XClient::open(std::chrono::milliseconds timeout)
{
    if (!connect()) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // Values in the order of their mask bits, background pixel then event mask; key events feed
    // received_ and focus events feed focused_ through pump().
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                                        XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // A 200 by 150 window at 600,400 with no border, a child of the root so the window manager
    // manages it.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 600, 400, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    // WM_CLASS is the instance and the class, each ending in a zero byte, both kInstance here so
    // stackingOrder() and findInstance() recognise this window; the size, 20 bytes, counts both
    // terminators.
    const std::string wmClass = std::string(kInstance) + '\0' + kInstance + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    return takeFocus(timeout);
}

bool XClient::takeFocus(std::chrono::milliseconds timeout)
{
    // Cleared first so a focus-in seen earlier cannot end the wait; only a new FocusIn or the
    // focus query below sets it again.
    focused_ = false;
    // The window manager maps the window a little later; ask until it is
    // viewable and the focus is ours.
    return pollUntil(
        [&] {
            pump();
            if (focused_) {
                return true;
            }
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, window_), nullptr));
            // Focus is only asked for once the window is viewable, since setting the focus on an
            // unviewable window is a protocol error; PointerRoot is where the focus reverts if
            // this window later goes away.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
            } else if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
                // A window manager still starting up may have missed the request.
                xcb_map_window(connection_, window_);
            }
            xcb_flush(connection_);
            // This round trip also makes the server handle the requests flushed above before the
            // focus is read.
            Reply<xcb_get_input_focus_reply_t> focus(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            focused_ = focus && focus->focus == window_;
            return focused_;
        },
        timeout);
}

void XClient::inject(uint8_t keycode, bool press)
{
    // The fake key goes to whichever window has the focus, with no delay; window and coordinates
    // play no part for key events.
    xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    // Recorded before the flush, so lastInjection() is never later than the moment the request
    // left.
    lastInjection_ = std::chrono::steady_clock::now();
    xcb_flush(connection_);
}

void XClient::stroke(uint8_t keycode)
{
    inject(keycode, true);
    inject(keycode, false);
}

void XClient::click(int x, int y, uint8_t button)
{
    // The pointer moves to x,y on the root first, so the press and release land on whatever window
    // lies under that point.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A synchronous round trip: once its reply arrives the server has processed the motion and
    // both button events.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

namespace {

// WM_CLASS: the instance name, a zero byte, the class name.
std::string wmClass(xcb_connection_t* c, xcb_window_t window)
{
    // Asks for up to 256 32-bit units, so at most 1024 bytes of the property; a longer WM_CLASS is
    // cut there.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return {};
    }
    const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return std::string(value, length);
}

std::string wmClassInstance(xcb_connection_t* c, xcb_window_t window)
{
    const std::string both = wmClass(c, window);
    // Up to the first zero byte; with no zero byte the whole value, and with no property an empty
    // string.
    return both.substr(0, both.find('\0'));
}

std::string wmClassName(xcb_connection_t* c, xcb_window_t window)
{
    const std::string both = wmClass(c, window);
    // For "e2e-other\0e2e-other\0" the split is at 9, the rest is "e2e-other\0" and the result
    // "e2e-other"; a value without a zero byte has no class name and gives empty.
    const std::size_t split = both.find('\0');
    if (split == std::string::npos) {
        return {};
    }
    const std::string rest = both.substr(split + 1);
    return rest.substr(0, rest.find('\0'));
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window)
{
    // A failed query, such as one for a window destroyed meanwhile, gives no children and so ends
    // the search along that branch.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool viewable(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The first viewable window below `top` whose WM_CLASS instance (or class
// name) is `name`.
std::optional<xcb_window_t> findInstance(xcb_connection_t* c, xcb_window_t top, const std::string& name,
                                         bool byClassName = false)
{
    // Depth first in the order the server lists children: each child is tested before its subtree,
    // and a matching but unviewable child is still searched below.
    for (xcb_window_t child : childrenOf(c, top)) {
        if ((byClassName ? wmClassName(c, child) : wmClassInstance(c, child)) == name && viewable(c, child)) {
            return child;
        }
        if (auto found = findInstance(c, child, name, byClassName)) {
            return found;
        }
    }
    return std::nullopt;
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

std::optional<ScreenRect> XClient::trayIcon(const std::string& instance)
{
    // The tray host embeds the icon's window in one of its own.
    {
        // The tray host is matched by its WM_CLASS class name and the icon under it by instance,
        // so a window of the program outside the tray does not match.
        const auto host = findInstance(connection_, root_, "trayer", true);
        if (!host) {
            return std::nullopt;
        }
        const auto icon = findInstance(connection_, *host, instance);
        if (!icon) {
            return std::nullopt;
        }
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *icon), nullptr));
        // Geometry x,y would be relative to the icon's parent inside the host; translating the
        // icon's own origin to the root gives screen coordinates.
        Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, *icon, root_, 0, 0), nullptr));
        if (!geometry || !at) {
            return std::nullopt;
        }
        return ScreenRect{at->dst_x, at->dst_y, geometry->width, geometry->height};
    }
    return std::nullopt;
}

bool XClient::popupShown(const std::string& instance)
{
    // Only the root's direct children are checked: a pop-up is an override-redirect window, which
    // the window manager does not reparent, and it must also be viewable and carry the instance.
    for (xcb_window_t top : childrenOf(connection_, root_)) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, top), nullptr));
        if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            wmClassInstance(connection_, top) == instance) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> XClient::stackingOrder()
{
    // EWMH lists the managed client windows from bottom to top; up to 1024 of them are read.
    const xcb_atom_t stacking = atomNamed(connection_, "_NET_CLIENT_LIST_STACKING");
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, stacking, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    std::vector<std::string> order;
    if (!reply) {
        return order;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes give 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i) {
        // A window without WM_CLASS adds an empty string, so positions still follow the stacking
        // list.
        order.push_back(wmClassInstance(connection_, windows[i]));
    }
    return order;
}

namespace {

std::string windowTitle(xcb_connection_t* c, xcb_window_t window)
{
    // The title is read only from _NET_WM_NAME as UTF8_STRING; a window with just the older
    // WM_NAME has an empty title here.
    const xcb_atom_t name = atomNamed(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atomNamed(c, "UTF8_STRING");
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, utf8, 0, 256), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<xcb_window_t> managedWindows(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t stacking = atomNamed(c, "_NET_CLIENT_LIST_STACKING");
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (!reply) {
        return {};
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_window_t));
    return std::vector<xcb_window_t>(windows, windows + count);
}

}  // namespace

std::vector<std::string> XClient::stackingTitles()
{
    std::vector<std::string> titles;
    for (const xcb_window_t window : managedWindows(connection_, root_)) {
        titles.push_back(windowTitle(connection_, window));
    }
    return titles;
}

std::optional<uint32_t> XClient::managedWindow(const std::string& title)
{
    for (const xcb_window_t window : managedWindows(connection_, root_)) {
        // The lowest window in the stack wins when two share a title.
        if (windowTitle(connection_, window) == title) {
            return window;
        }
    }
    return std::nullopt;
}

bool XClient::focusedOn(const std::string& title)
{
    const std::optional<uint32_t> window = managedWindow(title);
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // False when no managed window has the title, as well as when the focus is elsewhere.
    return window && focus && focus->focus == *window;
}

int XClient::windowState(const std::string& title)
{
    const std::optional<uint32_t> window = managedWindow(title);
    if (!window) {
        return -1;
    }
    const xcb_atom_t wmState = atomNamed(connection_, "WM_STATE");
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, *window, wmState, wmState, 0, 2), nullptr));
    // A missing or short property reads as 0, withdrawn, which stays distinct from -1 for no
    // window at all.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

bool XClient::activate(const std::string& title)
{
    const std::optional<uint32_t> window = managedWindow(title);
    if (!window) {
        return false;
    }
    // Zero-initialised so the unused data words and the sequence number are 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = atomNamed(connection_, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // from a pager or task bar
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks and no propagation, the events a window manager
    // selects on the root, so it receives the request; the message's window field names the
    // target.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // No reply is awaited: true means only that a window had the title and the request was sent,
    // not that it is active yet.
    xcb_flush(connection_);
    return true;
}

std::optional<ScreenRect> XClient::windowRect(const std::string& title)
{
    const std::optional<uint32_t> window = managedWindow(title);
    if (!window) {
        return std::nullopt;
    }
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, *window), nullptr));
    // Translating the window's own origin places it on the root even when a window manager frame
    // is its parent; width and height are the client window's own.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, *window, root_, 0, 0), nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    return ScreenRect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

ScreenRect XClient::screenRect()
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    // A failed query gives an all-zero rectangle.
    return geometry ? ScreenRect{0, 0, geometry->width, geometry->height} : ScreenRect{};
}

void XClient::pump()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit of response_type marks events sent with SendEvent; masking it lets those
        // count like events from the server.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Only keys delivered to this client's window are recorded, with the modifier state
            // narrowed by kReportedModifiers.
            if (key->event == window_) {
                received_.push_back({type == XCB_KEY_PRESS, key->detail,
                                     static_cast<uint16_t>(key->state & kReportedModifiers)});
            }
        } else if (type == XCB_FOCUS_IN) {
            // A FocusIn for another window clears the flag rather than setting it.
            focused_ = reinterpret_cast<const xcb_focus_in_event_t*>(event)->event == window_;
        } else if (type == XCB_FOCUS_OUT) {
            focused_ = false;
        }
        // Every event is freed, whether recorded or not.
        std::free(event);
    }
}

std::set<int> XClient::keysGrabbedByOthers()
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    std::vector<std::pair<int, xcb_void_cookie_t>> cookies;
    // All grab requests go out before any is checked, so the probe waits once rather than one
    // round trip per keycode; each checked cookie reports its own request's error.
    for (int key = setup->min_keycode; key <= setup->max_keycode; ++key) {
        cookies.emplace_back(key, xcb_grab_key_checked(connection_, 0, root_, XCB_MOD_MASK_ANY,
                                                       static_cast<xcb_keycode_t>(key), XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
    }
    std::set<int> refused;
    for (const auto& [key, cookie] : cookies) {
        // Each error is one refused keycode; the error is freed once counted.
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            refused.insert(key);
            std::free(error);
        }
    }
    // Every grab this probe made is dropped in one request; the round trip after it makes sure the
    // ungrab is done before the method returns.
    xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return refused;
}

bool XClient::holdKeyboard()
{
    // With owner_events 0 all key events go to the root window, and asynchronous modes keep event
    // processing going; a grab refused because another client holds the keyboard shows in the
    // reply's status, not as an error.
    Reply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
}

void XClient::releaseKeyboard()
{
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    // The round trip ensures the keyboard is released by the time this returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XClient::canGrabKeyboard()
{
    const bool grabbed = holdKeyboard();
    if (grabbed) {
        releaseKeyboard();
    }
    return grabbed;
}
