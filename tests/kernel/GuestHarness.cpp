/*
 * Builds the device logic's test arrangement: a simulated mouse behind either the kernel's uhid
 * device or the simulated HID backend, a configuration naming it, the page members, the logic, and
 * a UI thread that forwards every HID notice to the logic. Over uhid, the constructor waits until
 * enumeration lists the mouse before it creates the UI thread, and the destructor tears these down
 * in the reverse order. settle and waitForWorkerIdle decide that asynchronous traffic is over by
 * polling the mouse's wire log and the shape registry's worker flag. The remaining helpers filter
 * wire records and print figures.
 */
#include "GuestHarness.h"

#include "hid/HidBackend.h"
#include "hid/HidDiscovery.h"
#include "shape/ShapeRegistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace guest {

namespace {

// settle returns after this long with no new wire record and no running worker.
constexpr auto kQuietTime = 30ms;
constexpr auto kPollStep = 1ms;

}  // namespace

const char* busName(MouseBus bus)
{
    return bus == MouseBus::uhid ? "uhid" : "socket pair";
}

const char* topologyName(MouseTopology topology)
{
    return topology == MouseTopology::composite ? "composite" : "single collection";
}

SimulatedMouseIdentity identityWith(MouseTopology topology)
{
    SimulatedMouseIdentity identity = kMouseIdentity;
    identity.topology = topology;
    return identity;
}

std::size_t listedInterfaceCount(MouseTopology topology)
{
    // One path for the pointer plus one per collection of the configuration interface; the
    // single-collection mouse has one such collection, so it lists 2 paths.
    return topology == MouseTopology::composite ? 1 + kCompositeCollectionCount : 2;
}

KernelMouse::KernelMouse(const SimulatedMouseIdentity& identity) : made_(makeUhidMouse(identity))
{
    // The harness then reports not ready; made_.error is printed as an errno value.
    if (!made_.mouse) {
        ADD_FAILURE() << "cannot open " << kUhidNode << ": " << std::strerror(made_.error);
        return;
    }
    EXPECT_TRUE(made_.realtimeFirmware) << "the firmware may fall behind a burst of writes";
    EXPECT_EQ(made_.error, 0);
}

KernelMouse::~KernelMouse()
{
    // Checked at destruction, so a request the kernel refused at any point fails the test.
    if (made_.transport != nullptr) {
        EXPECT_EQ(made_.transport->lastError(), 0) << std::strerror(made_.transport->lastError());
    }
}

std::vector<std::wstring> listedPaths(uint16_t vendorId, uint16_t productId)
{
    std::vector<std::wstring> paths;
    const int32_t product = productId;
    // The product id goes in as a one-element array, and the list is freed after its paths are
    // copied.
    HidInterfaceInfo* list = enumerateHidInterfaces(vendorId, 1, &product, -1, -1);
    for (const HidInterfaceInfo* info = list; info != nullptr; info = info->next)
        paths.push_back(info->devicePath);
    freeHidInterfaceList(list);
    return paths;
}

bool waitForListedCount(uint16_t vendorId, uint16_t productId, std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each pass enumerates afresh; the deadline is tested only after a mismatch.
    while (listedPaths(vendorId, productId).size() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

GuestHarness::GuestHarness(MouseBus bus, MouseTopology topology, bool strayInput, int configuredCollection)
    : bus_(bus), identity_(identityWith(topology))
{
    if (bus_ == MouseBus::uhid) {
        kernelMouse_ = std::make_unique<KernelMouse>(identity_);
        mouse_ = kernelMouse_->ready() ? &**kernelMouse_ : nullptr;
        if (mouse_ != nullptr &&
            !waitForListedCount(identity_.vendorId, identity_.productId, listedInterfaceCount(topology))) {
            ADD_FAILURE() << "the kernel did not list the mouse's interfaces";
            mouse_ = nullptr;
        }
    } else {
        // The simulated backend is installed before the mouse is added, and the destructor removes
        // it again.
        setHidBackend(&simulatedBackend_);
        mouse_ = &simulatedBackend_.addMouse(identity_);
    }
    if (mouse_ != nullptr && strayInput) {
        mouse_->setStrayInputBeforeReplies(
            {StrayInput::keyPress, StrayInput::consumerControl, StrayInput::keyRelease, StrayInput::pointerMovement});
    }
    UsbInfo configured = kConfiguredMouse;
    configured.subdevice = configuredCollection;
    config_.usbInfo.current() = configured;
    page_ = std::make_unique<PageMembers>();
    logic_ = std::make_unique<MouseLogic>();
    std::unique_ptr<HidNoticeSource> source = registerHidNotifications();
    if (!source)
        ADD_FAILURE() << "no notice source";
    // The callback reaches logic_ through this, so the destructor stops the UI thread before it
    // releases the logic.
    ui_ = std::make_unique<UiThread>(std::move(source), [this](const HidNotice& notice) {
        logic_->onDeviceChange(notice.arrived, notice.path);
    });
}

GuestHarness::~GuestHarness()
{
    // Pending traffic finishes while the logic and the UI thread still exist.
    if (mouse_ != nullptr)
        settle();
    ui_.reset();
    logic_.reset();
    // Any worker still running is waited out before the page members and the mouse go away.
    waitForWorkerIdle();
    page_.reset();
    kernelMouse_.reset();
    if (bus_ == MouseBus::socketPair)
        setHidBackend(nullptr);
}

void GuestHarness::startUp()
{
    ui_->run([this] { logic_->onDeviceChange(false, L""); });
    settle();
}

void GuestHarness::settle()
{
    waitForWorkerIdle();
    // A change in the record count or a running worker restarts the quiet window; with records at
    // 10 ms and 25 ms, settle returns no earlier than 55 ms.
    std::size_t seen = mouse_->wireLog().records().size();
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quietSince < kQuietTime) {
        std::this_thread::sleep_for(kPollStep);
        const std::size_t now = mouse_->wireLog().records().size();
        if (now != seen || ShapeRegistry::workerRunning()) {
            seen = now;
            quietSince = std::chrono::steady_clock::now();
        }
    }
}

bool GuestHarness::waitForConnectionState(int state, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Each pass settles first, so the call can return up to one settle after limit.
        settle();
        if (page_->connectionState.current() == state)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

bool waitForWorkerIdle(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ShapeRegistry::workerRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

std::vector<WireRecord> recordsFrom(const std::vector<WireRecord>& wire, WireDirection direction)
{
    std::vector<WireRecord> result;
    for (const WireRecord& record : wire)
        if (record.direction == direction)
            result.push_back(record);
    return result;
}

std::vector<std::string> hostRequests(const std::vector<WireRecord>& wire)
{
    std::vector<std::string> result;
    // Keeps wire order, with one hex string per host-to-device record.
    for (const WireRecord& record : recordsFrom(wire, WireDirection::HostToDevice))
        result.push_back(significantHex(record.bytes));
    return result;
}

void reportFigure(const std::string& what, double value, const char* unit)
{
    std::printf("figure: %s: %.3f %s\n", what.c_str(), value, unit);
    // Flushing puts the line into the log at once, in order with the test framework's output.
    std::fflush(stdout);
}

}  // namespace guest
