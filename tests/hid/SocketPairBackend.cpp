/*
 * Stands in for the HID backend with a fixed list of interfaces and, for each open, a nonblocking
 * SOCK_SEQPACKET socket pair. The caller gets the first end, and the second end is kept as the
 * test's device side. Opens, feature requests and peers are recorded in vectors under one mutex,
 * so test threads and the code under test can call in concurrently. The free helpers at the end
 * receive, send and detect a hang-up on a peer.
 */
#include "SocketPairBackend.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SocketPairBackend::SocketPairBackend(std::vector<Interface> interfaces) : interfaces_(std::move(interfaces)) {}

SocketPairBackend::~SocketPairBackend()
{
    // Only the peer ends are closed here; the backend never closes the end that openNode returned.
    for (int fd : peers_)
        if (fd >= 0)
            ::close(fd);
}

void SocketPairBackend::setOpenFails(bool fails, int error)
{
    std::lock_guard lock(mutex_);
    openFails_ = fails;
    openError_ = error;
}

std::vector<std::wstring> SocketPairBackend::listInterfacePaths()
{
    std::lock_guard lock(mutex_);
    std::vector<std::wstring> paths;
    for (const auto& interface : interfaces_)
        paths.push_back(interface.path);
    return paths;
}

HidInterfaceQuery SocketPairBackend::queryInterface(const std::wstring& path)
{
    std::lock_guard lock(mutex_);
    for (const auto& interface : interfaces_)
        if (interface.path == path)
            return HidInterfaceQuery{kQueryHandle, interface.details};
    return {};
}

int SocketPairBackend::openNode(const std::string& node, HidNodeAccess access)
{
    std::lock_guard lock(mutex_);
    // Nothing is recorded while opens fail, so peer indices count only successful opens.
    if (openFails_) {
        errno = openError_;
        return -1;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return -1;
    // The three vectors grow together, so index n in each describes the same open.
    peers_.push_back(ends[1]);
    openedNodes_.push_back(node);
    openedAccess_.push_back(access);
    return ends[0];
}

int SocketPairBackend::getFeatureReport(int, uint8_t* buffer, size_t length)
{
    std::lock_guard lock(mutex_);
    // The request is recorded with the buffer's incoming contents, before the answer overwrites
    // them.
    featureRequests_.emplace_back(buffer, buffer + length);
    // A 4-byte answer into a 9-byte buffer copies and returns 4 and leaves bytes 4 to 8 as they
    // were; an empty answer returns 0.
    const size_t count = std::min(length, featureAnswer_.size());
    std::copy_n(featureAnswer_.begin(), count, buffer);
    return static_cast<int>(count);
}

int SocketPairBackend::setFeatureReport(int, const uint8_t* buffer, size_t length)
{
    std::lock_guard lock(mutex_);
    featureRequests_.emplace_back(buffer, buffer + length);
    return static_cast<int>(length);
}

std::unique_ptr<HidNoticeSource> SocketPairBackend::openNoticeSource()
{
    return nullptr;
}

int SocketPairBackend::peer(size_t index) const
{
    std::lock_guard lock(mutex_);
    return index < peers_.size() ? peers_[index] : -1;
}

void SocketPairBackend::closePeer(size_t index)
{
    std::lock_guard lock(mutex_);
    if (index < peers_.size() && peers_[index] >= 0) {
        ::close(peers_[index]);
        // Marking -1 keeps a second closePeer and the destructor from closing the number again,
        // and peer() then reports -1.
        peers_[index] = -1;
    }
}

std::vector<std::string> SocketPairBackend::openedNodes() const
{
    std::lock_guard lock(mutex_);
    return openedNodes_;
}

std::vector<HidNodeAccess> SocketPairBackend::openedAccess() const
{
    std::lock_guard lock(mutex_);
    return openedAccess_;
}

std::vector<std::vector<uint8_t>> SocketPairBackend::featureRequests() const
{
    std::lock_guard lock(mutex_);
    return featureRequests_;
}

void SocketPairBackend::setFeatureAnswer(std::vector<uint8_t> answer)
{
    std::lock_guard lock(mutex_);
    featureAnswer_ = std::move(answer);
}

std::vector<uint8_t> receivePacket(int peer, int timeoutMs)
{
    pollfd fd{peer, POLLIN, 0};
    // Both ends are nonblocking, so poll does the waiting; a time-out or poll error gives an empty
    // vector.
    if (::poll(&fd, 1, timeoutMs) != 1)
        return {};
    std::vector<uint8_t> bytes(4096);
    const ssize_t received = ::recv(peer, bytes.data(), bytes.size(), 0);
    // A hang-up also wakes poll, and recv then returns 0, which gives an empty vector too.
    bytes.resize(received > 0 ? static_cast<size_t>(received) : 0);
    return bytes;
}

bool sendPacket(int peer, const std::vector<uint8_t>& bytes)
{
    // MSG_NOSIGNAL makes a send to a closed end fail instead of raising SIGPIPE; a short or failed
    // send gives false.
    return ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool peerSeesHangUp(int peer, int timeoutMs)
{
    pollfd fd{peer, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) != 1)
        return false;
    uint8_t byte = 0;
    // Both POLLHUP and an end-of-file read are needed; a packet still waiting makes recv return
    // its size, so the answer is false.
    return (fd.revents & POLLHUP) != 0 && ::recv(peer, &byte, sizeof byte, MSG_DONTWAIT) == 0;
}
