/*
 * Exercises SimulatedHidBackend the way the host's HID layer sees it. Mice added to a backend are
 * listed by interface path and queried for attributes and capabilities. They are opened as "sim:N"
 * nodes whose descriptors read and write like a device, and their plugging, unplugging and resets
 * are reported through notice sources. Each test builds its own backend, so node numbering starts
 * at sim:0 every time. The helpers turn readiness polling and notice draining into plain values
 * that assertions can compare.
 */
#include "sim/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Its path is kMousePath: vendor and product ids in lowercase four-digit hex, the interface number
// as mi_01, and sim:0 because it is added first.
constexpr SimulatedMouseIdentity kMouse{
    .vendorId = 0x1A2B, .productId = 0x3C4D, .interfaceNumber = 1, .releaseNumber = 0x0210, .firmwareVersion = 0x0105,
    .topology = MouseTopology::singleCollection};
// Release and firmware are left out; only the ids and interface number reach its path, which ends
// in sim:1 when it is added second.
constexpr SimulatedMouseIdentity kOtherMouse{
    .vendorId = 0x0ABC, .productId = 0x0DEF, .interfaceNumber = 2, .topology = MouseTopology::singleCollection};
const std::wstring kMousePath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#sim:0";

// True only when poll reports exactly one ready descriptor before the timeout. A poll error (-1)
// and a timeout (0) both give false, and a zero timeout checks readiness without waiting.
bool pollsReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd waiter{fd, POLLIN, 0};
    return ::poll(&waiter, 1, static_cast<int>(timeout.count())) == 1;
}

// Notices as (arrived, path) pairs, which compare and print.
using Notice = std::pair<bool, std::wstring>;

// Reads until nextNotice comes back empty, so nothing is left pending and a poll right afterwards
// finds the descriptor unreadable.
std::vector<Notice> drain(HidNoticeSource& source)
{
    std::vector<Notice> notices;
    while (auto notice = source.nextNotice())
        notices.emplace_back(notice->arrived, notice->path);
    return notices;
}

// Unplugging drops a path from the list without renumbering the others, and plugging it back
// restores the original order rather than appending it.
TEST(SimulatedHidBackend, ListsPluggedMiceInTheOrderTheyWereAdded)
{
    SimulatedHidBackend backend;
    SimulatedMouse& first = backend.addMouse(kMouse);
    backend.addMouse(kOtherMouse);
    const std::vector<std::wstring> expected = {kMousePath, L"\\\\?\\hid#vid_0abc&pid_0def&mi_02#sim:1"};
    EXPECT_EQ(backend.listInterfacePaths(), expected);
    EXPECT_EQ(backend.pathOf(first), kMousePath);

    first.unplug();
    EXPECT_EQ(backend.listInterfacePaths(), std::vector<std::wstring>{expected[1]});
    first.plug();
    EXPECT_EQ(backend.listInterfacePaths(), expected);
}

// A nonzero collectionNumber inserts "&col" and two digits before the sim suffix, so 2 becomes
// col02.
TEST(SimulatedHidBackend, ANamedCollectionAppearsInThePath)
{
    SimulatedHidBackend backend;
    SimulatedMouseIdentity identity = kMouse;
    identity.collectionNumber = 2;
    backend.addMouse(identity);
    EXPECT_EQ(backend.listInterfacePaths(),
              std::vector<std::wstring>{L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01&col02#sim:0"});
}

TEST(SimulatedHidBackend, QueryGivesIdsReleaseAndAVendorCollectionOf64ByteReports)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse);
    const HidInterfaceQuery query = backend.queryInterface(kMousePath);
    ASSERT_TRUE(query.details.has_value());
    EXPECT_GE(query.handle, 0);
    EXPECT_EQ(query.details->attributes.vendorId, 0x1A2B);
    EXPECT_EQ(query.details->attributes.productId, 0x3C4D);
    EXPECT_EQ(query.details->attributes.versionNumber, 0x0210);
    EXPECT_EQ(query.details->caps.usagePage, 0xFF00);
    EXPECT_EQ(query.details->caps.usage, 0x0001);
    // 65 bytes is the leading report-ID byte plus the 64-byte report that the descriptor test
    // reads back.
    EXPECT_EQ(query.details->caps.inputReportByteLength, 65);
    EXPECT_EQ(query.details->caps.outputReportByteLength, 65);
    EXPECT_EQ(query.details->caps.featureReportByteLength, 0);
    // No report IDs are used, which is why every transfer starts with a zero report-ID byte.
    EXPECT_FALSE(query.details->reportIdsUsed);
}

// An unplugged mouse and an index that was never added both give no details and a handle of -1.
TEST(SimulatedHidBackend, QueryOfAnAbsentMouseGivesNothing)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse).unplug();
    const HidInterfaceQuery unplugged = backend.queryInterface(kMousePath);
    EXPECT_FALSE(unplugged.details.has_value());
    EXPECT_EQ(unplugged.handle, -1);
    EXPECT_FALSE(backend.queryInterface(L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#sim:7").details.has_value());
}

TEST(SimulatedHidBackend, OpeningANodeGivesADescriptorServedByTheFirmware)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse);
    // openNode takes only the node name, the part after the last '#', not the whole interface
    // path.
    const int fd = backend.openNode("sim:0", HidNodeAccess::readWrite);
    ASSERT_GE(fd, 0);
    std::array<std::uint8_t, 65> transfer{};
    const MouseReport request = makeGetVersionRequest();
    // Byte 0 stays zero as the report ID and the request fills the next 64 bytes, so the write is
    // 65 bytes while the read returns the bare 64-byte reply.
    std::copy(request.begin(), request.end(), transfer.begin() + 1);
    ASSERT_EQ(::write(fd, transfer.data(), transfer.size()), 65);
    ASSERT_TRUE(pollsReadable(fd, 1000ms));
    MouseReport reply{};
    EXPECT_EQ(::read(fd, reply.data(), reply.size()), 64);
    EXPECT_EQ(decodeVersionReply(reply), 0x0105);
    ::close(fd);
}

struct BadNodeCase {
    const char* name;
    const char* node;
    int error;
};

// Lets gtest print a case by its name instead of dumping the raw struct.
void PrintTo(const BadNodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimulatedBadNodes : public ::testing::TestWithParam<BadNodeCase> {};

TEST_P(SimulatedBadNodes, DoNotOpen)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse);
    errno = 0;
    EXPECT_EQ(backend.openNode(GetParam().node, HidNodeAccess::readWrite), -1);
    EXPECT_EQ(errno, GetParam().error);
}

// Every malformed or unknown node name fails with ENOENT, including leading-zero hex, signs,
// overflowing digits, kernel paths and the empty name; only a known but unplugged mouse gives
// ENODEV, as the next test shows.
INSTANTIATE_TEST_SUITE_P(SimulatedHidBackend, SimulatedBadNodes,
                         ::testing::Values(BadNodeCase{"UnknownNumber", "sim:1", ENOENT},
                                           BadNodeCase{"NoNumber", "sim:", ENOENT},
                                           BadNodeCase{"TrailingText", "sim:0x", ENOENT},
                                           BadNodeCase{"Negative", "sim:-1", ENOENT},
                                           BadNodeCase{"HugeNumber", "sim:99999999999999999999999", ENOENT},
                                           BadNodeCase{"KernelNode", "/dev/hidraw0", ENOENT},
                                           BadNodeCase{"Empty", "", ENOENT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedHidBackend, AnUnpluggedMouseDoesNotOpen)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse).unplug();
    errno = 0;
    EXPECT_EQ(backend.openNode("sim:0", HidNodeAccess::readWrite), -1);
    EXPECT_EQ(errno, ENODEV);
}

// Both the get and set directions fail with EPIPE, so a caller can tell a feature-report refusal
// from a bad descriptor.
TEST(SimulatedHidBackend, HasNoFeatureReports)
{
    SimulatedHidBackend backend;
    backend.addMouse(kMouse);
    const int fd = backend.openNode("sim:0", HidNodeAccess::readWrite);
    std::uint8_t buffer[9] = {};
    errno = 0;
    EXPECT_EQ(backend.getFeatureReport(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EPIPE);
    errno = 0;
    EXPECT_EQ(backend.setFeatureReport(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fd);
}

TEST(SimulatedHidBackend, NoticesFollowPlugAndUnplug)
{
    SimulatedHidBackend backend;
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    const std::unique_ptr<HidNoticeSource> source = backend.openNoticeSource();
    ASSERT_NE(source, nullptr);
    // A source opened after addMouse starts empty: mice that already exist produce no arrival
    // notice.
    EXPECT_FALSE(pollsReadable(source->fd(), 0ms));
    EXPECT_FALSE(source->nextNotice().has_value());

    mouse.unplug();
    // The unplug makes the source readable immediately, with no delay to wait out.
    EXPECT_TRUE(pollsReadable(source->fd(), 0ms));
    mouse.plug();
    EXPECT_EQ(drain(*source), (std::vector<Notice>{{false, kMousePath}, {true, kMousePath}}));
    EXPECT_FALSE(pollsReadable(source->fd(), 0ms)) << "drained: nothing more to read";
}

// Both sources are opened before addMouse, so each hears the arrival. Destroying the second one
// before the unplug must leave delivery to the first intact.
TEST(SimulatedHidBackend, EverySourceHearsEveryNotice)
{
    SimulatedHidBackend backend;
    const std::unique_ptr<HidNoticeSource> first = backend.openNoticeSource();
    std::unique_ptr<HidNoticeSource> second = backend.openNoticeSource();
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    second.reset();
    mouse.unplug();
    EXPECT_EQ(drain(*first), (std::vector<Notice>{{true, kMousePath}, {false, kMousePath}}));
}

TEST(SimulatedHidBackend, FactoryResetIsARemovalThenAnArrival)
{
    SimulatedHidBackend backend;
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    // Zero delay before dropping off the bus, then 20ms before coming back, so both notices arrive
    // quickly after the reset request.
    mouse.setRestartTiming(0ms, 20ms);
    const std::unique_ptr<HidNoticeSource> source = backend.openNoticeSource();
    const int fd = backend.openNode("sim:0", HidNodeAccess::readWrite);
    std::array<std::uint8_t, 65> transfer{};
    const MouseReport request = makeFactoryResetRequest();
    std::copy(request.begin(), request.end(), transfer.begin() + 1);
    ASSERT_EQ(::write(fd, transfer.data(), transfer.size()), 65);

    std::vector<Notice> notices;
    // The removal and arrival happen after the write has returned, so the loop polls in 100ms
    // steps until both notices are in or two seconds pass.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (notices.size() < 2 && std::chrono::steady_clock::now() < deadline)
        if (pollsReadable(source->fd(), 100ms))
            for (const Notice& notice : drain(*source))
                notices.push_back(notice);
    EXPECT_EQ(notices, (std::vector<Notice>{{false, kMousePath}, {true, kMousePath}}));
    ::close(fd);
}

} // namespace
