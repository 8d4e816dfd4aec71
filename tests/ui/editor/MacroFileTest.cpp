/*
 * Checks the macro file reader and writer, and the merging of imported groups into a library. Each
 * fixture test gets its own temporary folder, named from gtest's random seed and the test's name
 * and removed in TearDown. Groups written by writeMacroFile must read back equal through
 * readMacroFile. Files that are missing, of another form, out of range or not regular files must
 * be refused with a MacroFileResult and, where asked, a reason, leaving the caller's vector as it
 * was. appendImportedGroups is checked for its suffixes on taken names and for its speed on a
 * large import.
 */
#include "ui/MacroFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class MacroFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // For example, seed 42 in RoundTripGivesEqualGroups gives the folder
        // editor_macrofile_42_RoundTripGivesEqualGroups under the system temp folder.
        dir = fs::temp_directory_path() /
              ("editor_macrofile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so the file is written and closed before the next statement runs.
    void writeText(const fs::path& path, const char* text) { std::ofstream(path) << text; }

    fs::path dir;
};

TEST_F(MacroFiles, RoundTripGivesEqualGroups)
{
    // Covers a name with XML's special characters and a non-ASCII character, an empty name with no
    // steps, an empty step name, and a delay of 30999.
    const std::vector<MacroGroup> groups = {
        {L"Group 0", {{0x41, 0, 120, L"A"}, {0x41, 1, 300, L"A"}, {0x1A3, 0, 0, L"CtrlRight"}}},
        {L"\u5b8f <&\"'>", {{0x0D, 1, 30999, L""}}},
        {L"", {}},
    };
    const fs::path file = dir / "macros.xml";
    ASSERT_TRUE(writeMacroFile(file, groups));
    std::vector<MacroGroup> read;
    ASSERT_EQ(readMacroFile(file, read), MacroFileResult::Ok);
    EXPECT_EQ(read, groups);
}

// A file written for mousectl's one-macro form imports as one group.
TEST_F(MacroFiles, OneMacroFormImportsAsOneGroup)
{
    const fs::path file = dir / "copy.xml";
    // Codes may be decimal or hex, and an item without a delay reads as delay 0. The expected
    // result shows step names filled in from the code: 162 as "CtrlLeft" and 0x43 as "C".
    writeText(file, "<macro name=\"copy\" repeat=\"2\"><item code=\"162\" state=\"0\" delay=\"30\"/>"
                    "<item code=\"0x43\" state=\"1\"/></macro>");
    std::vector<MacroGroup> read;
    ASSERT_EQ(readMacroFile(file, read), MacroFileResult::Ok);
    EXPECT_EQ(read, (std::vector<MacroGroup>{{L"copy", {{162, 0, 30, L"CtrlLeft"}, {0x43, 1, 0, L"C"}}}}));
}

struct BadFile {
    const char* label;
    const char* text;  // null: the file does not exist
    MacroFileResult result;
};

// Each row gives the file's text and the result readMacroFile must give. A null text makes no file
// at all.
const BadFile kBadFiles[] = {
    {"Missing", nullptr, MacroFileResult::Unreadable},
    {"NotXml", "Group 0: A down, A up", MacroFileResult::Unreadable},
    {"ProfileFile", "<profile sel=\"0\"><group/></profile>", MacroFileResult::NotMacroFile},
    {"OtherRoot", "<macros><group name=\"x\"/></macros>", MacroFileResult::NotMacroFile},
    {"StateTwo", "<macro><group name=\"x\"><item code=\"65\" state=\"2\"/></group></macro>",
     MacroFileResult::BadContents},
    {"KeyWithoutUsage", "<macro><group name=\"x\"><item code=\"7\"/></group></macro>", MacroFileResult::BadContents},
    {"DelayTheMouseCannotKeep", "<macro><group name=\"x\"><item code=\"65\" delay=\"31000\"/></group></macro>",
     MacroFileResult::BadContents},
};

class BadMacroFiles : public MacroFiles, public testing::WithParamInterface<BadFile> {};

TEST_P(BadMacroFiles, AreRefusedWithoutTouchingTheResult)
{
    const fs::path file = dir / "bad.xml";
    if (GetParam().text) {
        writeText(file, GetParam().text);
    }
    // Filled in beforehand, so a refusal that touched the vector would show.
    std::vector<MacroGroup> groups = {{L"kept", {}}};
    EXPECT_EQ(readMacroFile(file, groups), GetParam().result);
    EXPECT_EQ(groups, (std::vector<MacroGroup>{{L"kept", {}}}));
}

INSTANTIATE_TEST_SUITE_P(Table, BadMacroFiles, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.label); });

struct HostileFile {
    const char* label;
    // Makes the file-system object at the path. An ASSERT inside it returns only from the lambda.
    std::function<void(const fs::path&)> make;
    const char* reason;
};

const HostileFile kHostileFiles[] = {
    {"Fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     "is a FIFO, not a regular file"},
    {"LinkToDevZero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
     "is a device, not a regular file"},
    {"Folder", [](const fs::path& path) { fs::create_directory(path); }, "is a folder, not a regular file"},
    {"OverLimit",
     [](const fs::path& path) {
         // 4 MiB is 4194304 bytes. The comment alone holds one byte more, so the file is over the
         // limit before the tags are counted.
         std::ofstream(path) << "<macro><!--" << std::string((std::size_t{4} << 20) + 1, 'x') << "--></macro>";
     },
     "is larger than the limit of 4 MiB"},
    {"Truncated", [](const fs::path& path) { std::ofstream(path) << "<macro>\n<group name=\"a\">\n<item"; },
     "line 3, column "},
};

class HostileMacroFiles : public MacroFiles, public testing::WithParamInterface<HostileFile> {};

// Import never blocks on a FIFO or reads a device or a huge file; the
// reason reaches the caller, which shows it to the user.
TEST_P(HostileMacroFiles, AreRefusedWithTheirReason)
{
    const fs::path file = dir / "hostile.xml";
    GetParam().make(file);
    std::vector<MacroGroup> groups = {{L"kept", {}}};
    std::string reason;
    EXPECT_EQ(readMacroFile(file, groups, &reason), MacroFileResult::Unreadable);
    // rfind from position 0 finds the text only at the start, so this checks that the reason
    // begins with the expected words.
    EXPECT_EQ(reason.rfind(GetParam().reason, 0), 0u) << reason;
    EXPECT_EQ(groups, (std::vector<MacroGroup>{{L"kept", {}}}));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileMacroFiles, testing::ValuesIn(kHostileFiles),
                         [](const testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.label); });

// Names with bytes that are not UTF-8 come in with each bad sequence as
// U+FFFD and go out again unchanged; nothing after the bad bytes is lost.
TEST_F(MacroFiles, NamesThatAreNotUtf8AreKeptWholeThroughExportAndImport)
{
    const fs::path file = dir / "latin1.xml";
    // \xE9 alone and the two-byte overlong \xC0\x80 are not valid UTF-8. The first becomes one
    // U+FFFD and the second two, as the expected names show.
    std::ofstream(file) << "<macro><group name=\"Caf\xE9 macro\"><item code=\"65\" name=\"My \xC0\x80secret\"/>"
                           "</group></macro>";
    std::vector<MacroGroup> read;
    ASSERT_EQ(readMacroFile(file, read), MacroFileResult::Ok);
    const std::vector<MacroGroup> expected = {{L"Caf\uFFFD macro", {{65, 0, 0, L"My \uFFFD\uFFFDsecret"}}}};
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(writeMacroFile(dir / "again.xml", read));
    std::vector<MacroGroup> again;
    ASSERT_EQ(readMacroFile(dir / "again.xml", again), MacroFileResult::Ok);
    EXPECT_EQ(again, expected);
}

TEST(ImportedNames, TakenNamesGetTheFirstFreeSuffix)
{
    std::vector<MacroGroup> library = {{L"Fire", {}}, {L"Fire (2)", {}}, {L"Jump", {}}};
    // Traced: "Fire" and "Fire (2)" are taken, so the import gets "Fire (3)". "Jump" is taken, so
    // the two imports get "Jump (2)" and "Jump (3)". "New" is free and keeps its name. Imports are
    // appended in order after the 3 existing groups.
    appendImportedGroups(library, {{L"Fire", {{0x41, 0, 0, L"A"}}}, {L"Jump", {}}, {L"Jump", {}}, {L"New", {}}});
    ASSERT_EQ(library.size(), 7u);
    EXPECT_EQ(library[3].name, L"Fire (3)");
    EXPECT_EQ(library[3].items.size(), 1u);
    EXPECT_EQ(library[4].name, L"Jump (2)");
    EXPECT_EQ(library[5].name, L"Jump (3)");
    EXPECT_EQ(library[6].name, L"New");
}

// The file the editor once froze on: thousands of groups of one name. All
// of them join under names of their own, in a time no user would notice
// (the search per name took 9.5 s for 3000 groups).
TEST(ImportedNames, FiftyThousandGroupsOfOneNameJoinQuickly)
{
    std::vector<MacroGroup> library = {{L"Same", {}}, {L"Same (2)", {}}};
    // Every imported group has the name "Same". With "Same" and "Same (2)" taken, they get "Same
    // (3)" up to "Same (50002)".
    const std::vector<MacroGroup> imported(50000, MacroGroup{L"Same", {}});
    const auto start = std::chrono::steady_clock::now();
    appendImportedGroups(library, imported);
    // Only the merge is timed. It must finish in under 5 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(library.size(), 50002u);
    EXPECT_EQ(library[2].name, L"Same (3)");
    EXPECT_EQ(library.back().name, L"Same (50002)");
}

}  // namespace
