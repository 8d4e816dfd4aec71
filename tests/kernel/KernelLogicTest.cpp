// The device logic against the simulated mouse made through uhid, with the
// kernel's hidraw nodes and uevents between them: the read on connection, a
// mode change, a macro download, a factory reset during which the mouse drops
// off and comes back, and an unplug in the middle of the macro-table read.

#include "GuestHarness.h"

#include "hid/HidPath.h"
#include "mouse/MacroEncoding.h"
#include "sim/MouseFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace guest {
namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kConnectRead{"07 F9", "07 F3", "07 F6", "07 F4", "07 F5", "07 F7"};
constexpr std::size_t kMacroTableReplies = 48;

// Records every value a page member is notified of.
class ConnectionRecorder {
public:
    void onChange(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
    {
        std::lock_guard lock(mutex_);
        values_.push_back(data != nullptr && index < length ? data[index] : -1);
    }

    std::vector<int> values() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> values_;
};

// Replies sent between host requests `from` and `to` (indices among the requests).
std::size_t repliesBetween(const std::vector<WireRecord>& wire, std::size_t from, std::size_t to)
{
    const std::vector<WireRecord> requests = recordsFrom(wire, WireDirection::HostToDevice);
    return static_cast<std::size_t>(std::count_if(wire.begin(), wire.end(), [&](const WireRecord& record) {
        return record.direction == WireDirection::DeviceToHost &&
               record.milliseconds >= requests.at(from).milliseconds &&
               record.milliseconds <= requests.at(to).milliseconds;
    }));
}

double requestGapMs(const std::vector<WireRecord>& wire, std::size_t from, std::size_t to)
{
    const std::vector<WireRecord> requests = recordsFrom(wire, WireDirection::HostToDevice);
    return requests.at(to).milliseconds - requests.at(from).milliseconds;
}

FirmwareState mouseInMode(int mode)
{
    FirmwareState state = factoryFirmwareState(kMouseIdentity.firmwareVersion);
    state.currentMode = mode;
    return state;
}

struct ConnectCase {
    const char* name;
    MouseBus bus;
    MouseTopology topology;
};

class GuestConnectRead : public ::testing::TestWithParam<ConnectCase> {};

// With stray keyboard, consumer-control and pointer input ahead of every reply.
TEST_P(GuestConnectRead, ReadsEverythingAndFollowsWithTheModeNotification)
{
    GuestHarness harness(GetParam().bus, GetParam().topology, true);
    ASSERT_TRUE(harness.ready());
    ASSERT_TRUE(harness.mouse().setFirmwareState(mouseInMode(2)));

    harness.startUp();

    const std::vector<WireRecord> wire = harness.wire();
    std::vector<std::string> expected = kConnectRead;
    expected.insert(expected.end(), {"07 FA 03", "07 F5", "07 F7"});
    ASSERT_EQ(hostRequests(wire), expected);
    EXPECT_EQ(repliesBetween(wire, 2, 3), kMacroTableReplies);
    EXPECT_GE(requestGapMs(wire, 6, 7), 50.0);
    EXPECT_EQ(harness.page().connectionState.current(), 1);
    EXPECT_EQ(harness.page().versionText.current(), L"version: v0105");
    EXPECT_EQ(harness.page().mode.current(), 2);
}

INSTANTIATE_TEST_SUITE_P(Buses, GuestConnectRead,
                         ::testing::Values(ConnectCase{"UhidComposite", MouseBus::uhid, MouseTopology::composite},
                                           ConnectCase{"UhidSingleCollection", MouseBus::uhid,
                                                       MouseTopology::singleCollection},
                                           ConnectCase{"SocketPairComposite", MouseBus::socketPair,
                                                       MouseTopology::composite},
                                           ConnectCase{"SocketPairSingleCollection", MouseBus::socketPair,
                                                       MouseTopology::singleCollection}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each runs with both topologies and stray input ahead of every reply.
class KernelLogic : public ::testing::TestWithParam<MouseTopology> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.ready());
        harness.startUp();
        ASSERT_EQ(harness.page().connectionState.current(), 1);
        harness.clearWire();
    }

    GuestHarness harness{MouseBus::uhid, GetParam(), true};
};

TEST_P(KernelLogic, AModeChangeSwitchesTheMouseAndReadsTheLightAfterThePause)
{
    harness.page().mode.setCurrentValue(1, 0, false, false);
    harness.settle();

    const std::vector<WireRecord> wire = harness.wire();
    ASSERT_EQ(hostRequests(wire), (std::vector<std::string>{"07 FA 02", "07 F5", "07 F7"}));
    EXPECT_GE(requestGapMs(wire, 0, 1), 50.0);
    EXPECT_EQ(harness.mouse().firmwareState().currentMode, 1);
}

TEST_P(KernelLogic, EveryPageWriteSendsExactlyItsRequestsAndTheMouseTakesThem)
{
    PageMembers& page = harness.page();
    page.dpi.current().level = 7;
    page.dpi.notifyOthers(0, false);
    harness.settle();
    page.dpi.current().red = 0x10;
    page.dpi.current().green = 0x20;
    page.dpi.current().blue = 0x30;
    page.dpi.notifyOthers(0, true);
    harness.settle();
    page.light.current().speed = 4;
    page.light.notifyOthers(0, false);
    harness.settle();
    page.dpiStage.setCurrentValue(2, 0, false, false);
    harness.settle();
    page.effectIndex.setCurrentValue(5, 1, true, false);
    harness.settle();

    EXPECT_EQ(hostRequests(harness.wire()),
              (std::vector<std::string>{"07 FB 70 FF", "07 FB 70 10 20 30",
                                        "07 FC 00 03 04 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF",
                                        "07 FB 02 FF", "07 F4",
                                        "07 FC 05 03 04 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF", "07 F5"}));
    const FirmwareState state = harness.mouse().firmwareState();
    EXPECT_EQ(state.dpiStages[0], (DpiDat{7, 0x10, 0x20, 0x30, 0}));
    EXPECT_EQ(state.modes[0].effects[0].speed, 4);
    EXPECT_EQ(state.currentDpiStage, 2);
    EXPECT_EQ(state.modes[0].selectedEffect, 5);
    EXPECT_EQ(page.dpiStage.current(), 2);
    EXPECT_EQ(page.effectIndex.current(), 5);
}

TEST_P(KernelLogic, AMacroDownloadWritesEveryHalfThenBindsTheButton)
{
    RecordGroup group;
    group.code = 1;
    group.items = {MacroItem{0x41, 0, 100, L"A"}, MacroItem{0x41, 1, 100, L"A"}};
    constexpr int kMacroParam = 1;
    harness.page().buttonAssignment.setCurrent(group, kMacroParam, false, false);
    harness.settle();

    const std::vector<WireRecord> wire = harness.wire();
    const std::vector<std::string> requests = hostRequests(wire);
    ASSERT_EQ(requests.size(), 2 * 24 + 2);
    for (std::size_t half = 0; half < 48; ++half) {
        const MouseReport& report = recordsFrom(wire, WireDirection::HostToDevice)[half].bytes;
        EXPECT_EQ(report[1], static_cast<uint8_t>(MouseCommand::WriteMacroHalf)) << "half " << half;
        EXPECT_EQ(report[2], half);
    }
    EXPECT_GE(requestGapMs(wire, 0, 1), 100.0);
    // Button 1 of mode 0 gets slot 1.
    EXPECT_EQ(requests[48], "07 FE 02 02");
    EXPECT_EQ(requests[49], "07 F7");

    const FirmwareState state = harness.mouse().firmwareState();
    EXPECT_EQ(state.macroSlots[1], encodeMacro(group, MacroKeyMode::TranslateToUsage));
    EXPECT_EQ(state.buttons[0][1].boundSlotPlusOne, 2);
    EXPECT_NE(harness.page().statusBytes.data()[1], 0) << "the status read shows button 1 assigned";
}

TEST_P(KernelLogic, AFactoryResetDropsTheMouseOffAndReadsItAgainWhenItComesBack)
{
    harness.mouse().setRestartTiming(100ms, 300ms);
    ConnectionRecorder connection;
    harness.page().connectionState.bind(&connection, &ConnectionRecorder::onChange, false);
    const std::size_t noticesBefore = harness.ui().notices().size();

    harness.page().factoryRestore.setCurrentValue(1, 0, false, true);
    // Removal and arrival of every listed interface.
    ASSERT_TRUE(harness.ui().waitForNotices(noticesBefore + 2 * listedInterfaceCount(GetParam()), 5s));
    ASSERT_TRUE(harness.waitForConnectionState(1));

    EXPECT_EQ(connection.values(), (std::vector<int>{0, 1}));
    const std::vector<std::string> requests = hostRequests(harness.wire());
    ASSERT_GE(requests.size(), 1 + kConnectRead.size());
    EXPECT_EQ(requests.front(), "07 F8");
    const auto readAgain = requests.end() - static_cast<std::ptrdiff_t>(kConnectRead.size());
    EXPECT_EQ(std::vector<std::string>(readAgain, requests.end()), kConnectRead);
    EXPECT_EQ(harness.mouse().firmwareState(), factoryFirmwareState(kMouseIdentity.firmwareVersion));
}

INSTANTIATE_TEST_SUITE_P(Topologies, KernelLogic,
                         ::testing::Values(MouseTopology::composite, MouseTopology::singleCollection),
                         [](const auto& info) {
                             return std::string(info.param == MouseTopology::composite ? "Composite"
                                                                                       : "SingleCollection");
                         });

// A replug through the kernel gives a removal and an arrival per listed
// interface and collection; the mouse is read once, on one descriptor, with
// any collection allowed or the vendor collection's number configured.
class KernelReplug : public ::testing::TestWithParam<int> {};

TEST_P(KernelReplug, ReadsTheMouseOnceOnOneDescriptor)
{
    GuestHarness harness(MouseBus::uhid, MouseTopology::composite, true, GetParam());
    ASSERT_TRUE(harness.ready());
    ASSERT_TRUE(harness.mouse().setFirmwareState(mouseInMode(2)));
    harness.startUp();
    ASSERT_EQ(harness.page().connectionState.current(), 1);
    const std::size_t noticesBefore = harness.ui().notices().size();
    harness.clearWire();

    harness.mouse().unplug();
    ASSERT_TRUE(harness.ui().waitForNotices(noticesBefore + listedInterfaceCount(MouseTopology::composite), 5s));
    ASSERT_TRUE(harness.waitForConnectionState(0));
    harness.mouse().plug();
    ASSERT_TRUE(harness.ui().waitForNotices(noticesBefore + 2 * listedInterfaceCount(MouseTopology::composite), 5s));
    ASSERT_TRUE(harness.waitForConnectionState(1));

    // In mode 2 already: the read finds nothing to switch.
    EXPECT_EQ(hostRequests(harness.wire()), kConnectRead);
    EXPECT_EQ(harness.mouse().openConnectionCount(), 1u);
    EXPECT_EQ(harness.page().mode.current(), 2);
    EXPECT_EQ(harness.page().versionText.current(), L"version: v0105");
}

INSTANTIATE_TEST_SUITE_P(Configurations, KernelReplug, ::testing::Values(-1, kDefaultVendorCollection),
                         [](const auto& info) {
                             return info.param < 0 ? std::string("AnyCollection")
                                                   : "Collection" + std::to_string(info.param);
                         });

TEST(KernelLogicUnplug, InTheMiddleOfTheMacroTableReadEndsDisconnectedAndReconnectsOnReplug)
{
    GuestHarness harness(MouseBus::uhid);
    ASSERT_TRUE(harness.ready());
    // GetVersion and GetMode with their replies, the table request, then 15 of its 48 replies.
    constexpr std::uint64_t kUnplugTransfer = 20;
    harness.mouse().resetTransferCount();
    harness.mouse().unplugAtTransfer(kUnplugTransfer);

    const auto start = Clock::now();
    harness.startUp();
    ASSERT_TRUE(harness.waitForConnectionState(0));
    const double disconnectedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    const std::vector<WireRecord> wire = harness.wire();
    const std::vector<std::string> requests = hostRequests(wire);
    ASSERT_EQ(requests.size(), 3u) << "nothing reaches a mouse that is gone";
    EXPECT_EQ(requests[2], "07 F6");
    EXPECT_LT(recordsFrom(wire, WireDirection::DeviceToHost).size(), 2 + kMacroTableReplies);
    // The table read waiting for its next reply ends with the device; waiting
    // out its time-out would take 3 s.
    EXPECT_LT(disconnectedMs, 2500.0);

    harness.clearWire();
    harness.mouse().plug();
    ASSERT_TRUE(harness.waitForConnectionState(1));
    EXPECT_EQ(hostRequests(harness.wire()), kConnectRead);
    EXPECT_EQ(recordsFrom(harness.wire(), WireDirection::DeviceToHost).size(), 2 + kMacroTableReplies + 3);
}

}  // namespace
}  // namespace guest

namespace guest {
namespace {

// The hidraw node of the mouse's configuration interface.
std::string configurationNode()
{
    for (const std::wstring& path : listedPaths(kMouseIdentity.vendorId, kMouseIdentity.productId))
        if (path.find(L"&mi_01") != std::wstring::npos)
            return hidPathNode(path);
    return {};
}

// Opens `node` and counts the input reports it reads until the node has been
// quiet for a second; writes the count to `result`. Runs in a forked child:
// only plain system calls.
[[noreturn]] void readUntilQuiet(const std::string& node, int ready, int result)
{
    const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
    const char opened = fd >= 0 ? 1 : 0;
    static_cast<void>(::write(ready, &opened, 1));
    std::uint32_t count = 0;
    std::uint8_t buffer[256];
    pollfd entry{fd, POLLIN, 0};
    while (fd >= 0 && ::poll(&entry, 1, 1000) == 1 && ::read(fd, buffer, sizeof buffer) > 0)
        ++count;
    static_cast<void>(::write(result, &count, sizeof count));
    ::_exit(0);
}

// hidraw hands every input report to every descriptor open on the node: a
// second process reading it while the tool connects sees the tool's replies
// and the other collections' input, yet takes none of them away from the tool.
TEST(KernelTwoReaders, ASecondProcessReadingTheNodeLeavesTheConnectionReadExact)
{
    GuestHarness harness(MouseBus::uhid, MouseTopology::composite, true);
    ASSERT_TRUE(harness.ready());
    ASSERT_TRUE(harness.mouse().setFirmwareState(mouseInMode(2)));
    const std::string node = configurationNode();
    ASSERT_FALSE(node.empty());
    int ready[2];
    int result[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(result, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        readUntilQuiet(node, ready[1], result[1]);
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1) << "the second reader could not open " << node;

    harness.startUp();

    std::vector<std::string> expected = kConnectRead;
    expected.insert(expected.end(), {"07 FA 03", "07 F5", "07 F7"});
    EXPECT_EQ(hostRequests(harness.wire()), expected);
    EXPECT_EQ(harness.page().versionText.current(), L"version: v0105");
    EXPECT_EQ(harness.page().mode.current(), 2);
    std::uint32_t seen = 0;
    EXPECT_EQ(::read(result[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1], result[0], result[1]})
        ::close(fd);
    // Every reply (53 + 3 after the mode switch), each with stray input ahead of it on
    // this node (the keyboard and consumer reports; the pointer's go elsewhere).
    const std::size_t replies = recordsFrom(harness.wire(), WireDirection::DeviceToHost).size();
    EXPECT_GE(seen, replies);
    reportFigure("input reports a second reader saw on the node during the connection read", seen, "reports");
}

}  // namespace
}  // namespace guest
