#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QLocalSocket;

// Makes sure one instance runs per user. The first instance holds an exclusive
// lock on "<name>.lock" and listens on the local socket "<name>" in the
// per-user runtime directory; a later start finds the lock taken, connects,
// asks the first instance to bring its windows forward and hands over.
//
// The lock is released by the system when a process ends, however it ends, so
// a socket file left by a crash is recognised (its lock is free) and replaced.
// Two starts at the same moment race for the lock: exactly one wins.
//
// The socket is open to every process of the user, so the primary guards
// itself: it serves at most kMaxPeers connections at once (later ones are
// closed at once), reads at most kMaxRequestLength bytes of each, gives
// each peer kPeerDeadlineMs to send its request, and answers only the one
// request a later start sends ("activate", with the desktop's activation
// token when it has one). Anything else ends the
// connection without an answer; nothing a peer sends is kept.
class SingleInstance : public QObject {
public:
    enum class Claim {
        Primary,     // this is the running instance now
        HandedOver,  // another instance runs and was asked to come forward
        Failed,      // see failure()
    };

    // `directory` holds the lock and the socket; it is created (mode 0700) when missing.
    explicit SingleInstance(std::filesystem::path directory);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim(const QString& instanceName);
    const QString& failure() const { return failure_; }
    QString socketPath() const { return socketPath_; }

    // Runs in the primary instance, on the UI thread, for every request of a
    // later start, with the activation token that start was given by its
    // launcher (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID; empty when none),
    // so that the window it raises may take the focus.
    void setActivationHandler(std::function<void(const QString& token)> handler)
    {
        activationHandler_ = std::move(handler);
    }

    static constexpr int kMaxPeers = 8;
    // "activate", or "activate <token>" with the desktop's activation token.
    static constexpr qint64 kMaxRequestLength = 512;
    static constexpr int kPeerDeadlineMs = 2000;

    // Connections being served now.
    int peerCount() const { return peerCount_; }

private:
    Claim becomePrimary();
    bool askPrimaryToActivate();
    void onNewConnection();
    void serve(QLocalSocket* socket);
    void onRequestData(QLocalSocket* socket);

    std::filesystem::path directory_;
    QString socketPath_;
    int lockDescriptor_ = -1;
    QLocalServer server_;
    std::function<void(const QString&)> activationHandler_;
    QString failure_;
    int peerCount_ = 0;
};

// Where the lock and the socket live: $XDG_RUNTIME_DIR when it is set,
// otherwise "mousecfg" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache), which no other user can create first. None when neither can be
// used; `failure` then says why, naming XDG_RUNTIME_DIR.
std::optional<std::filesystem::path> instanceDirectory(QString& failure);

// Restores, shows and raises every top-level window that carries the
// property `mark` (the instance name); the walk visits all of them.
void activateMarkedWindows(const QByteArray& mark);

// Hands a launcher's activation token to the window system for the next
// activation of a window (Wayland's xdg-activation reads XDG_ACTIVATION_TOKEN).
void useActivationToken(const QString& token);
