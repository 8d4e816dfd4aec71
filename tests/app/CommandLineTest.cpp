/*
 * Feeds argument lists to parseCommandLine and compares every flag and the error text with its
 * row. The rows hold no program name; an empty list is the first row. A rejected list clears every
 * flag, even one that came before the bad word, as with "--simulate --fast". Qt's own options,
 * with a separate or "=" value, are skipped, and a Qt option missing its value is reported in Qt's
 * words. A prefix of an option is not taken as an abbreviation. The help text must name each
 * option.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>
#include <ostream>

namespace {

struct CommandLineCase {
    const char* name;
    std::vector<const char*> arguments;
    bool simulate;
    bool trace;
    bool version;
    bool help;
    // "" when the arguments are accepted.
    const char* error;
};

// Test output names the row, not its bytes.
void PrintTo(const CommandLineCase& row, std::ostream* out) { *out << row.name; }

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheOptions)
{
    const CommandLineCase& c = GetParam();
    const CommandLineOptions options = parseCommandLine(c.arguments);
    EXPECT_EQ(options.simulate, c.simulate);
    EXPECT_EQ(options.trace, c.trace);
    EXPECT_EQ(options.showVersion, c.version);
    EXPECT_EQ(options.showHelp, c.help);
    // A row with simulate set and an error expects simulate false, so an error must clear the
    // flags parsed before it.
    EXPECT_EQ(options.error, c.error);
}

// Row fields in order: name, arguments, simulate, trace, version, help, error.
const CommandLineCase kCases[] = {
    {"none", {}, false, false, false, false, ""},
    {"simulate", {"--simulate"}, true, false, false, false, ""},
    {"simulate_and_trace", {"--trace", "--simulate"}, true, true, false, false, ""},
    {"version", {"--version"}, false, false, true, false, ""},
    {"help_long", {"--help"}, false, false, false, true, ""},
    {"help_short", {"-h"}, false, false, false, true, ""},
    {"unknown_option", {"--simulate", "--fast"}, false, false, false, false, "unknown option: --fast"},
    {"prefix_of_an_option", {"--sim"}, false, false, false, false, "unknown option: --sim"},
    {"stray_argument", {"config.xml"}, false, false, false, false, "unexpected argument: config.xml"},
    // Qt's own options, as a session manager or a user passes them.
    {"session_restore", {"-session", "10d4f1e2a3b4c5000171234567800000012340000", "--simulate"}, true, false, false,
     false, ""},
    {"style_and_platform", {"-style", "fusion", "-platform", "xcb"}, false, false, false, false, ""},
    {"qt_option_with_equals", {"--platform=offscreen", "-reverse"}, false, false, false, false, ""},
    {"qt_option_without_its_value", {"-style"}, false, false, false, false, "Missing value after '-style'."},
    {"single_dash_unknown_word", {"-fast"}, false, false, false, false, "unknown option: -fast"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineHelpTest, NamesEveryOption)
{
    // "mousecfg" stands for the program name shown in the usage text.
    const std::string help = commandLineHelp("mousecfg");
    for (const char* option : {"--simulate", "--trace", "--version", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
