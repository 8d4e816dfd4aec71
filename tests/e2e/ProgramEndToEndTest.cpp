// The mousecfg program as a user runs it: its window, tray icon, single
// instance and the simulated mouse coming and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "MousecfgProcess.h"
#include "TrayDesktopEnvironment.h"
#include "Waiting.h"
#include "XClient.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kExitTimeout = 10s;
constexpr auto kIconAtRest = 300ms;

class Program : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pointer.connect());
        ASSERT_TRUE(program.start());
    }
    // The window is up and the page has read the mouse.
    void waitUntilConnected()
    {
        ASSERT_TRUE(program.waitForWidget("btn_close")) << program.output();
        ASSERT_TRUE(program.waitForRequests(kConnectionRead.size())) << program.output();
        ASSERT_TRUE(program.waitForText("statever", "version: v0105")) << program.output();
    }
    // The tray icon once it has come to rest. A tray host embeds the icon
    // first and lays it out after (and the window manager places a new
    // host), so an icon found at once may still move: a click at where it
    // was would miss it.
    std::optional<ScreenRect> waitForTrayIcon()
    {
        std::optional<ScreenRect> icon;
        std::optional<ScreenRect> seen;
        auto seenSince = std::chrono::steady_clock::now();
        const auto atRest = [&] {
            icon = pointer.trayIcon("mousecfg");
            const auto now = std::chrono::steady_clock::now();
            if (icon != seen) {
                seen = icon;
                seenSince = now;
            }
            return icon.has_value() && now - seenSince >= kIconAtRest;
        };
        return pollUntil(atRest, 10s) ? icon : std::nullopt;
    }
    void click(const std::string& widget)
    {
        const auto rect = program.waitForWidget(widget);
        ASSERT_TRUE(rect) << widget << " is not shown";
        pointer.click(*rect);
    }
    // Which of the program's window and the other program's is on top.
    std::string topOfTheTwo()
    {
        std::string top;
        for (const std::string& instance : pointer.stackingOrder()) {
            if (instance == "mousecfg" || instance == XClient::kInstance) {
                top = instance;
            }
        }
        return top;
    }
    bool mainWindowOnTop() { return topOfTheTwo() == "mousecfg"; }
    // Minimises into the tray; the first time the window says where it goes.
    void minimiseToTheTray()
    {
        click("btn_min");
        if (!noteAnswered_) {
            ASSERT_TRUE(program.waitForWidget("msgtext")) << "no word of the tray";
            click("button1st");
            noteAnswered_ = true;
        }
        ASSERT_TRUE(program.waitForWidgetGone("btn_close"));
    }

    XClient pointer;
    MousecfgProcess program;
    bool noteAnswered_ = false;
};

TEST_F(Program, WindowAppearsAndConnectsWithTheConnectionRead)
{
    waitUntilConnected();
    const std::vector<std::string> requests = program.hostRequests();
    ASSERT_GE(requests.size(), kConnectionRead.size());
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 6), kConnectionRead);
    EXPECT_TRUE(program.waitForText("text_connection", "Simulated mouse connected (started with --simulate)"));
    EXPECT_TRUE(program.process().running());
}

struct SecondStartCase {
    const char* name;
    bool hiddenInTheTray;
};

class SecondStart : public Program, public testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, RaisesTheFirstWindowAndExits0)
{
    waitUntilConnected();
    XClient other;  // a window above the program's
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(pollUntil([&] { return topOfTheTwo() == XClient::kInstance; }, 5s));
    if (GetParam().hiddenInTheTray) {
        minimiseToTheTray();
    }

    EXPECT_EQ(program.runSecondInstance(kExitTimeout), 0);
    EXPECT_TRUE(program.waitForWidget("btn_close"));
    EXPECT_TRUE(pollUntil([&] { return mainWindowOnTop(); }, 5s));
    EXPECT_TRUE(program.process().running());
}

INSTANTIATE_TEST_SUITE_P(Table, SecondStart,
                         testing::Values(SecondStartCase{"WindowShown", false},
                                         SecondStartCase{"WindowHiddenInTheTray", true}),
                         [](const testing::TestParamInfo<SecondStartCase>& info) { return std::string(info.param.name); });

TEST_F(Program, MinimiseHidesTheWindowAndALeftClickOnTheTrayIconBringsItBack)
{
    waitUntilConnected();
    const auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon embedded";

    minimiseToTheTray();
    pointer.click(*icon, xbutton::Left);
    EXPECT_TRUE(program.waitForWidget("btn_close"));

    click("btn_min");  // the second time without a word
    EXPECT_TRUE(program.waitForWidgetGone("btn_close"));
}

TEST_F(Program, AWindowHiddenInATrayThatGoesAwayComesBackToTheTaskBar)
{
    waitUntilConnected();
    ASSERT_TRUE(waitForTrayIcon()) << "no tray icon embedded";
    minimiseToTheTray();

    trayDesktop().stopTray();
    EXPECT_TRUE(pollUntil([&] { return pointer.windowState("Mouse configuration") == 3; }, 5s))
        << "the window is not in the task bar (state " << pointer.windowState("Mouse configuration") << ")";
    ASSERT_TRUE(trayDesktop().restartTray()) << trayDesktop().error();
    ASSERT_TRUE(pointer.activate("Mouse configuration"));
    EXPECT_TRUE(program.waitForWidget("btn_close"));
}

TEST_F(Program, TheModalEditorStaysAboveItsWindowThroughTrayClicks)
{
    waitUntilConnected();
    const auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon embedded";
    const auto picture = program.waitForWidget("img_keyboard");
    ASSERT_TRUE(picture);
    pointer.click(picture->x + 62 + 38, picture->y + 28 + 75);  // the left button of the picture
    ASSERT_TRUE(program.waitForWidget("btnOK")) << "the editor did not open";
    const auto editorOnTop = [&] {
        const std::vector<std::string> titles = pointer.stackingTitles();
        const auto editor = std::find(titles.begin(), titles.end(), "Macro editor");
        const auto window = std::find(titles.begin(), titles.end(), "Mouse configuration");
        return editor != titles.end() && window != titles.end() && editor > window;
    };
    ASSERT_TRUE(pollUntil(editorOnTop, 5s));

    for (int click = 0; click < 3; ++click) {
        pointer.click(*icon, xbutton::Left);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(pollUntil(editorOnTop, 5s)) << "after tray click " << click + 1;
        EXPECT_TRUE(program.waitForWidget("btn_close")) << "the window went away behind its dialog";
    }
    // The editor still takes the keyboard: Esc cancels it.
    pointer.stroke(xkey::Escape);
    EXPECT_TRUE(program.waitForWidgetGone("btnOK"));
}

TEST_F(Program, TheTrayMenusCloseItemEndsTheProgram)
{
    waitUntilConnected();
    const auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon embedded";

    pointer.click(*icon, xbutton::Right);
    // The menu opens at the pointer with no item active; Up wraps to the
    // last item, the close item.
    ASSERT_TRUE(pollUntil([&] { return pointer.popupShown("mousecfg"); }, 5s)) << "no tray menu";
    pointer.stroke(xkey::Up);
    pointer.stroke(xkey::Return);
    EXPECT_EQ(program.process().waitForExit(kExitTimeout), 0) << program.output();
}

TEST_F(Program, UnpluggingTheMouseFromOutsideEndsTheProgram)
{
    waitUntilConnected();
    ASSERT_TRUE(program.control("unplug"));
    EXPECT_EQ(program.process().waitForExit(kExitTimeout), 0) << program.output();
}

TEST_F(Program, TheTrayIconComesBackWhenTheTrayHostRestarts)
{
    waitUntilConnected();
    ASSERT_TRUE(waitForTrayIcon()) << "no tray icon embedded";

    ASSERT_TRUE(trayDesktop().restartTray()) << trayDesktop().error();
    const auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon) << "the icon did not come back";
    pointer.click(*icon, xbutton::Left);  // the new icon works: it hides the window
    EXPECT_TRUE(program.waitForWidgetGone("btn_close"));
}

}  // namespace
