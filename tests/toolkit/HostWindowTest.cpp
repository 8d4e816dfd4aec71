/*
 * Tests the toolkit's host windows and dialogs: message handling, destruction, posting, system
 * commands, fitting into a screen area, modal results, the application's message loop, and
 * data-model deliveries posted through a window. Recording wraps SHostWnd or SHostDialog, logs
 * every message its handler sees and takes the ones listed in take. A test can therefore check
 * both message order and whether default handling ran. The HostWindows fixture commits a temporary
 * package with one layout before each test, and fixtures derived from it add more layouts and
 * commit again.
 */
#include "ToolkitTestSupport.h"

#include "shape/Shape.h"
#include "toolkit/SButton.h"
#include "toolkit/SHostDialog.h"
#include "toolkit/SHostWnd.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using namespace toolkittest;

// btn_ok and btn_cancel carry ids 1 and 2, which the dialog tests expect back as IDOK and
// IDCANCEL. btn_close has no id and is recognised by name in Recording::onEvent.
const char* const kWindowLayout = R"(<host size="300,200" title="Main">
  <button name="btn_close" text="Close"/>
  <button name="btn_ok" id="1" text="OK"/>
  <button name="btn_cancel" id="2" text="Cancel"/>
</host>)";

struct Message {
    unsigned msg;
    uintptr_t wParam;
    intptr_t lParam;
    // The defaulted comparison lets a whole message log be checked with one EXPECT_EQ.
    bool operator==(const Message&) const = default;
};

// A host whose handler records every message and takes those listed in `take`.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    // Every message the handler was given, in arrival order, whether it was taken or not.
    std::vector<Message> messages;
    // Messages to take; a test may change this list between sends.
    std::vector<unsigned> take;

protected:
    bool handleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override
    {
        messages.push_back(Message{msg, wParam, lParam});
        if (std::find(take.begin(), take.end(), msg) != take.end()) {
            // 42 marks a taken message, so a test can tell it apart from the default result.
            result = 42;
            return true;
        }
        // Returning false lets the host's default handling run; for example, a default WM_CLOSE
        // destroys the window.
        return false;
    }
    void onEvent(EventArgs* e) override
    {
        // Only a click of btn_close is handled here. It destroys the host, which the message-loop
        // test relies on to end run.
        if (e->nameFrom == L"btn_close") {
            e->handled = true;
            Base::destroyWindow();
        }
    }
};

class HostWindows : public ToolkitApp {
protected:
    void SetUp() override
    {
        // The base runs first so the application exists before the package is added.
        ToolkitApp::SetUp();
        package.add(QStringLiteral("LAYOUT:main"), QStringLiteral("main.xml"), kWindowLayout);
        addPackage(package.commit());
    }
    TempPackage package;
};

bool saw(const std::vector<Message>& messages, unsigned msg)
{
    return std::any_of(messages.begin(), messages.end(), [msg](const Message& m) { return m.msg == msg; });
}

TEST_F(HostWindows, HandlerSeesMessagesFirstAndCanTakeThem)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    // The first WM_CLOSE is taken and returns 42, and the window stays alive. The second goes to
    // the default, which returns 0 and destroys the window, so the log holds two WM_CLOSE and then
    // one WM_DESTROY.
    host.take = {WM_CLOSE};
    EXPECT_EQ(host.sendMessage(WM_CLOSE), 42);
    EXPECT_TRUE(host.isWindow()) << "taken, so the default did not destroy it";
    host.take.clear();
    EXPECT_EQ(host.sendMessage(WM_CLOSE), 0);
    EXPECT_FALSE(host.isWindow());
    const std::vector<Message> expected = {{WM_CLOSE, 0, 0}, {WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}};
    EXPECT_EQ(host.messages, expected);
}

TEST_F(HostWindows, DestroyTearsDownEvenWhenTheHandlerTakesWmDestroy)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    // Taking WM_DESTROY must not stop the teardown: the window and its children are gone, and a
    // second destroyWindow sends no further WM_DESTROY.
    host.take = {WM_DESTROY};
    host.destroyWindow();
    EXPECT_FALSE(host.isWindow());
    EXPECT_EQ(host.findChildByName(L"btn_close"), nullptr);
    host.destroyWindow();
    EXPECT_EQ(std::count_if(host.messages.begin(), host.messages.end(), [](const Message& m) { return m.msg == WM_DESTROY; }), 1)
        << "destroyed once";
}

TEST_F(HostWindows, WindowSystemCloseArrivesAsWmClose)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    host.take = {WM_CLOSE};
    host.show();
    // close() arrives from the window system rather than through sendMessage. It must turn into
    // WM_CLOSE, which is taken here, so the window stays.
    host.close();
    EXPECT_TRUE(saw(host.messages, WM_CLOSE));
    EXPECT_TRUE(host.isWindow());
}

TEST_F(HostWindows, PostedMessagesArriveLaterInOrder)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    host.take = {WM_USER + 1};
    for (intptr_t i = 0; i < 5; ++i) {
        // Message i carries wParam i and lParam -i; for example, i = 3 gives 3 and -3. This checks
        // both the order and the sign of lParam.
        host.postMessage(WM_USER + 1, static_cast<uintptr_t>(i), -i);
    }
    // Posting does not call the handler at once; the messages arrive while waitUntil waits.
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(waitUntil([&] { return host.messages.size() == 5; }));
    for (intptr_t i = 0; i < 5; ++i) {
        EXPECT_EQ(host.messages[static_cast<size_t>(i)], (Message{WM_USER + 1, static_cast<uintptr_t>(i), -i}));
    }
}

struct SysCommandCase {
    const char* label;
    uintptr_t command;
    Qt::WindowStates expected;
};

class SysCommands : public HostWindows, public testing::WithParamInterface<SysCommandCase> {};

TEST_P(SysCommands, ChangeTheWindowState)
{
    SHostWnd host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    host.show();
    // Every case starts from a maximised window.
    host.sendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    host.sendMessage(WM_SYSCOMMAND, GetParam().command);
    // The mask keeps only the minimised and maximised flags and ignores the rest of the window
    // state.
    EXPECT_EQ(host.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, SysCommands,
                         // Minimising a maximised window keeps it maximised for the restore.
                         testing::Values(SysCommandCase{"Minimise", SC_MINIMIZE, Qt::WindowMinimized | Qt::WindowMaximized},
                                         SysCommandCase{"Maximise", SC_MAXIMIZE, Qt::WindowMaximized},
                                         SysCommandCase{"Restore", SC_RESTORE, Qt::WindowNoState}),
                         [](const testing::TestParamInfo<SysCommandCase>& info) { return std::string(info.param.label); });

TEST_F(HostWindows, ShowCommands)
{
    SHostWnd host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    host.showWindow(SW_SHOW);
    EXPECT_TRUE(host.isVisible());
    host.showWindow(SW_HIDE);
    EXPECT_FALSE(host.isVisible());
    host.showWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(host.isVisible());
}

struct FitCase {
    const char* label;
    QSize area;
    bool scrolls;
};

class WindowFits : public HostWindows, public testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override
    {
        // The base adds LAYOUT:main first. This layout asks for 960 x 640 and never less than 900
        // x 600.
        HostWindows::SetUp();
        package.add(QStringLiteral("LAYOUT:big"), QStringLiteral("big.xml"),
                    R"(<host size="960,640" minSize="900,600" layout="vbox">
                         <button name="btn_top" text="Top" height="30"/><stretch/>
                         <button name="btn_bottom" text="Bottom" height="30"/></host>)");
        addPackage(package.commit());
    }
};

// Every control stays reachable: the window fits the area, and where the
// area is below the minimum size the content scrolls at its own minimum.
TEST_P(WindowFits, IntoTheAvailableArea)
{
    SHostWnd host(L"LAYOUT:big");
    ASSERT_TRUE(host.createWindow());
    // At 1920 x 1080 the window gets its full size. At 930 x 620 it is below 960 x 640 but above
    // the minimum, so it shrinks without scrolling. 640 x 400 is below the minimum both ways and
    // 800 x 1000 only in width; either case scrolls.
    host.fitInto(GetParam().area);
    host.show();
    // Events are processed so showing and sizing settle before the size is read.
    QCoreApplication::processEvents();
    EXPECT_LE(host.width(), GetParam().area.width());
    EXPECT_LE(host.height(), GetParam().area.height());
    // The content counts as scrolling when its root has been placed under a parent other than the
    // host.
    const bool scrolls = host.root()->parentWidget() != &host;
    EXPECT_EQ(scrolls, GetParam().scrolls);
    if (scrolls) {
        EXPECT_GE(host.root()->width(), 900);
        EXPECT_GE(host.root()->height(), 600);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, WindowFits,
                         testing::Values(FitCase{"LargeScreen", QSize(1920, 1080), false},
                                         FitCase{"BetweenMinimumAndSize", QSize(930, 620), false},
                                         FitCase{"ScaledLaptopScreen", QSize(640, 400), true},
                                         FitCase{"NarrowOnly", QSize(800, 1000), true}),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.label); });

TEST_F(HostWindows, EscClosesADialogAsItsCloseButtonAndEnterClicksItsDefault)
{
    package.add(QStringLiteral("LAYOUT:dialog"), QStringLiteral("dialog.xml"), kWindowLayout);
    // The dialog layout is added to the same package, which is committed again.
    addPackage(package.commit());
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SHostDialog dialog(L"LAYOUT:dialog");
        // The zero-delay timer fires once doModal's loop runs, when the dialog's children exist.
        // Esc must end the dialog as the close button does, giving IDCANCEL. Return clicks btn_ok,
        // whose id 1 gives IDOK.
        QTimer::singleShot(0, [&] {
            dialog.setDefaultButton(dialog.findChildByName(L"btn_ok"));
            QTest::keyClick(&dialog, key);
        });
        EXPECT_EQ(dialog.doModal(), key == Qt::Key_Escape ? IDCANCEL : IDOK);
    }
}

TEST_F(HostWindows, MessageLoopEndsWhenTheMainWindowIsDestroyed)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    host.show();
    QTimer::singleShot(0, [&] { host.findChildByName<SButton>(L"btn_close")->click(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the loop never ends, the guard stops it after 5 seconds with 99, which fails the check
    // instead of hanging the test.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    // Clicking btn_close destroys the main window through Recording::onEvent, and run must then
    // return 0.
    EXPECT_EQ(app->run(&host), 0);
    EXPECT_FALSE(host.isWindow());
    EXPECT_TRUE(saw(host.messages, WM_DESTROY));
}

TEST_F(HostWindows, MessageLoopReturnsThePostedExitCode)
{
    SHostWnd host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    // postQuitMessage(3) must end run with 3 while the window stays alive.
    QTimer::singleShot(0, [&] { app->postQuitMessage(3); });
    EXPECT_EQ(app->run(&host), 3);
    EXPECT_TRUE(host.isWindow()) << "quitting leaves the window to its owner";
}

TEST_F(HostWindows, ObjectClassNames)
{
    SHostWnd window(L"LAYOUT:main");
    SHostDialog dialog(L"LAYOUT:main");
    EXPECT_STREQ(window.objectClassName(), L"hostwnd");
    EXPECT_STREQ(dialog.objectClassName(), L"hostdialog");
    // A dialog also counts as a hostwnd, but a window does not count as a hostdialog.
    EXPECT_TRUE(dialog.isObjectClass(L"hostwnd"));
    EXPECT_FALSE(window.isObjectClass(L"hostdialog"));
}

TEST_F(HostWindows, MissingLayoutFailsWithAMessage)
{
    SHostWnd host(L"LAYOUT:absent");
    // A missing layout leaves no window and no children, only an error text.
    EXPECT_FALSE(host.createWindow());
    EXPECT_FALSE(host.isWindow());
    EXPECT_FALSE(host.layoutErrorText().isEmpty());
    EXPECT_EQ(host.findChildByName(L"btn_close"), nullptr);
    EXPECT_FALSE(host.createWindow()) << "trying again fails the same way";
}

struct DialogCase {
    const char* label;
    const wchar_t* button;  // clicked, or null for the window system's close
    int result;
};

class DialogResults : public HostWindows, public testing::WithParamInterface<DialogCase> {};

TEST_P(DialogResults, EndWithTheButtonsIdOrCancel)
{
    Recording<SHostDialog> dialog(L"LAYOUT:main");
    QTimer::singleShot(0, [&] {
        // An ASSERT inside the lambda returns only from the lambda, so a failure here is recorded
        // while doModal carries on.
        ASSERT_TRUE(dialog.isRunning());
        if (GetParam().button) {
            // btn_ok and btn_cancel end the dialog with their ids, and a window-system close ends
            // it with IDCANCEL.
            QTest::mouseClick(dialog.findChildByName(GetParam().button), Qt::LeftButton);
        } else {
            dialog.close();
        }
    });
    EXPECT_EQ(dialog.doModal(), GetParam().result);
    EXPECT_FALSE(dialog.isWindow());
    ASSERT_FALSE(dialog.messages.empty());
    // WM_INITDIALOG must be the first message the handler sees, and WM_DESTROY the last.
    EXPECT_EQ(dialog.messages.front().msg, WM_INITDIALOG);
    EXPECT_EQ(dialog.messages.back().msg, WM_DESTROY);
}

INSTANTIATE_TEST_SUITE_P(Results, DialogResults,
                         testing::Values(DialogCase{"Ok", L"btn_ok", IDOK}, DialogCase{"Cancel", L"btn_cancel", IDCANCEL},
                                         DialogCase{"WindowClose", nullptr, IDCANCEL}),
                         [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.label); });

// A dialog that ends while initialising returns at once.
class EndsAtOnce : public SHostDialog {
public:
    using SHostDialog::SHostDialog;

protected:
    bool handleMessage(unsigned msg, uintptr_t, intptr_t, intptr_t& result) override
    {
        if (msg == WM_INITDIALOG) {
            // Ending inside WM_INITDIALOG must make doModal return exactly this code at once,
            // without waiting in a loop.
            endDialog(65576);
            result = 0;
            return true;
        }
        return false;
    }
};

TEST_F(HostWindows, DialogEndedDuringInitReturnsWithoutWaiting)
{
    EndsAtOnce dialog(L"LAYOUT:main");
    EXPECT_EQ(dialog.doModal(), 65576);
    EXPECT_FALSE(dialog.isWindow());
}

// Posted deliveries of the data model, through the host as poster.
constexpr int kDeliveryChannel = 30501;
using Value = ShapeType<int, kDeliveryChannel, 1, 1>;

// Records each delivery's first element, or -1 when it has none, together with the thread it ran
// on.
struct DeliveryListener {
    std::vector<int> values;
    std::vector<std::thread::id> threads;
    uint8_t onValue(int, const int* elements, uint32_t length, uint32_t, uint32_t, uint32_t, int)
    {
        values.push_back(length > 0 ? elements[0] : -1);
        threads.push_back(std::this_thread::get_id());
        return 0;
    }
};

TEST_F(HostWindows, PostedDeliveriesArriveOnTheUiThreadInOrder)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    DeliveryListener listener;
    // writer and target have the same type and so share the channel. A value set through writer
    // must reach the listener bound to target.
    Value writer;
    Value target;
    target.bind(&listener, &DeliveryListener::onValue, false);
    // The hook names the host as the poster for this listener, so deliveries go through the host's
    // window.
    registerHook(&listener, &host);
    constexpr int kCount = 50;
    // Fifty values, 1 to 50, are written from another thread. The join ends all writing before the
    // wait starts.
    std::thread producer([&] {
        for (int i = 1; i <= kCount; ++i) {
            writer.setCurrentValue(i, 0, false, true);
        }
    });
    producer.join();
    // The deliveries must arrive as 1 to 50 in order, each on the test's own thread. The listener
    // is unhooked before it leaves scope.
    ASSERT_TRUE(waitUntil([&] { return listener.values.size() == kCount; }, 10000));
    unregisterHook(&listener);
    std::vector<int> expected(kCount);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(listener.values, expected);
    for (const std::thread::id& id : listener.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_TRUE(saw(host.messages, WM_SHAPE_DELIVERY)) << "the handler sees message 0x1400";
}

TEST_F(HostWindows, DeliveriesToADestroyedWindowAreDropped)
{
    Recording<SHostWnd> host(L"LAYOUT:main");
    ASSERT_TRUE(host.createWindow());
    DeliveryListener listener;
    Value writer;
    Value target;
    target.bind(&listener, &DeliveryListener::onValue, false);
    registerHook(&listener, &host);
    // The window is destroyed after the hook is set, so any delivery posted to it must be dropped.
    host.destroyWindow();
    writer.setCurrentValue(7, 0, false, true);
    // Give the worker time to post; the window takes nothing any more.
    QTest::qWait(200);
    unregisterHook(&listener);
    EXPECT_TRUE(listener.values.empty());
    EXPECT_FALSE(saw(host.messages, WM_SHAPE_DELIVERY));
}

}  // namespace
