// The main window on desktops with and without a tray host, with a modal
// dialog open, and the connection as the status line and the page show it.
#include "MainWindowFixture.h"

#include "app/AppCommands.h"
#include "app/TrayHostWatch.h"
#include "hid/HidDevice.h"
#include "mouse/MouseWireLayout.h"
#include "toolkit/SMessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// A tray host the test switches on and off.
class FakeTrayHost : public TrayHostWatch {
public:
    explicit FakeTrayHost(bool available) : available_(available) {}
    bool available() const override { return available_; }
    void set(bool available)
    {
        available_ = available;
        // Calls the base's changed, so anything watching reacts as it would to a real host
        // appearing or leaving.
        changed(available);
    }

private:
    bool available_;
};

// Answers the next modal dialog with Esc as soon as it is open; counts them.
class ModalAnswerer {
public:
    void arm()
    {
        // Polls every 20 ms until a modal widget is active, re-arming itself meanwhile; the
        // dialog's own event loop runs these timers while it blocks the test.
        QTimer::singleShot(20, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) {
                arm();
                return;
            }
            ++answered;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Esc goes to the focused child when there is one, otherwise to the dialog itself.
            QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &escape);
        });
    }
    int answered = 0;
};

class WindowOnTheDesktopTest : public MainWindowTest {
protected:
    CMainDlg& openWithTray(bool trayAvailable)
    {
        // Kept in tray_ so a test can switch the host later through set().
        tray_ = std::make_shared<FakeTrayHost>(trayAvailable);
        return openWindow(CMainDlg::Options{.trayHost = tray_});
    }
    void clickMinimise(CMainDlg& window)
    {
        SWindow* minimise = window.findChildByName(L"btn_min", L"imgbtn");
        ASSERT_NE(minimise, nullptr);
        QTest::mouseClick(minimise, Qt::LeftButton);
    }
    // How many times the host asked the mouse for its version (each read starts with it).
    std::size_t versionRequests() const
    {
        const auto records = mouse_->wireLog().records();
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const WireRecord& r) {
            // Matches host-to-device records by the two leading bytes that begin each version
            // request.
            return r.direction == WireDirection::HostToDevice && r.bytes[0] == 0x07 && r.bytes[1] == 0xF9;
        }));
    }
    bool pageTakesChanges() const
    {
        const SWindow* page = window_->findChildByName(L"mouse_page");
        return page != nullptr && page->isVisible() && page->isEnabled();
    }
    QColor dotColour() const
    {
        const SWindow* dot = window_->findChildByName(L"sync_light_dat");
        // An invalid colour when the light is missing, so comparisons still run and fail visibly.
        return dot ? QColor(dot->backgroundColor()) : QColor();
    }

    std::shared_ptr<FakeTrayHost> tray_;
};

// Tab goes through the caption, then the panels from left to right.
TEST_F(WindowOnTheDesktopTest, TheTabOrderFollowsThePanels)
{
    openWithTray(false);
    ASSERT_TRUE(waitConnected());
    std::vector<std::wstring> order;
    QWidget* start = window_->findChildByName(L"btn_more");
    ASSERT_NE(start, nullptr);
    QWidget* w = start;
    // Walks the focus chain once round from btn_more, keeping named SWindow widgets that take Tab
    // focus and are visible within the window.
    do {
        if (auto* named = dynamic_cast<SWindow*>(w); named != nullptr && (w->focusPolicy() & Qt::TabFocus) != 0 &&
                                                     w->isVisibleTo(window_.get()) && !named->name().empty()) {
            order.push_back(named->name());
        }
        w = w->nextInFocusChain();
    } while (w != nullptr && w != start);
    // A name not found yields order.size(), so with five collected names a missing one gives 5,
    // which fails the check below.
    const auto position = [&order](const wchar_t* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const auto size = static_cast<long>(order.size());
    for (const wchar_t* name : {L"btn_min", L"btn_close", L"btn_mouse_restore_factory", L"bar_mouse_speed",
                                L"bar_mouse_dpi_grade"}) {
        EXPECT_LT(position(name), size) << QString::fromWCharArray(name).toStdString() << " takes no focus";
    }
    EXPECT_LT(position(L"btn_close"), position(L"btn_mouse_restore_factory"));
    EXPECT_LT(position(L"btn_mouse_restore_factory"), position(L"bar_mouse_speed")) << "mouse column before lighting";
    EXPECT_LT(position(L"bar_mouse_speed"), position(L"bar_mouse_dpi_grade")) << "lighting before DPI";
}

TEST_F(WindowOnTheDesktopTest, WithoutATrayHostMinimiseGoesToTheTaskBar)
{
    CMainDlg& window = openWithTray(false);
    clickMinimise(window);
    EXPECT_TRUE(window.isMinimized());
    // Hiding without a tray would leave the user no way back to the window.
    EXPECT_TRUE(window.isVisible()) << "a window hidden without a tray cannot be found again";
}

TEST_F(WindowOnTheDesktopTest, WithATrayHostMinimiseHidesAfterSayingSoOnce)
{
    CMainDlg& window = openWithTray(true);
    ModalAnswerer note;
    // Armed before the click because the note opens during the click and blocks it until answered.
    note.arm();
    clickMinimise(window);
    EXPECT_EQ(note.answered, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.isWindow());

    window.showWindow(SW_SHOW);
    // A second note would block here with nothing left to answer it.
    clickMinimise(window);  // no second note: nothing would answer it
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowOnTheDesktopTest, AWindowHiddenInATrayThatGoesAwayComesToTheTaskBar)
{
    CMainDlg& window = openWithTray(true);
    ModalAnswerer note;
    note.arm();
    clickMinimise(window);
    ASSERT_FALSE(window.isVisible());

    // Losing the host must bring the hidden window back, minimised to the task bar.
    tray_->set(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(WindowOnTheDesktopTest, ATrayClickWhileADialogIsOpenKeepsTheWindowAndTheDialog)
{
    CMainDlg& window = openWithTray(true);
    SShellNotifyIcon* icon = window.trayIcon();
    ASSERT_NE(icon, nullptr);
    bool windowStayed = false;
    bool dialogActive = false;
    // Runs inside the message box's event loop; two left clicks on the icon must neither hide the
    // window nor take the dialog away.
    QTimer::singleShot(50, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        icon->onIconMouseMessage(SShellNotifyIcon::WM_LBUTTONDOWN);
        icon->onIconMouseMessage(SShellNotifyIcon::WM_LBUTTONDOWN);
        windowStayed = window.isVisible();
        dialogActive = dialog != nullptr && dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        if (dialog != nullptr) {
            // Closing the dialog lets the SMessageBox call below return.
            dialog->close();
        }
    });
    SMessageBox(&window, L"a question", L"caption", MB_OKCANCEL);
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(dialogActive);
}

TEST_F(WindowOnTheDesktopTest, WithoutTheMouseThePageOffersNothing)
{
    // Unplugged before the window opens, so no value was ever read from the mouse.
    mouse_->unplug();
    openWithTray(false);
    ASSERT_TRUE(processEventsUntil([this] { return textOf(L"text_connection").starts_with(L"Mouse not found"); }));
    const SWindow* page = window_->findChildByName(L"mouse_page");
    const SWindow* placeholder = window_->findChildByName(L"page_placeholder");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(page->isVisible()) << "values never read from a mouse are not shown";
    EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(placeholder->isVisible());
    // The light's colour while no mouse is present, compared once it is plugged in.
    const QColor absent = dotColour();

    mouse_->plug();
    ASSERT_TRUE(waitConnected());
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_NE(dotColour(), absent);
}

TEST_F(WindowOnTheDesktopTest, ASilentMouseIsNotAnsweringAndItsNextAnswerBringsAFreshRead)
{
    openWithTray(false);
    ASSERT_TRUE(waitConnected());
    const QColor connected = dotColour();
    const std::size_t readsBefore = versionRequests();

    // A change the mouse does not answer: the light read after a mode switch.
    mouse_->setSilent(true);
    // The command for the mode after the first; the light read that follows it gets no answer.
    window_->sendMessage(WM_COMMAND, makeWParam(kCommandSelectModeFirst + 1, 0), 0);
    // Within the transfer time-out and a margin for a loaded machine.
    ASSERT_TRUE(processEventsUntil(
        [this] { return textOf(L"text_connection") == L"The mouse is not answering: changes are not reaching it"; },
        HidDevice::kTransferTimeoutMs + 3000))
        << QString::fromStdWString(textOf(L"text_connection")).toStdString();
    EXPECT_FALSE(pageTakesChanges());
    EXPECT_NE(dotColour(), connected);
    EXPECT_NE(window_->trayIcon()->tip().find(L"not answering"), std::wstring::npos);

    mouse_->setSilent(false);
    // Up to 15000 ms for the mouse to be seen again and read in full.
    ASSERT_TRUE(waitConnected(15000)) << QString::fromStdWString(textOf(L"text_connection")).toStdString();
    // More version requests than before the silence show that everything was read again.
    EXPECT_GT(versionRequests(), readsBefore) << "the answer after silence reads everything again";
    EXPECT_EQ(textOf(L"text_connection"), L"Mouse connected");
    EXPECT_EQ(dotColour(), connected);
}

TEST_F(WindowOnTheDesktopTest, AMouseSilentFromTheStartIsOpenButNotAnswering)
{
    mouse_->setSilent(true);
    openWithTray(false);
    ASSERT_TRUE(processEventsUntil(
        [this] { return textOf(L"text_connection") == L"The mouse is not answering: changes are not reaching it"; },
        HidDevice::kTransferTimeoutMs + 3000));
    // Nothing was ever read, so the page stays hidden even though the device is open.
    EXPECT_FALSE(window_->findChildByName(L"mouse_page")->isVisible()) << "nothing was read to show";
}

}  // namespace
