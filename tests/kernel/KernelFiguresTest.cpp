// Timings of the same work over the kernel (uhid and hidraw) and over the
// simulated backend's socket pairs, in the same guest. Each figure is the
// median of several runs after one unmeasured run, as the emulated CPU
// translates code the first time it runs it.

#include "GuestHarness.h"

#include "hid/HidDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace guest {
namespace {

using Clock = std::chrono::steady_clock;

// Measured runs per figure; the loop adds a run 0, which is not kept.
constexpr int kMeasuredRuns = 5;
constexpr int kRoundTrips = 200;
// The read on connection: GetVersion, GetMode, 48 table halves, GetDpi,
// GetLight, GetStatus.
constexpr std::size_t kConnectReadReplies = 53;
// With 53 replies, this puts 53 ms of deliberate delay into each connect read.
constexpr auto kReplyLatency = std::chrono::microseconds(1000);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the element at size/2 after sorting: for five runs that is the middle one, and for an
    // even count such as {1, 2, 3, 5} it is the upper middle value, 3.
    return values[values.size() / 2];
}

// One parameter set; name becomes the test's suffix, and the defaults give a clean
// single-collection mouse.
struct BusCase {
    const char* name;
    MouseBus bus;
    MouseTopology topology = MouseTopology::singleCollection;
    bool strayInput = false;
};

class GuestFigures : public ::testing::TestWithParam<BusCase> {};

TEST_P(GuestFigures, ConnectRead)
{
    std::vector<double> readMs;
    for (int run = 0; run <= kMeasuredRuns; ++run) {
        // Each run gets a new harness, so every connect read starts with a new mouse and an empty
        // wire log.
        GuestHarness harness(GetParam().bus, GetParam().topology, GetParam().strayInput);
        ASSERT_TRUE(harness.ready());
        harness.mouse().setReplyLatency(kReplyLatency);
        harness.startUp();
        const std::vector<WireRecord> wire = harness.wire();
        const std::vector<WireRecord> replies = recordsFrom(wire, WireDirection::DeviceToHost);
        // Any other count means the read ran differently, and its timing is not compared.
        ASSERT_EQ(replies.size(), kConnectReadReplies);
        // From the first request to the last reply.
        if (run > 0)
            readMs.push_back(replies.back().milliseconds - wire.front().milliseconds);
    }
    // Shown in the figure's label (53 × 1 ms = 53 ms) so the median can be read against the delay
    // the mouse adds.
    const double latencySumMs =
        kConnectReadReplies * std::chrono::duration<double, std::milli>(kReplyLatency).count();
    reportFigure(std::string("connect read over ") + busName(GetParam().bus) + ", " +
                     topologyName(GetParam().topology) + (GetParam().strayInput ? ", stray input" : ", clean") +
                     ", median (reply latencies add up to " +
                     std::to_string(static_cast<int>(latencySumMs)) + " ms)",
                 median(readMs), "ms");
}

TEST_P(GuestFigures, ReportRoundTrip)
{
    // Only the bus is used, so the four Topologies cases run this test twice per bus, besides the
    // two Buses cases.
    GuestHarness harness(GetParam().bus);
    ASSERT_TRUE(harness.ready());
    // With no reply delay, the figure covers the transport and HidDevice alone.
    harness.mouse().setReplyLatency(std::chrono::microseconds(0));
    HidDevice device;
    // The device is opened directly, without startUp, and 1 is expected.
    ASSERT_EQ(device.openDeviceById(kMouseIdentity.vendorId, kMouseIdentity.productId, 1, -1), 1);
    MouseReport getStatus{};
    getStatus[0] = kMouseReportTag;
    getStatus[1] = static_cast<uint8_t>(MouseCommand::GetStatus);

    std::vector<double> times;
    // There are 201 round trips; the first is not kept, leaving kRoundTrips timings that each
    // cover one write and its read.
    for (int i = 0; i <= kRoundTrips; ++i) {
        MouseReport reply{};
        const auto start = Clock::now();
        ASSERT_EQ(device.writeReport(getStatus), static_cast<int>(HidDevice::kTransferSize));
        ASSERT_EQ(device.readReport(reply), static_cast<int>(HidDevice::kTransferSize));
        if (i > 0)
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    reportFigure(std::string("HidDevice write and read over ") + busName(GetParam().bus) + ", median", median(times),
                 "ms");
}

// A composite mouse on both buses, with and without stray input ahead of every reply.
INSTANTIATE_TEST_SUITE_P(
    Topologies, GuestFigures,
    ::testing::Values(BusCase{"UhidCompositeClean", MouseBus::uhid, MouseTopology::composite, false},
                      BusCase{"UhidCompositeStray", MouseBus::uhid, MouseTopology::composite, true},
                      BusCase{"SocketPairCompositeClean", MouseBus::socketPair, MouseTopology::composite, false},
                      BusCase{"SocketPairCompositeStray", MouseBus::socketPair, MouseTopology::composite, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Default topology and input give a clean single-collection mouse on each bus.
INSTANTIATE_TEST_SUITE_P(Buses, GuestFigures,
                         ::testing::Values(BusCase{"Uhid", MouseBus::uhid},
                                           BusCase{"SocketPair", MouseBus::socketPair}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace guest
