/*
 * Tests the modal SMessageBox call by arming a zero-delay timer before the call blocks. When the
 * timer fires inside the call's own event loop, it finds the open dialog and acts on it: it clicks
 * a named button, closes the dialog, sends a key, or reads what the dialog shows. The call then
 * returns, and each test compares the returned id with its table row. Parameterised suites cover
 * buttons, keys and contents. Single tests cover Esc without Cancel, the default button's focus
 * mark, a package's own layout and failure when there is no layout.
 */
#include "ToolkitTestSupport.h"

#include "toolkit/SHostWnd.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/SWindow.h"

#include <QTest>
#include <QTimer>

#include <cstdlib>

#include <functional>

namespace {

using namespace toolkittest;

// The message box that is open now.
SHostWnd* openMessageBox()
{
    // Returns the first visible top-level SHostWnd of object class "hostdialog", or null when none
    // is visible, so the tests can also use it to check that the dialog has gone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* host = dynamic_cast<SHostWnd*>(w);
        if (host && host->isVisible() && host->isObjectClass(L"hostdialog")) {
            return host;
        }
    }
    return nullptr;
}

void whenBoxOpens(std::function<void(SHostWnd&)> act)
{
    // A zero-delay timer fires only once an event loop runs, here the one inside SMessageBox, so
    // it must be armed before that call. The failing ASSERT_NE returns from the lambda only, which
    // skips act.
    QTimer::singleShot(0, [act] {
        SHostWnd* box = openMessageBox();
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// One button case: label names the test, type holds the MB_ flags passed in, and result is the id
// the call must return.
struct Press {
    const char* label;
    unsigned type;
    const wchar_t* button;  // pressed, or null to close the window
    int result;
};

class MessageBoxes : public ToolkitApp, public testing::WithParamInterface<Press> {};

TEST_P(MessageBoxes, ReturnThePressedButtonsId)
{
    const Press& p = GetParam();
    // Capturing p by reference works because the timer fires inside the SMessageBox call below,
    // while p is still in scope.
    whenBoxOpens([&](SHostWnd& box) {
        if (p.button) {
            SWindow* button = box.findChildByName(p.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            box.close();
        }
    });
    EXPECT_EQ(SMessageBox(nullptr, L"All settings will be restored", L"Warning", p.type), p.result);
    // Once the call has returned, no visible dialog may be left behind.
    EXPECT_EQ(openMessageBox(), nullptr);
}

// The two rows with a null button close the window: OkCancel then answers IDCANCEL, while Ok alone
// answers IDOK.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxes,
    testing::Values(Press{"OkOfOk", MB_OK, L"button1st", IDOK},
                    Press{"OkOfOkCancel", MB_OKCANCEL | MB_ICONWARNING, L"button1st", IDOK},
                    Press{"CancelOfOkCancel", MB_OKCANCEL, L"button2nd", IDCANCEL},
                    Press{"NoOfYesNo", MB_YESNO | MB_ICONQUESTION, L"button2nd", IDNO},
                    Press{"CancelOfYesNoCancel", MB_YESNOCANCEL, L"button3rd", IDCANCEL},
                    Press{"IgnoreOfAbortRetryIgnore", MB_ABORTRETRYIGNORE, L"button3rd", IDIGNORE},
                    Press{"RetryOfRetryCancel", MB_RETRYCANCEL, L"button1st", IDRETRY},
                    Press{"CloseOfOkCancelIsCancel", MB_OKCANCEL, nullptr, IDCANCEL},
                    Press{"CloseOfOkIsOk", MB_OK, nullptr, IDOK}),
    [](const testing::TestParamInfo<Press>& info) { return std::string(info.param.label); });

// One key case: key is sent to the focused control, or to the box when nothing has focus, and
// result is the id expected back.
struct Keyed {
    const char* label;
    unsigned type;
    Qt::Key key;
    int result;
};

class MessageBoxKeys : public ToolkitApp, public testing::WithParamInterface<Keyed> {};

// Keys go where the keyboard sends them: to the focused control, else the box.
TEST_P(MessageBoxKeys, EnterPressesTheDefaultButtonAndEscCloses)
{
    const Keyed& k = GetParam();
    whenBoxOpens([&](SHostWnd& box) {
        // Waiting for activation lets the focus settle, so the key reaches the control that has
        // it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
        QTest::keyClick(target, k.key);
        // A key that did nothing leaves the box open: end it with an answer no row expects.
        QTimer::singleShot(300, [] {
            if (SHostWnd* still = openMessageBox()) {
                // If the key already ended the call, openMessageBox finds nothing 300 ms later and
                // this does nothing.
                still->destroyWindow();
            }
        });
    });
    EXPECT_EQ(SMessageBox(nullptr, L"All settings will be restored", L"Warning", k.type), k.result);
}

// Enter follows the MB_DEFBUTTON flag, so MB_DEFBUTTON2 on OkCancel gives IDCANCEL. Esc gives
// IDCANCEL whatever the default is, and on MB_OK alone it gives IDOK.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeys,
    testing::Values(Keyed{"EnterIsTheFirstButton", MB_OKCANCEL, Qt::Key_Return, IDOK},
                    Keyed{"EnterIsTheSecondWhenItIsTheDefault", MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDCANCEL},
                    Keyed{"KeypadEnterToo", MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Enter, IDCANCEL},
                    Keyed{"EscCancels", MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
                    Keyed{"EscOnADefaultOkStillCancels", MB_OKCANCEL | MB_DEFBUTTON1, Qt::Key_Escape, IDCANCEL},
                    Keyed{"EscOnOkAloneIsOk", MB_OK, Qt::Key_Escape, IDOK}),
    [](const testing::TestParamInfo<Keyed>& info) { return std::string(info.param.label); });

// Yes/No has no Cancel, so Esc must leave the box open. After 100 ms the test records that, then
// clicks No, so the call returns IDNO. stillOpen can be captured by reference because the call
// blocks until that click.
TEST_F(ToolkitApp, EscOnABoxWithoutCancelLeavesItOpen)
{
    bool stillOpen = false;
    whenBoxOpens([&](SHostWnd& box) {
        QTest::keyClick(&box, Qt::Key_Escape);
        QTimer::singleShot(100, [&stillOpen] {
            SHostWnd* still = openMessageBox();
            stillOpen = still != nullptr;
            if (still != nullptr) {
                QTest::mouseClick(still->findChildByName(L"button2nd"), Qt::LeftButton);
            }
        });
    });
    EXPECT_EQ(SMessageBox(nullptr, L"Save?", L"Question", MB_YESNO), IDNO);
    EXPECT_TRUE(stillOpen);
}

// With MB_DEFBUTTON2 the Cancel button must hold focus. WM_CLOSE ends the call, and its return
// value is not checked here.
TEST_F(ToolkitApp, TheDefaultButtonHasTheFocusAndShowsTheMark)
{
    QImage painted;
    QColor mark;
    bool focused = false;
    whenBoxOpens([&](SHostWnd& box) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        SWindow* cancel = box.findChildByName(L"button2nd");
        focused = box.focusWidget() == cancel;
        painted = cancel->grab().toImage();
        mark = cancel->palette().color(QPalette::Highlight);
        box.sendMessage(WM_CLOSE);
    });
    SMessageBox(nullptr, L"All settings will be restored", L"Warning", MB_OKCANCEL | MB_DEFBUTTON2);
    ASSERT_TRUE(focused);
    // The mark is drawn in the highlight colour along the edge.
    int marked = 0;
    // The scan covers pixel row 1 of the grabbed Cancel image and counts pixels whose summed RGB
    // distance from the highlight colour is under 60. For an 80-pixel-wide button, more than 40
    // must match.
    for (int x = 0; x < painted.width(); ++x) {
        const QColor c = painted.pixelColor(x, 1);
        marked += std::abs(c.red() - mark.red()) + std::abs(c.green() - mark.green()) + std::abs(c.blue() - mark.blue()) < 60;
    }
    EXPECT_GT(marked, painted.width() / 2);
}

// buttons is how many of button1st..button3rd must be visible, and icon is whether msgicon is
// shown.
struct Shown {
    const char* label;
    unsigned type;
    int buttons;
    bool icon;
};

class MessageBoxContents : public ToolkitApp, public testing::WithParamInterface<Shown> {};

TEST_P(MessageBoxContents, ShowTextCaptionAndTheButtonSet)
{
    const Shown& s = GetParam();
    whenBoxOpens([&](SHostWnd& box) {
        EXPECT_EQ(box.findChildByName(L"msgtext")->windowText(), L"Body text");
        EXPECT_EQ(box.findChildByName(L"msgtitle")->windowText(), L"Caption");
        EXPECT_EQ(box.findChildByName(L"msgicon")->isVisible(), s.icon);
        const wchar_t* names[] = {L"button1st", L"button2nd", L"button3rd"};
        // Button i is visible exactly when i < buttons. YesNo (2) shows button1st and button2nd
        // and hides button3rd.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(box.findChildByName(names[i])->isVisible(), i < s.buttons) << i;
        }
        box.sendMessage(WM_CLOSE);
        // A set without Cancel stays open when closed; end it with its first button.
        if (box.isVisible()) {
            QTest::mouseClick(box.findChildByName(L"button1st"), Qt::LeftButton);
        }
    });
    // Only a positive id is checked, because closing the window answers differently for each
    // button set.
    EXPECT_GT(SMessageBox(nullptr, L"Body text", L"Caption", s.type), 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, MessageBoxContents,
                         testing::Values(Shown{"Ok", MB_OK, 1, false},
                                         Shown{"OkCancelWarning", MB_OKCANCEL | MB_ICONWARNING, 2, true},
                                         Shown{"YesNoError", MB_YESNO | MB_ICONERROR, 2, true},
                                         Shown{"YesNoCancelInfo", MB_YESNOCANCEL | MB_ICONINFORMATION, 3, true}),
                         [](const testing::TestParamInfo<Shown>& info) { return std::string(info.param.label); });

// The package supplies its own LAYOUT:SYS_XML_MSGBOX with an extra "marker" child. Finding that
// child in the open box shows the package layout was used instead of the built-in one.
TEST_F(ToolkitApp, MessageBoxPrefersThePackagesLayout)
{
    TempPackage package;
    package.add(QStringLiteral("LAYOUT:SYS_XML_MSGBOX"), QStringLiteral("box.xml"),
                R"(<host size="200,100"><text name="msgtext"/><text name="marker"/><button name="button1st"/></host>)");
    addPackage(package.commit());
    bool marked = false;
    whenBoxOpens([&](SHostWnd& box) {
        marked = box.findChildByName(L"marker") != nullptr;
        QTest::mouseClick(box.findChildByName(L"button1st"), Qt::LeftButton);
    });
    EXPECT_EQ(SMessageBox(nullptr, L"text", L"caption", MB_OK), IDOK);
    EXPECT_TRUE(marked);
}

TEST_F(ToolkitApp, MessageBoxWithoutAnyLayoutReturnsFailure)
{
    // An application that never loaded the system resources and has no package.
    app.reset();
    // The new application registers only the standard widgets and has no package, so there is no
    // message box layout at all, and the call returns -1.
    app = std::make_unique<SApplication>(L"UIHOST", &registerStandardWidgets);
    EXPECT_EQ(SMessageBox(nullptr, L"text", L"caption", MB_OK), -1);
}

}  // namespace
