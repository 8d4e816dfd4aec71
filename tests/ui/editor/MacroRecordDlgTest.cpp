/*
 * Drives the macro editor dialog through clicks, keys from fake keyboard hooks and a clock the
 * test moves, and checks what it writes into the ProfileGroup it edits. The EditorDialog fixture
 * holds the profile, the button names and the answer to confirmation questions. open() builds the
 * dialog over them, injects the clock and the confirmation callback, then creates, initialises and
 * shows it, so a test sets the profile first and calls open() after. The editortest helpers press
 * and release report whether the dialog took a key, and keyboardHookReach tells how far the hook
 * reaches. Tests of the modal result build the dialog without open() and act from a zero-delay
 * timer while doModal runs.
 */
#include "FakeKeySource.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "ProjectApplication.h"
#include "toolkit/AppNamedIds.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SApplication.h"
#include "toolkit/SButton.h"
#include "toolkit/SCheckBox.h"
#include "toolkit/SListView.h"
#include "toolkit/SMcListView.h"
#include "toolkit/STabCtrl.h"
#include "toolkit/StandardWidgets.h"
#include "ui/MacroFile.h"
#include "ui/EditorChoice.h"
#include "ui/MacroRecordDlg.h"
#include "ui/widgets/CustomWidgets.h"
#include "ui/widgets/SRenameEdit.h"

namespace {

using namespace editortest;

// These match the Windows virtual-key codes of the same names, which the recorded steps store as
// their codes.
constexpr uint32_t VK_A = 0x41;
constexpr uint32_t VK_B = 0x42;
constexpr uint32_t VK_LCONTROL = 0xA2;
constexpr uint32_t VK_RCONTROL = 0xA3;

// The dialog on the project's package, with fake hook backends and a clock
// the test moves.
class EditorDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProjectApplication(app));
        // A std::map orders by code whatever the order written here. Key 3's name is empty, and
        // ShowsTheButtonNamesInCodeOrder expects "Left,Right", so an empty name is not listed.
        keyNames = {{2, L"Right"}, {1, L"Left"}, {3, L""}};
    }
    void TearDown() override
    {
        // The dialog goes first and its deferred deletions are delivered while the application
        // still exists. Only then is the application torn down.
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    // Builds the window and runs the initialisation, as the modal run does.
    void open()
    {
        dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
        // The dialog reads time only through this clock, so a test moves time by adding to now
        // between key events.
        dialog->setClock([this] { return now; });
        // Every question is recorded and answered with answer, so tests can count the questions
        // and choose the outcome.
        dialog->setConfirmation([this](const std::wstring& text, const std::wstring&) {
            questions.push_back(text);
            return answer;
        });
        ASSERT_TRUE(dialog->createWindow()) << dialog->layoutErrorText().toStdString();
        dialog->sendMessage(WM_INITDIALOG);
        // A fixed size gives every test the same layout, for example how many group rows fit
        // before the list scrolls.
        dialog->resize(900, 640);
        dialog->show();
        QCoreApplication::processEvents();
    }

    SWindow* widget(const wchar_t* name) const
    {
        SWindow* w = dialog->findChildByName(name);
        // A missing widget is reported, and the null pointer still comes back to the caller.
        EXPECT_NE(w, nullptr) << QString::fromWCharArray(name).toStdString();
        return w;
    }
    // Clicks 3 pixels in from the top-left corner, which is inside any of the controls used.
    void click(const wchar_t* name) { QTest::mouseClick(widget(name), Qt::LeftButton, {}, QPoint(3, 3)); }
    SListView* groupList() const { return static_cast<SListView*>(widget(L"macro_group")); }
    SMcListView* keyList() const { return static_cast<SMcListView*>(widget(L"key_info")); }
    SCheckBox* recordCheck() const { return static_cast<SCheckBox*>(widget(L"chk_macro_record")); }
    // rowAt gives null for a row that is not on screen, and the ASSERT then ends the test.
    void clickGroupRow(int position)
    {
        SListRow* row = groupList()->rowAt(position);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Recording needs a selected group. Without one the check clears itself again, and these
    // ASSERTs stop the test.
    void startRecording()
    {
        click(L"chk_macro_record");
        ASSERT_TRUE(recordCheck()->isChecked());
        ASSERT_TRUE(dialog->isRecording());
    }
    // Reads the profile directly. at() throws when the group does not exist.
    const std::vector<MacroItem>& steps(int group = 0) const { return profile.macros.at(group).items; }
    // Returns null when the row is scrolled out of view, as well as when the row has no name edit.
    SRenameEdit* groupName(int position) const
    {
        SListRow* row = groupList()->rowAt(position);
        return row ? row->findChildByName<SRenameEdit>(L"group_name") : nullptr;
    }
    // The text editor inside an edit: where the pointer and the keys land.
    static QLineEdit* lineEditOf(SWindow* edit) { return edit ? edit->findChild<QLineEdit*>() : nullptr; }

    std::unique_ptr<SApplication> app;
    FakeBackends fakes;
    ProfileGroup profile;
    std::map<int, std::wstring> keyNames;
    std::unique_ptr<MacroRecordDlg> dialog;
    // Unsigned 32-bit, so a test can start it near the top and let it wrap.
    uint32_t now = 5000;
    std::vector<std::wstring> questions;  // asked before something was lost
    // Default true, so deletes and clears go ahead in tests that do not set it.
    bool answer = true;
};

TEST_F(EditorDialog, ShowsTheButtonNamesInCodeOrder)
{
    open();
    // Names from keyNames, ordered by code and joined with a comma.
    EXPECT_EQ(widget(L"text_recording_keys")->windowText(), L"Left,Right");
    EXPECT_STREQ(dialog->objectClassName(), L"macro::Grouplg");
    EXPECT_TRUE(dialog->isObjectClass(L"hostdialog"));
}

struct DelayModeCase {
    const char* label;
    // 0 records the real pauses, 1 uses fixedDelay, and 2 records none, as the table below shows.
    int dlmode;
    int32_t fixedDelay;
    int32_t expectedFirst;   // A press: the pause before A's release
    int32_t expectedSecond;  // A release: the pause before B's press
};

// With A pressed, 120 ms, A released, 300 ms, then B pressed: Recorded gives 120 and 300, Fixed
// gives 10 twice, and None gives 0 twice.
const DelayModeCase kDelayModes[] = {
    {"Recorded", 0, 10, 120, 300},
    {"Fixed", 1, 10, 10, 10},
    {"None", 2, 10, 0, 0},
};

class RecordingModes : public EditorDialog, public testing::WithParamInterface<DelayModeCase> {};

TEST_P(RecordingModes, GiveTheStepsAndDelaysOfTheMode)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    profile.param.dlmode = GetParam().dlmode;
    profile.param.delay = GetParam().fixedDelay;
    open();
    startRecording();
    // Recording turns on a hook that sees the whole desktop's keys.
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);

    EXPECT_TRUE(press(VK_A));
    now += 120;
    EXPECT_TRUE(release(VK_A));
    now += 300;
    EXPECT_TRUE(press(VK_B));

    // A step's delay is the pause before the next step, so the last step, B, has 0 until another
    // key comes.
    const std::vector<MacroItem> expected = {
        {0x41, 0, GetParam().expectedFirst, L"A"},
        {0x41, 1, GetParam().expectedSecond, L"A"},
        {0x42, 0, 0, L"B"},
    };
    EXPECT_EQ(steps(), expected);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingModes, testing::ValuesIn(kDelayModes),
                         [](const testing::TestParamInfo<DelayModeCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, AReleaseFirstIsSwallowedAndNotRecorded)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    startRecording();
    // The release is taken, so it does not reach other programs, yet no step is added, because no
    // press was seen first.
    EXPECT_TRUE(release(VK_A));
    EXPECT_TRUE(steps().empty());
}

TEST_F(EditorDialog, AutoRepeatPressesAreRecordedLikeOthers)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    startRecording();
    // Each auto-repeated press is its own step. Traced: three presses 30, 30 and 5 ms apart give
    // delays 30, 30 and 5, then the release with state 1.
    press(VK_A);
    now += 30;
    press(VK_A);
    now += 30;
    press(VK_A);
    now += 5;
    release(VK_A);
    ASSERT_EQ(steps().size(), 4u);
    EXPECT_EQ(steps()[0].delay, 30);
    EXPECT_EQ(steps()[1].delay, 30);
    EXPECT_EQ(steps()[2].delay, 5);
    EXPECT_EQ(steps()[3].state, 1);
}

TEST_F(EditorDialog, RightAndLeftCtrlAreTold)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    startRecording();
    // The second argument marks the key as extended. The right Ctrl is then recorded as 0x1A3
    // rather than VK_RCONTROL's 0xA3, while the left Ctrl keeps 0xA2.
    press(VK_RCONTROL, true);
    press(VK_LCONTROL);
    ASSERT_EQ(steps().size(), 2u);
    EXPECT_EQ(steps()[0].code, 0x1A3);
    EXPECT_EQ(steps()[0].name, L"CtrlRight");
    EXPECT_EQ(steps()[1].code, 0xA2);
    EXPECT_EQ(steps()[1].name, L"CtrlLeft");
}

TEST_F(EditorDialog, AnOldLastStepKeepsItsDelayUntilAPauseIsKnown)
{
    profile.macros = {{L"Group 0", {{0x41, 0, 77, L"A"}}}};
    profile.macroSel = 0;
    open();
    startRecording();
    // 1000 ms pass before B, but the old last step was not timed by this recording, so its delay
    // stays 77. B's press gets the 40 ms up to its release.
    now += 1000;
    press(VK_B);
    now += 40;
    release(VK_B);
    ASSERT_EQ(steps().size(), 3u);
    EXPECT_EQ(steps()[0].delay, 77);
    EXPECT_EQ(steps()[1].delay, 40);
}

TEST_F(EditorDialog, TheClockMayWrapBetweenEvents)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    // 16 below the wrap, so the press happens just before the clock wraps.
    now = 0xFFFFFFF0u;
    open();
    startRecording();
    press(VK_A);
    now += 0x20;  // wraps to 0x10
    release(VK_A);
    // The unsigned difference 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32, so the wrap still gives 32
    // ms.
    EXPECT_EQ(steps()[0].delay, 0x20);
}

TEST_F(EditorDialog, WithoutAGroupTheSwitchClearsItselfAndKeysPass)
{
    open();
    // There is no group, so the check clears itself. The hook does not take keys either, and A
    // passes.
    click(L"chk_macro_record");
    EXPECT_FALSE(recordCheck()->isChecked());
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_FALSE(press(VK_A));
}

TEST_F(EditorDialog, TheSwitchTextAndTheHookFollowTheCheckMark)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    click(L"chk_macro_record");
    EXPECT_EQ(recordCheck()->windowText(), L"Stop record");
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);
    EXPECT_TRUE(widget(L"img_recording")->isVisible());
    click(L"chk_macro_record");
    EXPECT_EQ(recordCheck()->windowText(), L"Start record");
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    EXPECT_FALSE(widget(L"img_recording")->isVisible());
    EXPECT_FALSE(press(VK_A));
}

// The desktop backend refuses to install, so the dialog falls back to a hook on its own windows
// and says so in the status line.
TEST_F(EditorDialog, TheRecordingLineTellsWhenOnlyOwnKeysAreSeen)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    fakes.desktop->refuse = true;
    open();
    click(L"chk_macro_record");
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::OwnWindows);
    const std::wstring line = widget(L"text_record_state")->windowText();
    EXPECT_NE(line.find(L"cannot be captured"), std::wstring::npos);
    EXPECT_NE(line.find(L"this window"), std::wstring::npos);
}

TEST_F(EditorDialog, SingleKeyPageTakesThePressAndPassesTheRelease)
{
    open();
    // Page 1 is the single-key page. Showing it starts a capture on the desktop hook.
    static_cast<STabCtrl*>(widget(L"tab_macro_mode_selection"))->setCurSel(1);
    EXPECT_EQ(profile.param.page, 1);
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);
    // The press is taken and sets the single key, while its release passes through, as does any
    // key after the page changes.
    EXPECT_TRUE(press(VK_RCONTROL, true));
    EXPECT_FALSE(release(VK_RCONTROL, true));
    EXPECT_EQ(profile.param.skcode, 0x1A3);
    EXPECT_EQ(widget(L"edit_single_key")->windowText(), L"CtrlRight");
    // The edit shows the key's name and keeps its code as user data.
    EXPECT_EQ(widget(L"edit_single_key")->userData(), 0x1A3);

    // Page 2 needs no key, so the hook goes off.
    static_cast<STabCtrl*>(widget(L"tab_macro_mode_selection"))->setCurSel(2);
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    EXPECT_FALSE(press(VK_A));
}

TEST_F(EditorDialog, OpensOnTheProfilesPageAndSingleKey)
{
    profile.param.page = 1;
    // The key is stored and shown by name, so 0x10D reads "Pad Enter" on opening.
    profile.param.skcode = 0x10D;
    open();
    EXPECT_EQ(static_cast<STabCtrl*>(widget(L"tab_macro_mode_selection"))->getCurSel(), 1);
    EXPECT_EQ(widget(L"edit_single_key")->windowText(), L"Pad Enter");
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);
}

struct GroupNamingCase {
    const char* label;
    std::vector<std::wstring> names;
    std::wstring expected;
};

// A new group is named "Group N", with N starting at the number of groups and rising while the
// name is taken. Traced: two groups give "Group 2", and with "Group 2" taken the next is "Group
// 3". Names are compared by case, so "group 2" does not count.
const GroupNamingCase kGroupNaming[] = {
    {"Empty", {}, L"Group 0"},
    {"CountIsFree", {L"Fire", L"Jump"}, L"Group 2"},
    {"CountIsTaken", {L"Group 2", L"Jump"}, L"Group 3"},
    {"CaseSensitive", {L"group 2", L"Jump"}, L"Group 2"},
};

class GroupNaming : public EditorDialog, public testing::WithParamInterface<GroupNamingCase> {};

TEST_P(GroupNaming, NewGroupsTakeTheFirstFreeNumberFromTheCount)
{
    for (const std::wstring& name : GetParam().names) {
        profile.macros.push_back({name, {}});
    }
    open();
    click(L"groupAdd");
    ASSERT_EQ(profile.macros.size(), GetParam().names.size() + 1);
    EXPECT_EQ(profile.macros.back().name, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GroupNaming, testing::ValuesIn(kGroupNaming),
                         [](const testing::TestParamInfo<GroupNamingCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, TheFirstGroupAddedBecomesTheSelection)
{
    open();
    click(L"groupAdd");
    // With no selection before, the new group at index 0 is selected in both the profile and the
    // list.
    EXPECT_EQ(profile.macroSel, 0);
    EXPECT_EQ(groupList()->getSel(), 0);
    startRecording();
    press(VK_A);
    EXPECT_EQ(steps().size(), 1u);
}

TEST_F(EditorDialog, AddingGroupsKeepsTheKeyListOnItsGroup)
{
    profile.macros = {{L"One", {{0x41, 0, 0, L"A"}}}};
    profile.macroSel = 0;
    open();
    // Twenty groups are added, and the selection and the list stay on "One", so B is recorded
    // after its existing step.
    for (int i = 0; i < 20; ++i) {
        click(L"groupAdd");
    }
    startRecording();
    press(VK_B);
    EXPECT_EQ(steps(0).size(), 2u);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 2);
}

TEST_F(EditorDialog, DeletingTheLastGroupLeavesNoSelectionAndAnEmptyList)
{
    profile.macros = {{L"Only", {{0x41, 0, 0, L"A"}}}};
    profile.macroSel = 0;
    open();
    // answer is true, so the question is answered yes and the only group goes. The selection
    // becomes -1 and the step list empties.
    click(L"groupDel");
    EXPECT_TRUE(profile.macros.empty());
    EXPECT_EQ(profile.macroSel, -1);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 0);
}

TEST_F(EditorDialog, DeletingAGroupShowsTheOneThatTakesItsRow)
{
    profile.macros = {{L"A", {{0x41, 0, 0, L"A"}}}, {L"B", {{0x42, 0, 0, L"B"}, {0x42, 1, 0, L"B"}}}};
    profile.macroSel = 0;
    open();
    // Deleting "A" moves "B" into row 0. Index 0 stays selected and now shows B's 2 steps.
    click(L"groupDel");
    ASSERT_EQ(profile.macros.size(), 1u);
    EXPECT_EQ(profile.macros[0].name, L"B");
    EXPECT_EQ(profile.macros[0].items.size(), 2u);
    EXPECT_EQ(profile.macroSel, 0);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 2);
}

TEST_F(EditorDialog, ClickingAGroupRowShowsItsSteps)
{
    profile.macros = {{L"A", {}}, {L"B", {{0x42, 0, 0, L"B"}}}};
    profile.macroSel = 0;
    open();
    clickGroupRow(1);
    EXPECT_EQ(profile.macroSel, 1);
    // The group adapter remembers the row clicked last, here 1.
    EXPECT_EQ(dialog->groupAdapter().lastClicked(), 1);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 1);
}

TEST_F(EditorDialog, EditingAGroupNameRenamesItsGroup)
{
    profile.macros = {{L"A", {}}, {L"B", {}}};
    open();
    SListRow* row = groupList()->rowAt(1);
    ASSERT_NE(row, nullptr);
    // Text set in a row's name edit renames the group at that row's position, and only that group.
    row->findChildByName(L"group_name")->setWindowText(L"Jump");
    EXPECT_EQ(profile.macros[1].name, L"Jump");
    EXPECT_EQ(profile.macros[0].name, L"A");
}

struct StepMoveCase {
    const char* label;
    const wchar_t* button;
    // The row selected before the button is pressed. -1 means none.
    int selectedRow;
    std::vector<int32_t> expectedCodes;
    int expectedSel;
};

// Traced on codes 1, 2 and 3: Up from row 1 gives 2, 1, 3 and the selection follows to 0. At the
// ends the move does nothing. Deleting row 1 leaves 1, 3 with row 1 selected, and clearing leaves
// nothing selected.
const StepMoveCase kStepMoves[] = {
    {"UpFromTheMiddle", L"item_up", 1, {2, 1, 3}, 0},
    {"UpAtTheTopStays", L"item_up", 0, {1, 2, 3}, 0},
    {"DownFromTheMiddle", L"item_down", 1, {1, 3, 2}, 2},
    {"DownAtTheBottomStays", L"item_down", 2, {1, 2, 3}, 2},
    {"NoSelectionMovesNothing", L"item_down", -1, {1, 2, 3}, -1},
    {"DeleteTheSelected", L"item_delete", 1, {1, 3}, 1},
    {"ClearAll", L"item_clear", 0, {}, -1},
};

class StepMoves : public EditorDialog, public testing::WithParamInterface<StepMoveCase> {};

TEST_P(StepMoves, ChangeTheStepsOfTheSelectedGroupOnly)
{
    // The first group is there to show that only the selected group, index 1, changes.
    profile.macros = {{L"Other", {{9, 0, 0, L""}}}, {L"Steps", {{1, 0, 0, L""}, {2, 0, 0, L""}, {3, 0, 0, L""}}}};
    profile.macroSel = 1;
    open();
    keyList()->setSel(GetParam().selectedRow);
    click(GetParam().button);
    std::vector<int32_t> codes;
    for (const MacroItem& item : steps(1)) {
        codes.push_back(item.code);
    }
    EXPECT_EQ(codes, GetParam().expectedCodes);
    EXPECT_EQ(keyList()->getSel(), GetParam().expectedSel);
    EXPECT_EQ(steps(0).size(), 1u);
    EXPECT_EQ(profile.macroSel, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, StepMoves, testing::ValuesIn(kStepMoves),
                         [](const testing::TestParamInfo<StepMoveCase>& info) { return std::string(info.param.label); });

struct DelayEditCase {
    const char* label;
    const wchar_t* text;
    int32_t expectedDelay;
    const wchar_t* expectedText;
};

// Only a leading number is read. "75ms" sets 75 and keeps its text, and an empty text sets 0. Text
// with no leading number puts the old delay, 40, back into the edit.
const DelayEditCase kDelayEdits[] = {
    {"Number", L"250", 250, L"250"},
    {"Empty", L"", 0, L""},
    {"NotANumberIsSetBack", L"abc", 40, L"40"},
    {"LeadingNumber", L"75ms", 75, L"75ms"},
};

class DelayEdits : public EditorDialog, public testing::WithParamInterface<DelayEditCase> {};

TEST_P(DelayEdits, SetTheStepsDelay)
{
    profile.macros = {{L"Steps", {{0x41, 0, 40, L"A"}, {0x41, 1, 0, L"A"}}}};
    profile.macroSel = 0;
    open();
    SListRow* row = keyList()->rowAt(0);
    ASSERT_NE(row, nullptr);
    SWindow* delay = row->findChildByName(L"key_delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->windowText(), L"40");
    delay->setWindowText(GetParam().text);
    EXPECT_EQ(steps()[0].delay, GetParam().expectedDelay);
    EXPECT_EQ(delay->windowText(), GetParam().expectedText);
    EXPECT_EQ(steps()[1].delay, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DelayEdits, testing::ValuesIn(kDelayEdits),
                         [](const testing::TestParamInfo<DelayEditCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, StepRowsShowCodeNameAndState)
{
    profile.macros = {{L"Steps", {{0x41, 0, 0, L"A"}, {0x41, 1, 0, L"A"}, {0x41, 7, 0, L"A"}}}};
    profile.macroSel = 0;
    open();
    // One row per state value. The third step's state 7 shows as "replace".
    const wchar_t* states[] = {L"key down", L"key up", L"replace"};
    for (int i = 0; i < 3; ++i) {
        SListRow* row = keyList()->rowAt(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChildByName(L"key_code")->windowText(), L"65");
        EXPECT_EQ(row->findChildByName(L"key_name")->windowText(), L"A");
        EXPECT_EQ(row->findChildByName(L"key_state")->windowText(), states[i]);
    }
}

TEST_F(EditorDialog, HeaderClicksTurnTheSortMarks)
{
    open();
    // Clicking one header turns its mark from none to up to down. Clicking another header clears
    // the first and starts the new one at up.
    keyList()->clickHeader(1);
    EXPECT_EQ(keyList()->sortMark(1), kSortUp);
    keyList()->clickHeader(1);
    EXPECT_EQ(keyList()->sortMark(1), kSortDown);
    keyList()->clickHeader(2);
    EXPECT_EQ(keyList()->sortMark(1), kSortNone);
    EXPECT_EQ(keyList()->sortMark(2), kSortUp);
}

TEST_F(EditorDialog, DelayModeThreeOpensInRecordedMode)
{
    // A stored mode 3 opens as mode 0, recorded delays, and the profile is changed to 0 as well.
    profile.param.dlmode = 3;
    open();
    EXPECT_EQ(profile.param.dlmode, 0);
    EXPECT_TRUE(widget(L"chk_macro_realy_delay")->isChecked());
    EXPECT_FALSE(widget(L"chk_macro_fixed_delay")->isChecked());
    EXPECT_TRUE(widget(L"edit_macro_delay_time")->isDisabled());
}

TEST_F(EditorDialog, DelayModesAndEditsSetTheProfile)
{
    profile.param.delay = 25;
    open();
    // Fixed mode enables the delay edit and shows the stored delay, 25. Edits go to the profile as
    // they are typed.
    click(L"chk_macro_fixed_delay");
    EXPECT_EQ(profile.param.dlmode, 1);
    SWindow* delayEdit = widget(L"edit_macro_delay_time");
    EXPECT_FALSE(delayEdit->isDisabled());
    EXPECT_EQ(delayEdit->windowText(), L"25");
    delayEdit->setWindowText(L"60");
    EXPECT_EQ(profile.param.delay, 60);

    // No delay shows 0 and disables the edit, but the profile keeps 60.
    click(L"chk_macro_no_delay");
    EXPECT_EQ(profile.param.dlmode, 2);
    EXPECT_EQ(delayEdit->windowText(), L"0");
    EXPECT_EQ(profile.param.delay, 60);
    EXPECT_TRUE(delayEdit->isDisabled());

    widget(L"edit_macro_repeat_times")->setWindowText(L"7");
    EXPECT_EQ(profile.param.repeat, 7);
}

struct ResultCase {
    const char* label;
    const wchar_t* button;
    int result;
};

const ResultCase kResults[] = {
    {"Ok", L"btnOK", 1},
    {"Cancel", L"btnCancel", 2},
    {"Delete", L"btnDelete", 65576},
    {"CloseButtonCancels", L"btn_close", 2},
};

class ResultCodes : public EditorDialog, public testing::WithParamInterface<ResultCase> {};

TEST_P(ResultCodes, EndTheModalRunAndKeepTheEdits)
{
    profile.macros = {{L"A", {}}};
    // doModal below builds and runs the dialog, and the queued lambda runs inside its loop. The
    // added group stays in the profile with every button, since the profile is edited in place.
    dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
    QTimer::singleShot(0, [this] {
        click(L"groupAdd");
        click(GetParam().button);
    });
    EXPECT_EQ(dialog->doModal(), GetParam().result);
    EXPECT_EQ(profile.macros.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, ResultCodes, testing::ValuesIn(kResults),
                         [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.label); });

struct KeyResultCase {
    const char* label;
    Qt::Key key;
    int result;
};

class KeyResults : public EditorDialog, public testing::WithParamInterface<KeyResultCase> {};

// Keys reach the focused control (the default button has the focus) and
// go on to the dialog when it does not take them.
TEST_P(KeyResults, EndTheModalRun)
{
    profile.macros = {{L"A", {}}};
    profile.macroSel = 0;
    dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
    QTimer::singleShot(0, [this] {
        QWidget* focused = QApplication::focusWidget();
        // Keys go to the focused widget, or to the dialog when nothing has focus.
        QTest::keyClick(focused != nullptr ? focused : dialog.get(), GetParam().key);
    });
    EXPECT_EQ(dialog->doModal(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyResults,
                         testing::Values(KeyResultCase{"EscCancels", Qt::Key_Escape, 2},
                                         KeyResultCase{"EnterIsOk", Qt::Key_Return, 1}),
                         [](const testing::TestParamInfo<KeyResultCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, UpDownAndDeleteWorkInTheStepsList)
{
    profile.macros = {{L"Steps", {{1, 0, 0, L""}, {2, 0, 0, L""}, {3, 0, 0, L""}}}};
    profile.macroSel = 0;
    open();
    dialog->activateWindow();
    // Focus only works in the active window, so the test waits for the dialog to become active
    // before giving focus to a row.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    keyList()->setSel(0);
    SListRow* first = keyList()->rowAt(0);
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    // Keys go where the keyboard sends them: to the focused row.
    const auto type = [](Qt::Key key) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key);
    };
    // Down twice and Up once move the selection 0, 1, 2, 1. Delete then removes the step in row 1,
    // code 2.
    type(Qt::Key_Down);
    EXPECT_EQ(keyList()->getSel(), 1);
    type(Qt::Key_Down);
    EXPECT_EQ(keyList()->getSel(), 2);
    type(Qt::Key_Up);
    EXPECT_EQ(keyList()->getSel(), 1);
    type(Qt::Key_Delete);
    std::vector<int32_t> codes;
    for (const MacroItem& item : steps()) {
        codes.push_back(item.code);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 3}));
}

TEST_F(EditorDialog, ClosingTheDialogTakesItsHandlerFromTheChain)
{
    profile.macros = {{L"A", {}}};
    profile.macroSel = 0;
    open();
    startRecording();
    EXPECT_TRUE(press(VK_A));
    // With the dialog gone, its handler is off the hook's chain and A passes. The hook itself
    // stays on, so it is turned off here and the next test starts with it off.
    dialog.reset();
    EXPECT_FALSE(press(VK_A));
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);
    switchKeyboardHookOff();
}

class ImportExport : public EditorDialog {
protected:
    void SetUp() override
    {
        EditorDialog::SetUp();
        // Named from the test, and removed in TearDown with everything under it.
        dir = std::filesystem::temp_directory_path() /
              ("editor_import_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        // The user's folders as the desktop names them, documents included.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(dir / "config");
        // Qt reads the user's folders from user-dirs.dirs under XDG_CONFIG_HOME, so Documents
        // points into the test folder. The folder itself is made only by tests that want it.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));
        std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents().string() << "\"\n";
    }
    void TearDown() override
    {
        // A null value means the variable was not set before, so it is unset again rather than set
        // empty.
        if (savedConfigHome.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
        }
        std::filesystem::remove_all(dir);
        EditorDialog::TearDown();
    }
    std::filesystem::path documents() const { return dir / "Documents"; }
    void choose(const std::filesystem::path& file)
    {
        // Stands in for the file dialog, for saving and opening alike. It records the proposed
        // path and always returns file.
        dialog->setFileChooser([this, file](bool, const std::filesystem::path& proposed) {
            suggested = proposed;
            return file;
        });
    }
    std::filesystem::path dir;
    std::filesystem::path suggested;
    QByteArray savedConfigHome;
};

TEST_F(ImportExport, ExportedGroupsComeBackWithSuffixedNames)
{
    profile.macros = {{L"Fire", {{0x41, 0, 120, L"A"}, {0x41, 1, 0, L"A"}}}, {L"Jump", {}}};
    profile.macroSel = 0;
    open();
    const auto file = dir / "fire.xml";
    choose(file);
    // Only "Fire" is selected, so only it is written. The import then finds the name taken and
    // appends "Fire (2)".
    click(L"groupExport");
    ASSERT_TRUE(std::filesystem::exists(file));
    click(L"groupImport");
    ASSERT_EQ(profile.macros.size(), 3u);
    EXPECT_EQ(profile.macros[2].name, L"Fire (2)");
    EXPECT_EQ(profile.macros[2].items, profile.macros[0].items);
}

TEST_F(ImportExport, WithoutASelectionEveryGroupIsExported)
{
    profile.macros = {{L"Fire", {}}, {L"Jump", {}}};
    open();
    // No macroSel was set, and the list opens with no selection, so the whole library is written.
    ASSERT_EQ(groupList()->getSel(), -1);
    const auto file = dir / "all.xml";
    choose(file);
    click(L"groupExport");
    std::vector<MacroGroup> read;
    ASSERT_EQ(readMacroFile(file, read), MacroFileResult::Ok);
    EXPECT_EQ(read, profile.macros);
}

TEST_F(ImportExport, ABadFileChangesNothingAndIsTold)
{
    profile.macros = {{L"Fire", {}}};
    open();
    const auto file = dir / "bad.xml";
    std::ofstream(file) << "<profile/>";
    choose(file);
    bool told = false;
    // The import's error box runs its own loop inside the click below. The timer fires within it,
    // finds any other host window and closes it.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* host = dynamic_cast<SHostWnd*>(w);
            if (host && host != dialog.get() && host->isWindow()) {
                told = true;
                host->sendMessage(WM_CLOSE);
            }
        }
    });
    click(L"groupImport");
    EXPECT_TRUE(told);
    EXPECT_EQ(profile.macros, (std::vector<MacroGroup>{{L"Fire", {}}}));
}

// ---- Choosing and renaming groups ----

TEST_F(EditorDialog, AClickOnAGroupsNameSelectsItAndRecordsIntoIt)
{
    profile.macros = {{L"First", {{0x41, 0, 0, L"A"}}}, {L"Second", {}}};
    profile.macroSel = 0;
    open();
    QLineEdit* name = lineEditOf(groupName(1));
    ASSERT_NE(name, nullptr);
    // A single click on the name edit selects the group, without starting a rename or giving the
    // edit the focus.
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    EXPECT_EQ(groupList()->getSel(), 1);
    EXPECT_EQ(profile.macroSel, 1);
    EXPECT_EQ(keyList()->getAdapter()->getCount(), 0) << "the second group's steps are on screen";
    EXPECT_FALSE(groupName(1)->isRenaming());
    EXPECT_FALSE(name->hasFocus()) << "a click must not open the name for typing";

    startRecording();
    press(VK_B);
    EXPECT_EQ(steps(1).size(), 1u);
    EXPECT_EQ(steps(0).size(), 1u);
}

struct RenameCase {
    const char* label;
    // A click that selects the group, then F2 to the focused widget.
    bool byF2;             // else a double-click on the name
    Qt::Key endKey;        // Qt::Key_unknown: the focus moves elsewhere
    std::wstring expected;
};

// Enter and Return keep the typed name, Esc puts the old name back, and moving the focus away
// keeps the typed name.
const RenameCase kRenames[] = {
    {"DoubleClickThenEnterKeeps", false, Qt::Key_Return, L"Jump"},
    {"F2ThenEnterKeeps", true, Qt::Key_Enter, L"Jump"},
    {"F2ThenEscPutsBack", true, Qt::Key_Escape, L"Second"},
    {"DoubleClickThenLeavingKeeps", false, Qt::Key_unknown, L"Jump"},
};

class Renaming : public EditorDialog, public testing::WithParamInterface<RenameCase> {};

TEST_P(Renaming, EndsAsTheUserSaysAndLeavesTheDialogOpen)
{
    profile.macros = {{L"First", {}}, {L"Second", {}}};
    profile.macroSel = 0;
    open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit* name = lineEditOf(groupName(1));
    ASSERT_NE(name, nullptr);
    if (GetParam().byF2) {
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        ASSERT_EQ(profile.macroSel, 1);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    } else {
        QTest::mouseDClick(name, Qt::LeftButton, {}, name->rect().center());
    }
    ASSERT_TRUE(groupName(1)->isRenaming());
    ASSERT_EQ(QApplication::focusWidget(), name);
    // keyClicks types into the edit, which must hold the focus, as asserted above.
    QTest::keyClicks(name, QStringLiteral("Jump"));  // the old name is selected: typing replaces it
    if (GetParam().endKey == Qt::Key_unknown) {
        // Moving the focus to another control ends the rename as well.
        widget(L"edit_macro_repeat_times")->setFocus();
    } else {
        QTest::keyClick(name, GetParam().endKey);
    }
    EXPECT_EQ(profile.macros[1].name, GetParam().expected);
    EXPECT_EQ(profile.macros[0].name, L"First");
    EXPECT_FALSE(groupName(1)->isRenaming());
    EXPECT_TRUE(dialog->isVisible()) << "Enter and Esc end the renaming, not the dialog";
    EXPECT_TRUE(questions.empty());
    // After Enter or Esc the focus is back in the group list, so Up moves the selection from group
    // 1 to group 0.
    if (GetParam().endKey != Qt::Key_unknown) {
        // The keyboard is back in the list: Up selects the first group.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(profile.macroSel, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Renaming, testing::ValuesIn(kRenames),
                         [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, ScrollingWhileRenamingKeepsEachNameOnItsGroup)
{
    for (int i = 0; i < 40; ++i) {
        // 40 groups are more than the list shows at once, so scrolling to the end reuses the first
        // row for later groups.
        profile.macros.push_back({L"Group " + std::to_wstring(i), {}});
    }
    open();
    QLineEdit* name = lineEditOf(groupName(0));
    ASSERT_NE(name, nullptr);
    QTest::mouseDClick(name, Qt::LeftButton, {}, name->rect().center());
    ASSERT_TRUE(groupName(0)->isRenaming());
    QTest::keyClicks(name, QStringLiteral("Jump"));
    // The row of the first group is taken for groups further down.
    auto* bar = groupList()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    // The first row is no longer on screen, as the test needs.
    ASSERT_EQ(groupList()->rowAt(0), nullptr) << "the first row must be off screen for this test";
    // The keyboard is still where the renaming was: Esc now puts no old
    // name on the group the row shows.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(profile.macros[0].name, L"Jump");
    for (int i = 1; i < 40; ++i) {
        EXPECT_EQ(profile.macros[static_cast<std::size_t>(i)].name, L"Group " + std::to_wstring(i));
    }
}

// ---- Asking before something is lost ----

struct LossCase {
    const char* label;
    const wchar_t* button;
    bool answer;
    std::size_t groupsAfter;
    std::size_t stepsOfFireAfter;
};

// Each button asks once, naming "Fire". Yes deletes the group or clears its steps, while No leaves
// both groups and Fire's 2 steps.
const LossCase kLosses[] = {
    {"DeleteGroupYes", L"groupDel", true, 1, 0},
    {"DeleteGroupNo", L"groupDel", false, 2, 2},
    {"ClearStepsYes", L"item_clear", true, 2, 0},
    {"ClearStepsNo", L"item_clear", false, 2, 2},
};

class AskingFirst : public EditorDialog, public testing::WithParamInterface<LossCase> {};

TEST_P(AskingFirst, NamesTheGroupAndDoesOnlyWhatTheAnswerSays)
{
    profile.macros = {{L"Fire", {{0x41, 0, 0, L"A"}, {0x41, 1, 0, L"A"}}}, {L"Jump", {{0x20, 0, 0, L"Space"}}}};
    profile.macroSel = 0;
    answer = GetParam().answer;
    open();
    click(GetParam().button);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(L"\"Fire\""), std::wstring::npos) << QString::fromStdWString(questions[0]).toStdString();
    ASSERT_EQ(profile.macros.size(), GetParam().groupsAfter);
    const auto fire = std::find_if(profile.macros.begin(), profile.macros.end(),
                                   [](const MacroGroup& g) { return g.name == L"Fire"; });
    EXPECT_EQ(fire == profile.macros.end() ? 0u : fire->items.size(), GetParam().stepsOfFireAfter);
    EXPECT_EQ(profile.macros.back().items.size(), 1u) << "the other group keeps its steps";
    // The list must show the steps of whichever group is selected afterwards, for example Jump's 1
    // step once Fire is deleted.
    EXPECT_EQ(keyList()->getAdapter()->getCount(), static_cast<int>(steps(profile.macroSel).size()));
}

INSTANTIATE_TEST_SUITE_P(Table, AskingFirst, testing::ValuesIn(kLosses),
                         [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, ClearingNoStepsAsksNothing)
{
    // An empty group has nothing to lose, so no question comes.
    profile.macros = {{L"Empty", {}}};
    profile.macroSel = 0;
    open();
    click(L"item_clear");
    EXPECT_TRUE(questions.empty());
}

// ---- Values the mouse cannot take ----

// Closes every message box that opens while `run` runs and returns their texts.
std::vector<std::wstring> messagesWhile(const MacroRecordDlg* dialog, const std::function<void()>& run)
{
    // A 20 ms timer runs while run() runs, including inside a message box's own loop. Each time it
    // records the text of every other visible host window and closes it. The timer stops when it
    // is destroyed on return.
    std::vector<std::wstring> texts;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* host = dynamic_cast<SHostWnd*>(w);
            if (host && host != dialog && host->isVisible()) {
                const SWindow* text = host->findChildByName(L"msgtext");
                texts.push_back(text ? text->windowText() : std::wstring());
                host->sendMessage(WM_CLOSE);
            }
        }
    });
    closer.start(20);
    run();
    return texts;
}

struct SettingCase {
    const char* label;
    const wchar_t* edit;
    const wchar_t* text;
    bool taken;
    const wchar_t* named;  // a word of the problem shown when refused
};

// Repeat must be 1 to 255, so 0, 256 and an empty text are refused. The fixed delay may be up to
// 30999.
const SettingCase kSettings[] = {
    {"RepeatOne", L"edit_macro_repeat_times", L"1", true, L""},
    {"Repeat255", L"edit_macro_repeat_times", L"255", true, L""},
    {"RepeatZeroRunsNever", L"edit_macro_repeat_times", L"0", false, L"Repeat times"},
    {"Repeat256DoesNotFitTheMouse", L"edit_macro_repeat_times", L"256", false, L"Repeat times"},
    {"RepeatEmpty", L"edit_macro_repeat_times", L"", false, L"Repeat times"},
    {"FixedDelayAtTheLimit", L"edit_macro_delay_time", L"30999", true, L""},
    {"FixedDelayBeyondTheLimit", L"edit_macro_delay_time", L"31000", false, L"fixed delay"},
};

class TypedSettings : public EditorDialog, public testing::WithParamInterface<SettingCase> {};

TEST_P(TypedSettings, AreTakenInRangeAndRefusedWithTheirNameOtherwise)
{
    profile.macros = {{L"Fire", {{0x41, 0, 0, L"A"}}}};
    profile.macroSel = 0;
    profile.param.repeat = 3;
    profile.param.delay = 40;
    // Fixed mode keeps the delay edit enabled, so it can take the typed text.
    profile.param.dlmode = MacroRecordDlg::kDelayFixed;
    const ProfileParam before = profile.param;
    dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
    std::vector<std::wstring> messages;
    int result = -1;
    QTimer::singleShot(0, [&] {
        widget(GetParam().edit)->setWindowText(GetParam().text);
        // The problem line is read as soon as the text is set, before OK is pressed.
        const std::wstring problem = widget(L"text_input_problem")->windowText();
        if (GetParam().taken) {
            EXPECT_EQ(problem, L"");
        } else {
            EXPECT_NE(problem.find(GetParam().named), std::wstring::npos) << QString::fromStdWString(problem).toStdString();
        }
        messages = messagesWhile(dialog.get(), [&] { click(L"btnOK"); });
        if (!messages.empty()) {
            // A refused OK shows one message box and leaves the dialog running, so Cancel ends it
            // with 2.
            click(L"btnCancel");  // OK was refused: the dialog still runs
        }
    });
    result = dialog->doModal();
    if (GetParam().taken) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(messages.empty());
        const int32_t value = std::stoi(GetParam().text);
        EXPECT_EQ(std::wstring(GetParam().edit) == L"edit_macro_repeat_times" ? profile.param.repeat : profile.param.delay,
                  value);
    } else {
        EXPECT_EQ(result, 2) << "OK must not end the dialog with a value the mouse cannot take";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(GetParam().named), std::wstring::npos);
        // A refused value never reaches the profile, so every parameter equals the one before.
        EXPECT_EQ(profile.param, before) << "the profile keeps the last good value";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TypedSettings, testing::ValuesIn(kSettings),
                         [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.label); });

TEST_F(EditorDialog, OkOnTheMacroPageWithoutAGroupIsRefusedAndTold)
{
    profile.macros = {{L"Fire", {{0x41, 0, 0, L"A"}}}};
    dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
    std::vector<std::wstring> messages;
    QTimer::singleShot(0, [&] {
        // No group is selected on the macro page, so OK is refused with a message naming the macro
        // group, and Cancel ends the run.
        EXPECT_EQ(groupList()->getSel(), -1);
        messages = messagesWhile(dialog.get(), [&] { click(L"btnOK"); });
        click(L"btnCancel");
    });
    EXPECT_EQ(dialog->doModal(), 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"macro group"), std::wstring::npos);
}

TEST_F(EditorDialog, AStepDelayLongerThanTheMouseKeepsIsSetBackAndTold)
{
    profile.macros = {{L"Steps", {{0x41, 0, 40, L"A"}, {0x41, 1, 0, L"A"}}}};
    profile.macroSel = 0;
    open();
    SWindow* delay = keyList()->rowAt(1)->findChildByName(L"key_delay");
    ASSERT_NE(delay, nullptr);
    // 31000 is more than 30999, so the step keeps its old delay, 0, and the problem line names it
    // as step 2, counting from 1.
    delay->setWindowText(L"31000");
    EXPECT_EQ(steps()[1].delay, 0);
    EXPECT_EQ(delay->windowText(), L"0");
    const std::wstring problem = widget(L"text_input_problem")->windowText();
    EXPECT_NE(problem.find(L"step 2"), std::wstring::npos) << QString::fromStdWString(problem).toStdString();
    delay->setWindowText(L"30999");
    EXPECT_EQ(steps()[1].delay, 30999);
}

TEST_F(EditorDialog, APauseLongerThanTheMouseKeepsIsRecordedAsTheLongest)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    startRecording();
    press(VK_A);
    // A pause of 45000 ms is recorded as the largest delay taken, 30999.
    now += 45000;
    release(VK_A);
    EXPECT_EQ(steps()[0].delay, 30999);
}

// ---- The delay choice ----

TEST_F(EditorDialog, TheDelayChoiceAppliesToKeysRecordedAfterItAndSaysSo)
{
    profile.macros = {{L"Group 0", {}}};
    profile.macroSel = 0;
    open();
    EXPECT_TRUE(widget(L"text_delay_scope")->isVisible());
    EXPECT_NE(widget(L"text_delay_scope")->windowText().find(L"from now on"), std::wstring::npos);
    startRecording();
    press(VK_A);
    now += 40;
    release(VK_A);
    // The choice applies only from now on. A's step keeps the 40 it was recorded with.
    click(L"chk_macro_no_delay");
    EXPECT_EQ(steps()[0].delay, 40) << "a step already listed keeps its delay";
    now += 70;
    press(VK_B);
    // The pause after A's release began before the change but ends after it, so it is recorded
    // under no delay and gives 0.
    EXPECT_EQ(steps()[1].delay, 0) << "the pause after A's release was recorded with no delay";
}

// ---- The single key ----

TEST_F(EditorDialog, CaptureTakesOneKeyAndThenLetsKeysPass)
{
    profile.param.page = 1;
    open();
    auto* capture = static_cast<SCheckBox*>(widget(L"chk_single_record"));
    EXPECT_TRUE(capture->isChecked()) << "the page captures as soon as it shows";
    EXPECT_TRUE(dialog->isCapturingSingleKey());
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);

    EXPECT_TRUE(press(VK_A));
    // Capture takes the press and lets the release pass. It then turns itself off, and the hook
    // goes off with it.
    EXPECT_FALSE(release(VK_A));
    QCoreApplication::processEvents();
    EXPECT_EQ(profile.param.skcode, 0x41);
    EXPECT_FALSE(capture->isChecked());
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    EXPECT_FALSE(press(VK_B)) << "Enter, Tab or any key typed next reaches its program";
    EXPECT_EQ(profile.param.skcode, 0x41);

    // Checking again starts a new capture, which takes B and shows its name.
    click(L"chk_single_record");
    EXPECT_TRUE(capture->isChecked());
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);
    EXPECT_TRUE(press(VK_B));
    EXPECT_EQ(profile.param.skcode, 0x42);
    EXPECT_EQ(widget(L"edit_single_key")->windowText(), L"B");

    // Unchecking by hand stops the capture, and the single key stays B.
    click(L"chk_single_record");
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    EXPECT_FALSE(press(VK_A));
    EXPECT_EQ(profile.param.skcode, 0x42);
}

// ---- Export ----

struct ExportNameCase {
    const char* label;
    std::wstring group;         // the selected group's name; empty: none selected
    bool documentsExist;        // else the proposal is in the home folder
    const char* proposed;       // the file name proposed
    const char* chosen;         // what the user types
    const char* written;
};

// The proposal is the selected group's name with ".xml", with a slash turned into an underscore,
// or "macros.xml" for the whole library. A chosen name gets ".xml" added unless it already ends in
// it, in any case.
const ExportNameCase kExportNames[] = {
    {"GroupNameWithXmlAdded", L"Fire", true, "Fire.xml", "export1", "export1.xml"},
    {"XmlKeptInAnyCase", L"Fire", true, "Fire.xml", "fire.XML", "fire.XML"},
    {"OtherEndingGetsXml", L"Fire", true, "Fire.xml", "fire.txt", "fire.txt.xml"},
    {"SlashesAreNoFolders", L"a/b", true, "a_b.xml", "ab.xml", "ab.xml"},
    {"WholeLibrary", L"", true, "macros.xml", "all", "all.xml"},
    {"HomeWhileThereAreNoDocuments", L"Fire", false, "Fire.xml", "fire", "fire.xml"},
};

class ExportNames : public ImportExport, public testing::WithParamInterface<ExportNameCase> {};

TEST_P(ExportNames, ProposeTheGroupInTheDocumentsFolderAndEndInXml)
{
    profile.macros = {{L"Other", {}}};
    if (!GetParam().group.empty()) {
        profile.macros.push_back({GetParam().group, {{0x41, 0, 0, L"A"}}});
        profile.macroSel = 1;
    }
    if (GetParam().documentsExist) {
        std::filesystem::create_directories(documents());
    }
    open();
    choose(dir / GetParam().chosen);
    click(L"groupExport");
    // Without a Documents folder the proposal falls back to the home folder.
    const std::filesystem::path folder =
        GetParam().documentsExist ? documents() : std::filesystem::path(QDir::homePath().toStdString());
    EXPECT_EQ(suggested, folder / GetParam().proposed);
    EXPECT_TRUE(std::filesystem::exists(dir / GetParam().written));
    std::vector<MacroGroup> read;
    EXPECT_EQ(readMacroFile(dir / GetParam().written, read), MacroFileResult::Ok);
    EXPECT_EQ(read.size(), 1u);
    // When ".xml" was added, no file may exist under the name as typed.
    if (std::string(GetParam().chosen) != GetParam().written) {
        EXPECT_FALSE(std::filesystem::exists(dir / GetParam().chosen));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExportNames, testing::ValuesIn(kExportNames),
                         [](const testing::TestParamInfo<ExportNameCase>& info) { return std::string(info.param.label); });

// ---- The steps list ----

TEST_F(EditorDialog, ScrolledStepsNeverPaintOverTheHeader)
{
    std::vector<MacroItem> many;
    for (int i = 0; i < 16; ++i) {
        many.push_back({0x41, i % 2, 40, L"A"});
    }
    profile.macros = {{L"Many", many}};
    profile.macroSel = 0;
    open();
    SMcListView* list = keyList();
    const QRect header = list->headerRect();
    // The header's pixels before scrolling are the reference for each offset below.
    const QImage before = list->grab(header).toImage();
    auto* bar = list->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible()) << "16 steps must need scrolling here";
    // Offsets that leave a row partly above the list's top, as the last
    // notch of the wheel and a dragged bar do.
    for (const int offset : {list->rowHeight() / 2, list->rowHeight() + 7, bar->maximum()}) {
        SCOPED_TRACE(offset);
        bar->setValue(offset);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->grab(header).toImage(), before);
    }
}

// ---- Opening on the button's assignment ----

struct AssignmentCase {
    const char* label;
    std::optional<RecordGroup> record;  // none: the button's own function
    ProfileParam expected;
    int32_t expectedMacroSel;
};

// Every record is built for button code 2 and differs only in page, repeat, names and steps.
RecordGroup recordOf(int32_t page, const std::wstring& name, const std::wstring& group, int32_t repeat,
                     std::vector<MacroItem> items)
{
    RecordGroup record;
    record.code = 2;
    record.page = page;
    record.repeat = repeat;
    record.name = name;
    record.group = group;
    record.items = std::move(items);
    return record;
}

// The profile before: page 3, repeat 1, single key 0x41, function key 0,
// combination 0, the first macro group selected.
const AssignmentCase kAssignments[] = {
    {"MacroByItsGroupName", recordOf(0, L"Right", L"Jump", 4, {}), {0, 4, 0, 10, 0, 0, 0x41}, 1},
    {"MacroOfAGroupSinceRenamed", recordOf(0, L"Right", L"Gone", 4, {}), {0, 4, 0, 10, 0, 0, 0x41}, 0},
    {"SingleKey", recordOf(1, L"B", L"B", 1, {{0x42, 0, 0, L""}}), {1, 1, 0, 10, 0, 0, 0x42}, 0},
    {"FunctionKeyByName", recordOf(2, L"Mute", L"Mute", 1, {{0xE2, 0, 0, L""}}), {2, 1, 0, 10, 1, 0, 0x41}, 0},
    {"CombinationByName", recordOf(3, L"Paste", L"Paste", 1, {}), {3, 1, 0, 10, 0, 1, 0x41}, 0},
    {"OwnFunctionOpensOnMacros", std::nullopt, {0, 1, 0, 10, 0, 0, 0x41}, 0},
};

class OpeningOnTheAssignment : public testing::TestWithParam<AssignmentCase> {};

TEST_P(OpeningOnTheAssignment, ChoosesItsPageAndEntry)
{
    FuncKeyListShape funcKeys;
    CombKeyListShape combKeys;
    const MacroFuncKey media[] = {{L"Play", 0xCD, L"", L""}, {L"Mute", 0xE2, L"", L""}};
    funcKeys.assign(media, 2, 0);
    const MacroCombKey combos[] = {{L"Copy", {{0xA2, 5}, {0x43, 0}}}, {L"Paste", {{0xA2, 5}, {0x56, 0}}}};
    combKeys.assign(combos, 2, 0);
    ProfileGroup profile;
    profile.macros = {{L"Fire", {}}, {L"Jump", {}}};
    profile.macroSel = 0;
    profile.param = {3, 1, 0, 10, 0, 0, 0x41};
    // Runs without any dialog. A test row with no record passes nullptr.
    pointEditorAtAssignment(profile, GetParam().record ? &*GetParam().record : nullptr, funcKeys, combKeys);
    EXPECT_EQ(profile.param, GetParam().expected);
    EXPECT_EQ(profile.macroSel, GetParam().expectedMacroSel);
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningOnTheAssignment, testing::ValuesIn(kAssignments),
                         [](const testing::TestParamInfo<AssignmentCase>& info) { return std::string(info.param.label); });

}  // namespace
