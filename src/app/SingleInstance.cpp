#include "app/SingleInstance.h"

#include "app/WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

// What a later start sends ("activate <token>" when it has an activation
// token), and what the primary answers.
constexpr char kActivateRequest[] = "activate\n";
constexpr char kActivateWithToken[] = "activate ";
constexpr char kActivateReply[] = "ok\n";

// "activate <token>\n": an activation token or startup id is one word of
// printable ASCII.
bool isTokenRequest(const QByteArray& line)
{
    const qsizetype start = static_cast<qsizetype>(std::strlen(kActivateWithToken));
    if (!line.startsWith(kActivateWithToken) || !line.endsWith('\n') || line.size() <= start + 1) {
        return false;
    }
    const QByteArray token = line.mid(start, line.size() - start - 1);
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// How long a later start keeps trying to reach a primary that holds the lock
// (it may still be starting up), and how long it waits for the reply.
constexpr auto kConnectPatience = std::chrono::milliseconds(5000);
constexpr int kConnectAttemptMs = 100;
constexpr int kReplyTimeoutMs = 2000;

// A file name from the instance name: path separators would leave the directory.
QString fileNameOf(const QString& instanceName)
{
    QString name = instanceName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("mousecfg") : name;
}

// Creates a private directory, or checks that an existing one belongs to
// this user and that no one else may add to it.
bool preparePrivateDirectory(const std::filesystem::path& directory, QString& failure)
{
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = QStringLiteral("cannot create %1: %2").arg(QString::fromStdString(directory.string()),
                                                             QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        failure = QStringLiteral("%1 is not a private directory of this user")
                      .arg(QString::fromStdString(directory.string()));
        return false;
    }
    return true;
}

// True when the peer at the other end runs as this user. The socket file's
// permissions already keep others out; this also holds where they are not
// honoured.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                      &length) == 0 &&
           credentials.uid == getuid();
}

// Ends a connection without answering; the socket goes with it.
void drop(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path directory) : directory_(std::move(directory))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance()
{
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
    server_.close();
    if (lockDescriptor_ >= 0) {
        close(lockDescriptor_);
    }
}

SingleInstance::Claim SingleInstance::claim(const QString& instanceName)
{
    failure_.clear();
    if (!preparePrivateDirectory(directory_, failure_)) {
        return Claim::Failed;
    }
    const QString base = QString::fromStdString(directory_.string()) + QLatin1Char('/') + fileNameOf(instanceName);
    socketPath_ = base;
    const QByteArray lockPath = (base + QStringLiteral(".lock")).toLocal8Bit();
    lockDescriptor_ = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockDescriptor_ < 0) {
        failure_ = QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(lockPath),
                                                          QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
    while (true) {
        if (flock(lockDescriptor_, LOCK_EX | LOCK_NB) == 0) {
            return becomePrimary();
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failure_ = QStringLiteral("cannot lock %1: %2").arg(QString::fromLocal8Bit(lockPath),
                                                              QString::fromLocal8Bit(std::strerror(errno)));
            return Claim::Failed;
        }
        if (askPrimaryToActivate()) {
            close(lockDescriptor_);
            lockDescriptor_ = -1;
            return Claim::HandedOver;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure_ = QStringLiteral("another instance holds %1 but does not answer on %2")
                           .arg(QString::fromLocal8Bit(lockPath), socketPath_);
            return Claim::Failed;
        }
        QThread::msleep(kConnectAttemptMs / 2);
    }
}

SingleInstance::Claim SingleInstance::becomePrimary()
{
    // Whatever socket file is there was left by an instance that has ended.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_)) {
        failure_ = QStringLiteral("cannot listen on %1: %2").arg(socketPath_, server_.errorString());
        return Claim::Failed;
    }
    return Claim::Primary;
}

bool SingleInstance::askPrimaryToActivate()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectAttemptMs)) {
        return false;
    }
    QByteArray request = kActivateRequest;
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(variable).trimmed();
        // A token that would not fit the primary's bound is left out, not cut.
        if (!token.isEmpty() && !token.contains('\n') &&
            std::strlen(kActivateWithToken) + token.size() + 1 <= kMaxRequestLength) {
            request = kActivateWithToken + token + '\n';
            break;
        }
    }
    if (socket.write(request) != request.size() || !socket.waitForBytesWritten(kReplyTimeoutMs)) {
        return false;
    }
    // The request is delivered once written; the reply only confirms it.
    socket.waitForReadyRead(kReplyTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (peerCount_ >= kMaxPeers || !peerIsThisUser(*socket)) {
            drop(socket);
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    ++peerCount_;
    // Whatever a peer sends beyond one request stays in the system's socket
    // buffer, which is bounded, and is dropped with the connection.
    socket->setReadBufferSize(kMaxRequestLength);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this] { --peerCount_; });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onRequestData(socket); });
    QTimer::singleShot(kPeerDeadlineMs, socket, [socket] { drop(socket); });
}

void SingleInstance::onRequestData(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxRequestLength) {
            drop(socket);
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestLength + 1);
    QString token;
    if (isTokenRequest(line)) {
        token = QString::fromLatin1(line.mid(std::strlen(kActivateWithToken)).chopped(1));
    } else if (line != kActivateRequest) {
        drop(socket);
        return;
    }
    if (activationHandler_) {
        activationHandler_(token);
    }
    socket->write(kActivateReply);
    socket->disconnectFromServer();
}

void useActivationToken(const QString& token)
{
    if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
}

std::optional<std::filesystem::path> instanceDirectory(QString& failure)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime);
    }
    std::filesystem::path cache;
    if (const char* cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome != nullptr && cacheHome[0] == '/') {
        cache = cacheHome;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        cache = std::filesystem::path(home) / ".cache";
    } else {
        failure = QStringLiteral("XDG_RUNTIME_DIR is not set and there is no home folder for the instance socket; "
                                 "set XDG_RUNTIME_DIR to a private directory");
        return std::nullopt;
    }
    // The cache folder itself may be missing; only the instance's own folder must be private.
    std::error_code ignored;
    std::filesystem::create_directories(cache, ignored);
    std::filesystem::path directory = cache / "mousecfg";
    // Room for "/<instance name>.lock" within a socket address.
    constexpr std::size_t kNameRoom = 48;
    if (directory.native().size() + kNameRoom >= sizeof(sockaddr_un::sun_path)) {
        failure = QStringLiteral("XDG_RUNTIME_DIR is not set and %1 is too long a path for the instance socket; "
                                 "set XDG_RUNTIME_DIR to a private directory")
                      .arg(QString::fromStdString(directory.string()));
        return std::nullopt;
    }
    return directory;
}

void activateMarkedWindows(const QByteArray& mark)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(mark.constData()).isValid()) {
            bringWindowForward(*window);
        }
    }
}
