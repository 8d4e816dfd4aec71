/*
 * Runs timed reads and writes on a HidTransferTarget copy. Each one tries a single read or write
 * first; only when that gives EAGAIN does it poll the device together with the handle's wake-up fd
 * and an optional abort eventfd, until one fires or the time-out passes, and then tries once more.
 * Reads put the report-ID byte at buffer[0] whether or not the node numbers its reports.
 * discardQueuedInput drains pending reports with the same read. Every failure, abort, close or
 * time-out returns 0.
 */
#include "hid/HidTransfer.h"

#include "hid/HidTextFormat.h"
#include "hid/HidTrace.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kInvalidHandleValue = 0xFFFFFFFFu;
constexpr size_t kHexCharactersPerByte = 3;
constexpr size_t kDiscardBufferSize = 4096;

// The value shown in traces: the descriptor, the invalid-handle marker, or 0 when nothing was
// opened.
unsigned handleValue(const HidTransferTarget& target)
{
    if (target.handle)
        return static_cast<unsigned>(target.handle->fd());
    return target.invalidHandle ? kInvalidHandleValue : 0;
}

unsigned addressValue(const void* address)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(address));
}

bool hasDevice(const HidTransferTarget& target)
{
    return target.handle || target.invalidHandle;
}

enum class WaitResult { deviceReady, aborted, closed, timedOut };

struct WaitOutcome {
    WaitResult result = WaitResult::timedOut;
    int signalledFd = -1;
};

// Waits until the device is ready for `events` (or reports an error or hang-up),
// the abort event or the handle's wake-up fires, or the time-out passes.
WaitOutcome waitForDevice(const HidHandle& handle, short events, int abortEvent, int timeoutMs)
{
    // The slots are checked in the order wake, abort, device, so a close wins over an abort, and
    // both win over data that is ready at the same moment.
    enum Slot { kDeviceSlot, kWakeSlot, kAbortSlot };
    pollfd fds[] = {
        {handle.fd(), events, 0},
        {handle.wakeFd(), POLLIN, 0},
        {abortEvent, POLLIN, 0},
    };
    // When abortEvent is -1 its slot is left out of the poll.
    const nfds_t count = abortEvent >= 0 ? 3 : 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The remaining time is recomputed on every pass, so polls interrupted by signals never
        // extend the total wait.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return {WaitResult::timedOut, -1};
        const int ready = ::poll(fds, count, static_cast<int>(remaining.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Any poll error other than EINTR is treated as a time-out.
        if (ready <= 0)
            return {WaitResult::timedOut, -1};
        if (fds[kWakeSlot].revents != 0)
            return {WaitResult::closed, handle.wakeFd()};
        if (count > kAbortSlot && fds[kAbortSlot].revents != 0)
            return {WaitResult::aborted, abortEvent};
        if (fds[kDeviceSlot].revents != 0)
            return {WaitResult::deviceReady, handle.fd()};
    }
}

void resetEvent(int eventFd)
{
    // An eventfd read returns its counter and sets it back to 0.
    uint64_t counter = 0;
    // A counter that is already 0 leaves nothing to read; that is the reset state.
    const bool drained = ::read(eventFd, &counter, sizeof counter) == static_cast<ssize_t>(sizeof counter);
    static_cast<void>(drained);
}

// One read(2) of a report. Unnumbered reports arrive without their report-ID
// byte; it is put back in front so the caller always sees it at buffer[0].
// Returns the count including that byte, or -1 with errno set; end of file
// (the peer went away) counts as ENODEV.
ssize_t readReportOnce(const HidHandle& handle, uint8_t* buffer, size_t length)
{
    ssize_t received = 0;
    // With report IDs the kernel's report already begins with its ID byte.
    if (handle.reportIdsUsed()) {
        received = ::read(handle.fd(), buffer, length);
    } else if (length > 1) {
        // Reads one byte in, leaving buffer[0] free for the ID byte put back below.
        received = ::read(handle.fd(), buffer + 1, length - 1);
    } else {
        // With a length of 1 there is room only for the ID byte, so the report is read and
        // dropped. The result becomes 1, with buffer[0] = 0.
        uint8_t discarded = 0;
        received = ::read(handle.fd(), &discarded, sizeof discarded);
        if (received > 0)
            received = 0;
    }
    if (received < 0)
        return -1;
    // Zero bytes read means end of file and is reported as ENODEV. The exception is the length-1
    // case, where 0 was set on purpose.
    if (received == 0 && (handle.reportIdsUsed() || length > 1)) {
        errno = ENODEV;
        return -1;
    }
    // The count includes the ID byte put back here, so a 64-byte unnumbered report gives 65.
    if (!handle.reportIdsUsed()) {
        buffer[0] = 0;
        ++received;
    }
    return received;
}

int finishRead(int count)
{
    hidTrace(L"已读长度为 %d\n", count);
    return count;
}

int finishWrite(int count)
{
    hidTrace(L"已写长度为 %d\n", count);
    return count;
}

void traceReadBytes(const uint8_t* buffer, size_t count)
{
    // Three characters per byte, plus the terminator.
    std::vector<wchar_t> text(kHexCharactersPerByte * count + 1);
    formatHexBytes(buffer, count, text.data(), text.size(), L' ');
    hidTrace(L"%ls\n", text.data());
}

void traceAbort(const WaitOutcome& outcome)
{
    hidTrace(L"read abort : %04x", static_cast<unsigned>(outcome.signalledFd));
}

}  // namespace

int transferRead(const HidTransferTarget& target, uint8_t* buffer, size_t length, int timeoutMs,
                 int abortEvent)
{
    if (length == 0 || buffer == nullptr || !hasDevice(target))
        return 0;
    hidTrace(L"读(异步)USB设备 handle=%08x, data=%08x, len=%d, timeout=%d\n", handleValue(target),
             addressValue(buffer), static_cast<int>(length), timeoutMs);
    // A time-out of 0 or less fails before any read is tried.
    if (timeoutMs <= 0)
        return finishRead(0);
    // The length is cut to the interface's input report length when that is known and smaller.
    if (target.caps.inputReportByteLength != 0 && target.caps.inputReportByteLength < length)
        length = target.caps.inputReportByteLength;
    if (!target.handle) {
        hidTrace(L"读取文件错误(%d)\n", EBADF);
        return finishRead(0);
    }

    const HidHandle& handle = *target.handle;
    // A report that is already queued is returned at once, without polling.
    ssize_t received = readReportOnce(handle, buffer, length);
    if (received < 0 && errno != EAGAIN) {
        hidTrace(L"读取文件错误(%d)\n", errno);
        return finishRead(0);
    }
    if (received < 0) {
        const WaitOutcome outcome = waitForDevice(handle, POLLIN, abortEvent, timeoutMs);
        switch (outcome.result) {
        case WaitResult::deviceReady:
            hidTrace(L"asynchronous read succeed : %d\n", handle.fd());
            // The single retry after the wait; if it fails too, the read fails.
            received = readReportOnce(handle, buffer, length);
            if (received < 0)
                return finishRead(0);
            break;
        case WaitResult::aborted:
            // The abort event is reset, so it does not stay signalled for the next transfer.
            resetEvent(abortEvent);
            traceAbort(outcome);
            return finishRead(0);
        case WaitResult::closed:
            traceAbort(outcome);
            return finishRead(0);
        case WaitResult::timedOut:
            hidTrace(L"超时索引错误(%d)\n", kPendingErrorCode);
            return finishRead(0);
        }
    }
    traceReadBytes(buffer, static_cast<size_t>(received));
    return finishRead(static_cast<int>(received));
}

int discardQueuedInput(const HidTransferTarget& target)
{
    if (!target.handle)
        return 0;
    // Longer than any report: a report read in part is dropped all the same.
    std::vector<uint8_t> buffer(kDiscardBufferSize);
    int discarded = 0;
    // The drain stops after kMaxDiscardedReports, so a node that keeps sending cannot hold up the
    // write forever.
    while (discarded < kMaxDiscardedReports) {
        const ssize_t received = readReportOnce(*target.handle, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried and not counted.
        if (received < 0 && errno == EINTR)
            continue;
        // Any other error, including EAGAIN once the queue is empty, ends the drain.
        if (received < 0)
            break;
        ++discarded;
        hidTrace(L"dropped queued input: report id %u, %d bytes\n", static_cast<unsigned>(buffer[0]),
                 static_cast<int>(received));
    }
    return discarded;
}

int transferWrite(const HidTransferTarget& target, const uint8_t* buffer, size_t length,
                  int timeoutMs, int abortEvent)
{
    // Unlike a read, a write with no time-out left is refused before anything is traced.
    if (length == 0 || buffer == nullptr || !hasDevice(target) || timeoutMs <= 0)
        return 0;
    const unsigned handleText = handleValue(target);
    hidTrace(L"写(异步)USB设备 handle=%08x, data=%08x, len=%d, timeout=%d\n", handleText,
             addressValue(buffer), static_cast<int>(length), timeoutMs);
    if (target.caps.outputReportByteLength != 0 && target.caps.outputReportByteLength < length)
        length = target.caps.outputReportByteLength;
    hidTrace(L"正在写入... %d\n", static_cast<int>(length));

    ssize_t written = -1;
    // EBADF stands for the invalid-handle state, in which there is no handle to write to.
    int error = EBADF;
    if (target.handle) {
        written = target.handle->writeOnce(buffer, length);
        error = errno;
    }
    if (written >= 0)
        return finishWrite(static_cast<int>(written));

    hidTrace(L"写文件错误(%04x,%d)\n", handleText, error);
    if (error != EAGAIN) {
        hidTrace(L"写文件错误(%04x,%d)\n", handleText, error);
        return finishWrite(0);
    }
    // error can be EAGAIN only if a handle was written to, so target.handle is non-null here.
    const HidHandle& handle = *target.handle;
    const WaitOutcome outcome = waitForDevice(handle, POLLOUT, abortEvent, timeoutMs);
    switch (outcome.result) {
    case WaitResult::deviceReady:
        hidTrace(L"asynchronous write succeed : %d\n", handle.fd());
        written = handle.writeOnce(buffer, length);
        // A single retry once the device is writable; a result of 0 or less is reported as 0.
        return finishWrite(written > 0 ? static_cast<int>(written) : 0);
    case WaitResult::aborted:
        resetEvent(abortEvent);
        traceAbort(outcome);
        return finishWrite(0);
    case WaitResult::closed:
        traceAbort(outcome);
        return finishWrite(0);
    case WaitResult::timedOut:
        hidTrace(L"超时索引错误\n");
        return finishWrite(0);
    }
    // Reached only for a wait result outside the enum.
    return finishWrite(0);
}
