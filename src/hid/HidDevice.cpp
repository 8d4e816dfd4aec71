/*
 * Opens a HID node chosen by ids or by path and runs report transfers on it. An open enumerates
 * interfaces, prefers a vendor-defined collection, opens the node through the active backend,
 * queries its report details and adopts the descriptor into a shared HidHandle. Handle, caps,
 * report IDs, path and the last failure are guarded by stateMutex_; transferTarget copies them
 * out, so transfers run on that copy without holding the mutex. Each public operation first takes
 * its named operation lock. A close or a new open detaches the handle and wakes transfers still
 * holding the old copy.
 */
#include "hid/HidDevice.h"

#include "hid/HidBackend.h"
#include "hid/HidDiscovery.h"
#include "hid/HidPath.h"
#include "hid/HidPathParser.h"
#include "hid/HidTrace.h"
#include "hid/OperationLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <vector>

namespace {

// Names of the process-wide operation locks; calls under the same name exclude each other.
constexpr const char* kOpenLock = "HidDevice::Open";
constexpr const char* kCloseLock = "HidDevice::Close";
constexpr const char* kReadLock = "HidDevice::Read";
constexpr const char* kWriteLock = "HidDevice::Write";
constexpr const char* kGetFeatureLock = "HidDevice::GetFeature";
constexpr const char* kSetFeatureLock = "HidDevice::SetFeature";
constexpr const char* kSetOutputReportLock = "HidDevice::SetOutputReport";
constexpr const char* kGetInputReportLock = "HidDevice::GetInputReport";

constexpr uint32_t kGenericRead = 0x80;
constexpr uint32_t kGenericWrite = 0x40;
// The access rights sit in the top byte of the flags: 0xC0000003 >> 24 gives 0xC0, which has both
// read (0x80) and write (0x40) set, so accessFromFlags returns readWrite.
constexpr unsigned kAccessRightsShift = 24;
constexpr unsigned kInvalidHandleValue = 0xFFFFFFFFu;
constexpr uint16_t kFirstVendorUsagePage = 0xFF00;

HidNodeAccess accessFromFlags(uint32_t accessFlags)
{
    const uint32_t rights = accessFlags >> kAccessRightsShift;
    const bool read = (rights & kGenericRead) != 0;
    const bool write = (rights & kGenericWrite) != 0;
    if (read && write)
        return HidNodeAccess::readWrite;
    if (read)
        return HidNodeAccess::read;
    if (write)
        return HidNodeAccess::write;
    return HidNodeAccess::none;
}

// The first entry on `node` (any node when empty) whose collection is
// vendor-defined, else the first entry on it; null when none is on it.
const HidInterfaceInfo* preferredInterface(const HidInterfaceInfo* list, const std::string& node)
{
    // Remembers the first entry on the node whatever its usage page; it is the fallback when no
    // vendor-defined entry follows.
    const HidInterfaceInfo* first = nullptr;
    for (const HidInterfaceInfo* entry = list; entry != nullptr; entry = entry->next) {
        if (!node.empty() && hidPathNode(entry->devicePath) != node)
            continue;
        if (entry->usagePage >= kFirstVendorUsagePage)
            return entry;
        if (first == nullptr)
            first = entry;
    }
    return first;
}

}  // namespace

// Detaching under the mutex wakes any transfer still holding a copy of the handle; the descriptor
// closes when the last holder drops it.
HidDevice::~HidDevice()
{
    std::lock_guard state(stateMutex_);
    releaseHandleLocked();
}

int HidDevice::openDeviceByIds(int32_t vendorId, int32_t productIdCount, const int32_t* productIds,
                               int32_t interfaceNumber, int32_t collectionNumber,
                               uint16_t* releaseNumber, uint32_t accessFlags)
{
    const auto lock = operationLock(kOpenLock);
    HidInterfaceInfo* list =
        enumerateHidInterfaces(vendorId, productIdCount, productIds, interfaceNumber, collectionNumber);
    // Nothing matched: the failure is recorded, but the open handle, path and invalid-handle flag
    // are left as they are.
    if (list == nullptr) {
        // As before, a device already open stays open.
        std::lock_guard state(stateMutex_);
        openFailure_ = HidOpenFailure{HidOpenStep::findInterface, ENODEV, {}};
        return 0;
    }
    // With an empty node filter, a non-null list always yields an entry, so chosen is never null
    // here.
    const HidInterfaceInfo* chosen = preferredInterface(list, {});
    const int opened = openDeviceByPath(accessFlags, chosen->devicePath.c_str());
    // The release number is written whether or not the open succeeded.
    if (releaseNumber != nullptr)
        *releaseNumber = chosen->releaseNumber;
    // chosen points into the list, so the list is freed only after its path and release number
    // have been used.
    freeHidInterfaceList(list);
    return opened;
}

int HidDevice::openDeviceById(int32_t vendorId, int32_t productId, int32_t interfaceNumber,
                              int32_t collectionNumber)
{
    const int32_t products[] = {productId};
    // A productId of 0 passes a count of 0. Any other id passes a list of one.
    return openDeviceByIds(vendorId, productId == 0 ? 0 : 1, products, interfaceNumber,
                           collectionNumber, nullptr, kApplicationAccessFlags);
}

int HidDevice::openDeviceOnNode(const std::wstring& path, int32_t collectionNumber)
{
    const auto lock = operationLock(kOpenLock);
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t interfaceNumber = -1;
    int32_t pathCollection = -1;
    HidInterfaceInfo* list = nullptr;
    // The ids come from the path itself, but the caller's collectionNumber is the filter, not the
    // collection parsed from the path. If the path does not parse, list stays null and the open
    // fails at findInterface.
    if (parseHidDevicePath(path.c_str(), vendorId, productId, interfaceNumber, pathCollection)) {
        const int32_t products[] = {productId};
        list = enumerateHidInterfaces(vendorId, 1, products, interfaceNumber, collectionNumber);
    }
    // Only entries on the same node as the given path can be chosen.
    const HidInterfaceInfo* chosen = preferredInterface(list, hidPathNode(path));
    if (chosen == nullptr) {
        freeHidInterfaceList(list);
        std::lock_guard state(stateMutex_);
        openFailure_ = HidOpenFailure{HidOpenStep::findInterface, ENODEV, {}};
        return 0;
    }
    // The path is copied before the list is freed, because chosen points into it.
    const std::wstring chosenPath = chosen->devicePath;
    freeHidInterfaceList(list);
    return openDeviceByPath(kApplicationAccessFlags, chosenPath.c_str());
}

int HidDevice::openDeviceByPath(uint32_t accessFlags, const wchar_t* path)
{
    const auto lock = operationLock(kOpenLock);
    // A null path returns 0 without touching the open device or recording a failure.
    if (path == nullptr)
        return 0;
    {
        std::lock_guard state(stateMutex_);
        // The current handle is released before the new open, so a failed open leaves no device
        // open, only the invalid-handle state that failOpenLocked sets.
        releaseHandleLocked();
    }
    HidBackend& backend = activeHidBackend();
    const int fd = backend.openNode(hidPathNode(path), accessFromFlags(accessFlags));
    // errno is saved at once, before hidTrace or anything else can change it.
    const int openError = errno;
    hidTrace(L"open dev: %08x\n", fd >= 0 ? static_cast<unsigned>(fd) : kInvalidHandleValue);
    if (fd < 0) {
        std::lock_guard state(stateMutex_);
        failOpenLocked(HidOpenStep::openNode, openError, path);
        return 0;
    }
    const HidInterfaceQuery query = queryHidInterface(path);
    // An interface whose details cannot be queried opens with default-constructed details.
    const HidInterfaceDetails details = query.details.value_or(HidInterfaceDetails{});
    std::shared_ptr<HidHandle> handle = HidHandle::adopt(fd, backend, details.reportIdsUsed);
    // Saved before the mutex is taken, for the setUpHandle failure below.
    const int handleError = errno;
    std::lock_guard state(stateMutex_);
    if (!handle) {
        failOpenLocked(HidOpenStep::setUpHandle, handleError, path);
        return 0;
    }
    // Everything a transfer needs is committed together under the mutex, so transferTarget never
    // sees a half-updated open.
    handle_ = std::move(handle);
    caps_ = details.caps;
    inputReportId_ = details.inputReportId;
    outputReportId_ = details.outputReportId;
    path_ = path;
    // A successful open clears any earlier failure.
    openFailure_.reset();
    return 1;
}

void HidDevice::close()
{
    const auto lock = operationLock(kCloseLock);
    std::lock_guard state(stateMutex_);
    releaseHandleLocked();
}

void HidDevice::releaseHandleLocked()
{
    // Transfers still running on this handle are woken so they return 0 at once instead of waiting
    // out their time-out.
    if (handle_)
        handle_->wakeTransfers();
    handle_.reset();
    // Clearing the flag means a close also ends the invalid-handle state.
    invalidHandle_ = false;
    path_.clear();
    openFailure_.reset();
}

void HidDevice::failOpenLocked(HidOpenStep step, int error, const wchar_t* path)
{
    // With the flag set and no handle, hasDevice still holds in a transfer. transferRead then
    // traces a bad-descriptor error before returning 0, and transferWrite traces a write error,
    // rather than returning 0 silently.
    invalidHandle_ = true;
    openFailure_ = HidOpenFailure{step, error, path != nullptr ? std::wstring(path) : std::wstring()};
}

// Copying the shared_ptr keeps the descriptor alive for the whole transfer, even if another thread
// closes the device meanwhile.
HidTransferTarget HidDevice::transferTarget() const
{
    std::lock_guard state(stateMutex_);
    return HidTransferTarget{handle_, invalidHandle_, caps_, inputReportId_, outputReportId_};
}

HidCaps HidDevice::capabilities() const
{
    std::lock_guard state(stateMutex_);
    return caps_;
}

std::wstring HidDevice::openPath() const
{
    std::lock_guard state(stateMutex_);
    return path_;
}

bool HidDevice::isConnected() const
{
    // The handle is copied out so that poll runs without holding the mutex.
    std::shared_ptr<HidHandle> handle;
    {
        std::lock_guard state(stateMutex_);
        handle = handle_;
    }
    if (!handle)
        return false;
    // A zero time-out makes poll only report the current state. A hang-up, error or invalid
    // descriptor means the device is gone.
    pollfd device{handle->fd(), POLLIN, 0};
    if (::poll(&device, 1, 0) < 0)
        return true;  // nothing learnt; the next transfer will tell
    return (device.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

std::optional<HidOpenFailure> HidDevice::lastOpenFailure() const
{
    std::lock_guard state(stateMutex_);
    return openFailure_;
}

int HidDevice::readReport(std::span<uint8_t, kReportSize> report)
{
    const auto lock = operationLock(kReadLock);
    const HidTransferTarget target = transferTarget();
    const bool numbered = target.handle && target.handle->reportIdsUsed();
    // One deadline covers every retry, so reports of other collections do not stretch the wait. If
    // a foreign report arrives after 1200 ms, the next read gets about 1800 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTransferTimeoutMs);
    std::vector<uint8_t> transfer(kTransferSize);
    int timeoutMs = kTransferTimeoutMs;
    while (true) {
        // Zeroed on each pass so that a short report leaves zeros after its bytes.
        std::fill(transfer.begin(), transfer.end(), 0);
        const int count = transferRead(target, transfer.data(), transfer.size(), timeoutMs, kNoAbortEvent);
        // transferRead returns 0 on failure, abort, close or time-out; any of these ends the reply
        // wait.
        if (count == 0)
            return 0;
        // Without report IDs the node carries this collection's reports alone.
        if (!numbered || transfer[0] == target.inputReportId) {
            // Skips the report-ID byte and copies the remaining 64 bytes of the 65-byte transfer.
            std::copy(transfer.begin() + 1, transfer.end(), report.begin());
            return count;
        }
        hidTrace(L"not a reply: report id %u\n", static_cast<unsigned>(transfer[0]));
        // Rounding up turns a remainder of, say, 0.4 ms into 1 ms rather than 0, so a deadline not
        // yet reached still gets one more try.
        timeoutMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                         deadline - std::chrono::steady_clock::now())
                                         .count());
        if (timeoutMs <= 0)
            return 0;
    }
}

int HidDevice::writeReport(std::span<const uint8_t, kReportSize> report)
{
    const auto lock = operationLock(kWriteLock);
    const HidTransferTarget target = transferTarget();
    // Drains queued input first, so that the next readReport sees the reply to this request rather
    // than a stale report.
    discardQueuedInput(target);
    std::vector<uint8_t> transfer(kTransferSize);
    transfer[0] = target.outputReportId;
    std::copy(report.begin(), report.end(), transfer.begin() + 1);
    // Returns the bytes written, which is kTransferSize when the whole transfer went out.
    return transferWrite(target, transfer.data(), transfer.size(), kTransferTimeoutMs, kNoAbortEvent);
}

int HidDevice::read(uint8_t* buffer, size_t length, int timeoutMs, int abortEvent)
{
    const auto lock = operationLock(kReadLock);
    // Raw reads pass the caller's buffer and time-out straight through, with no report-ID
    // filtering.
    return transferRead(transferTarget(), buffer, length, timeoutMs, abortEvent);
}

int HidDevice::write(const uint8_t* buffer, size_t length, int timeoutMs, int abortEvent)
{
    const auto lock = operationLock(kWriteLock);
    return transferWrite(transferTarget(), buffer, length, timeoutMs, abortEvent);
}

int HidDevice::getFeature(uint8_t* buffer, size_t length)
{
    const auto lock = operationLock(kGetFeatureLock);
    const HidTransferTarget target = transferTarget();
    // Without a handle, including the invalid-handle state, nothing is sent and the result is 0.
    if (length == 0 || buffer == nullptr || !target.handle)
        return 0;
    // Any non-negative backend result counts as success.
    return target.handle->backend().getFeatureReport(target.handle->fd(), buffer, length) >= 0 ? 1 : 0;
}

int HidDevice::getFeature(uint8_t reportId, uint8_t* buffer, size_t length)
{
    const auto lock = operationLock(kGetFeatureLock);
    if (buffer == nullptr)
        return 0;
    // One byte longer than the caller's data, with the report ID first. For a length of 8 the
    // transfer is 9 bytes, and bytes 1 to 8 are copied back.
    std::vector<uint8_t> transfer(length + 1, 0);
    transfer[0] = reportId;
    const int result = getFeature(transfer.data(), transfer.size());
    if (result != 0)
        std::copy(transfer.begin() + 1, transfer.end(), buffer);
    return result;
}

int HidDevice::setFeature(const uint8_t* buffer, size_t length)
{
    const auto lock = operationLock(kSetFeatureLock);
    const HidTransferTarget target = transferTarget();
    if (length == 0 || buffer == nullptr || !target.handle)
        return 0;
    return target.handle->backend().setFeatureReport(target.handle->fd(), buffer, length) >= 0 ? 1 : 0;
}

int HidDevice::setFeature(uint8_t reportId, const uint8_t* buffer, size_t length)
{
    const auto lock = operationLock(kSetFeatureLock);
    if (buffer == nullptr)
        return 0;
    // Builds the same report-ID-first layout as getFeature and sends it through the plain form.
    std::vector<uint8_t> transfer(length + 1);
    transfer[0] = reportId;
    std::copy(buffer, buffer + length, transfer.begin() + 1);
    return setFeature(transfer.data(), transfer.size());
}

int HidDevice::setOutputReport(const uint8_t*, size_t)
{
    const auto lock = operationLock(kSetOutputReportLock);
    return 0;
}

int HidDevice::getInputReport(uint8_t*, size_t)
{
    const auto lock = operationLock(kGetInputReportLock);
    return 0;
}
