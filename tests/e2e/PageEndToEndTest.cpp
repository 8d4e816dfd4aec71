// The mouse settings page driven with the pointer and the keyboard as a user
// does, and by mousectl through the window, checked on the simulated mouse's wire.
#include <gtest/gtest.h>

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "FileText.h"
#include "EditorClicks.h"
#include "MousecfgProcess.h"
#include "PrivateSessionBus.h"
#include "ReportHex.h"
#include "config/ProfileStore.h"
#include "Waiting.h"
#include "XClient.h"

namespace {

using namespace std::chrono_literals;

// One thing the user does on the page.
struct UserAction {
    enum Kind { ChooseItem, Click, SliderToEnd } kind;
    const char* widget;
    int steps = 0;  // ChooseItem: items down (up when negative) from the current one; SliderToEnd: +1 right, -1 left
};

// Keys of the US layout the tests type, beside those of XClient.h.
namespace typed {
inline constexpr uint8_t Digit1 = 10;  // then 2 to 9 follow, and 0
inline constexpr uint8_t Digit0 = 19;
inline constexpr uint8_t BackSpace = 22;
inline constexpr uint8_t Tab = 23;
inline constexpr uint8_t End = 115;
inline constexpr uint8_t X = 53;
}  // namespace typed

class Page : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pointer.connect());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitForWidget("cmb_profile")) << program.output();
        ASSERT_TRUE(program.waitForRequests(kConnectionRead.size())) << program.output();
        ASSERT_EQ(program.hostRequests(), kConnectionRead);
        ASSERT_TRUE(program.waitForText("statever", "version: v0105"));
    }

    // True once no report has crossed the wire for 300 ms (within 10 s).
    bool waitForQuietWire()
    {
        std::size_t seen = program.wire().size();
        auto quietSince = std::chrono::steady_clock::now();
        return pollUntil(
            [&] {
                const std::size_t now = program.wire().size();
                if (now != seen) {
                    seen = now;
                    quietSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quietSince >= 300ms;
            },
            10s);
    }

    void perform(const UserAction& action)
    {
        const auto rect = program.waitForWidget(action.widget);
        ASSERT_TRUE(rect) << action.widget << " is not shown";
        switch (action.kind) {
        case UserAction::ChooseItem: {
            const std::size_t requestsBefore = program.hostRequests().size();
            pointer.click(*rect);
            ASSERT_TRUE(pollUntil([&] { return pointer.popupShown("mousecfg"); }, 5s)) << "no list opened";
            for (int i = 0; i < std::abs(action.steps); ++i) {
                pointer.stroke(action.steps > 0 ? xkey::Down : xkey::Up);
            }
            pointer.stroke(xkey::Return);
            ASSERT_TRUE(pollUntil([&] { return !pointer.popupShown("mousecfg"); }, 5s));
            // Every choice starts an exchange with the mouse (a write, then a
            // read of what it holds). The next action waits for the wire to be
            // quiet, so the controls are where the choice put them and the
            // read's answer cannot arrive after the action and overwrite it.
            ASSERT_TRUE(program.waitForRequests(requestsBefore + 1)) << program.output();
            ASSERT_TRUE(waitForQuietWire());
            break;
        }
        case UserAction::Click:
            pointer.click(*rect);
            break;
        case UserAction::SliderToEnd:
            pointer.click(action.steps > 0 ? rect->x + rect->width - 1 : rect->x, rect->centreY());
            break;
        }
    }

    // The requests since the connection read, once `count` have come and the
    // mouse has been unplugged (which ends the program, so nothing more can
    // come after).
    std::vector<std::string> requestsThenUnplug(std::size_t count)
    {
        EXPECT_TRUE(program.waitForRequests(kConnectionRead.size() + count)) << program.output();
        EXPECT_TRUE(program.control("unplug"));
        EXPECT_EQ(program.process().waitForExit(10s), 0);
        return program.requestsAfter(kConnectionRead.size());
    }

    void openEditorFor(int button) { ::openEditorFor(program, pointer, button); }
    void chooseEditorPage(int page, const char* widgetOfThePage)
    {
        ::chooseEditorPage(program, pointer, page, widgetOfThePage);
    }
    // Clicks into an edit, erases what it holds (a component: at most three
    // digits) and types `text` (digits or "x"), then finishes with `finish`
    // (Return or Tab).
    void typeInto(const char* edit, const std::string& text, uint8_t finish)
    {
        // Keys go to the focused window: the click waits until the window
        // has the focus back from the list it chose from, the keys until the
        // click has given the focus.
        const auto windowFocused = [&] { return pointer.focusedOn("Mouse configuration"); };
        ASSERT_TRUE(pollUntil(windowFocused, 5s)) << "the window has no focus";
        perform({UserAction::Click, edit});
        ASSERT_TRUE(pollUntil(windowFocused, 5s)) << "the window has no focus";
        // Qt makes a window active a moment after the X focus arrives, and
        // drops keys that come before; a user's first key comes later too.
        std::this_thread::sleep_for(300ms);
        const auto erase = [&] {
            pointer.stroke(typed::End);
            for (int i = 0; i < 3; ++i) {
                pointer.stroke(typed::BackSpace);
            }
        };
        const auto typeText = [&] {
            for (const char c : text) {
                pointer.stroke(c == 'x'   ? typed::X
                               : c == '0' ? typed::Digit0
                                          : static_cast<uint8_t>(typed::Digit1 + (c - '1')));
            }
        };
        erase();
        typeText();
        ASSERT_TRUE(program.waitForText(edit, text)) << edit << " shows " << program.widgets()[edit].text;
        pointer.stroke(finish);
    }
    // Answers the message box with one of its buttons.
    void answerMessageBox(const char* button)
    {
        perform({UserAction::Click, button});
        ASSERT_TRUE(program.waitForWidgetGone(button)) << "the message box did not take the click on " << button;
    }
    void closeEditorWith(const char* button)
    {
        perform({UserAction::Click, button});
        ASSERT_TRUE(program.waitForWidgetGone("btnOK"));
    }
    ProfileGroup savedProfile() const
    {
        ProfileStore store;
        store.directory = program.directory();
        store.fileName = kMouseProfileFileName;
        loadProfileStore(store, kMouseProfileFileName);
        return store.groups.empty() ? ProfileGroup{} : store.groups.front();
    }
    const RecordGroup* savedRecordOf(int button) const
    {
        static ProfileGroup profile;
        profile = savedProfile();
        for (const RecordGroup& r : profile.records) {
            if (r.code == button) {
                return &r;
            }
        }
        return nullptr;
    }
    // Assigns key B to the right button through the editor's single-key page.
    void assignSingleKeyBToTheRightButton()
    {
        openEditorFor(1);
        chooseEditorPage(1, "edit_single_key");
        pointer.stroke(xkey::B);  // typed anywhere: the hook captures it
        ASSERT_TRUE(program.waitForText("edit_single_key", "B"));
        closeEditorWith("btnOK");
    }

    XClient pointer;
    MousecfgProcess program;
};

struct SettingCase {
    const char* name;
    std::vector<UserAction> actions;
    std::vector<std::string> requests;  // after the connection read
    std::pair<const char*, const char*> shown;  // a widget and what it shows afterwards
};

class PageSetting : public Page, public testing::WithParamInterface<SettingCase> {};

TEST_P(PageSetting, SendsItsReportAndOnlyThat)
{
    for (const UserAction& action : GetParam().actions) {
        perform(action);
        if (HasFatalFailure()) {
            return;
        }
    }
    const auto [widget, text] = GetParam().shown;
    EXPECT_TRUE(program.waitForText(widget, text)) << widget << " shows \"" << program.widgets()[widget].text << '"';
    std::vector<std::string> expected;
    for (const std::string& hex : GetParam().requests) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

// The simulated mouse starts factory-fresh: mode 0, effect 0, brightness 3,
// speed 2, the four areas red; DPI stage 0 at level 0 in red. Light reports
// carry the area colours as blue, green, red.
const SettingCase kSettings[] = {
    {"Mode", {{UserAction::ChooseItem, "cmb_profile", 1}}, {"07 FA 02", "07 F5", "07 F7"}, {"cmb_profile", "Mode 2"}},
    {"DpiStage",
     {{UserAction::ChooseItem, "cmb_mouse_dpi_index", 1}},
     {"07 FB 01 FF 00 00", "07 F4"},
     {"cmb_mouse_dpi_index", "Stage 2 (1000 DPI)"}},
    {"DpiLevelSlider",
     {{UserAction::SliderToEnd, "bar_mouse_dpi_grade", 1}},
     {"07 FB C0 FF 00 00"},
     {"text_mouse_dpi_grade", "4800"}},
    {"SpeedSlider",
     {{UserAction::SliderToEnd, "bar_mouse_speed", 1}},
     {"07 FC 00 03 04 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF"},
     {"bar_mouse_speed", "4"}},
    {"LightPresetColour",
     {{UserAction::ChooseItem, "cmb_light_mode_normal", 1}, {UserAction::Click, "mouse_color_panel_defcol2"}},
     {"07 FC 01 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF", "07 F5",
      "07 FC 01 03 02 00 00 00 FF 00 00 00 FF 00 00 FF 00 00 FF"},
     {"color_panel_g", "255"}},
    {"AreaPreset",
     {{UserAction::ChooseItem, "cmb_light_mode_normal", 5}, {UserAction::Click, "mouse_color_area3_defcol3"}},
     {"07 FC 05 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF", "07 F5",
      "07 FC 05 03 02 00 00 00 00 FF 00 00 FF FF 00 00 00 00 FF"},
     {"cmb_light_mode_normal", "Four zones"}},
};

INSTANTIATE_TEST_SUITE_P(Table, PageSetting, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST_F(Page, ShowsTheMousesValuesAfterConnecting)
{
    const auto widgets = program.widgets();
    const std::pair<const char*, const char*> shown[] = {
        {"cmb_profile", "Mode 1"},
        {"cmb_light_mode_normal", "Wave"},
        {"cmb_mouse_dpi_index", "Stage 1 (500 DPI)"},
        {"bar_mouse_dpi_grade", "0"},
        {"text_mouse_dpi_grade", "500"},
        {"mouse_dpi_color_panel_preview", "#FF0000"},
        {"bar_mouse_speed", "2"},
        {"text_mouse_speed", "2"},
        {"bar_mouse_brightness", "3"},
        {"text_mouse_brightness", "3"},
        {"statever", "version: v0105"},
    };
    for (const auto& [name, text] : shown) {
        ASSERT_TRUE(widgets.count(name)) << name;
        EXPECT_EQ(widgets.at(name).text, text) << name;
    }
}

// Zones set to blue, green, yellow and white; then another effect and back:
// the mouse is asked for the effect again and the zones show its answer.
TEST_F(Page, FourZonesShowTheColoursTheMouseHolds)
{
    // Each effect chosen sends the effect and reads it back: 2 requests.
    std::size_t requests = kConnectionRead.size();
    const auto chooseEffect = [&](int steps) {
        perform({UserAction::ChooseItem, "cmb_light_mode_normal", steps});
        requests += 2;
        ASSERT_TRUE(program.waitForRequests(requests));
    };
    chooseEffect(5);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* preset : {"mouse_color_area1_defcol3", "mouse_color_area2_defcol2", "mouse_color_area3_defcol4",
                               "mouse_color_area4_defcol7"}) {
        perform({UserAction::Click, preset});
        ASSERT_TRUE(program.waitForRequests(++requests)) << preset << " sent nothing";
    }
    // The last zone's report carries all four colours, each as blue, green, red.
    EXPECT_EQ(program.requestsAfter(requests - 1).at(0),
              normalisedHex("07 FC 05 03 02 00 00 FF 00 00 00 FF 00 00 FF FF FF FF FF"));
    chooseEffect(1);
    ASSERT_FALSE(HasFatalFailure());
    chooseEffect(-1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(program.requestsAfter(requests - 1).at(0), normalisedHex("07 F5"));
    const std::pair<const char*, const char*> zones[] = {
        {"color_area1_current", "#0000FF"},
        {"color_area2_current", "#00FF00"},
        {"color_area3_current", "#FFFF00"},
        {"color_area4_current", "#FFFFFF"},
    };
    for (const auto& [zone, colour] : zones) {
        EXPECT_TRUE(program.waitForText(zone, colour)) << zone << " shows " << program.widgets()[zone].text;
    }
}

struct TypedCase {
    const char* name;
    const char* edit;
    std::string text;
    uint8_t finish;
    std::string request;  // what reaches the mouse; empty when the value is refused
    const char* shown;    // what the edit shows afterwards
};

class TypedColour : public Page, public testing::WithParamInterface<TypedCase> {};

// On "Steady" the first zone is the colour: typing a component sends it.
TEST_P(TypedColour, IsSentOrRefused)
{
    const TypedCase& typedCase = GetParam();
    perform({UserAction::ChooseItem, "cmb_light_mode_normal", 1});
    ASSERT_TRUE(program.waitForText("cmb_light_mode_normal", "Steady"));
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + 2));
    typeInto(typedCase.edit, typedCase.text, typedCase.finish);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> expected = {normalisedHex("07 FC 01 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF"),
                                         normalisedHex("07 F5")};
    if (typedCase.request.empty()) {
        ASSERT_TRUE(program.waitForWidget("button1st")) << "no message refuses the value";
        EXPECT_NE(program.widgets()["msgtext"].text.find('"' + typedCase.text + '"'), std::string::npos)
            << program.widgets()["msgtext"].text;
        answerMessageBox("button1st");
    } else {
        expected.push_back(normalisedHex(typedCase.request));
    }
    EXPECT_TRUE(program.waitForText(typedCase.edit, typedCase.shown)) << program.widgets()[typedCase.edit].text;
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

const TypedCase kTypedCases[] = {
    {"GreenByEnter", "color_panel_g", "128", xkey::Return, "07 FC 01 03 02 00 00 00 80 FF 00 00 FF 00 00 FF 00 00 FF",
     "128"},
    {"RedByEnter", "color_panel_r", "128", xkey::Return, "07 FC 01 03 02 00 00 00 00 80 00 00 FF 00 00 FF 00 00 FF",
     "128"},
    {"GreenByTab", "color_panel_g", "300", typed::Tab, "07 FC 01 03 02 00 00 00 FF FF 00 00 FF 00 00 FF 00 00 FF",
     "255"},
    {"BlueByTabClamped", "color_panel_b", "300", typed::Tab, "07 FC 01 03 02 00 00 FF 00 FF 00 00 FF 00 00 FF 00 00 FF",
     "255"},
    {"LetterRefused", "color_panel_r", "x", xkey::Return, "", "255"},
};

INSTANTIATE_TEST_SUITE_P(Table, TypedColour, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

constexpr int kRightButton = 1;
constexpr int kWheelButton = 2;
const std::vector<std::string> kSingleKeyB = {"07 FD 02 05", "07 F7"};

TEST_F(Page, ASingleKeyCapturedThroughTheHookIsAssigned)
{
    assignSingleKeyBToTheRightButton();
    EXPECT_TRUE(program.waitForRequests(kConnectionRead.size() + kSingleKeyB.size()));
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kRightButton) != nullptr; }, 5s)) << "no record saved";
    const RecordGroup* record = savedRecordOf(kRightButton);
    ASSERT_EQ(record->items.size(), 1u);
    EXPECT_EQ(record->items[0].code, 0x42);
    std::vector<std::string> expected;
    for (const std::string& hex : kSingleKeyB) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

TEST_F(Page, ARecordedTwoKeyMacroIsDownloadedBoundAndSaved)
{
    assignSingleKeyBToTheRightButton();
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + kSingleKeyB.size()));

    openEditorFor(kWheelButton);
    chooseEditorPage(0, "chk_macro_record");
    perform({UserAction::Click, "groupAdd"});
    ASSERT_TRUE(program.waitForText("group_name", "Group 0")) << "no group was added";
    perform({UserAction::Click, "chk_macro_record"});
    ASSERT_TRUE(program.waitForText("chk_macro_record", "Stop record")) << "recording did not start";
    // Each pause starts once the editor shows the step of the key before
    // it, so no recorded delay can be shorter than its pause.
    constexpr int kPauses[] = {120, 80, 60};
    const uint8_t keys[] = {xkey::A, xkey::A, xkey::B, xkey::B};
    for (std::size_t i = 0; i < 4; ++i) {
        pointer.inject(keys[i], i % 2 == 0);
        ASSERT_TRUE(pollUntil([&] { return program.countShowing("key_code") == i + 1; }, 5s))
            << "step " << i << " not shown; rows: " << program.countShowing("key_code");
        if (i < 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauses[i]));
        }
    }
    perform({UserAction::Click, "chk_macro_record"});
    ASSERT_TRUE(program.waitForText("chk_macro_record", "Start record"));
    closeEditorWith("btnOK");

    // The macro table in 48 halves, the bind of the wheel button to its
    // slot, the status read.
    constexpr std::size_t kDownload = 48 + 2;
    const std::size_t before = kConnectionRead.size() + kSingleKeyB.size();
    ASSERT_TRUE(program.waitForRequests(before + kDownload)) << program.hostRequests().size();
    const std::vector<std::string> requests = program.requestsAfter(before);
    ASSERT_EQ(requests.size(), kDownload);
    EXPECT_EQ(requests[48], "07 FE 03 03");
    EXPECT_EQ(requests[49], "07 F7");
    // The wheel button's slot: repeat 1, then A and B as HID usages 04 and
    // 05, each pressed and then released (the high bit of its delay byte).
    std::istringstream slot(requests[4]);
    std::vector<unsigned> bytes;
    for (unsigned b = 0; slot >> std::hex >> b;) {
        bytes.push_back(b);
    }
    ASSERT_GE(bytes.size(), 12u) << requests[4];
    EXPECT_EQ(std::vector<unsigned>(bytes.begin(), bytes.begin() + 4), (std::vector<unsigned>{0x07, 0xFF, 0x04, 0x01}));
    const unsigned usages[] = {0x04, 0x04, 0x05, 0x05};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[4 + 2 * i], usages[i]) << "entry " << i << ": " << requests[4];
        EXPECT_EQ(bytes[5 + 2 * i] >> 7, static_cast<unsigned>(i % 2)) << "entry " << i << ": " << requests[4];
    }

    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kWheelButton) != nullptr; }, 5s)) << "no record saved";
    const RecordGroup* macro = savedRecordOf(kWheelButton);
    ASSERT_EQ(macro->items.size(), 4u);
    const int codes[] = {0x41, 0x41, 0x42, 0x42};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(macro->items[static_cast<std::size_t>(i)].code, codes[i]);
        EXPECT_EQ(macro->items[static_cast<std::size_t>(i)].state, i % 2);
        if (i < 3) {
            EXPECT_GE(macro->items[static_cast<std::size_t>(i)].delay, kPauses[i]) << "step " << i;
        }
    }
    EXPECT_NE(savedRecordOf(kRightButton), nullptr) << "the single key's record is kept";
    // The status read marks both assigned buttons on the picture.
    EXPECT_TRUE(program.waitForText("img_keyboard", "selected 1 2"));
}

TEST_F(Page, DeleteRestoresTheButtonsOwnFunction)
{
    assignSingleKeyBToTheRightButton();
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + kSingleKeyB.size()));
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kRightButton) != nullptr; }, 5s));

    openEditorFor(kRightButton);
    closeEditorWith("btnDelete");
    const std::vector<std::string> restore = {"07 FD 02 00", "07 FE 02 00", "07 F7"};
    std::vector<std::string> expected;
    for (const std::string& hex : kSingleKeyB) {
        expected.push_back(normalisedHex(hex));
    }
    for (const std::string& hex : restore) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_TRUE(pollUntil([&] { return savedRecordOf(kRightButton) == nullptr; }, 5s)) << "the record is kept";
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

TEST_F(Page, FactoryRestoreCancelSendsNothing)
{
    perform({UserAction::Click, "btn_mouse_restore_factory"});
    ASSERT_TRUE(program.waitForText("button2nd", "Cancel"));
    answerMessageBox("button2nd");
    EXPECT_EQ(requestsThenUnplug(0), std::vector<std::string>{});
}

TEST_F(Page, FactoryRestoreOkResetsAndReadsTheMouseAgainWhenItComesBack)
{
    perform({UserAction::Click, "btn_mouse_restore_factory"});
    ASSERT_TRUE(program.waitForText("button1st", "OK"));
    answerMessageBox("button1st");
    // The reset, then the mouse leaves and comes back: the window stays and
    // connects again.
    std::vector<std::string> expected = {normalisedHex("07 F8")};
    expected.insert(expected.end(), kConnectionRead.begin(), kConnectionRead.end());
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + expected.size(), 15s)) << program.output();
    EXPECT_TRUE(program.process().running());
    EXPECT_TRUE(program.waitForText("statever", "version: v0105"));
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

// A confirmed factory restore keeps the window when the mouse goes; the
// mouse is then taken away from outside before it comes back by itself, and
// plugged in again while the window is open.
TEST_F(Page, PluggingTheMouseInWhileTheWindowIsOpenConnectsIt)
{
    perform({UserAction::Click, "btn_mouse_restore_factory"});
    ASSERT_TRUE(program.waitForText("button1st", "OK"));
    answerMessageBox("button1st");
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + 1));
    ASSERT_EQ(program.requestsAfter(kConnectionRead.size()).front(), "07 F8");
    ASSERT_TRUE(program.control("unplug"));
    ASSERT_TRUE(pollUntil([&] { return program.widgets()["statever"].text != "version: v0105"; }, 5s))
        << "the window still shows the mouse's version";
    EXPECT_TRUE(program.process().running()) << "the unplug during the restore closed the program";
    EXPECT_EQ(program.requestsAfter(kConnectionRead.size()).size(), 1u) << "requests without a mouse";

    ASSERT_TRUE(program.control("plug"));
    ASSERT_TRUE(program.waitForRequests(2 * kConnectionRead.size() + 1)) << program.output();
    EXPECT_TRUE(program.waitForText("statever", "version: v0105"));
    std::vector<std::string> expected = {"07 F8"};
    expected.insert(expected.end(), kConnectionRead.begin(), kConnectionRead.end());
    // The restore is over: the next unplug closes the program.
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

}  // namespace

namespace {

struct MousectlRun {
    int exitStatus = -1;
    std::string output;  // standard output and error together
};

// Runs the built mousectl with `arguments` on the session bus at `busAddress`.
MousectlRun runMousectl(const std::vector<std::string>& arguments, const std::string& busAddress,
                        const std::filesystem::path& outputPath)
{
    std::vector<std::string> argv{MOUSECTL_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess::Options options;
    options.outputPath = outputPath.string();
    options.environment = {{"DBUS_SESSION_BUS_ADDRESS", busAddress}, {"LANG", "C.UTF-8"}};
    ChildProcess mousectl;
    MousectlRun run;
    if (mousectl.start(argv, options)) {
        run.exitStatus = mousectl.waitForExit(30s);
        run.output = fileText(outputPath);
    }
    return run;
}

// The window with a session bus of its own, and mousectl run beside it.
class PageWithMousectl : public Page {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        program.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        Page::SetUp();
    }

    MousectlRun mousectl(const std::vector<std::string>& arguments)
    {
        return runMousectl(arguments, bus.address(), program.directory() / "mousectl-output.txt");
    }

    PrivateSessionBus bus;
};

TEST_F(PageWithMousectl, CommandsAreCarriedOutByTheWindowWhichSavesBothAssignments)
{
    assignSingleKeyBToTheRightButton();
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + kSingleKeyB.size()));
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kRightButton) != nullptr; }, 5s)) << "no record saved";

    const MousectlRun stage = mousectl({"--simulate", "set", "dpi-stage", "2"});
    ASSERT_EQ(stage.exitStatus, 0) << stage.output;
    EXPECT_TRUE(program.waitForText("cmb_mouse_dpi_index", "Stage 3"))
        << "the page shows " << program.widgets()["cmb_mouse_dpi_index"].text;
    // Reads answer from the window's values.
    EXPECT_TRUE(pollUntil([&] { return mousectl({"--simulate", "info", "--json"}).output.find("\"dpiStage\":2") !=
                                       std::string::npos; },
                          5s))
        << mousectl({"--simulate", "info", "--json"}).output;

    // The window refuses what it cannot do, with the reason, and sends nothing.
    const MousectlRun refused = mousectl({"--simulate", "assign", "2", "function", "no such key"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.output.find("no function key 'no such key'"), std::string::npos) << refused.output;

    const MousectlRun assigned = mousectl({"--simulate", "assign", "2", "function", "mute"});
    ASSERT_EQ(assigned.exitStatus, 0) << assigned.output;
    // The status read after the assignment marks both buttons on the picture.
    EXPECT_TRUE(program.waitForText("img_keyboard", "selected 1 2"));
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kWheelButton) != nullptr; }, 5s)) << "no record saved";
    EXPECT_EQ(*savedRecordOf(kWheelButton), (RecordGroup{kWheelButton, 2, 1, L"Mute", L"Mute", {MacroItem{226, 0, 0, L""}}}));
    ASSERT_NE(savedRecordOf(kRightButton), nullptr) << "the window's assignment is kept";
    EXPECT_EQ(savedRecordOf(kRightButton)->items.at(0).code, 0x42);

    std::vector<std::string> expected;
    for (const std::string& hex : kSingleKeyB) {
        expected.push_back(normalisedHex(hex));
    }
    for (const char* hex : {"07 FB 02 FF 00 00", "07 F4", "07 FD 03 E2", "07 F7"}) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

TEST_F(PageWithMousectl, AFactoryResetFromMousectlKeepsTheWindowWhichRefusesCommandsUntilTheMouseIsBack)
{
    const MousectlRun reset = mousectl({"--simulate", "factory-reset", "--yes"});
    ASSERT_EQ(reset.exitStatus, 0) << reset.output;
    ASSERT_TRUE(program.waitForRequests(kConnectionRead.size() + 1));
    ASSERT_EQ(program.requestsAfter(kConnectionRead.size()).front(), "07 F8");
    ASSERT_TRUE(program.control("unplug"));
    ASSERT_TRUE(pollUntil([&] { return program.widgets()["statever"].text != "version: v0105"; }, 5s));
    EXPECT_TRUE(program.process().running()) << "the unplug during the restore closed the program";

    const MousectlRun unplugged = mousectl({"--simulate", "set", "mode", "1"});
    EXPECT_EQ(unplugged.exitStatus, 1);
    EXPECT_NE(unplugged.output.find("the mouse is not connected to mousecfg"), std::string::npos) << unplugged.output;

    ASSERT_TRUE(program.control("plug"));
    ASSERT_TRUE(program.waitForRequests(2 * kConnectionRead.size() + 1)) << program.output();
    ASSERT_TRUE(program.waitForText("statever", "version: v0105"));
    const MousectlRun mode = mousectl({"--simulate", "set", "mode", "1"});
    ASSERT_EQ(mode.exitStatus, 0) << mode.output;
    EXPECT_TRUE(program.waitForText("cmb_profile", "Mode 2"));
    std::vector<std::string> expected = {"07 F8"};
    expected.insert(expected.end(), kConnectionRead.begin(), kConnectionRead.end());
    for (const char* hex : {"07 FA 02", "07 F5", "07 F7"}) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

struct MousectlCase {
    const char* name;
    std::vector<std::string> arguments;  // after --simulate
    std::vector<std::string> requests;   // after the connection read
    std::pair<const char*, const char*> shown;  // a widget and what it shows afterwards
};

void PrintTo(const MousectlCase& row, std::ostream* os)
{
    *os << row.name;
}

class MousectlThroughTheWindow : public PageWithMousectl, public testing::WithParamInterface<MousectlCase> {};

TEST_P(MousectlThroughTheWindow, SendsWhatMousectlSendsAndThePageShowsIt)
{
    std::vector<std::string> arguments{"--simulate"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const MousectlRun run = mousectl(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const auto [widget, text] = GetParam().shown;
    EXPECT_TRUE(program.waitForText(widget, text)) << widget << " shows \"" << program.widgets()[widget].text << '"';
    std::vector<std::string> expected;
    for (const std::string& hex : GetParam().requests) {
        expected.push_back(normalisedHex(hex));
    }
    EXPECT_EQ(requestsThenUnplug(expected.size()), expected);
}

// The same commands and reports as mousectl on a mouse of its own (the cli
// tests), from a factory-fresh mouse.
const MousectlCase kMousectlCases[] = {
    {"DpiLevel", {"set", "dpi-level", "5"}, {"07 FB 50 FF 00 00"}, {"bar_mouse_dpi_grade", "5"}},
    {"DpiColour", {"set", "dpi-color", "10a0Ff"}, {"07 FB 00 10 A0 FF"}, {"mouse_dpi_color_panel_preview", "#10A0FF"}},
    {"Effect",
     {"set", "effect", "5"},
     {"07 FC 05 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF", "07 F5"},
     {"cmb_light_mode_normal", "Four zones"}},
    {"Light",
     {"set", "light", "brightness=1", "speed=3", "color=2", "direction=1", "area2=112233"},
     {"07 FC 00 01 03 02 01 00 00 FF 33 22 11 00 00 FF 00 00 FF"},
     {"bar_mouse_brightness", "1"}},
    {"KeyByName", {"assign", "1", "key", "b"}, {"07 FD 02 05", "07 F7"}, {"img_keyboard", "selected 1"}},
};

INSTANTIATE_TEST_SUITE_P(Table, MousectlThroughTheWindow, testing::ValuesIn(kMousectlCases),
                         [](const testing::TestParamInfo<MousectlCase>& info) { return std::string(info.param.name); });

// The members of `interfaceName` in introspection XML: "method Name in:i out:s",
// "property Name b read" (argument names left out: they document, callers never see them).
std::set<std::string> membersOf(const std::string& xml, const char* interfaceName)
{
    pugi::xml_document document;
    std::set<std::string> members;
    if (!document.load_string(xml.c_str())) {
        return members;
    }
    const pugi::xml_node interface = document.child("node").find_child_by_attribute("interface", "name", interfaceName);
    for (const pugi::xml_node method : interface.children("method")) {
        std::string text = std::string("method ") + method.attribute("name").value();
        for (const pugi::xml_node argument : method.children("arg")) {
            const std::string direction = argument.attribute("direction") ? argument.attribute("direction").value() : "in";
            text += " " + direction + ":" + argument.attribute("type").value();
        }
        members.insert(text);
    }
    for (const pugi::xml_node property : interface.children("property")) {
        members.insert(std::string("property ") + property.attribute("name").value() + " " +
                       property.attribute("type").value() + " " + property.attribute("access").value());
    }
    for (const pugi::xml_node signal : interface.children("signal")) {
        members.insert(std::string("signal ") + signal.attribute("name").value());
    }
    return members;
}

// What the running window introspects as, on `busAddress`; empty on failure.
std::string introspectWindow(const std::string& busAddress)
{
    sd_bus* bus = nullptr;
    std::string xml;
    if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, busAddress.c_str()) >= 0 &&
        sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const char* text = nullptr;
        if (sd_bus_call_method(bus, "org.mousecfg.mousecfg", "/org/mousecfg/Mouse", "org.freedesktop.DBus.Introspectable",
                               "Introspect", &error, &reply, "") >= 0 &&
            sd_bus_message_read(reply, "s", &text) >= 0) {
            xml = text;
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    sd_bus_flush_close_unref(bus);
    return xml;
}

TEST_F(PageWithMousectl, TheWindowOffersTheDocumentedInterface)
{
    const std::set<std::string> documented =
        membersOf(fileText(MOUSECFG_SOURCE_DIR "/docs/dbus/org.mousecfg.Mouse1.xml"), "org.mousecfg.Mouse1");
    ASSERT_FALSE(documented.empty()) << "docs/dbus/org.mousecfg.Mouse1.xml documents no member";
    const std::string offered = introspectWindow(bus.address());
    ASSERT_FALSE(offered.empty()) << "the window did not answer Introspect";
    EXPECT_EQ(membersOf(offered, "org.mousecfg.Mouse1"), documented) << offered;
}

TEST(MousectlWithoutMousecfg, TalksToTheMouseItself)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / ("mousectl-alone-" + std::to_string(getpid()) + ".txt");
    const MousectlRun run = runMousectl({"--simulate", "info"}, bus.address(), output);
    std::filesystem::remove(output);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("connection: connected"), std::string::npos) << run.output;
}

}  // namespace
