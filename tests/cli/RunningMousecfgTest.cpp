// Which mousectl runs go to a running mousecfg that owns the mouse, and which
// stay with mousectl itself.

#include "cli/MouseCtl.h"
#include "cli/RunningMousecfg.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A mousecfg that answers every request it is given with `status`.
class FakeMousecfg : public RunningMousecfg {
public:
    // simulated_ empty stands for no running mousecfg; status_ empty stands for one that went away
    // before answering (see OwnerCase).
    FakeMousecfg(std::optional<bool> simulated, std::optional<int> status) : simulated_(simulated), status_(status) {}

    std::optional<bool> simulated() override { return simulated_; }
    // Records every request that reaches it and writes the marker line only when it has a status
    // to return, so the test can tell an answer from the owner apart from a request that went
    // unanswered.
    std::optional<int> carryOut(const CliRequest& request, std::ostream& out, std::ostream&) override
    {
        requests.push_back(request);
        if (status_) {
            out << "answered by mousecfg\n";
        }
        return status_;
    }

    std::vector<CliRequest> requests;

private:
    std::optional<bool> simulated_;
    std::optional<int> status_;
};

// carriedOutByOwner means the request reached carryOut, even when the owner then gave no answer.
// An empty errorPart matches any stderr, because find("") returns 0.
struct OwnerCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<bool> ownerSimulated;  // none: no mousecfg runs
    std::optional<int> ownerStatus;      // none: it went away before answering
    bool carriedOutByOwner;
    int exitStatus;
    const char* errorPart;
};

void PrintTo(const OwnerCase& row, std::ostream* os)
{
    *os << row.name;
}

class RunningOwner : public testing::TestWithParam<OwnerCase> {};

// A run left to mousectl fails before it reaches a mouse: there are no
// default directories, and --dir names none that exists.
TEST_P(RunningOwner, TakesTheCommandsForTheMouseItOwns)
{
    const OwnerCase& row = GetParam();
    FakeMousecfg mousecfg(row.ownerSimulated, row.ownerStatus);
    std::ostringstream out;
    std::ostringstream err;
    // The fake is handed over by pointer, so the requests it recorded can be checked after the
    // run.
    const int status = runMouseCtl(row.arguments, DefaultDirectories{std::nullopt, "nowhere"}, out, err, &mousecfg);

    EXPECT_EQ(status, row.exitStatus) << err.str();
    // The marker is expected only when the owner both got the request and returned a status. In
    // OwnerGoneBeforeAnsweringLeavesItToMousectl the request is carried, but with no status there
    // is no marker, and the exit status of 1 comes from mousectl itself.
    EXPECT_EQ(out.str().find("answered by mousecfg") != std::string::npos, row.carriedOutByOwner && row.ownerStatus);
    EXPECT_NE(err.str().find(row.errorPart), std::string::npos) << err.str();
    if (row.carriedOutByOwner) {
        ASSERT_EQ(mousecfg.requests.size(), 1u);
    } else {
        EXPECT_TRUE(mousecfg.requests.empty());
    }
}

// Fields: name, arguments, owner simulated, owner status, carried by owner, exit status, error
// text. A run goes to the owner only when its --simulate matches the owner's kind: a --simulate
// info run with a real owner stays with mousectl, and an owner's status of 2 becomes the exit
// status. With --dir, a simulated owner leaves the run to mousectl, while a real owner refuses it.
const OwnerCase kOwnerCases[] = {
    {"SimulatedRunGoesToASimulatedOwner", {"--simulate", "set", "mode", "1"}, true, 0, true, 0, ""},
    {"RealRunGoesToARealOwner", {"assign", "1", "default"}, false, 0, true, 0, ""},
    {"OwnersRefusalIsTheExitStatus", {"set", "dpi-stage", "1"}, false, 2, true, 2, ""},
    {"NoOwnerLeavesItToMousectl", {"--simulate", "info"}, std::nullopt, 0, false, 1, "resource package not found"},
    {"OwnerOfTheOtherKindOfMouseIsLeftAlone", {"--simulate", "info"}, false, 0, false, 1,
     "resource package not found"},
    {"OwnerGoneBeforeAnsweringLeavesItToMousectl", {"info"}, false, std::nullopt, true, 1,
     "resource package not found"},
    {"PrivateSimulatedFilesStayPrivate", {"--simulate", "--dir", "/nonexistent/mousecfg", "info"}, true, 0, false, 2,
     "no directory"},
    {"OtherFilesForTheOwnedRealMouseAreRefused", {"--dir", "/nonexistent/mousecfg", "set", "mode", "1"}, false, 0,
     false, 1, "mousecfg is running and owns the mouse"},
    {"DoctorLooksAtTheSystemItself", {"--simulate", "doctor"}, true, 0, false, 1, "resource package not found"},
};

// Test names come from the name field, which is why every name is a single identifier without
// spaces.
INSTANTIATE_TEST_SUITE_P(Table, RunningOwner, testing::ValuesIn(kOwnerCases),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

}  // namespace
