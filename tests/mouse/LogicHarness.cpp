/*
 * Builds a test harness for MouseLogic on a simulated HID backend with one mouse, and adds helpers
 * that read that mouse's wire log. The constructor installs the backend globally, adds the mouse
 * with a topology chosen by an environment variable, and makes the page members and the logic. In
 * the composite topology, stray input is queued ahead of replies so the logic must pass over it.
 * Tests call startUp, then settle to wait until the worker is idle and the wire log has stopped
 * growing. The destructor settles, destroys the logic, waits for the worker, and only then drops
 * the page members and removes the global backend.
 */
#include "LogicHarness.h"

#include "hid/HidBackend.h"
#include "shape/ShapeRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sstream>
#include <thread>

namespace logictest {

namespace {

// settle returns only after the wire log has gone this long without a new record, sampling every
// kPollStep.
constexpr auto kQuietTime = 20ms;
constexpr auto kPollStep = 1ms;

}  // namespace

LogicHarness::LogicHarness(const UsbInfo& configured, const SimulatedMouseIdentity& identity)
{
    // Installed before the mouse and the logic are made; the destructor removes it only after both
    // are gone.
    setHidBackend(&backend_);
    SimulatedMouseIdentity suiteIdentity = identity;
    // The environment variable decides the topology, whatever the caller's identity says.
    suiteIdentity.topology = suiteTopology();
    mouse_ = &backend_.addMouse(suiteIdentity);
    if (suiteIdentity.topology == MouseTopology::composite) {
        // Queued before each reply, so the logic receives a key press, consumer control, key
        // release and pointer movement ahead of every answer.
        mouse_->setStrayInputBeforeReplies(
            {StrayInput::keyPress, StrayInput::consumerControl, StrayInput::keyRelease, StrayInput::pointerMovement});
    }
    config_.usbInfo.current() = configured;
    page_ = std::make_unique<PageMembers>();
    logic_ = std::make_unique<MouseLogic>();
}

LogicHarness::~LogicHarness()
{
    // Lets pending traffic finish before the logic goes, then waits for the worker again so no job
    // is left running once the page members are dropped.
    settle();
    logic_.reset();
    waitForWorkerIdle();
    page_.reset();
    // Removed last, because mouse_ points into backend_ and the backend is in use until the logic
    // is destroyed.
    setHidBackend(nullptr);
}

void LogicHarness::startUp()
{
    logic_->onDeviceChange(false, L"");
    // Waits until the start-up exchange is over before the test reads the wire log.
    settle();
}

void LogicHarness::settle()
{
    waitForWorkerIdle();
    std::size_t seen = mouse_->wireLog().records().size();
    auto quietSince = std::chrono::steady_clock::now();
    // Each new record restarts the quiet period; for example, records appearing at 5 ms and 12 ms
    // mean a return no earlier than 32 ms.
    while (std::chrono::steady_clock::now() - quietSince < kQuietTime) {
        std::this_thread::sleep_for(kPollStep);
        const std::size_t now = mouse_->wireLog().records().size();
        if (now != seen) {
            seen = now;
            quietSince = std::chrono::steady_clock::now();
        }
    }
}

void LogicHarness::destroyLogic()
{
    logic_.reset();
}

MouseTopology suiteTopology()
{
    const char* topology = std::getenv("MOUSECFG_TEST_TOPOLOGY");
    // Only the exact value "single" selects the single-collection topology; an unset or any other
    // value gives the composite one.
    return topology != nullptr && std::string_view(topology) == "single" ? MouseTopology::singleCollection
                                                                         : MouseTopology::composite;
}

bool waitForWorkerIdle(std::chrono::milliseconds limit)
{
    // True if the worker became idle within limit.
    return ShapeRegistry::waitUntilIdle(limit);
}

std::vector<std::string> normalisedRequests(const std::vector<std::string>& hex)
{
    std::vector<std::string> result;
    for (const std::string& report : hex) {
        result.push_back(normalisedHex(report));
    }
    return result;
}

std::vector<WireRecord> recordsFrom(const std::vector<WireRecord>& wire, WireDirection direction)
{
    std::vector<WireRecord> result;
    for (const WireRecord& record : wire) {
        if (record.direction == direction) {
            result.push_back(record);
        }
    }
    return result;
}

std::vector<std::string> hostRequests(const std::vector<WireRecord>& wire)
{
    std::vector<std::string> result;
    for (const WireRecord& record : recordsFrom(wire, WireDirection::HostToDevice)) {
        // Each host-to-device record, turned into text by significantHex.
        result.push_back(significantHex(record.bytes));
    }
    return result;
}

double requestGapMs(const std::vector<WireRecord>& wire, std::size_t from, std::size_t to)
{
    const std::vector<WireRecord> requests = recordsFrom(wire, WireDirection::HostToDevice);
    // Indexes count host requests only; -1 marks an index past the last one. For example, from 0
    // to 2 gives the time from the first to the third request.
    if (from >= requests.size() || to >= requests.size()) {
        return -1;
    }
    return requests[to].milliseconds - requests[from].milliseconds;
}

}  // namespace logictest
