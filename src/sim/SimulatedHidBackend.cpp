/*
 * Serves simulated mice as HID interfaces. A mouse's position in mice_ is its node number "sim:N",
 * and pathsOfMouse turns that index and the mouse's identity into one path per top-level
 * collection; listing, lookup and notices rebuild these paths on demand instead of storing them.
 * queryInterface fills in a path's details by parsing the report descriptor its topology produces,
 * and openNode hands out a host descriptor from the mouse itself. Presence changes go from each
 * mouse's listener through publish into every NoticeQueue still alive, and each queue's eventfd
 * tells its reader to look.
 */
#include "sim/SimulatedHidBackend.h"

#include "hid/HidPath.h"
#include "hid/HidPathParser.h"
#include "hid/ReportDescriptor.h"

#include <cerrno>
#include <charconv>
#include <deque>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::string_view kNodePrefix = "sim:";

// One path per top-level collection of the configuration interface, all
// naming the mouse's node; the vendor collection's is `vendorPath`.
struct MousePaths {
    std::vector<std::wstring> all;
    std::wstring vendorPath;
};

// The index becomes the node number, so paths stay stable only because mice are appended and never
// removed. Example: the first mouse, composite with collectionNumber 2, gets &col01 to &col03, all
// naming "sim:0", and vendorPath is the &col02 one. A single collection passes the identity's own
// collectionNumber straight into its one path.
MousePaths pathsOfMouse(const SimulatedMouseIdentity& identity, std::size_t index)
{
    const std::string node = std::string(kNodePrefix) + std::to_string(index);
    const ConfigurationInterface configuration = configurationInterface(identity.topology, identity.collectionNumber);
    MousePaths paths;
    if (configuration.vendorCollection < 0) {
        paths.vendorPath = formatHidDevicePath(
            HidPathIds{identity.vendorId, identity.productId, identity.interfaceNumber, identity.collectionNumber}, node);
        paths.all.push_back(paths.vendorPath);
        return paths;
    }
    for (int collection = 1; collection <= kCompositeCollectionCount; ++collection) {
        paths.all.push_back(formatHidDevicePath(
            HidPathIds{identity.vendorId, identity.productId, identity.interfaceNumber, collection}, node));
        if (collection == configuration.vendorCollection)
            paths.vendorPath = paths.all.back();
    }
    return paths;
}

} // namespace

// Notices for one source: a queue plus an eventfd that is readable while the
// queue may hold something.
struct SimulatedHidBackend::NoticeQueue {
    std::mutex mutex;
    std::deque<HidNotice> notices;
    // Nonblocking, so the drain loop in pop ends at EAGAIN instead of blocking.
    int eventDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~NoticeQueue()
    {
        if (eventDescriptor >= 0)
            ::close(eventDescriptor);
    }

    void push(const HidNotice& notice)
    {
        std::lock_guard lock(mutex);
        notices.push_back(notice);
        // The notice is queued before the counter is raised, so a reader woken by the eventfd
        // always finds it. Only EINTR is retried; on any other failure the notice still sits in
        // the queue.
        while (::eventfd_write(eventDescriptor, 1) != 0 && errno == EINTR) {
        }
    }

    std::optional<HidNotice> pop()
    {
        std::lock_guard lock(mutex);
        // The drain happens only when the queue is empty, and under the mutex, so no push can land
        // between the emptiness check and the drain. The descriptor therefore stays readable while
        // notices remain, and a reader must call nextNotice until it gets nullopt.
        if (notices.empty()) {
            eventfd_t value;
            while (::eventfd_read(eventDescriptor, &value) == 0) {
            }
            return std::nullopt;
        }
        HidNotice notice = std::move(notices.front());
        notices.pop_front();
        return notice;
    }
};

namespace {

class SimulatedNoticeSource final : public HidNoticeSource {
public:
    explicit SimulatedNoticeSource(std::shared_ptr<SimulatedHidBackend::NoticeQueue> queue)
        : queue_(std::move(queue))
    {
    }

    int fd() const override { return queue_->eventDescriptor; }
    std::optional<HidNotice> nextNotice() override { return queue_->pop(); }

private:
    // Owns the queue jointly, so the queue lives as long as the source; the backend holds only a
    // weak pointer to it.
    std::shared_ptr<SimulatedHidBackend::NoticeQueue> queue_;
};

} // namespace

// Each mouse's destructor joins its firmware thread. Clearing here, while noticeMutex_ and
// noticeQueues_ still exist, means no listener can publish into destroyed members.
SimulatedHidBackend::~SimulatedHidBackend()
{
    std::lock_guard lock(miceMutex_);
    mice_.clear();
}

SimulatedMouse& SimulatedHidBackend::addMouse(const SimulatedMouseIdentity& identity)
{
    std::lock_guard lock(miceMutex_);
    // The index is read before emplace_back, so it equals the new mouse's position. The
    // constructor already plugged the mouse while it had no listener, so arrival is published here
    // by hand. The listener captures the paths by value, so it needs no miceMutex_. It runs under
    // the mouse's lock, while listInterfacePaths takes the mouse's lock inside miceMutex_.
    const std::vector<std::wstring> paths = pathsOfMouse(identity, mice_.size()).all;
    SimulatedMouse& mouse = *mice_.emplace_back(std::make_unique<SimulatedMouse>(identity));
    for (const std::wstring& path : paths)
        publish(HidNotice{true, path});
    mouse.setPresenceListener([this, paths](bool present) {
        for (const std::wstring& path : paths)
            publish(HidNotice{present, path});
    });
    return mouse;
}

std::wstring SimulatedHidBackend::pathOf(const SimulatedMouse& mouse) const
{
    std::lock_guard lock(miceMutex_);
    // Linear search by address; a mouse from another backend gets an empty path.
    for (std::size_t i = 0; i < mice_.size(); ++i)
        if (mice_[i].get() == &mouse)
            return pathsOfMouse(mouse.identity(), i).vendorPath;
    return {};
}

std::vector<std::wstring> SimulatedHidBackend::pathsOf(const SimulatedMouse& mouse) const
{
    std::lock_guard lock(miceMutex_);
    for (std::size_t i = 0; i < mice_.size(); ++i)
        if (mice_[i].get() == &mouse)
            return pathsOfMouse(mouse.identity(), i).all;
    return {};
}

std::vector<std::wstring> SimulatedHidBackend::listInterfacePaths()
{
    std::vector<std::wstring> paths;
    std::lock_guard lock(miceMutex_);
    // Unplugged mice are skipped but keep their index, so the node numbers of the others do not
    // shift.
    for (std::size_t i = 0; i < mice_.size(); ++i)
        if (mice_[i]->isPlugged()) {
            const std::vector<std::wstring> mousePaths = pathsOfMouse(mice_[i]->identity(), i).all;
            paths.insert(paths.end(), mousePaths.begin(), mousePaths.end());
        }
    return paths;
}

HidInterfaceQuery SimulatedHidBackend::queryInterface(const std::wstring& path)
{
    HidInterfaceQuery query;
    SimulatedMouse* mouse = mouseOfNode(hidPathNode(path));
    if (mouse == nullptr)
        return query;
    // Like the real query, it opens the node to read the details.
    query.handle = mouse->open();
    if (query.handle < 0)
        return query;
    ::close(query.handle);
    const SimulatedMouseIdentity& identity = mouse->identity();
    // What the path's collection is, read from the descriptor as the Linux
    // backend reads it.
    const ConfigurationInterface configuration = configurationInterface(identity.topology, identity.collectionNumber);
    const HidReportDescriptorInfo descriptor = parseReportDescriptor(configuration.reportDescriptor);
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t interfaceNumber = -1;
    int32_t collectionNumber = -1;
    parseHidDevicePath(path.c_str(), vendorId, productId, interfaceNumber, collectionNumber);
    // A single collection always reads the descriptor's first collection, whatever &col the path
    // names. A composite path uses its collection number minus one, so &col02 gives index 1. A
    // number that stays below 1 also gives 0, and one beyond the parsed collections gives no
    // details.
    const std::size_t index =
        configuration.vendorCollection < 0 || collectionNumber < 1 ? 0 : static_cast<std::size_t>(collectionNumber - 1);
    if (index >= descriptor.collections.size())
        return query;
    const HidTopLevelCollection& collection = descriptor.collections[index];
    HidInterfaceDetails details;
    details.attributes = HidAttributes{identity.vendorId, identity.productId, identity.releaseNumber};
    // The caps are those of the path's own collection, not the vendor one, so a keyboard
    // collection's path shows the keyboard's usage and report lengths.
    details.caps = HidCaps{collection.usage, collection.usagePage, collection.inputReportByteLength,
                           collection.outputReportByteLength, collection.featureReportByteLength};
    details.reportIdsUsed = descriptor.reportIdsUsed;
    details.inputReportId = collection.inputReportId;
    details.outputReportId = collection.outputReportId;
    query.details = details;
    return query;
}

// The access mode is ignored; every open gets the same socket.
int SimulatedHidBackend::openNode(const std::string& node, HidNodeAccess)
{
    SimulatedMouse* mouse = mouseOfNode(node);
    if (mouse == nullptr) {
        errno = ENOENT;
        return -1;
    }
    return mouse->open();
}

int SimulatedHidBackend::getFeatureReport(int, uint8_t*, size_t)
{
    errno = EPIPE;
    return -1;
}

int SimulatedHidBackend::setFeatureReport(int, const uint8_t*, size_t)
{
    errno = EPIPE;
    return -1;
}

std::unique_ptr<HidNoticeSource> SimulatedHidBackend::openNoticeSource()
{
    auto queue = std::make_shared<NoticeQueue>();
    // eventfd failure leaves no way to signal, so no source is opened.
    if (queue->eventDescriptor < 0)
        return nullptr;
    std::lock_guard lock(noticeMutex_);
    noticeQueues_.push_back(queue);
    return std::make_unique<SimulatedNoticeSource>(std::move(queue));
}

SimulatedMouse* SimulatedHidBackend::mouseOfNode(const std::string& node) const
{
    // Accepts only "sim:" followed by nothing but decimal digits. "sim:", "sim:1x" and "sim:-1"
    // give nullptr, as does "sim:7" when there are three mice. Parsing happens before the lock is
    // taken.
    if (!node.starts_with(kNodePrefix))
        return nullptr;
    const std::string_view digits = std::string_view(node).substr(kNodePrefix.size());
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return nullptr;
    std::lock_guard lock(miceMutex_);
    return index < mice_.size() ? mice_[index].get() : nullptr;
}

void SimulatedHidBackend::publish(const HidNotice& notice)
{
    std::lock_guard lock(noticeMutex_);
    // Queues whose sources were destroyed are pruned on every publish. One that expires between
    // pruning and lock() is simply skipped.
    std::erase_if(noticeQueues_, [](const std::weak_ptr<NoticeQueue>& queue) { return queue.expired(); });
    for (const std::weak_ptr<NoticeQueue>& weakQueue : noticeQueues_)
        if (const auto queue = weakQueue.lock())
            queue->push(notice);
}
