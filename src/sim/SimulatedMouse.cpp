/*
 * Runs a mouse's firmware model on its own thread. The constructor plugs the mouse and starts
 * run(), which waits with ppoll on a wake eventfd and the transport's device ends, hands each
 * received request to the firmware and queues its replies with due times. Public operations change
 * shared state under mutex_ and call wake() when the loop's wait set may be stale.
 * nextDeadlineLocked merges reply due times and the restart's drop and comeback into the ppoll
 * timeout. Each request taken and each reply sent passes through unplugsAtThisTransferLocked,
 * which counts transfers and can unplug at a chosen one.
 */
#include "sim/SimulatedMouse.h"

#include "sim/SocketPairTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

timespec timeoutUntil(std::chrono::steady_clock::time_point deadline)
{
    // A deadline already passed clamps to zero, so ppoll returns at once. 1.5 s remaining gives
    // {1, 500000000}.
    const auto remaining = std::max(deadline - std::chrono::steady_clock::now(),
                                    std::chrono::steady_clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(remaining - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

void drainEventDescriptor(int descriptor)
{
    eventfd_t value;
    // One successful read resets the counter; the loop stops at EAGAIN because the descriptor is
    // nonblocking.
    while (::eventfd_read(descriptor, &value) == 0) {
    }
}

} // namespace

// The default transport gets the report ID the topology's descriptor gives the command reports, 0
// when it numbers none.
SimulatedMouse::SimulatedMouse(const SimulatedMouseIdentity& identity, std::unique_ptr<FirmwareTransport> transport)
    : identity_(identity),
      transport_(transport ? std::move(transport)
                           : std::make_unique<SocketPairTransport>(
                                 configurationInterface(identity.topology, identity.collectionNumber).vendorReportId)),
      firmware_(identity.firmwareVersion)
{
    if (const char* path = std::getenv(kWireLogEnvironmentVariable); path != nullptr && *path != '\0')
        wireLog_.openFile(path);
    wakeDescriptor_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard lock(mutex_);
        // No listener is set yet, so this first arrival notifies no one.
        plugLocked();
    }
    thread_ = std::thread([this] { run(); });
}

SimulatedMouse::~SimulatedMouse()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The wake makes ppoll return so the loop sees stopping_. After the join, the listener is
    // cleared before the transport detaches. Detaching directly, not through unplugLocked, sends
    // no removal notice.
    wake();
    thread_.join();
    std::lock_guard lock(mutex_);
    presenceListener_ = nullptr;
    transport_->detach();
    if (wakeDescriptor_ >= 0)
        ::close(wakeDescriptor_);
}

int SimulatedMouse::open()
{
    int descriptor;
    {
        std::lock_guard lock(mutex_);
        descriptor = transport_->openHostEnd();
    }
    // The wake makes run rebuild its wait set with the new device end; without it, requests on
    // that end would wait for some other wakeup or deadline.
    if (descriptor >= 0)
        wake();
    return descriptor;
}

std::size_t SimulatedMouse::openConnectionCount() const
{
    std::lock_guard lock(mutex_);
    return transport_->openConnectionCount();
}

void SimulatedMouse::plug()
{
    {
        std::lock_guard lock(mutex_);
        plugLocked();
    }
    wake();
}

void SimulatedMouse::unplug()
{
    {
        std::lock_guard lock(mutex_);
        // A manual unplug cancels a comeback pending from a restart, so the mouse stays away until
        // plug().
        comebackAt_.reset();
        unplugLocked();
    }
    wake();
}

bool SimulatedMouse::isPlugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void SimulatedMouse::setPresenceListener(PresenceListener listener)
{
    std::lock_guard lock(mutex_);
    presenceListener_ = std::move(listener);
}

void SimulatedMouse::setReplyLatency(std::chrono::microseconds latency)
{
    {
        std::lock_guard lock(mutex_);
        replyLatency_ = latency;
    }
    wake();
}

void SimulatedMouse::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void SimulatedMouse::setRestartTiming(std::chrono::milliseconds delay, std::chrono::milliseconds pause)
{
    std::lock_guard lock(mutex_);
    restartDelay_ = delay;
    restartPause_ = pause;
}

bool SimulatedMouse::hasCollectionFor(StrayInput input) const
{
    return arrivesOnPointerInterface(input) || identity_.topology == MouseTopology::composite;
}

void SimulatedMouse::sendStrayInput(StrayInput input)
{
    std::lock_guard lock(mutex_);
    // Sent directly, not counted as a transfer and never unplugged at.
    if (plugged_ && hasCollectionFor(input))
        transport_->sendOther(arrivesOnPointerInterface(input), strayInputBytes(input));
}

void SimulatedMouse::sendUnrequestedReply(const MouseReport& reply)
{
    std::lock_guard lock(mutex_);
    if (!plugged_)
        return;
    // Bypasses unplugsAtThisTransferLocked, so it is not counted.
    wireLog_.record(WireDirection::DeviceToHost, reply);
    transport_->send(reply);
}

void SimulatedMouse::setStrayInputBeforeReplies(std::vector<StrayInput> cycle)
{
    std::lock_guard lock(mutex_);
    strayCycle_ = std::move(cycle);
    nextStray_ = 0;
}

std::uint64_t SimulatedMouse::transferCount() const
{
    std::lock_guard lock(mutex_);
    return transferCount_;
}

void SimulatedMouse::resetTransferCount()
{
    std::lock_guard lock(mutex_);
    transferCount_ = 0;
}

void SimulatedMouse::unplugAtTransfer(std::uint64_t index)
{
    std::lock_guard lock(mutex_);
    unplugAtTransfer_ = index;
}

FirmwareState SimulatedMouse::firmwareState() const
{
    std::lock_guard lock(mutex_);
    return firmware_.state();
}

bool SimulatedMouse::setFirmwareState(const FirmwareState& state)
{
    std::lock_guard lock(mutex_);
    return firmware_.setState(state);
}

void SimulatedMouse::wake()
{
    while (::eventfd_write(wakeDescriptor_, 1) != 0 && errno == EINTR) {
    }
}

void SimulatedMouse::run()
{
    // Replies are due a set latency after their request; the default timer
    // slack of 50 us would add itself to every one of them.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<int> descriptors;
    std::vector<pollfd> waitSet;
    // The lock is held throughout except while ppoll waits.
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        descriptors.clear();
        transport_->appendWaitDescriptors(descriptors);
        waitSet.assign(1, pollfd{wakeDescriptor_, POLLIN, 0});
        for (const int descriptor : descriptors)
            waitSet.push_back(pollfd{descriptor, POLLIN, 0});
        // With no deadline, ppoll waits until a wake or incoming data.
        const std::optional<Clock::time_point> deadline = nextDeadlineLocked();

        lock.unlock();
        timespec timeout{};
        if (deadline)
            timeout = timeoutUntil(*deadline);
        const int ready = ::ppoll(waitSet.data(), waitSet.size(), deadline ? &timeout : nullptr, nullptr);
        if (ready > 0 && waitSet[0].revents != 0)
            drainEventDescriptor(wakeDescriptor_);
        lock.lock();

        if (ready > 0) {
            // Descriptors closed meanwhile (an unplug) are skipped by the transport.
            for (std::size_t i = 1; i < waitSet.size() && !stopping_; ++i)
                if (waitSet[i].revents != 0)
                    for (const MouseReport& request : transport_->receive(waitSet[i].fd))
                        handleRequestLocked(request);
        }
        // Replies due now go out before the timers run, so a drop falling due at the same moment
        // only clears later replies.
        sendDueRepliesLocked();
        runTimersLocked(Clock::now());
    }
}

void SimulatedMouse::handleRequestLocked(const MouseReport& request)
{
    // Requests arriving while unplugged are neither counted nor taken.
    if (!plugged_ || unplugsAtThisTransferLocked())
        return;
    wireLog_.record(WireDirection::HostToDevice, request);
    FirmwareResponse response = firmware_.handleReport(request);
    if (!silent_) {
        // Due times chain. With 1 ms latency, two replies to a request at t are due at t+1 ms and
        // t+2 ms; a single reply to a request at t+0.5 ms is due at t+3 ms. Queued replies keep
        // their due times when the latency changes.
        Clock::time_point due = Clock::now();
        if (!pendingReplies_.empty())
            due = std::max(due, pendingReplies_.back().due);
        for (const MouseReport& reply : response.replies) {
            due += replyLatency_;
            pendingReplies_.push_back(PendingReply{due, reply});
        }
    }
    // Only the first restart sets the drop; later ones before it do not postpone it.
    if (response.restart && !dropAt_)
        dropAt_ = Clock::now() + restartDelay_;
}

void SimulatedMouse::sendDueRepliesLocked()
{
    while (plugged_ && !pendingReplies_.empty() && pendingReplies_.front().due <= Clock::now()) {
        const MouseReport reply = pendingReplies_.front().report;
        pendingReplies_.pop_front();
        // The popped reply is the transfer that unplugs, so it is lost, and unplugLocked has
        // cleared the rest.
        if (unplugsAtThisTransferLocked())
            return;
        if (!strayCycle_.empty()) {
            // nextStray_ grows without reset and wraps by modulo. A stray input the topology
            // cannot carry still uses up its turn.
            const StrayInput input = strayCycle_[nextStray_++ % strayCycle_.size()];
            if (hasCollectionFor(input))
                transport_->sendOther(arrivesOnPointerInterface(input), strayInputBytes(input));
        }
        wireLog_.record(WireDirection::DeviceToHost, reply);
        transport_->send(reply);
    }
}

void SimulatedMouse::runTimersLocked(Clock::time_point now)
{
    if (dropAt_ && *dropAt_ <= now) {
        // unplugLocked clears dropAt_, so this fires once. With a zero pause the comeback is
        // already due, and the mouse reports removal and arrival in the same pass.
        unplugLocked();
        comebackAt_ = now + restartPause_;
    }
    if (comebackAt_ && *comebackAt_ <= now)
        plugLocked();
}

std::optional<SimulatedMouse::Clock::time_point> SimulatedMouse::nextDeadlineLocked() const
{
    std::optional<Clock::time_point> deadline;
    const auto consider = [&deadline](Clock::time_point candidate) {
        if (!deadline || candidate < *deadline)
            deadline = candidate;
    };
    // The front is the earliest reply, because due times only grow along the queue.
    if (!pendingReplies_.empty())
        consider(pendingReplies_.front().due);
    if (dropAt_)
        consider(*dropAt_);
    if (comebackAt_)
        consider(*comebackAt_);
    return deadline;
}

bool SimulatedMouse::unplugsAtThisTransferLocked()
{
    // Counts every call, including the one that unplugs. After a reset, index 0 is the next
    // request taken or reply sent.
    const std::uint64_t index = transferCount_++;
    if (!unplugAtTransfer_ || *unplugAtTransfer_ != index)
        return false;
    unplugAtTransfer_.reset();
    comebackAt_.reset();
    unplugLocked();
    return true;
}

void SimulatedMouse::plugLocked()
{
    // Cleared even when already plugged, so plug() also cancels a pending comeback. The listener
    // fires only on a real change.
    comebackAt_.reset();
    if (plugged_)
        return;
    plugged_ = true;
    transport_->attach();
    if (presenceListener_)
        presenceListener_(true);
}

void SimulatedMouse::unplugLocked()
{
    // Drop and pending replies are cleared even when already unplugged, so no restart or late
    // reply survives an unplug.
    dropAt_.reset();
    pendingReplies_.clear();
    if (!plugged_)
        return;
    plugged_ = false;
    transport_->detach();
    if (presenceListener_)
        presenceListener_(false);
}
