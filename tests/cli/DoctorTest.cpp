// What `mousectl doctor` concludes from what it finds, and the command it gives.

#include "MouseCtlRunner.h"

#include "cli/Doctor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace clitest {
namespace {

// Builds the healthy baseline that every case starts from: vendor 0x1A2B and product 0x3C4D, and
// two hidraw interfaces of which only the second, /dev/hidraw3, is marked configured. A rule file
// is found and applied, and openError keeps its default.
DoctorFacts pluggedIn()
{
    DoctorFacts facts;
    facts.usb = UsbInfo{0x1A2B, 0x3C4D, 1, -1};
    facts.interfaces = {{L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_00#/dev/hidraw2", "/dev/hidraw2", false},
                        {L"\\\\?\\hid#vid_1a2b&pid_3c4d&mi_01#/dev/hidraw3", "/dev/hidraw3", true}};
    facts.ruleFiles = {"/usr/lib/udev/rules.d/70-mousecfg.rules"};
    facts.ruleApplied = true;
    return facts;
}

struct DoctorCase {
    const char* name;
    // Edits the baseline before diagnosis. The no-op lambdas check what a healthy report says.
    void (*change)(DoctorFacts&);
    bool healthy;
    // Only has to appear somewhere in the report text, so a case pins one line rather than the
    // whole report.
    const char* told;  // part of the report
};

class Doctor : public testing::TestWithParam<DoctorCase> {};

TEST_P(Doctor, SaysWhatIsWrongAndHowToFixIt)
{
    DoctorFacts facts = pluggedIn();
    GetParam().change(facts);
    const DoctorReport report = diagnose(facts);
    // Streaming report.text makes a failing case print the whole report it produced.
    EXPECT_EQ(report.healthy, GetParam().healthy) << report.text;
    EXPECT_NE(report.text.find(GetParam().told), std::string::npos) << report.text;
}

// The three access cases all set openError to EACCES and differ only in the rule state. With no
// rule file the report gives the full command that writes the rule, then reloads and triggers.
// With a rule present but not applied it gives only the reload and trigger. With an applied rule
// it points to an ACL for this user on the configured node.
INSTANTIATE_TEST_SUITE_P(
    Findings, Doctor,
    testing::Values(
        DoctorCase{"Accessible", [](DoctorFacts&) {}, true, "access: this user may open /dev/hidraw3"},
        DoctorCase{"ListsEveryInterface", [](DoctorFacts&) {}, true, "interface: /dev/hidraw2"},
        DoctorCase{"NotPluggedIn", [](DoctorFacts& f) { f.interfaces.clear(); }, false, "not plugged in"},
        DoctorCase{"WrongInterfaceConfigured", [](DoctorFacts& f) { f.interfaces[1].configured = false; }, false,
                   "config.xml's interface or collection is wrong"},
        DoctorCase{"RuleMissing",
                   [](DoctorFacts& f) {
                       f.ruleFiles.clear();
                       f.ruleApplied = false;
                       f.openError = EACCES;
                   },
                   false,
                   "fix: echo 'SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\", "
                   "TAG+=\"uaccess\"' | sudo tee /etc/udev/rules.d/70-mousecfg.rules && sudo udevadm control "
                   "--reload && sudo udevadm trigger --subsystem-match=hidraw"},
        DoctorCase{"RuleNotApplied",
                   [](DoctorFacts& f) {
                       f.ruleApplied = false;
                       f.openError = EACCES;
                   },
                   false, "fix: sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw"},
        DoctorCase{"AppliedButNotThisUsersSeat", [](DoctorFacts& f) { f.openError = EACCES; }, false,
                   "sudo setfacl -m u:$USER:rw /dev/hidraw3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the real command against the simulated mouse in a directory holding only config.xml and the
// keyboard layout. It expects exit 0, an interface marked configured and an access line.
TEST(DoctorRun, FindsTheSimulatedMouseAndItsNode)
{
    AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml"});
    const RunResult result = directory.run({"--simulate", "doctor"});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("(configured)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("access: this user may open"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace clitest
