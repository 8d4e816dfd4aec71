// Without a reachable display the program says why instead of letting the
// window system abort it, under Wayland as under X11.
#include "app/DisplayCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets the display variables for one test and puts the old ones back.
class DisplayEnvironment {
public:
    // Saves each of the four variables that is set and unsets all four, then sets only the row's
    // values. No outer variable leaks into a row: the Wayland row with only WAYLAND_DISPLAY and
    // XDG_RUNTIME_DIR still runs with DISPLAY unset.
    explicit DisplayEnvironment(const std::map<std::string, std::string>& values)
    {
        for (const char* name : kNames) {
            if (const char* old = std::getenv(name)) {
                saved_[name] = old;
            }
            unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Unsets all four first, so a variable the row set but that was absent before does not
    // survive, then restores the saved values.
    ~DisplayEnvironment()
    {
        for (const char* name : kNames) {
            unsetenv(name);
        }
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    // Only these names are cleared and restored, so any variable a row sets must be listed here or
    // it stays set after the test.
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
    std::map<std::string, std::string> saved_;
};

struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string platformOption;
    const char* problemMentions;  // null: no problem
};

class DisplayCheckTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTest, SaysWhyNoWindowCanBeShown)
{
    const DisplayCase& c = GetParam();
    // The guard is declared before displayProblem runs and lives to the end of the test, so the
    // check sees exactly the row's environment.
    const DisplayEnvironment environment(c.environment);
    const std::optional<std::string> problem = displayProblem(c.platformOption);
    if (c.problemMentions == nullptr) {
        // The streamed message is evaluated only when the expectation fails, which is when problem
        // has a value, so dereferencing it here is defined.
        EXPECT_FALSE(problem.has_value()) << *problem;
        return;
    }
    ASSERT_TRUE(problem.has_value());
    // A substring match lets the message carry more text than the row names.
    EXPECT_NE(problem->find(c.problemMentions), std::string::npos) << *problem;
}

// The Wayland path is expected as XDG_RUNTIME_DIR joined with WAYLAND_DISPLAY. The platform option
// "wayland" acts like QT_QPA_PLATFORM=wayland. "offscreen" gives no problem even with every
// variable unset.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayCheckTest,
    testing::Values(
        DisplayCase{"NothingSet", {}, "", "DISPLAY is not set"},
        DisplayCase{"X11Unreachable", {{"DISPLAY", ":4711"}}, "", "cannot connect to the X display \":4711\""},
        DisplayCase{"WaylandCompositorGone",
                    {{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", "/nonexistent-runtime"}},
                    "",
                    "cannot reach the Wayland compositor at /nonexistent-runtime/wayland-gone"},
        DisplayCase{"WaylandAskedOnTheCommandLine",
                    {{"XDG_RUNTIME_DIR", "/nonexistent-runtime"}},
                    "wayland",
                    "Wayland compositor"},
        DisplayCase{"WaylandAskedWithoutARuntimeDirectory", {{"QT_QPA_PLATFORM", "wayland"}}, "", "XDG_RUNTIME_DIR"},
        DisplayCase{"OffscreenChosenOnPurpose", {}, "offscreen", nullptr}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
