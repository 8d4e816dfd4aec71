// A configuration interface whose node carries several top-level collections
// with report IDs (keyboard 1, consumer control 2, the vendor collection of
// the command reports 3): requests carry the vendor ID, only its input
// reports are replies, and input queued before a request never answers it.
// Also: a failed open keeps its cause, and the open path and hang-up state.

#include "BackendGuard.h"
#include "SocketPairBackend.h"

#include "hid/HidDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Report = std::array<uint8_t, HidDevice::kReportSize>;

// The three paths differ only in the collection number (col01 to col03), as the collections of one
// interface node do.
constexpr const wchar_t* kKeyboardPath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01&col01#sock:config";
constexpr const wchar_t* kConsumerPath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01&col02#sock:config";
constexpr const wchar_t* kVendorPath = L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01&col03#sock:config";
constexpr uint8_t kVendorReportId = 3;
constexpr int kPeerWaitMs = 2000;

// The output report ID is set only for a collection that has output reports, so the consumer
// collection, with output length 0, gets 0.
HidInterfaceDetails collection(uint16_t usagePage, uint16_t usage, uint16_t inputLength, uint16_t outputLength,
                               uint8_t reportId)
{
    HidInterfaceDetails details;
    details.attributes = {0x1a2b, 0x3c4d, 0x0105};
    details.caps = {usage, usagePage, inputLength, outputLength, 0};
    details.reportIdsUsed = true;
    details.inputReportId = reportId;
    details.outputReportId = outputLength != 0 ? reportId : 0;
    return details;
}

// Each starts with its collection's report ID (1 and 2), and the keyboard report's 9 bytes match
// that collection's input length.
const Bytes kKeyboardReport{0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kConsumerReport{0x02, 0xE9, 0x00};

Bytes vendorReport(uint8_t first, uint8_t second)
{
    // 65 bytes: the vendor ID, then the payload; the tests expect readReport to put report[1] at
    // reply[0].
    Bytes report(65, 0);
    report[0] = kVendorReportId;
    report[1] = first;
    report[2] = second;
    return report;
}

class SharedNodeTest : public testing::Test {
protected:
    // The keyboard collection is listed first, so a test that ends up on the vendor path shows the
    // choice did not simply take the first entry. guard_ is declared after backend_, so it is
    // built after it and destroyed before it.
    SharedNodeTest()
        : backend_({{kKeyboardPath, collection(0x01, 0x06, 9, 2, 1)},
                    {kConsumerPath, collection(0x0C, 0x01, 3, 0, 2)},
                    {kVendorPath, collection(0xFF00, 0x01, 65, 65, kVendorReportId)}}),
          guard_(backend_)
    {
    }

    int peer() const { return backend_.peer(0); }

    SocketPairBackend backend_;
    BackendGuard guard_;
};

TEST_F(SharedNodeTest, AnyCollectionOpensTheVendorCollectionAndRequestsCarryItsReportId)
{
    HidDevice device;
    // A collection number of -1 lets any collection of interface 1 match, yet the open lands on
    // the vendor collection.
    ASSERT_EQ(device.openDeviceById(0x1a2b, 0x3c4d, 1, -1), 1);
    EXPECT_EQ(device.openPath(), kVendorPath);
    EXPECT_EQ(device.capabilities().usagePage, 0xFF00);

    Report request{};
    request[0] = 0x07;
    request[1] = 0xF9;
    // The request goes out as 65 bytes: the vendor report ID followed by the request, so
    // request[0] arrives as sent[1].
    ASSERT_EQ(device.writeReport(request), 65);
    const Bytes sent = receivePacket(peer(), kPeerWaitMs);
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[0], kVendorReportId);
    EXPECT_EQ(sent[1], 0x07);
    EXPECT_EQ(sent[2], 0xF9);
}

TEST_F(SharedNodeTest, AnExactCollectionNumberOpensThatCollection)
{
    HidDevice device;
    // Collection number 1 selects col01, the keyboard collection, not the vendor one.
    ASSERT_EQ(device.openDeviceById(0x1a2b, 0x3c4d, 1, 1), 1);
    EXPECT_EQ(device.openPath(), kKeyboardPath);
}

TEST_F(SharedNodeTest, OtherCollectionsInputIsNeverAReply)
{
    HidDevice device;
    ASSERT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kVendorPath), 1);
    // Keyboard and consumer reports arrive before and while the reply is awaited.
    ASSERT_TRUE(sendPacket(peer(), kKeyboardReport));
    ASSERT_TRUE(sendPacket(peer(), kConsumerReport));
    // The thread waits 20ms so that readReport is already waiting before one more stray report and
    // the real reply arrive.
    std::thread mouse([&] {
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(sendPacket(peer(), kKeyboardReport));
        EXPECT_TRUE(sendPacket(peer(), vendorReport(0x01, 0x23)));
    });
    Report reply{};
    EXPECT_EQ(device.readReport(reply), 65);
    mouse.join();
    // The ID byte is gone; the payload starts at reply[0].
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x23);
}

TEST_F(SharedNodeTest, OnlyOtherCollectionsInputTimesOutWithZero)
{
    HidDevice device;
    ASSERT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kVendorPath), 1);
    // Five stray reports alternating between keyboard and consumer, and no vendor report at all.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(sendPacket(peer(), i % 2 == 0 ? kKeyboardReport : kConsumerReport));
    Report reply{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device.readReport(reply), 0);
    // The whole read is bounded by one time-out, however much stray input came.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2900ms);
}

TEST_F(SharedNodeTest, ALateReplyQueuedBeforeARequestDoesNotAnswerIt)
{
    HidDevice device;
    ASSERT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kVendorPath), 1);
    // The answer to an earlier request that timed out, and stray input.
    ASSERT_TRUE(sendPacket(peer(), vendorReport(0xEE, 0xEE)));
    ASSERT_TRUE(sendPacket(peer(), kKeyboardReport));

    Report request{};
    request[0] = 0x07;
    request[1] = 0xF3;
    // The old vendor report and the keyboard report are already queued when this is written.
    ASSERT_EQ(device.writeReport(request), 65);
    // The request is drained from the peer before the answer goes out, so the answer arrives after
    // the write.
    ASSERT_EQ(receivePacket(peer(), kPeerWaitMs).size(), 65u);
    ASSERT_TRUE(sendPacket(peer(), vendorReport(0x03, 0x00)));
    Report reply{};
    ASSERT_EQ(device.readReport(reply), 65);
    // 0x03 rather than 0xEE: the reply queued earlier was not taken as the answer.
    EXPECT_EQ(reply[0], 0x03);
}

TEST(UnnumberedNode, EveryInputReportIsAReplyAndRequestsCarryIdZero)
{
    HidInterfaceDetails details;
    details.attributes = {0x1a2b, 0x3c4d, 0x0105};
    // reportIdsUsed is left unset on this node, so its reports carry no ID byte.
    details.caps = {0x01, 0xFF00, 65, 65, 0};
    SocketPairBackend backend({{L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#sock:mouse", details}});
    BackendGuard guard(backend);
    HidDevice device;
    ASSERT_EQ(device.openDeviceById(0x1a2b, 0x3c4d, 1, -1), 1);
    // Reports still queued from before are dropped by the request.
    ASSERT_TRUE(sendPacket(backend.peer(0), Bytes(64, 0xEE)));
    Report request{};
    request[0] = 0x07;
    ASSERT_EQ(device.writeReport(request), 65);
    // With no report IDs, the first byte the device sends is 0x00.
    EXPECT_EQ(receivePacket(backend.peer(0), kPeerWaitMs).at(0), 0x00);
    Bytes answer(64, 0);
    answer[0] = 0x02;
    // Sent as 64 bytes with no ID; the read still reports 65 and puts answer[0] at reply[0].
    ASSERT_TRUE(sendPacket(backend.peer(0), answer));
    Report reply{};
    ASSERT_EQ(device.readReport(reply), 65);
    EXPECT_EQ(reply[0], 0x02);
}

TEST_F(SharedNodeTest, OpenPathAndConnectionFollowTheNode)
{
    HidDevice device;
    // Before any open there is no path and no connection.
    EXPECT_EQ(device.openPath(), L"");
    EXPECT_FALSE(device.isConnected());
    ASSERT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kVendorPath), 1);
    EXPECT_TRUE(device.isConnected());
    // The device went away: the node stays open but hung up.
    backend_.closePeer(0);
    EXPECT_FALSE(device.isConnected());
    // The path stays while the node is open even after a hang-up; only close() empties it.
    EXPECT_EQ(device.openPath(), kVendorPath);
    device.close();
    EXPECT_EQ(device.openPath(), L"");
}

struct OpenFailureCase {
    const char* name;
    // With 0, the node opens and any failure must come from the interface search instead.
    int openError;  // 0: the node opens
    int32_t productId;
    HidOpenStep step;
    int error;
    const wchar_t* path;
};

class OpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, KeepsItsCauseUntilTheNextOpenOrClose)
{
    const OpenFailureCase& row = GetParam();
    SocketPairBackend backend({{kVendorPath, collection(0xFF00, 0x01, 65, 65, kVendorReportId)}});
    BackendGuard guard(backend);
    // The first argument says whether the open fails and the second gives its errno.
    backend.setOpenFails(row.openError != 0, row.openError);
    HidDevice device;
    // A new device has no failure recorded.
    EXPECT_FALSE(device.lastOpenFailure().has_value());

    EXPECT_EQ(device.openDeviceById(0x1a2b, row.productId, 1, -1), 0);
    const std::optional<HidOpenFailure> failure = device.lastOpenFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->step, row.step);
    EXPECT_EQ(failure->error, row.error);
    EXPECT_EQ(failure->path, row.path);

    // Asking again does not lose it; a successful open clears it.
    EXPECT_EQ(device.lastOpenFailure()->error, row.error);
    backend.setOpenFails(false);
    // The real product ID with opening allowed again must succeed and drop the stored failure.
    ASSERT_EQ(device.openDeviceById(0x1a2b, 0x3c4d, 1, -1), 1);
    EXPECT_FALSE(device.lastOpenFailure().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailure,
    testing::Values(OpenFailureCase{"PermissionDenied", EACCES, 0x3c4d, HidOpenStep::openNode, EACCES, kVendorPath},
                    OpenFailureCase{"NodeGone", ENOENT, 0x3c4d, HidOpenStep::openNode, ENOENT, kVendorPath},
                    OpenFailureCase{"NoMatchingInterface", 0, 0x9999, HidOpenStep::findInterface, ENODEV, L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFailureByPath, IsClearedByClose)
{
    SocketPairBackend backend({{kVendorPath, collection(0xFF00, 0x01, 65, 65, kVendorReportId)}});
    BackendGuard guard(backend);
    // Every open of the node fails with EBUSY.
    backend.setOpenFails(true, EBUSY);
    HidDevice device;
    EXPECT_EQ(device.openDeviceByPath(HidDevice::kApplicationAccessFlags, kVendorPath), 0);
    ASSERT_TRUE(device.lastOpenFailure().has_value());
    EXPECT_EQ(device.lastOpenFailure()->error, EBUSY);
    // close() clears the stored failure, as a successful open does.
    device.close();
    EXPECT_FALSE(device.lastOpenFailure().has_value());
}

}  // namespace
