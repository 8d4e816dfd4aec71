// The simulated mouse's default topology: a configuration interface whose
// descriptor holds keyboard, consumer-control and vendor collections with
// report IDs, all on one node. What the backend lists, announces and
// describes for it, the raw reports on its node, and HidDevice keeping its
// replies apart from the other collections' input.

#include "hid/HidDevice.h"
#include "hid/HidDiscovery.h"
#include "hid/HidPath.h"
#include "mouse/MouseReport.h"
#include "sim/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// No topology is given, so the backend's default composite layout applies; firmwareVersion 0x0123
// comes back as bytes 0x01 and 0x23 in the version reply checked below.
constexpr SimulatedMouseIdentity kMouse{
    .vendorId = 0x1A2B, .productId = 0x3C4D, .interfaceNumber = 1, .releaseNumber = 0x0210, .firmwareVersion = 0x0123};

// The path the backend is expected to give one collection of kMouse's interface 1, with every
// collection on node sim:0.
std::wstring collectionPath(int collection)
{
    return formatHidDevicePath(HidPathIds{0x1A2B, 0x3C4D, 1, collection}, "sim:0");
}

bool pollsReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) == 1;
}

// Waits up to 2 s and then takes one read of at most 256 bytes; a timeout and a failed read both
// give an empty vector.
std::vector<std::uint8_t> readPacket(int fd)
{
    if (!pollsReadable(fd, 2000ms))
        return {};
    std::vector<std::uint8_t> bytes(256);
    const ssize_t length = ::read(fd, bytes.data(), bytes.size());
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
}

// Per row: where the identity puts the vendor collection, which path is queried, and the
// capabilities and input report ID that this path must report.
struct CollectionCase {
    const char* name;
    int vendorCollection;  // the identity's collection number
    int queried;           // the collection whose path is queried
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::uint16_t inputLength;
    std::uint16_t outputLength;
    std::uint8_t reportId;
};

void PrintTo(const CollectionCase& row, std::ostream* out)
{
    *out << row.name;
}

class CompositeCollections : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CompositeCollections, EachPathIsDescribedByItsCollection)
{
    const CollectionCase& row = GetParam();
    SimulatedHidBackend backend;
    SimulatedMouseIdentity identity = kMouse;
    identity.collectionNumber = row.vendorCollection;
    SimulatedMouse& mouse = backend.addMouse(identity);
    EXPECT_EQ(backend.listInterfacePaths(),
              (std::vector<std::wstring>{collectionPath(1), collectionPath(2), collectionPath(3)}));
    // The mouse's own path is its vendor collection: -1 leaves it last, at 3, while 1 moves it to
    // the front; the list of three paths stays the same.
    EXPECT_EQ(backend.pathOf(mouse), collectionPath(row.vendorCollection < 0 ? 3 : row.vendorCollection));

    const HidInterfaceQuery query = backend.queryInterface(collectionPath(row.queried));
    ASSERT_TRUE(query.details.has_value());
    EXPECT_TRUE(query.details->reportIdsUsed);
    EXPECT_EQ(query.details->caps.usagePage, row.usagePage);
    EXPECT_EQ(query.details->caps.usage, row.usage);
    EXPECT_EQ(query.details->caps.inputReportByteLength, row.inputLength);
    EXPECT_EQ(query.details->caps.outputReportByteLength, row.outputLength);
    EXPECT_EQ(query.details->inputReportId, row.reportId);
}

// Lengths count the report ID byte: the 9-byte keyboard and 3-byte consumer reports match the ones
// read back from the node below. With the vendor collection first, the keyboard moves to
// collection 2.
INSTANTIATE_TEST_SUITE_P(
    Descriptor, CompositeCollections,
    ::testing::Values(CollectionCase{"KeyboardFirst", -1, 1, 0x01, 0x06, 9, 2, kKeyboardReportId},
                      CollectionCase{"ConsumerSecond", -1, 2, 0x0C, 0x01, 3, 0, kConsumerReportId},
                      CollectionCase{"VendorLastByDefault", -1, 3, 0xFF00, 0x01, 65, 65, kVendorReportId},
                      CollectionCase{"VendorWhereTheIdentityPutsIt", 1, 1, 0xFF00, 0x01, 65, 65, kVendorReportId},
                      CollectionCase{"OthersKeepTheirOrderAroundIt", 1, 2, 0x01, 0x06, 9, 2, kKeyboardReportId}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompositeNotices, OnePerCollectionOnEveryPlugAndUnplug)
{
    SimulatedHidBackend backend;
    // Opened before the mouse is added, so the first arrival is among the notices; nextNotice ends
    // the loop once it has none left.
    const std::unique_ptr<HidNoticeSource> source = backend.openNoticeSource();
    ASSERT_NE(source, nullptr);
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    mouse.unplug();
    mouse.plug();
    std::vector<std::pair<bool, std::wstring>> notices;
    while (const std::optional<HidNotice> notice = source->nextNotice())
        notices.emplace_back(notice->arrived, notice->path);
    std::vector<std::pair<bool, std::wstring>> expected;
    // Three events with three collections each, in collection order: nine notices in all.
    for (const bool arrived : {true, false, true})
        for (int collection = 1; collection <= 3; ++collection)
            expected.emplace_back(arrived, collectionPath(collection));
    EXPECT_EQ(notices, expected);
}

TEST(CompositeNode, CommandsAndRepliesCarryTheVendorReportIdAndOtherInputItsOwn)
{
    SimulatedHidBackend backend;
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    // Opens the whole node rather than one collection path, so input from every collection arrives
    // through this descriptor.
    const int fd = backend.openNode("sim:0", HidNodeAccess::readWrite);
    ASSERT_GE(fd, 0);
    // Set before the request: the firmware may answer as soon as it is written.
    mouse.setStrayInputBeforeReplies({StrayInput::keyPress});
    // A transfer under report ID 0 is not a command of this interface.
    std::vector<std::uint8_t> transfer(65, 0);
    const MouseReport request = makeGetVersionRequest();
    std::copy(request.begin(), request.end(), transfer.begin() + 1);
    ASSERT_EQ(::write(fd, transfer.data(), transfer.size()), 65);
    // Byte 0 now carries the vendor report ID, and the request's bytes follow it.
    transfer[0] = kVendorReportId;
    ASSERT_EQ(::write(fd, transfer.data(), transfer.size()), 65);

    // The queued key press comes before the reply, as a 9-byte keyboard report.
    EXPECT_EQ(readPacket(fd), (std::vector<std::uint8_t>{kKeyboardReportId, 0, 0, 0x04, 0, 0, 0, 0, 0}));
    const std::vector<std::uint8_t> reply = readPacket(fd);
    ASSERT_EQ(reply.size(), 65u);
    EXPECT_EQ(reply[0], kVendorReportId);
    // Firmware version 0x0123, high byte first.
    EXPECT_EQ(reply[1], 0x01);
    EXPECT_EQ(reply[2], 0x23);
    mouse.sendStrayInput(StrayInput::consumerControl);
    EXPECT_EQ(readPacket(fd), (std::vector<std::uint8_t>{kConsumerReportId, 0xE9, 0x00}));
    // Only the numbered command reached the firmware.
    EXPECT_EQ(mouse.wireLog().records().size(), 2u);
    ::close(fd);
}

class CompositeDevice : public ::testing::Test {
protected:
    // HidDevice goes through whichever backend is set here; TearDown clears it so that no later
    // test reaches this test's destroyed backend.
    void SetUp() override { setHidBackend(&backend); }
    void TearDown() override { setHidBackend(nullptr); }

    SimulatedHidBackend backend;
    // Initialised from backend, so it must stay declared after it.
    SimulatedMouse& mouse = backend.addMouse(kMouse);
    HidDevice device;
};

TEST_F(CompositeDevice, RepliesStayInStepWithStrayAndLateInput)
{
    // Collection -1 lets the open pick the vendor path, 3, over the keyboard and consumer
    // collections of the same interface.
    ASSERT_EQ(device.openDeviceById(0x1A2B, 0x3C4D, 1, -1), 1);
    EXPECT_EQ(device.openPath(), collectionPath(3));
    mouse.setStrayInputBeforeReplies(
        {StrayInput::keyPress, StrayInput::consumerControl, StrayInput::keyRelease, StrayInput::pointerMovement});
    // A reply nobody waits for any more, with stray input behind it.
    MouseReport late{};
    late[0] = 0xEE;
    mouse.sendUnrequestedReply(late);
    mouse.sendStrayInput(StrayInput::keyPress);
    std::this_thread::sleep_for(10ms);

    MouseReport reply{};
    ASSERT_EQ(device.writeReport(makeGetVersionRequest()), 65);
    ASSERT_EQ(device.readReport(reply), 65);
    // The late report was not taken as this reply.
    EXPECT_EQ(decodeVersionReply(reply), 0x0123);
    ASSERT_EQ(device.writeReport(makeGetModeRequest()), 65);
    ASSERT_EQ(device.readReport(reply), 65);
    EXPECT_EQ(decodeModeReply(reply), 0);
    ASSERT_EQ(device.writeReport(makeReadMacroTableRequest()), 65);
    // The macro table answers one request with kMacroTableReplyCount reports; reply[2] equals the
    // loop index, so they come back in order with no stray report between them.
    for (int half = 0; half < kMacroTableReplyCount; ++half) {
        ASSERT_EQ(device.readReport(reply), 65) << "reply " << half;
        EXPECT_EQ(reply[2], half) << "reply " << half;
    }
}

}  // namespace
