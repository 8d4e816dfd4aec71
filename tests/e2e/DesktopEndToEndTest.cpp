// The mousecfg program on a desktop without a tray host, as many sessions
// are: minimising, the connection as the status line tells it, the keyboard
// on its dialogs and a screen smaller than the window at its scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "MousecfgProcess.h"
#include "PlainDesktopEnvironment.h"
#include "Waiting.h"
#include "XClient.h"

namespace {

using namespace std::chrono_literals;

constexpr char kMainTitle[] = "Mouse configuration";
constexpr char kEditorTitle[] = "Macro editor";
// Status texts are compared exactly, so any rewording in the program must be made here too.
constexpr char kNotAnswering[] = "The mouse is not answering: changes are not reaching it";
constexpr char kConnected[] = "Simulated mouse connected (started with --simulate)";
// The transfer time-out of the device, and a margin for a loaded machine.
constexpr auto kNoticeBound = 3s + 4s;

// These are the WM_STATE values of the X11 inter-client conventions: 3 is iconic and 1 is normal.
constexpr int kIconic = 3;
constexpr int kNormal = 1;

class Desktop : public testing::Test {
protected:
    // An assertion that fails in SetUp skips the test body, so no test runs without an X
    // connection.
    void SetUp() override { ASSERT_TRUE(pointer.connect()); }

    // Waits until the host has made as many requests as kConnectionRead holds. Counts taken later
    // then begin after the initial read.
    void startConnected()
    {
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitForText("text_connection", kConnected)) << program.output();
        ASSERT_TRUE(program.waitForRequests(kConnectionRead.size())) << program.output();
    }
    void click(const std::string& widget)
    {
        const auto rect = program.waitForWidget(widget);
        ASSERT_TRUE(rect) << widget << " is not shown";
        pointer.click(*rect);
    }
    // Waiting for the program's popup to open, and then to close, keeps the key strokes and the
    // next click from landing elsewhere.
    void chooseItem(const std::string& combo, int stepsDown)
    {
        click(combo);
        ASSERT_TRUE(pollUntil([&] { return pointer.popupShown("mousecfg"); }, 5s)) << "no list opened";
        for (int i = 0; i < stepsDown; ++i) {
            pointer.stroke(xkey::Down);
        }
        pointer.stroke(xkey::Return);
        ASSERT_TRUE(pollUntil([&] { return !pointer.popupShown("mousecfg"); }, 5s));
    }
    // Tests record this count before an action, then compare or slice the requests made after it.
    std::size_t requestCount() const { return program.hostRequests().size(); }

    XClient pointer;
    MousecfgProcess program;
};

TEST_F(Desktop, WithoutATrayHostMinimiseGoesToTheTaskBarAndTheWindowManagerRestoresIt)
{
    startConnected();
    ASSERT_TRUE(pollUntil([&] { return pointer.windowState(kMainTitle) == kNormal; }, 5s));

    // With no tray host, minimising must iconify the window instead of hiding it.
    click("btn_min");
    EXPECT_TRUE(pollUntil([&] { return pointer.windowState(kMainTitle) == kIconic; }, 5s))
        << "state " << pointer.windowState(kMainTitle);

    ASSERT_TRUE(pointer.activate(kMainTitle));
    EXPECT_TRUE(pollUntil([&] { return pointer.windowState(kMainTitle) == kNormal; }, 5s));
    EXPECT_TRUE(program.waitForWidget("btn_close"));
    // Minimising must not end the program.
    EXPECT_TRUE(program.process().running());
}

TEST_F(Desktop, ASilentMouseIsNotAnsweringWithinTheTimeOutAndItsNextAnswerBringsAFreshRead)
{
    startConnected();
    // Makes the simulated mouse stop answering, so the mode switch below gets no reply.
    ASSERT_TRUE(program.control("silent"));
    const std::size_t before = requestCount();
    const auto asked = std::chrono::steady_clock::now();
    chooseItem("cmb_profile", 1);  // a mode switch, then the mode's light is read
    // The wait allows 9 seconds, but the check below demands 7. A late notice therefore fails on
    // the timing check, with its own message, rather than on the wait.
    ASSERT_TRUE(program.waitForText("text_connection", kNotAnswering, kNoticeBound + 2s)) << program.output();
    EXPECT_LE(std::chrono::steady_clock::now() - asked, kNoticeBound);
    // The restore button and the connected status must not both be shown while the mouse is
    // silent.
    EXPECT_FALSE(program.widgets().contains("btn_mouse_restore_factory") &&
                 program.widgets()["text_connection"].text == kConnected);

    ASSERT_TRUE(program.control("answer"));
    ASSERT_TRUE(program.waitForText("text_connection", kConnected, 20s)) << program.output();
    const std::vector<std::string> after = program.requestsAfter(before);
    // std::search needs kConnectionRead as one unbroken run among the later requests, which shows
    // a full re-read rather than scattered requests.
    const auto fresh = std::search(after.begin(), after.end(), kConnectionRead.begin(), kConnectionRead.end());
    EXPECT_NE(fresh, after.end()) << "no fresh read of everything after the answer";
}

TEST_F(Desktop, WithoutAMouseTheControlsAreNotOffered)
{
    ASSERT_TRUE(program.startWithoutMouse());
    ASSERT_TRUE(program.waitForText("text_connection", "Mouse not found: plug it in and it connects by itself"))
        << program.output();
    ASSERT_TRUE(program.waitForWidget("page_placeholder"));
    const auto shown = program.widgets();
    // Each of these controls needs a device, so none of them may appear on the placeholder page.
    for (const char* control : {"cmb_profile", "btn_mouse_restore_factory", "img_keyboard", "bar_mouse_dpi_grade"}) {
        EXPECT_FALSE(shown.contains(control)) << control << " is offered without a mouse";
    }
}

TEST_F(Desktop, EscCancelsTheEditorAndSendsNothing)
{
    startConnected();
    const std::size_t before = requestCount();
    const auto picture = program.waitForWidget("img_keyboard");
    ASSERT_TRUE(picture);
    // These offsets are the centre of the first button's rectangle {62, 28, 77, 151}: 62 + 77/2
    // gives 100 and 28 + 151/2 gives 103 in integer pixels.
    pointer.click(picture->x + 62 + 38, picture->y + 28 + 75);  // the left button of the picture
    ASSERT_TRUE(program.waitForWidget("btnOK")) << "the editor did not open";
    // The editor must be on top of the stacking order before Esc, or the key would go to the main
    // window.
    ASSERT_TRUE(pollUntil([&] { return !pointer.stackingTitles().empty() && pointer.stackingTitles().back() == kEditorTitle; }, 5s));

    pointer.stroke(xkey::Escape);
    EXPECT_TRUE(program.waitForWidgetGone("btnOK")) << "Esc did not close the editor";
    // The pause gives any request the cancel might send time to arrive before the counts are
    // compared.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requestCount(), before);
}

TEST_F(Desktop, EscCancelsTheFactoryRestoreQuestionAndSendsNothing)
{
    startConnected();
    const std::size_t before = requestCount();
    click("btn_mouse_restore_factory");
    ASSERT_TRUE(program.waitForText("button2nd", "Cancel"));
    pointer.stroke(xkey::Escape);
    EXPECT_TRUE(program.waitForWidgetGone("button2nd")) << "Esc did not close the question";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requestCount(), before);
    EXPECT_TRUE(program.process().running());
}

TEST_F(Desktop, EnterOnTheFactoryRestoreQuestionIsCancel)
{
    startConnected();
    const std::size_t before = requestCount();
    click("btn_mouse_restore_factory");
    ASSERT_TRUE(program.waitForText("button2nd", "Cancel"));
    // Return activates the default button, so an unchanged count shows that Cancel is the default.
    pointer.stroke(xkey::Return);
    EXPECT_TRUE(program.waitForWidgetGone("button2nd"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requestCount(), before) << "Enter restored the factory settings";
}

TEST_F(Desktop, AtScale2TheWindowLiesInsideA1280x800Screen)
{
    // Scale 2 doubles the window's pixel size, which then has to fit on the 1280 by 800 screen.
    program.setEnvironment("QT_SCALE_FACTOR", "2");
    startConnected();
    const ScreenRect screen = pointer.screenRect();
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 800);
    std::optional<ScreenRect> window;
    ASSERT_TRUE(pollUntil([&] { return (window = pointer.windowRect(kMainTitle)).has_value(); }, 5s));
    EXPECT_GE(window->x, 0);
    EXPECT_GE(window->y, 0);
    EXPECT_LE(window->x + window->width, screen.width);
    EXPECT_LE(window->y + window->height, screen.height);
    // The caption's buttons are on the screen and work (the widget map is in
    // the program's own coordinates, half the screen's pixels at scale 2).
    const auto logical = program.waitForWidget("btn_close");
    ASSERT_TRUE(logical);
    // Widget rectangles are in logical units, so each value is doubled to reach screen pixels; a
    // logical x of 600 becomes 1200.
    const ScreenRect close{2 * logical->x, 2 * logical->y, 2 * logical->width, 2 * logical->height};
    EXPECT_LE(close.x + close.width, screen.width);
    EXPECT_GE(close.y, 0);
    pointer.click(close);
    // Clicking close must end the program with status 0 within 10 seconds.
    EXPECT_EQ(program.process().waitForExit(10s), 0);
}

}  // namespace
