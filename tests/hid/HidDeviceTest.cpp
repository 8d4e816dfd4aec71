/*
 * Tests HidDevice against a fake backend in which each device path is a socket pair, and the test
 * plays the firmware on the peer end. The fixture builds a SocketPairBackend with two paths that
 * share one interface description and hands it to a BackendGuard. A TraceCapture records the
 * device's trace lines. Each test opens a device, moves reports with readReport/writeReport or
 * with read/write and a time-out, and then checks the bytes the peer saw, the returned counts, the
 * elapsed time and the trace. Parameterized suites vary the report lengths and the access flags.
 */
#include "BackendGuard.h"
#include "SocketPairBackend.h"
#include "TraceCapture.h"

#include "hid/HidDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <numeric>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// The two paths differ only in the part after the last '#', which is what the backend records as
// the opened node name (see openedNodes in the reopen test).
constexpr const wchar_t* kMousePath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#sock:mouse";
constexpr const wchar_t* kOtherMousePath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#sock:other";
// Short enough to keep time-out tests fast, long enough to measure: two serialized reads must take
// at least twice this.
constexpr int kShortTimeoutMs = 150;
// Upper bound for peer-side waits. It is only reached when something fails, so it can be generous.
constexpr int kPeerWaitMs = 2000;
// What "at once" means to the user: far below one transfer time-out, which
// is what a transfer that waited for nothing would have cost, and far above
// what a busy machine's scheduling adds.
constexpr int kAtOnceMs = HidDevice::kTransferTimeoutMs / 3;

// The vendor interface of the mouse: 64-byte reports without report ids.
HidInterfaceDetails vendorInterface(uint16_t inputLength = 65, uint16_t outputLength = 65, bool reportIds = false)
{
    HidInterfaceDetails details;
    details.attributes = {0x1a2b, 0x3c4d, 0x0105};
    // The second field is the usage page and the third and fourth are the input and output report
    // byte lengths, as CapabilitiesAreZeroUntilOpened checks. 65 is 64 data bytes plus the
    // report-id byte.
    details.caps = {0x01, 0xFF00, inputLength, outputLength, 0};
    details.reportIdsUsed = reportIds;
    return details;
}

// Consecutive byte values from first, wrapping at 256 because the element type is uint8_t. For
// example, sequence(4, 1) is 01 02 03 04.
Bytes sequence(size_t length, uint8_t first)
{
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Truncates to whole milliseconds, so a lower-bound check such as >= kShortTimeoutMs stays strict.
long elapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class HidDeviceTest : public testing::Test {
protected:
    explicit HidDeviceTest(HidInterfaceDetails details = vendorInterface())
        : backend_({{kMousePath, details}, {kOtherMousePath, details}}), guard_(backend_)
    {
    }

    // A fatal assertion in a helper returns only from the helper, so a failed open here does not
    // stop the test that called it.
    void open(HidDevice& device, const wchar_t* path = kMousePath)
    {
        ASSERT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, path), 1);
    }

    // backend_ must be declared before guard_ because guard_ is constructed from it. Members are
    // destroyed in reverse order, so the guard is released before the backend.
    SocketPairBackend backend_;
    BackendGuard guard_;
    TraceCapture trace_;
};

TEST_F(HidDeviceTest, WriteReportSendsReportIdZeroThenTheReport)
{
    HidDevice device;
    open(device);
    std::array<uint8_t, HidDevice::kReportSize> report{};
    report[0] = 0x07;
    report[1] = 0xF7;
    report[63] = 0x5A;
    // writeReport puts a zero report-id byte in front of the 64 bytes, so 65 go out and report[63]
    // arrives at sent[64].
    EXPECT_EQ(device.writeReport(report), 65);

    const Bytes sent = receivePacket(backend_.peer(0), kPeerWaitMs);
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[0], 0x00);
    EXPECT_EQ(sent[1], 0x07);
    EXPECT_EQ(sent[2], 0xF7);
    EXPECT_EQ(sent[64], 0x5A);
}

TEST_F(HidDeviceTest, RoundTripOfOneReport)
{
    HidDevice device;
    open(device);
    std::array<uint8_t, HidDevice::kReportSize> request{};
    request[0] = 0x07;
    request[1] = 0xF3;
    ASSERT_EQ(device.writeReport(request), 65);

    // Echoes the request back without its leading zero and marks byte 2. readReport drops the id
    // byte again, so reply[i] lines up with request[i], while the returned count of 65 still
    // includes the id byte.
    std::thread firmware([&] {
        const Bytes received = receivePacket(backend_.peer(0), kPeerWaitMs);
        // A device without report ids sends its 64 bytes without one.
        Bytes reply(received.begin() + 1, received.end());
        // received[3] is request[2], because received[0] is the prefixed id.
        reply[2] = 0x02;
        EXPECT_TRUE(sendPacket(backend_.peer(0), reply));
    });
    std::array<uint8_t, HidDevice::kReportSize> reply{};
    EXPECT_EQ(device.readReport(reply), 65);
    firmware.join();
    EXPECT_EQ(reply[0], 0x07);
    EXPECT_EQ(reply[1], 0xF3);
    EXPECT_EQ(reply[2], 0x02);
}

TEST_F(HidDeviceTest, ReadOfAWaitingReportTracesItsBytes)
{
    HidDevice device;
    open(device);
    // The report is queued before the read starts, so the read finds it waiting.
    ASSERT_TRUE(sendPacket(backend_.peer(0), sequence(64, 1)));
    trace_.clear();
    std::array<uint8_t, HidDevice::kReportSize> reply{};
    ASSERT_EQ(device.readReport(reply), 65);

    const auto lines = trace_.lines();
    // When the data is already waiting, the trace has exactly three lines: the header, the hex
    // dump and the length. There is no completion line, unlike in the next test.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(L"读(异步)USB设备 handle=", 0), 0u);
    EXPECT_NE(lines[0].find(L", len=65, timeout=3000\n"), std::wstring::npos);
    // "00" is the id byte the device adds in front of the firmware's 01 02 03 ...
    EXPECT_EQ(lines[1].substr(0, 12), L"00 01 02 03 ");
    EXPECT_EQ(lines[1].size(), 65u * 3);  // 65 pairs, 64 separators, the newline
    EXPECT_EQ(lines[2], L"已读长度为 65\n");
}

TEST_F(HidDeviceTest, ReadThatWaitsTracesTheCompletion)
{
    HidDevice device;
    open(device);
    std::thread firmware([&] {
        // The delay makes the read wait, which is the path that traces "asynchronous read
        // succeed".
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(sendPacket(backend_.peer(0), sequence(64, 0)));
    });
    Bytes buffer(65);
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), kPeerWaitMs), 65);
    firmware.join();
    bool sawCompletion = false;
    for (const auto& line : trace_.lines())
        sawCompletion = sawCompletion || line.rfind(L"asynchronous read succeed : ", 0) == 0;
    EXPECT_TRUE(sawCompletion);
}

TEST_F(HidDeviceTest, NumberedReportsKeepTheirReportIdByte)
{
    // A second backend whose interface uses report ids. The device opened after this guard exists
    // reads from numbered's peer, not from backend_'s.
    SocketPairBackend numbered({{kMousePath, vendorInterface(65, 65, true)}});
    BackendGuard numberedGuard(numbered);
    HidDevice device;
    open(device);
    Bytes report = sequence(65, 0);
    report[0] = 0x05;
    ASSERT_TRUE(sendPacket(numbered.peer(0), report));
    Bytes buffer(65);
    ASSERT_EQ(device.read(buffer.data(), buffer.size(), kShortTimeoutMs), 65);
    // With report ids, the first byte (0x05 here) is kept as sent, and no zero byte is put in
    // front.
    EXPECT_EQ(buffer, report);
}

TEST_F(HidDeviceTest, ReadTimesOutWithZero)
{
    HidDevice device;
    open(device);
    Bytes buffer(65);
    const auto start = Clock::now();
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), kShortTimeoutMs), 0);
    // A time-out returns 0 only after the full time-out has passed.
    EXPECT_GE(elapsedMs(start), kShortTimeoutMs);
    EXPECT_TRUE(trace_.contains(L"超时索引错误(997)\n"));
    EXPECT_TRUE(trace_.contains(L"已读长度为 0\n"));
}

TEST_F(HidDeviceTest, ReadReportGivesUpAfterThreeSeconds)
{
    HidDevice device;
    open(device);
    std::array<uint8_t, HidDevice::kReportSize> reply{};
    const auto start = Clock::now();
    EXPECT_EQ(device.readReport(reply), 0);
    const long elapsed = elapsedMs(start);
    EXPECT_GE(elapsed, HidDevice::kTransferTimeoutMs);
    // readReport uses kTransferTimeoutMs itself. One second of slack absorbs scheduling delays.
    EXPECT_LT(elapsed, HidDevice::kTransferTimeoutMs + 1000);
    EXPECT_TRUE(trace_.contains(L"超时索引错误(997)\n"));
}

TEST_F(HidDeviceTest, TimeOutOfZeroOrLessMovesNothing)
{
    HidDevice device;
    open(device);
    ASSERT_TRUE(sendPacket(backend_.peer(0), sequence(64, 0)));
    Bytes buffer(65);
    // Zero and negative time-outs return 0 without moving data in either direction.
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), 0), 0);
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), -5), 0);
    EXPECT_EQ(device.write(buffer.data(), buffer.size(), 0), 0);
    // A negative write time-out does not wait forever: it writes nothing.
    EXPECT_EQ(device.write(buffer.data(), buffer.size(), -1), 0);
    // A time-out of 50 ms on the peer shows that neither write reached it.
    EXPECT_TRUE(receivePacket(backend_.peer(0), 50).empty());
    // The report sent before is still waiting.
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), kShortTimeoutMs), 65);
}

// One capability case. readCount is what readReport must return, and writtenBytes is the count
// writeReport returns and the size the peer must receive.
struct ClampCase {
    const char* name;
    uint16_t inputLength;
    uint16_t outputLength;
    int readCount;
    size_t writtenBytes;
};

// With length 9, readReport returns 9: the id byte plus 8 data bytes, so reply[7] == 8. A length
// of 0 and a length of 100 both leave the 65-byte request unchanged, so transfers are shortened
// but never enlarged.
const ClampCase kClampCases[] = {
    {"ShorterReportsClamp", 9, 9, 9, 9},
    {"ZeroLeavesTheRequest", 0, 0, 65, 65},
    {"LongerReportsLeaveTheRequest", 100, 100, 65, 65},
};

class CapabilityClamp : public HidDeviceTest, public testing::WithParamInterface<ClampCase> {
protected:
    // The case lengths have to reach the fixture constructor because the backend is built there.
    CapabilityClamp() : HidDeviceTest(vendorInterface(GetParam().inputLength, GetParam().outputLength)) {}
};

TEST_P(CapabilityClamp, LimitsTransfersToTheReportLengths)
{
    const ClampCase& c = GetParam();
    HidDevice device;
    open(device);
    EXPECT_EQ(device.capabilities().inputReportByteLength, c.inputLength);

    ASSERT_TRUE(sendPacket(backend_.peer(0), sequence(64, 1)));
    std::array<uint8_t, HidDevice::kReportSize> reply{};
    EXPECT_EQ(device.readReport(reply), c.readCount);
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(reply[c.readCount - 2], c.readCount - 1);  // the last byte asked for arrived

    std::array<uint8_t, HidDevice::kReportSize> request{};
    EXPECT_EQ(device.writeReport(request), static_cast<int>(c.writtenBytes));
    EXPECT_EQ(receivePacket(backend_.peer(0), kPeerWaitMs).size(), c.writtenBytes);
}

// Uses each case's name as the test name suffix.
INSTANTIATE_TEST_SUITE_P(Lengths, CapabilityClamp, testing::ValuesIn(kClampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidDeviceTest, TwoReadsExcludeEachOtherEvenOnTwoDevices)
{
    HidDevice first;
    HidDevice second;
    open(first, kMousePath);
    open(second, kOtherMousePath);
    const auto start = Clock::now();
    auto readOn = [](HidDevice& device) {
        Bytes buffer(65);
        return device.read(buffer.data(), buffer.size(), kShortTimeoutMs);
    };
    // Both reads start together on different devices and each times out after kShortTimeoutMs.
    auto a = std::async(std::launch::async, readOn, std::ref(first));
    auto b = std::async(std::launch::async, readOn, std::ref(second));
    EXPECT_EQ(a.get(), 0);
    EXPECT_EQ(b.get(), 0);
    // Together they take at least twice the time-out. The reads exclude each other across
    // HidDevice instances, not per device.
    EXPECT_GE(elapsedMs(start), 2 * kShortTimeoutMs);
}

TEST_F(HidDeviceTest, WriteIsNotBlockedByARunningRead)
{
    HidDevice device;
    open(device);
    // A read that will wait up to the full transfer time-out.
    auto pendingRead = std::async(std::launch::async, [&] {
        Bytes buffer(65);
        return device.read(buffer.data(), buffer.size(), HidDevice::kTransferTimeoutMs);
    });
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    std::array<uint8_t, HidDevice::kReportSize> request{};
    EXPECT_EQ(device.writeReport(request), 65);
    // The write must finish long before the pending read's time-out would have let it through.
    EXPECT_LT(elapsedMs(start), kAtOnceMs);
    // Let the read finish: the device answers.
    EXPECT_EQ(receivePacket(backend_.peer(0), kPeerWaitMs).size(), 65u);
    // The reply lets the pending read return 65 instead of timing out.
    ASSERT_TRUE(sendPacket(backend_.peer(0), sequence(64, 0)));
    EXPECT_EQ(pendingRead.get(), 65);
}

TEST_F(HidDeviceTest, OpeningAnOpenDeviceClosesTheOldDescriptor)
{
    HidDevice device;
    open(device, kMousePath);
    open(device, kOtherMousePath);
    // Reopening closes the first descriptor, which the first peer sees as a hang-up.
    EXPECT_TRUE(peerSeesHangUp(backend_.peer(0), kPeerWaitMs));
    std::array<uint8_t, HidDevice::kReportSize> request{};
    EXPECT_EQ(device.writeReport(request), 65);
    EXPECT_EQ(receivePacket(backend_.peer(1), kPeerWaitMs).size(), 65u);
    // Both opens reached the backend, in order.
    EXPECT_EQ(backend_.openedNodes(), (std::vector<std::string>{"sock:mouse", "sock:other"}));
}

TEST_F(HidDeviceTest, PeerGoingAwayEndsAReadAtOnce)
{
    HidDevice device;
    open(device);
    auto pendingRead = std::async(std::launch::async, [&] {
        Bytes buffer(65);
        return device.read(buffer.data(), buffer.size(), HidDevice::kTransferTimeoutMs);
    });
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    // Closing the peer's end must wake the read with 0 right away, not after kTransferTimeoutMs.
    backend_.closePeer(0);
    EXPECT_EQ(pendingRead.get(), 0);
    EXPECT_LT(elapsedMs(start), kAtOnceMs);
}

TEST_F(HidDeviceTest, WriteToAVanishedPeerFailsWithoutSignal)
{
    HidDevice device;
    open(device);
    backend_.closePeer(0);
    std::array<uint8_t, HidDevice::kReportSize> request{};
    // A write to a closed peer reports 0 bytes and traces a length of 0.
    EXPECT_EQ(device.writeReport(request), 0);
    EXPECT_TRUE(trace_.contains(L"已写长度为 0\n"));
}

TEST_F(HidDeviceTest, CloseDuringAReadWakesItAndThenClosesTheDescriptor)
{
    HidDevice device;
    open(device);
    auto pendingRead = std::async(std::launch::async, [&] {
        Bytes buffer(65);
        return device.read(buffer.data(), buffer.size(), HidDevice::kTransferTimeoutMs);
    });
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    // close is called from another thread while the read waits. It must wake the read first and
    // only then close the descriptor.
    device.close();
    EXPECT_EQ(pendingRead.get(), 0);
    EXPECT_LT(elapsedMs(start), kAtOnceMs);
    EXPECT_TRUE(peerSeesHangUp(backend_.peer(0), kPeerWaitMs));
    Bytes buffer(65);
    // After close, read returns 0 without a working descriptor.
    EXPECT_EQ(device.read(buffer.data(), buffer.size(), kShortTimeoutMs), 0);
}

TEST_F(HidDeviceTest, AbortEventEndsAReadAndIsReset)
{
    HidDevice device;
    open(device);
    // Non-blocking, so the zero-time-out poll below can never block.
    const int abortEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(abortEvent, 0);
    auto pendingRead = std::async(std::launch::async, [&] {
        Bytes buffer(65);
        return device.read(buffer.data(), buffer.size(), HidDevice::kTransferTimeoutMs, abortEvent);
    });
    std::this_thread::sleep_for(50ms);
    const uint64_t one = 1;
    // Writing 1 to the counter makes the eventfd readable, which signals the abort.
    ASSERT_EQ(::write(abortEvent, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    EXPECT_EQ(pendingRead.get(), 0);

    pollfd event{abortEvent, POLLIN, 0};
    // The read drained the counter, so the event is no longer readable and can be reused for the
    // next read.
    EXPECT_EQ(::poll(&event, 1, 0), 0) << "the abort event was left signalled";
    wchar_t expected[32];
    // The fd is traced in hex, padded to four digits; fd 7 gives "read abort : 0007".
    std::swprintf(expected, std::size(expected), L"read abort : %04x", static_cast<unsigned>(abortEvent));
    EXPECT_TRUE(trace_.contains(expected));
    ::close(abortEvent);
}

TEST_F(HidDeviceTest, WriteWaitsForRoomAndTimesOut)
{
    HidDevice device;
    open(device);
    // The peer reads nothing: its queue fills up and a write has to wait.
    Bytes report(65);
    // The bound only keeps a broken socket from looping forever.
    constexpr int kMaxQueuedReports = 100000;
    int accepted = 0;
    // Each write waits at most 50 ms. The first one that finds no room returns less than 65 and
    // ends the loop.
    while (accepted < kMaxQueuedReports && device.write(report.data(), report.size(), 50) == 65)
        ++accepted;
    ASSERT_LT(accepted, kMaxQueuedReports);
    EXPECT_GT(accepted, 0);
    // The write time-out line carries no number, unlike the read's.
    EXPECT_TRUE(trace_.contains(L"超时索引错误\n"));

    // Room appears while the next write waits (the device takes its queue):
    // the write completes.
    trace_.clear();
    std::thread firmware([&] {
        std::this_thread::sleep_for(50ms);
        int drained = 0;
        // A peer wait of 0 returns an empty packet once the queue is empty.
        while (!receivePacket(backend_.peer(0), 0).empty())
            ++drained;
        // The waiting write may land while the queue drains.
        EXPECT_GE(drained, accepted);
    });
    // This write waits until the firmware thread drains the queue, then completes.
    EXPECT_EQ(device.write(report.data(), report.size(), kPeerWaitMs), 65);
    firmware.join();
    bool sawCompletion = false;
    for (const auto& line : trace_.lines())
        sawCompletion = sawCompletion || line.rfind(L"asynchronous write succeed : ", 0) == 0;
    EXPECT_TRUE(sawCompletion);
}

TEST_F(HidDeviceTest, WriteTraceLines)
{
    HidDevice device;
    open(device);
    trace_.clear();
    std::array<uint8_t, HidDevice::kReportSize> request{};
    ASSERT_EQ(device.writeReport(request), 65);
    const auto lines = trace_.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The write trace is a header with handle, length and time-out, then a progress line, then the
    // written length.
    EXPECT_EQ(lines[0].rfind(L"写(异步)USB设备 handle=", 0), 0u);
    EXPECT_NE(lines[0].find(L", len=65, timeout=3000\n"), std::wstring::npos);
    EXPECT_EQ(lines[1], L"正在写入... 65\n");
    EXPECT_EQ(lines[2], L"已写长度为 65\n");
}

TEST_F(HidDeviceTest, FailedOpenKeepsTheInvalidHandleUntilClose)
{
    HidDevice device;
    // Makes the backend refuse the open, so the device keeps an invalid handle.
    backend_.setOpenFails(true);
    EXPECT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kMousePath), 0);
    // The invalid handle is traced as ffffffff.
    EXPECT_TRUE(trace_.contains(L"open dev: ffffffff\n"));

    trace_.clear();
    std::array<uint8_t, HidDevice::kReportSize> report{};
    const auto start = Clock::now();
    EXPECT_EQ(device.readReport(report), 0);
    EXPECT_EQ(device.writeReport(report), 0);
    // Transfers on the invalid handle fail at once instead of waiting for the time-out.
    EXPECT_LT(elapsedMs(start), kAtOnceMs);
    // Transfers on the invalid handle are attempted and fail.
    const auto lines = trace_.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(L"handle=ffffffff"), std::wstring::npos);
    EXPECT_TRUE(trace_.contains(L"已读长度为 0\n"));
    EXPECT_TRUE(trace_.contains(L"已写长度为 0\n"));

    // Closed, nothing is attempted at all.
    device.close();
    trace_.clear();
    EXPECT_EQ(device.readReport(report), 0);
    EXPECT_EQ(device.writeReport(report), 0);
    // After close, transfers return 0 without even tracing an attempt.
    EXPECT_TRUE(trace_.lines().empty());
}

TEST_F(HidDeviceTest, NullPathOpensNothing)
{
    HidDevice device;
    EXPECT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, nullptr), 0);
    EXPECT_TRUE(backend_.openedNodes().empty());
}

struct AccessCase {
    const char* name;
    uint32_t flags;
    HidNodeAccess access;
};

// Only the top byte decides the access; the low bits differ from case to case. For example,
// 0x80000001 has top byte 0x80, which maps to read.
const AccessCase kAccessCases[] = {
    {"ReadAndWrite", 0xC0000003, HidNodeAccess::readWrite},
    {"ReadOnly", 0x80000001, HidNodeAccess::read},
    {"WriteOnly", 0x40000002, HidNodeAccess::write},
    {"QueryOnly", 0x00000003, HidNodeAccess::none},
};

class AccessFlags : public HidDeviceTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(AccessFlags, TopByteSelectsTheAccess)
{
    HidDevice device;
    ASSERT_EQ(device.openDeviceByPath(GetParam().flags, kMousePath), 1);
    ASSERT_EQ(backend_.openedAccess().size(), 1u);
    EXPECT_EQ(backend_.openedAccess()[0], GetParam().access);
}

INSTANTIATE_TEST_SUITE_P(Flags, AccessFlags, testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidDeviceTest, CapabilitiesAreZeroUntilOpened)
{
    HidDevice device;
    // Before any open, the capabilities are all zero.
    EXPECT_EQ(device.capabilities().inputReportByteLength, 0);
    EXPECT_EQ(device.capabilities().usagePage, 0);
    open(device);
    EXPECT_EQ(device.capabilities().inputReportByteLength, 65);
    EXPECT_EQ(device.capabilities().usagePage, 0xFF00);
}

TEST_F(HidDeviceTest, FeatureReportsWithAReportId)
{
    HidDevice device;
    open(device);
    // The backend answers a feature request with these bytes, the first being the report id.
    backend_.setFeatureAnswer({0x03, 0xAA, 0xBB, 0xCC});
    uint8_t answer[3] = {};
    // getFeature with an id sends a request of id plus 3 bytes (4 in all), copies the answer after
    // the id into the buffer and returns 1.
    EXPECT_EQ(device.getFeature(0x03, answer, sizeof answer), 1);
    EXPECT_EQ(answer[0], 0xAA);
    EXPECT_EQ(answer[2], 0xCC);

    const uint8_t setting[2] = {0x11, 0x22};
    EXPECT_EQ(device.setFeature(0x04, setting, sizeof setting), 1);

    const auto requests = backend_.featureRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].size(), 4u);
    EXPECT_EQ(requests[0][0], 0x03);
    // setFeature with an id puts the id in front of the data: {0x04, 0x11, 0x22}.
    EXPECT_EQ(requests[1], (Bytes{0x04, 0x11, 0x22}));
}

TEST_F(HidDeviceTest, PlainFeatureReportsPassTheBufferThrough)
{
    HidDevice device;
    open(device);
    const uint8_t setting[3] = {0x00, 0x01, 0x02};
    // The overloads without an id send the buffer exactly as given.
    EXPECT_EQ(device.setFeature(setting, sizeof setting), 1);
    uint8_t buffer[3] = {0x00};
    // A zero size or a null buffer returns 0, and no request reaches the backend.
    EXPECT_EQ(device.getFeature(buffer, 0), 0);
    EXPECT_EQ(device.getFeature(nullptr, 3), 0);
    const auto requests = backend_.featureRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Bytes{0x00, 0x01, 0x02}));
}

TEST_F(HidDeviceTest, FeatureReportsNeedAnOpenDevice)
{
    HidDevice device;
    uint8_t buffer[4] = {};
    EXPECT_EQ(device.getFeature(buffer, sizeof buffer), 0);
    EXPECT_EQ(device.setFeature(0x01, buffer, sizeof buffer), 0);
    // Without an open device, neither call issues a request.
    EXPECT_TRUE(backend_.featureRequests().empty());
}

TEST_F(HidDeviceTest, OutputAndInputReportCallsTransferNothing)
{
    HidDevice device;
    open(device);
    uint8_t buffer[65] = {};
    EXPECT_EQ(device.setOutputReport(buffer, sizeof buffer), 0);
    EXPECT_EQ(device.getInputReport(buffer, sizeof buffer), 0);
    // Both calls return 0, and the peer receives nothing within 50 ms.
    EXPECT_TRUE(receivePacket(backend_.peer(0), 50).empty());
}

TEST_F(HidDeviceTest, OpenByIdsTakesTheFirstMatchAndItsReleaseNumber)
{
    HidDevice device;
    const int32_t products[] = {0x3c4d};
    uint16_t release = 0;
    // The first path whose attributes match is opened, and its release number 0x0105 is written
    // through the pointer.
    EXPECT_EQ(device.openDeviceByIds(0x1a2b, 1, products, 1, -1, &release, HidDevice::kApplicationAccessFlags), 1);
    EXPECT_EQ(release, 0x0105);
    EXPECT_EQ(backend_.openedNodes(), (std::vector<std::string>{"sock:mouse"}));
}

TEST_F(HidDeviceTest, OpenByIdWithProductZeroAcceptsAnyProduct)
{
    HidDevice device;
    // Product 0 matches any product, so the first path, kMousePath, is opened.
    EXPECT_EQ(device.openDeviceById(0x1a2b, 0, 1, -1), 1);
    EXPECT_EQ(backend_.openedNodes(), (std::vector<std::string>{"sock:mouse"}));
}

TEST_F(HidDeviceTest, OpenByIdWithoutMatchOpensNothing)
{
    HidDevice device;
    EXPECT_EQ(device.openDeviceById(0x1a2b, 0x9999, 1, -1), 0);
    EXPECT_EQ(device.openDeviceById(0x1a2b, 0x3c4d, 0, -1), 0);
    // An unknown product and the second call's arguments both fail, and no node is opened.
    EXPECT_TRUE(backend_.openedNodes().empty());
}

}  // namespace
