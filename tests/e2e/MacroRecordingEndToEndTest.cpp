// The macro editor recording keys typed into another program, through the
// real keyboard hook on a real X server.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "XClient.h"
#include "XDesktopEnvironment.h"
#include "ProjectApplication.h"
#include "toolkit/AppNamedIds.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SApplication.h"
#include "toolkit/SCheckBox.h"
#include "toolkit/SListView.h"
#include "toolkit/STabCtrl.h"
#include "toolkit/StandardWidgets.h"
#include "ui/MacroFile.h"
#include "ui/MacroRecordDlg.h"
#include "ui/widgets/CustomWidgets.h"
#include "ui/widgets/SRenameEdit.h"

namespace {

using namespace std::chrono_literals;

// Fixture that builds the macro editor inside the test process over `profile` and `keyNames`, with
// a second X client, `other`, that holds the keyboard focus and injects the keys; the tests read
// what the editor records back from `profile`.
class EditorOnTheDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE makes a fatal failure inside the helper end SetUp here, instead
        // of the test running without an application.
        ASSERT_NO_FATAL_FAILURE(startProjectApplication(app));
        keyNames = {{1, L"Left"}};
        // One empty group, selected, so steps() with `recordedGroup` 0 has a group to read from
        // the start.
        profile.macros = {{L"Group 0", {}}};
        profile.macroSel = 0;
        // The other program must be open before open() hands it the focus and before pumpUntil
        // pumps it.
        ASSERT_TRUE(other.open());
    }
    void TearDown() override
    {
        // Teardown runs in a fixed order: the dialog goes first, its deferred deletions are
        // flushed while the application still exists, then the application goes, and the hook is
        // switched off last so the next test starts without it.
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        switchKeyboardHookOff();
    }
    void open()
    {
        // The editor works on the fixture's `profile`; the assertions read the recorded steps and
        // the selected group from there.
        dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
        ASSERT_TRUE(dialog->createWindow()) << dialog->layoutErrorText().toStdString();
        // The init message is sent by hand before show(), as a dialog loop would send it.
        dialog->sendMessage(WM_INITDIALOG);
        dialog->show();
        // Waits until the window is mapped and exposed, so later pointer clicks and the screen
        // grab find a drawn window.
        ASSERT_TRUE(pumpUntil(other, [&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
        // The keys are typed into the other program, not into the editor.
        ASSERT_TRUE(other.takeFocus());
    }
    SWindow* widget(const wchar_t* name) const
    {
        SWindow* w = dialog->findChildByName(name);
        // A non-fatal check: a missing name is reported with the name, and null is returned.
        EXPECT_NE(w, nullptr) << QString::fromWCharArray(name).toStdString();
        return w;
    }
    // Clicks at (3, 3), near the top-left corner of the check box; each click flips recording on
    // or off.
    void toggleRecording() { QTest::mouseClick(widget(L"chk_macro_record"), Qt::LeftButton, {}, QPoint(3, 3)); }
    // at() throws when `recordedGroup` is past the last group, instead of reading out of range.
    const std::vector<MacroItem>& steps() const { return profile.macros.at(recordedGroup).items; }
    // Types one stroke and waits until the editor holds `count` steps.
    void strokeAndWait(uint8_t keycode, bool press, std::size_t count)
    {
        other.inject(keycode, press);
        // `>=` keeps the wait from stalling if the editor records more than expected; the message
        // shows how many steps it holds.
        ASSERT_TRUE(pumpUntil(other, [&] { return steps().size() >= count; })) << "steps: " << steps().size();
    }

    std::unique_ptr<SApplication> app;
    ProfileGroup profile;
    std::map<int, std::wstring> keyNames;
    std::unique_ptr<MacroRecordDlg> dialog;
    XClient other;
    // Set by a test before recording into a group other than the first.
    std::size_t recordedGroup = 0;  // the group steps() reads
};

// Where the pictures of the desktop go: $MOUSECFG_SCREENSHOT_DIR, or the
// build tree.
std::filesystem::path screenshotDirectory()
{
    // An unset or empty variable falls back to the directory fixed at build time.
    const QByteArray fromEnvironment = qgetenv("MOUSECFG_SCREENSHOT_DIR");
    return fromEnvironment.isEmpty() ? std::filesystem::path(MOUSECFG_SCREENSHOT_DEFAULT_DIR)
                                     : std::filesystem::path(fromEnvironment.toStdString());
}

TEST_F(EditorOnTheDesktop, RecordsKeysTypedElsewhereWithTheirPausesAndWithholdsThem)
{
    // With this delay mode the pauses between keys are kept as step delays, which the loop below
    // checks.
    profile.param.dlmode = MacroRecordDlg::kDelayRecorded;
    open();
    toggleRecording();
    ASSERT_TRUE(static_cast<SCheckBox*>(widget(L"chk_macro_record"))->isChecked());
    // Recording turns on a keyboard hook that reaches the whole desktop, not only the editor's
    // window.
    ASSERT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);

    // Each pause starts after the editor has seen the key before it, so the
    // recorded delay cannot be shorter.
    constexpr int kPauses[] = {120, 80, 60};
    // Each wait for the step count ends before the pause starts, so a recorded delay can only be
    // as long as the pause or longer.
    strokeAndWait(xkey::A, true, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauses[0]));
    strokeAndWait(xkey::A, false, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauses[1]));
    strokeAndWait(xkey::B, true, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauses[2]));
    strokeAndWait(xkey::B, false, 4);

    ASSERT_EQ(steps().size(), 4u);
    // Codes 0x41 and 0x42 go with the names A and B checked below; state 0 is the press and 1 the
    // release, in the order they were injected.
    const int expectedCodes[] = {0x41, 0x41, 0x42, 0x42};
    const int expectedStates[] = {0, 1, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps()[i].code, expectedCodes[i]);
        EXPECT_EQ(steps()[i].state, expectedStates[i]);
        EXPECT_EQ(steps()[i].name, i < 2 ? L"A" : L"B");
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // The delay of a step is the pause after it: step 0 (A pressed) must hold at least 120 ms,
        // step 2 (B pressed) at least 60.
        EXPECT_GE(steps()[i].delay, kPauses[i]) << "step " << i;
    }
    EXPECT_EQ(steps()[3].delay, 0) << "no pause is known after the last step yet";

    // The picture is read back from the X server: paint the last step first.
    dialog->repaint();
    QCoreApplication::processEvents();
    std::filesystem::create_directories(screenshotDirectory());
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(dialog->winId());
    EXPECT_TRUE(picture.save(QString::fromStdString((screenshotDirectory() / "macro_editor.png").string())));

    // Recording off: the hook is off and the next key reaches the other
    // program first, so none of the recorded keys leaked to it.
    toggleRecording();
    // Turning recording off takes the hook off too.
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    other.inject(xkey::C, true);
    other.inject(xkey::C, false);
    ASSERT_TRUE(pumpUntil(other, [&] { return other.received().size() >= 2; }));
    // Two keys only, the press and the release of C; any recorded key that had been passed through
    // would show up here first.
    const std::vector<ReceivedKey> onlyC = {{true, xkey::C, 0}, {false, xkey::C, 0}};
    EXPECT_EQ(other.received(), onlyC) << describe(other.received());
    // Keys typed with recording off add no steps.
    EXPECT_EQ(steps().size(), 4u);
}

TEST_F(EditorOnTheDesktop, SingleKeyPageCapturesAKeyTypedElsewhere)
{
    open();
    // Choosing the single-key page turns the hook on without touching the record box.
    static_cast<STabCtrl*>(widget(L"tab_macro_mode_selection"))->setCurSel(MacroRecordDlg::kPageSingleKey);
    ASSERT_EQ(keyboardHookReach(), KeyboardHookReach::Desktop);

    other.inject(xkey::ControlRight, true);
    other.inject(xkey::ControlRight, false);
    // Polls until the captured code equals the one the edit then shows as CtrlRight.
    ASSERT_TRUE(pumpUntil(other, [&] { return profile.param.skcode == 0x1A3; })) << profile.param.skcode;
    EXPECT_EQ(widget(L"edit_single_key")->windowText(), L"CtrlRight");

    // On the function-key page the hook is off again, so C reaches the other program alone.
    static_cast<STabCtrl*>(widget(L"tab_macro_mode_selection"))->setCurSel(MacroRecordDlg::kPageFunctionKey);
    EXPECT_EQ(keyboardHookReach(), KeyboardHookReach::Off);
    other.inject(xkey::C, true);
    other.inject(xkey::C, false);
    ASSERT_TRUE(pumpUntil(other, [&] { return other.received().size() >= 2; }));
    const std::vector<ReceivedKey> onlyC = {{true, xkey::C, 0}, {false, xkey::C, 0}};
    EXPECT_EQ(other.received(), onlyC) << describe(other.received());
}

TEST_F(EditorOnTheDesktop, AClickOnTheSecondGroupsNameSelectsItAndTheRecordingGoesThere)
{
    // Group 0 already holds one step and stays selected, so a recording that went to the wrong
    // group would show in its size.
    profile.macros = {{L"Group 0", {{0x43, 0, 0, L"C"}}}, {L"Group 1", {}}};
    profile.macroSel = 0;
    open();
    auto* groups = static_cast<SListView*>(widget(L"macro_group"));
    SListRow* row = groups->rowAt(1);
    ASSERT_NE(row, nullptr);
    auto* name = row->findChildByName<SRenameEdit>(L"group_name");
    ASSERT_NE(name, nullptr);
    // The pointer clicks in the middle of the name, where its text is.
    const QPoint centre = name->mapToGlobal(name->rect().center());
    // A real pointer click through the X server at the global centre of the name edit, not a
    // synthesized Qt event.
    other.click(centre.x(), centre.y());
    ASSERT_TRUE(pumpUntil(other, [&] { return profile.macroSel == 1; })) << "macroSel " << profile.macroSel;
    EXPECT_EQ(groups->getSel(), 1);
    // A single click must only select the row; renaming is a separate gesture.
    EXPECT_FALSE(name->isRenaming()) << "a click must not open the name for typing";

    // The click may have moved the focus to the editor; the keys must again be typed into the
    // other program.
    ASSERT_TRUE(other.takeFocus());
    toggleRecording();
    ASSERT_TRUE(dialog->isRecording());
    // From here on steps() reads group 1, where the recording goes.
    recordedGroup = 1;
    strokeAndWait(xkey::A, true, 1);
    strokeAndWait(xkey::A, false, 2);
    EXPECT_EQ(steps()[0].code, 0x41);
    EXPECT_EQ(profile.macros[0].items.size(), 1u) << "the first group is left as it was";
    // Recording is turned off before teardown.
    toggleRecording();
}

TEST_F(EditorOnTheDesktop, ExportThroughTheFileChooserProposesTheGroupAndAddsXml)
{
    // The documents folder as the desktop names it.
    const std::filesystem::path config = qgetenv("XDG_CONFIG_HOME").toStdString();
    // The environment must set XDG_CONFIG_HOME; the documents folder is made beside it and named
    // in user-dirs.dirs, where the chooser reads it.
    ASSERT_FALSE(config.empty());
    const std::filesystem::path documents = config.parent_path() / "Documents";
    std::filesystem::create_directories(documents);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
    // The group name gives the proposed file name, Fire.xml.
    profile.macros = {{L"Fire", {{0x41, 0, 30, L"A"}, {0x41, 1, 0, L"A"}}}};
    profile.macroSel = 0;
    open();

    // The chooser runs its own loop: this timer types into it when it has
    // the keyboard, as the user would: select all, "cab", Return.
    QString proposed;
    bool gaveUp = false;
    // The typist gives up after 10000 ms on this clock.
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer typist;
    // mouseClick below does not return while the chooser's modal loop runs, so the typing has to
    // come from a timer firing inside that loop.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) {
            return;
        }
        // Rejecting the chooser ends its loop, so the test fails instead of hanging.
        if (elapsed.elapsed() > 10000) {
            gaveUp = true;
            chooser->reject();
            return;
        }
        // Types once only, and only when the chooser is the active window, so the keys land in it.
        if (!proposed.isEmpty() || QApplication::activeWindow() != chooser) {
            return;
        }
        // The proposed path is read before the typing replaces it.
        proposed = chooser->selectedFiles().value(0);
        // Right Control with A selects the proposed name, then "cab" and Return replace and accept
        // it.
        other.inject(xkey::ControlRight, true);
        other.stroke(xkey::A);
        other.inject(xkey::ControlRight, false);
        other.stroke(xkey::C);
        other.stroke(xkey::A);
        other.stroke(xkey::B);
        other.stroke(xkey::Return);
    });
    typist.start(20);
    QTest::mouseClick(widget(L"groupExport"), Qt::LeftButton, {}, QPoint(3, 3));
    typist.stop();
    // Removed so the folder setting does not outlive this test.
    std::filesystem::remove(config / "user-dirs.dirs");

    ASSERT_FALSE(gaveUp) << "the file chooser never had the keyboard";
    EXPECT_EQ(proposed.toStdString(), (documents / "Fire.xml").string());
    // The name typed without an extension is saved with ".xml" added, and no bare "cab" is left.
    EXPECT_FALSE(std::filesystem::exists(documents / "cab"));
    ASSERT_TRUE(std::filesystem::exists(documents / "cab.xml"));
    std::vector<MacroGroup> read;
    ASSERT_EQ(readMacroFile(documents / "cab.xml", read), MacroFileResult::Ok);
    // Reading the file back must give exactly the groups in the profile, steps and delays
    // included.
    EXPECT_EQ(read, profile.macros);
}

}  // namespace
