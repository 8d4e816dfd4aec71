// Reading a macro file: what is accepted and what is refused with a reason.

#include "cli/MacroFile.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <optional>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace {

// Builds count items whose state alternates 0, 1, 0, … so that every item is valid on its own.
// itemsOf(60) sits on the item limit and itemsOf(61) is one past it.
std::string itemsOf(int count)
{
    std::string items;
    for (int i = 0; i < count; ++i) {
        items += "<item code=\"65\" state=\"" + std::to_string(i % 2) + "\" delay=\"10\"/>";
    }
    return items;
}

class MacroFileTest : public ::testing::Test {
protected:
    MacroFileResult readText(const std::string& text)
    {
        // The temporary ofstream is destroyed, and so flushed and closed, at the end of this
        // statement, before readMacroFile opens the path.
        std::ofstream(path_) << text;
        return readMacroFile(path_);
    }

    // Removes the file after each test. If a test never wrote it, remove finds nothing and just
    // returns false.
    ~MacroFileTest() override { std::filesystem::remove(path_); }

    // The process id keeps test binaries running at the same time off each other's file. Tests
    // within one process run in turn and reuse the name.
    const std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("mousectl-macro-" + std::to_string(::getpid()) + ".xml");
};

TEST_F(MacroFileTest, ReadsNameRepeatAndItemsWithKeyNamesForUnnamedItems)
{
    // Shows the defaults and what is tolerated: the second item omits delay and name, so it gets
    // delay 0 and the key name C for code 0x43. It is written as a step element rather than item,
    // and the XML comment between items is skipped.
    const MacroFileResult result = readText(
        "<macro name=\"copy\" repeat=\"3\"><item code=\"162\" state=\"0\" delay=\"30\" name=\"Ctrl\"/>"
        "<!-- a comment --><step code=\"0x43\" state=\"1\"/></macro>");

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.macro.name, L"copy");
    EXPECT_EQ(result.macro.repeat, 3);
    EXPECT_EQ(result.macro.items, (std::vector<MacroItem>{{162, 0, 30, L"Ctrl"}, {0x43, 1, 0, L"C"}}));
}

TEST_F(MacroFileTest, SixtyItemsFit)
{
    // No repeat attribute here, so repeat falls back to 1.
    const MacroFileResult result = readText("<macro>" + itemsOf(60) + "</macro>");

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.macro.items.size(), 60u);
    EXPECT_EQ(result.macro.repeat, 1);
}

struct RefusedCase {
    const char* name;
    std::string text;
    const char* reason;  // part of the error line
};

// Makes gtest print the row's name instead of dumping the struct's bytes when a case fails.
void PrintTo(const RefusedCase& row, std::ostream* out)
{
    *out << row.name;
}

// Inheriting MacroFileTest gives the parameterised cases readText and the temporary path.
class MacroFileRefused : public MacroFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MacroFileRefused, SaysWhy)
{
    const MacroFileResult result = readText(GetParam().text);

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
    // Every refusal must fit on one error line.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

// The rows fix the accepted ranges: 1 to 60 items, repeat 1 to 255 and delay 0 to 30999, with
// states 2 and 3 refused. Item numbers count from 1 and restart inside each group, as the row
// reporting group 2, item 1 shows. A code such as 7 that has no key usage is refused just like a
// missing code.
INSTANTIATE_TEST_SUITE_P(
    Files, MacroFileRefused,
    ::testing::Values(RefusedCase{"NotXml", "<macro><item code=\"65\"", "line 1, column "},
                      RefusedCase{"NoItems", "<macro name=\"empty\"/>", "has no items"},
                      RefusedCase{"TooManyItems", "<macro>" + itemsOf(61) + "</macro>", "at most 60"},
                      RefusedCase{"ItemWithoutCode", "<macro><item state=\"0\"/></macro>", "item 1: needs a key code"},
                      RefusedCase{"CodeNotANumber", "<macro><item code=\"A\"/></macro>", "needs a key code"},
                      RefusedCase{"StateTwo", "<macro><item code=\"65\"/><item code=\"65\" state=\"2\"/></macro>",
                                  "item 2: state must be"},
                      RefusedCase{"NegativeDelay", "<macro><item code=\"65\" delay=\"-1\"/></macro>", "delay"},
                      RefusedCase{"RepeatTooLarge", "<macro repeat=\"256\"><item code=\"65\"/></macro>", "repeat"},
                      RefusedCase{"RepeatZeroRunsNever", "<macro repeat=\"0\"><item code=\"65\"/></macro>",
                                  "repeat must be 1 to 255"},
                      RefusedCase{"CodeWithoutKeyUsage", "<macro><item code=\"7\"/></macro>", "item 1: needs a key code"},
                      RefusedCase{"DelayLongerThanTheMouseKeeps", "<macro><item code=\"65\" delay=\"31000\"/></macro>",
                                  "delay must be 0 to 30999"},
                      RefusedCase{"BadItemInAGroup",
                                  "<macro><group name=\"a\"><item code=\"65\"/></group>"
                                  "<group name=\"b\"><item code=\"65\" state=\"3\"/></group></macro>",
                                  "group 2, item 1: state must be"},
                      RefusedCase{"EmptyExport", "<macro/>", "has no items"},
                      RefusedCase{"OtherRoot", "<profile><item code=\"65\"/></profile>", "not <macro>"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the editor exports: one or more named groups.
TEST_F(MacroFileTest, AnExportedFileGivesItsOnlyGroup)
{
    const MacroFileResult result = readText(
        "<macro><group name=\"copy\"><item code=\"162\" state=\"0\" delay=\"30\" name=\"CtrlLeft\"/>"
        "<item code=\"67\" state=\"1\" delay=\"0\" name=\"C\"/></group></macro>");

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.macro.name, L"copy");
    EXPECT_EQ(result.macro.repeat, 1);
    EXPECT_EQ(result.macro.items, (std::vector<MacroItem>{{162, 0, 30, L"CtrlLeft"}, {67, 1, 0, L"C"}}));
}

struct GroupCase {
    const char* name;
    std::optional<std::string> group;
    // When null, the read must fail and reason is searched for in the error. Otherwise reason is
    // unused and the named group must be the one read.
    const char* chosen;  // null: refused
    const char* reason;  // part of the error line when refused
};

class MacroFileGroups : public MacroFileTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(MacroFileGroups, SeveralGroupsNeedTheNameOfOne)
{
    // Written directly because readText cannot pass the group choice. The file holds two groups,
    // fire and jump.
    std::ofstream(path_) << "<macro><group name=\"fire\"><item code=\"65\"/></group>"
                            "<group name=\"jump\" repeat=\"4\"><item code=\"66\"/></group></macro>";
    const MacroFileResult result = readMacroFile(path_, GetParam().group);

    if (GetParam().chosen == nullptr) {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
        return;
    }
    ASSERT_TRUE(result.ok) << result.error;
    // macro.name is wide, so it is turned into UTF-8 before it is compared with the expected
    // narrow name.
    EXPECT_EQ(pugi::as_utf8(result.macro.name), GetParam().chosen);
}

// Without --group a two-group file is refused with the group names listed. An unknown name is
// refused with that name quoted.
INSTANTIATE_TEST_SUITE_P(
    Choices, MacroFileGroups,
    ::testing::Values(GroupCase{"Named", "jump", "jump", ""},
                      GroupCase{"Unnamed", std::nullopt, nullptr, "holds 2 macros (\"fire\", \"jump\"); name one with --group"},
                      GroupCase{"Unknown", "run", nullptr, "has no macro named \"run\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroFileMissing, IsRefused)
{
    // The error must carry the path followed by the system's text for the failed open.
    const MacroFileResult result = readMacroFile("/nonexistent/macro.xml");

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/nonexistent/macro.xml: cannot be read: No such file or directory"), std::string::npos) << result.error;
}

}  // namespace
