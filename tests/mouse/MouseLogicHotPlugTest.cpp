// Hot-plug as a real mouse gives it: one notice per collection of the
// configuration interface, the notices of start-up's own plug, removals
// interleaved with arrivals, and bursts. Each ends with one open descriptor,
// every reply in step and the mouse's exact values on the page; the
// configuration names any collection or the vendor collection's number.

#include "LogicHarness.h"

#include "hid/HidPath.h"
#include "sim/MouseFirmware.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

namespace logictest {
namespace {

constexpr uint16_t kVersion = 0x0123;
const LightDat kLight{7, 4, 2, 1, {{{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}, {0x77, 0x88, 0x99}, {0xAA, 0xBB, 0xCC}}}};
const DpiDat kDpi{5, 0x01, 0x02, 0x03, 0};
constexpr int kMode = 2;
constexpr int kEffect = 7;
constexpr int kStage = 5;

// The connection read of a mouse in mode 2, with the switch back to it.
const std::vector<std::string> kConnectionRead{"07 F9", "07 F3", "07 F6", "07 F4", "07 F5",
                                               "07 F7", "07 FA 03", "07 F5", "07 F7"};

FirmwareState configuredState()
{
    FirmwareState state = factoryFirmwareState(kVersion);
    state.currentMode = kMode;
    state.modes[kMode].selectedEffect = kEffect;
    state.modes[kMode].effects[kEffect] = kLight;
    state.currentDpiStage = kStage;
    state.dpiStages[kStage] = kDpi;
    return state;
}

// Delivers notices as the main window does: on this (UI) thread, in order.
struct Notices {
    LogicHarness& harness;

    void arrivals(std::chrono::milliseconds apart = 0ms)
    {
        for (const std::wstring& path : harness.mousePaths()) {
            harness.logic().onDeviceChange(true, path);
            std::this_thread::sleep_for(apart);
        }
    }

    void removals()
    {
        for (const std::wstring& path : harness.mousePaths())
            harness.logic().onDeviceChange(false, path);
    }
};

struct HotPlugCase {
    const char* name;
    bool pluggedAtStartUp;
    std::function<void(LogicHarness&, Notices&)> events;
    // Whether the requests after start-up are exactly one connection read
    // (false where a removal may cut a read short before the last one).
    bool oneRead;
};

void PrintTo(const HotPlugCase& row, std::ostream* out)
{
    *out << row.name;
}

struct Configuration {
    const char* name;
    int collection;  // configured subdevice and the vendor collection's number; -1: any
};

class MouseLogicHotPlug : public ::testing::TestWithParam<std::tuple<HotPlugCase, Configuration>> {};

TEST_P(MouseLogicHotPlug, EndsWithOneOpenDescriptorAndTheMousesExactValues)
{
    const auto& [row, configuration] = GetParam();
    SimulatedMouseIdentity identity = kMouseIdentity;
    identity.collectionNumber = configuration.collection;
    UsbInfo configured = kConfiguredMouse;
    configured.subdevice = configuration.collection;
    LogicHarness harness(configured, identity);
    ASSERT_TRUE(harness.mouse().setFirmwareState(configuredState()));
    if (!row.pluggedAtStartUp)
        harness.mouse().unplug();
    harness.startUp();
    if (row.pluggedAtStartUp)
        ASSERT_EQ(harness.page().connectionState.current(), 1);
    else
        harness.clearWire();

    Notices notices{harness};
    row.events(harness, notices);
    harness.settle();

    EXPECT_EQ(harness.mouse().openConnectionCount(), 1u);
    PageMembers& page = harness.page();
    EXPECT_EQ(page.connectionState.current(), 1);
    EXPECT_EQ(page.versionText.current(), L"version: v0123");
    EXPECT_EQ(page.mode.current(), kMode);
    EXPECT_EQ(page.effectIndex.current(), kEffect);
    EXPECT_EQ(page.light.current(), kLight);
    EXPECT_EQ(page.dpiStage.current(), kStage);
    EXPECT_EQ(page.dpi.current(), kDpi);
    if (row.oneRead) {
        EXPECT_EQ(hostRequests(harness.wire()), normalisedRequests(kConnectionRead));
    }

    // Replies are still in step: a stage chosen now is read back as chosen.
    harness.clearWire();
    page.dpiStage.setCurrentValue(1, 0, false, false);
    harness.settle();
    EXPECT_EQ(page.dpiStage.current(), 1);
    EXPECT_EQ(harness.mouse().firmwareState().currentDpiStage, 1);
}

const HotPlugCase kHotPlugCases[] = {
    {"StartUpThenTheNoticesOfItsOwnPlug", true, [](LogicHarness&, Notices& notices) { notices.arrivals(); }, true},
    {"PlugWithNoticesBackToBack", false,
     [](LogicHarness& harness, Notices& notices) {
         harness.mouse().plug();
         notices.arrivals();
     },
     true},
    {"PlugWithNoticesTenMsApart", false,
     [](LogicHarness& harness, Notices& notices) {
         harness.mouse().plug();
         notices.arrivals(10ms);
     },
     true},
    {"EveryArrivalTwice", false,
     [](LogicHarness& harness, Notices& notices) {
         harness.mouse().plug();
         notices.arrivals();
         notices.arrivals(1ms);
     },
     true},
    {"RemovalOfAnotherNodeWithTheSameIds", true,
     [](LogicHarness& harness, Notices&) {
         const std::wstring path = harness.mousePath();
         harness.logic().onDeviceChange(false, path.substr(0, path.rfind(L'#') + 1) + L"sim:7");
     },
     false},
    {"ReplugWithRemovalsAndArrivalsInterleaved", true,
     [](LogicHarness& harness, Notices&) {
         harness.mouse().unplug();
         harness.mouse().plug();
         for (const std::wstring& path : harness.mousePaths()) {
             harness.logic().onDeviceChange(false, path);
             harness.logic().onDeviceChange(true, path);
         }
     },
     false},
    {"BurstOfFiveReplugs", true,
     [](LogicHarness& harness, Notices& notices) {
         for (int i = 0; i < 5; ++i) {
             harness.mouse().unplug();
             notices.removals();
             harness.mouse().plug();
             notices.arrivals();
             std::this_thread::sleep_for(3ms);
         }
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Notices, MouseLogicHotPlug,
                         ::testing::Combine(::testing::ValuesIn(kHotPlugCases),
                                            ::testing::Values(Configuration{"AnyCollection", -1},
                                                              Configuration{"Collection2", 2})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A reply that came after its request gave up waits on the node, with a key
// the mouse played behind it; the next request's reply must be its own.
TEST(MouseLogicLateReply, NeitherItNorStrayInputShiftsTheNextReplies)
{
    LogicHarness harness;
    FirmwareState state = configuredState();
    state.modes[1].selectedEffect = 2;
    state.modes[1].effects[2] = kLight;
    ASSERT_TRUE(harness.mouse().setFirmwareState(state));
    harness.startUp();
    MouseReport late{};
    late[2] = 4;  // read as a light reply: effect 4
    late[3] = 9;
    harness.mouse().sendUnrequestedReply(late);
    harness.mouse().sendStrayInput(StrayInput::keyPress);
    harness.mouse().sendStrayInput(StrayInput::consumerControl);

    harness.page().mode.setCurrentValue(1, 0, false, false);
    harness.settle();

    EXPECT_EQ(hostRequests(harness.wire()).back(), normalisedHex("07 F7"));
    EXPECT_EQ(harness.page().effectIndex.current(), 2);
    EXPECT_EQ(harness.page().light.current(), kLight);
    EXPECT_EQ(harness.mouse().firmwareState().currentMode, 1);
}

}  // namespace
}  // namespace logictest
