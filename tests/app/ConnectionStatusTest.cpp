// The status line's state comes from what the device logic reported and, for
// a closed mouse, from the cause its last open attempt kept.
#include "app/ConnectionStatus.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// One row of the closed-mouse table: the cause kept from the last open attempt, or nullopt when no
// attempt was made, and the status it must give.
struct ClosedCase {
    const char* label;
    std::optional<HidOpenFailure> failure;
    ConnectionStatus expected;
};

// gtest calls PrintTo when a parameterized case fails, so a failure names the row by its label
// instead of dumping the struct's bytes.
void PrintTo(const ClosedCase& row, std::ostream* out) { *out << row.label; }

class ClosedMouse : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedMouse, SaysWhyFromTheKeptCause)
{
    EXPECT_EQ(closedMouseStatus(GetParam().failure), GetParam().expected);
}

// The status depends on the step as well as the errno. EACCES and EPERM give noPermission only at
// openNode; the same EACCES at setUpHandle gives unopenable, like EBUSY at openNode. An ENODEV
// from findInterface counts as absent, just like no attempt at all.
INSTANTIATE_TEST_SUITE_P(
    Causes, ClosedMouse,
    testing::Values(
        ClosedCase{"NeverTried", std::nullopt, ConnectionStatus::absent},
        ClosedCase{"NoInterfaceMatched", HidOpenFailure{HidOpenStep::findInterface, ENODEV, L""},
                   ConnectionStatus::absent},
        ClosedCase{"NodeRefusedForPermission",
                   HidOpenFailure{HidOpenStep::openNode, EACCES, L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#/dev/hidraw3"},
                   ConnectionStatus::noPermission},
        ClosedCase{"NodeNotPermitted", HidOpenFailure{HidOpenStep::openNode, EPERM, L"/dev/hidraw3"},
                   ConnectionStatus::noPermission},
        ClosedCase{"NodeBusy", HidOpenFailure{HidOpenStep::openNode, EBUSY, L"/dev/hidraw3"},
                   ConnectionStatus::unopenable},
        ClosedCase{"PermissionErrorOutsideTheNode", HidOpenFailure{HidOpenStep::setUpHandle, EACCES, L"/dev/hidraw3"},
                   ConnectionStatus::unopenable}),
    [](const testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.label); });

// One row of the open-mouse table; an expected nullopt means openMouseStatus gives no status for
// these facts.
struct OpenCase {
    const char* label;
    ConnectionFacts facts;
    std::optional<ConnectionStatus> expected;
};

void PrintTo(const OpenCase& row, std::ostream* out) { *out << row.label; }

class OpenMouse : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenMouse, ShowsTheStateOfTheRead)
{
    EXPECT_EQ(openMouseStatus(GetParam().facts), GetParam().expected);
}

// Before any report the status is reading. Reported but not open gives no status. While open,
// stepsRead below stepCount is reading and equal is connected. Silent wins over progress: both 1
// of 5 and 5 of 5 give notAnswering. Simulated with a complete read gives simulated.
INSTANTIATE_TEST_SUITE_P(
    Facts, OpenMouse,
    testing::Values(
        OpenCase{"NotReportedYet", ConnectionFacts{}, ConnectionStatus::reading},
        OpenCase{"ReportedClosed", ConnectionFacts{.reported = true}, std::nullopt},
        OpenCase{"ReadingTwoOfFive", ConnectionFacts{.reported = true, .open = true, .stepsRead = 2, .stepCount = 5},
                 ConnectionStatus::reading},
        OpenCase{"ReadComplete", ConnectionFacts{.reported = true, .open = true, .stepsRead = 5, .stepCount = 5},
                 ConnectionStatus::connected},
        OpenCase{"SilentAfterTheRead",
                 ConnectionFacts{.reported = true, .open = true, .stepsRead = 5, .stepCount = 5, .silent = true},
                 ConnectionStatus::notAnswering},
        OpenCase{"SilentDuringTheRead",
                 ConnectionFacts{.reported = true, .open = true, .stepsRead = 1, .stepCount = 5, .silent = true},
                 ConnectionStatus::notAnswering},
        OpenCase{"Simulated",
                 ConnectionFacts{.reported = true, .open = true, .stepsRead = 5, .stepCount = 5, .simulated = true},
                 ConnectionStatus::simulated}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

}  // namespace
