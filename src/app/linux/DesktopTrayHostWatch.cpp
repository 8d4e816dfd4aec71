// Tray hosts of a Linux desktop: the XEmbed tray is whoever owns the X
// selection _NET_SYSTEM_TRAY_S<screen> (a new owner announces itself with a
// MANAGER message on the root window, an owner that ends destroys its window);
// a StatusNotifier host registers with the watcher service on the session bus.
#include "app/TrayHostWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {

// Session bus name whose registration is taken here to mean a StatusNotifier host is present.
constexpr char kStatusNotifierWatcher[] = "org.kde.StatusNotifierWatcher";

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name)
{
    // A blocking round trip. With only_if_exists 0, the server creates the atom when needed. A
    // failed request gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The XEmbed tray's manager window, on a connection of its own so that its
// events never depend on what Qt's connection listens to.
class XEmbedTrayWatch {
public:
    explicit XEmbedTrayWatch(std::function<void()> onChange) : onChange_(std::move(onChange))
    {
        int screenNumber = 0;
        // A null display name makes xcb use DISPLAY and report the default screen number. On a
        // connection error the object stays, with watching() false and no notifier.
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_) != 0) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Steps the root iterator to the default screen's entry; the rem check stops at the last
        // screen.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
            xcb_screen_next(&screens);
        }
        root_ = screens.data->root;
        selection_ = internAtom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        manager_ = internAtom(connection_, "MANAGER");
        // Tray managers send their MANAGER message to the root window with StructureNotify as the
        // event mask, so this subscription is what lets the message arrive.
        const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootMask);
        refreshOwner();
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        // Runs readEvents on the UI thread whenever the connection's socket is readable.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    }
    ~XEmbedTrayWatch()
    {
        // The notifier goes first so it never watches the descriptor of a closed connection.
        notifier_.reset();
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
    }

    bool watching() const { return connection_ != nullptr; }
    bool hasTray() const { return owner_ != XCB_WINDOW_NONE; }

private:
    void refreshOwner()
    {
        // Asked again after the watch is on, so an owner that ends in between is not missed.
        for (;;) {
            const xcb_window_t owner = currentOwner();
            if (owner != XCB_WINDOW_NONE) {
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                // StructureNotify on the owner's window brings its DestroyNotify, which readEvents
                // takes as the tray going away.
                xcb_change_window_attributes(connection_, owner, XCB_CW_EVENT_MASK, &mask);
            }
            if (currentOwner() == owner) {
                owner_ = owner;
                return;
            }
        }
    }

    xcb_window_t currentOwner()
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        const xcb_window_t owner = reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    void readEvents()
    {
        bool ownerMayHaveChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events another client sent with SendEvent. Masking it keeps the
            // MANAGER messages, which arrive that way.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // In a MANAGER message, data32[1] holds the selection atom, so only a message for
                // this screen's tray selection counts.
                ownerMayHaveChanged |= message->type == manager_ && message->data.data32[1] == selection_;
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
                // Only the destruction of the window recorded as owner counts.
                ownerMayHaveChanged |= destroyed->window == owner_;
            }
            std::free(event);
        }
        // Once the connection breaks, the notifier is disabled so the dead socket stops firing.
        // hasTray() keeps its last answer.
        if (xcb_connection_has_error(connection_) != 0) {
            notifier_->setEnabled(false);
            return;
        }
        if (!ownerMayHaveChanged) {
            return;
        }
        // onChange_ fires only when presence flips, not when one owner replaces another.
        const bool had = hasTray();
        refreshOwner();
        if (had != hasTray()) {
            onChange_();
        }
    }

    std::function<void()> onChange_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
};

class DesktopTrayHostWatch : public TrayHostWatch {
public:
    DesktopTrayHostWatch()
    {
        // XEmbed is watched only on the X11 platform; elsewhere xembed_ stays null.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            xembed_ = std::make_unique<XEmbedTrayWatch>([this] { reevaluate(); });
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            // The present state is read once here; the watcher's two handlers then keep
            // statusNotifierHost_ in step.
            statusNotifierHost_ = bus.interface()->isServiceRegistered(QString::fromLatin1(kStatusNotifierWatcher));
            watcher_ = std::make_unique<QDBusServiceWatcher>(
                QString::fromLatin1(kStatusNotifierWatcher), bus,
                QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
            QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, watcher_.get(), [this] {
                statusNotifierHost_ = true;
                reevaluate();
            });
            QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, watcher_.get(), [this] {
                statusNotifierHost_ = false;
                reevaluate();
            });
        }
        // last_ is seeded with the current answer, so reevaluate() reports only real changes.
        last_ = available();
    }

    bool available() const override
    {
        // A StatusNotifier host wins, then the XEmbed owner while the X connection works, and
        // otherwise Qt's own check. For example, on X11 with the watcher registered and no tray
        // owner, the answer is true.
        if (statusNotifierHost_) {
            return true;
        }
        if (xembed_ && xembed_->watching()) {
            return xembed_->hasTray();
        }
        return QSystemTrayIcon::isSystemTrayAvailable();
    }

private:
    void reevaluate()
    {
        const bool now = available();
        // changed() is called only when the answer differs from the last one reported.
        if (now != last_) {
            last_ = now;
            changed(now);
        }
    }

    std::unique_ptr<XEmbedTrayWatch> xembed_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool statusNotifierHost_ = false;
    bool last_ = false;
};

}  // namespace

std::unique_ptr<TrayHostWatch> makeDesktopTrayHostWatch() { return std::make_unique<DesktopTrayHostWatch>(); }
