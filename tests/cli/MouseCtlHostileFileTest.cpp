// mousectl meets a profile or a macro file that is not what it seems: a
// FIFO (which would hang it), a device, a folder or a file far too large.
// Each is refused with a message that starts with "mousectl:", names the
// file and says why; a profile refused that way is kept aside, not lost;
// names with bytes that are not UTF-8 are kept whole.

#include "MouseCtlRunner.h"

#include "config/ProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include <sys/stat.h>

namespace clitest {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFixtures{"config.xml", "uires/coords/img_keyboard.xml"};
constexpr std::size_t kOverLimit = (std::size_t{4} << 20) + 1;

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HostileCase {
    const char* label;
    // Makes the file at path; returns the bytes that must survive ("" for none).
    std::function<std::string(const fs::path&)> make;
    const char* reason;
};

void PrintTo(const HostileCase& row, std::ostream* out) { *out << row.label; }

const HostileCase kCases[] = {
    {"Fifo",
     [](const fs::path& path) {
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return std::string();
     },
     "is a FIFO, not a regular file"},
    {"LinkToDevZero",
     [](const fs::path& path) {
         fs::create_symlink("/dev/zero", path);
         return std::string();
     },
     "is a device, not a regular file"},
    {"Folder",
     [](const fs::path& path) {
         fs::create_directory(path);
         return std::string();
     },
     "is a folder, not a regular file"},
    {"OverLimit",
     [](const fs::path& path) {
         const std::string bytes = "<profile><!--" + std::string(kOverLimit, 'x') + "--></profile>";
         writeBytes(path, bytes);
         return bytes;
     },
     "is larger than the limit of 4 MiB"},
};

std::string testName(const testing::TestParamInfo<HostileCase>& info)
{
    return info.param.label;
}

class MouseCtlHostileProfile : public testing::TestWithParam<HostileCase> {};

// The assignment goes through, the refused file is said and kept aside.
TEST_P(MouseCtlHostileProfile, IsSaidKeptAsideAndReplaced)
{
    AppDirectory directory(kFixtures);
    const fs::path profile = directory.path() / "msprofile.xml";
    const std::string precious = GetParam().make(profile);

    const RunResult result = directory.run({"--simulate", "assign", "1", "key", "a"});

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("mousectl: cannot read " + profile.string() + ": " + GetParam().reason + "\n"),
              std::string::npos)
        << result.err;
    const fs::path aside = directory.path() / "msprofile.xml.unreadable";
    EXPECT_NE(result.err.find("mousectl: the unreadable profile " + profile.string() + " was kept as " +
                              aside.string() + "\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("mousecfg"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    if (!precious.empty()) {
        EXPECT_EQ(readBytes(aside), precious);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(profile)));
    EXPECT_TRUE(fs::exists("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(Files, MouseCtlHostileProfile, testing::ValuesIn(kCases), testName);

class MouseCtlHostileMacroFile : public testing::TestWithParam<HostileCase> {};

TEST_P(MouseCtlHostileMacroFile, IsRefusedWithItsReasonAndExit2)
{
    AppDirectory directory(kFixtures);
    const fs::path macro = directory.path() / "macro.xml";
    const std::string precious = GetParam().make(macro);

    const RunResult result = directory.run({"--simulate", "assign", "2", "macro", macro.string()});

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err,
              "mousectl: macro file " + macro.string() + ": cannot be read: " + GetParam().reason + "\n");
    EXPECT_FALSE(fs::exists(directory.path() / "msprofile.xml"));
    if (!precious.empty()) {
        EXPECT_EQ(readBytes(macro), precious);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MouseCtlHostileMacroFile, testing::ValuesIn(kCases), testName);

// A macro named with a Latin-1 byte and an overlong NUL: its name reaches
// the profile whole (each bad sequence as U+FFFD) and stays so through the
// next run's load and save.
TEST(MouseCtlNames, BytesThatAreNotUtf8NeverCutAName)
{
    AppDirectory directory(kFixtures);
    const fs::path macro = directory.path() / "macro.xml";
    writeBytes(macro, "<macro name=\"My \xC0\x80secret Caf\xE9 macro\"><item code=\"65\"/></macro>");

    RunResult result = directory.run({"--simulate", "assign", "2", "macro", macro.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    result = directory.run({"--simulate", "assign", "1", "key", "b"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    ProfileStore store;
    store.directory = directory.path();
    store.fileName = kMouseProfileFileName;
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    ASSERT_EQ(store.groups.size(), 1u);
    ASSERT_EQ(store.groups[0].records.size(), 2u);
    EXPECT_EQ(store.groups[0].records[0].group, L"My \uFFFD\uFFFDsecret Caf\uFFFD macro");
}

// A profile that is a symbolic link stays one; the file it points to is updated.
TEST(MouseCtlNames, ProfileBehindASymbolicLinkIsUpdatedThere)
{
    AppDirectory directory(kFixtures);
    fs::create_directory(directory.path() / "elsewhere");
    writeBytes(directory.path() / "elsewhere" / "mine.xml", "<profile sel=\"0\"/>");
    fs::permissions(directory.path() / "elsewhere" / "mine.xml", fs::perms(0644));
    fs::create_symlink("elsewhere/mine.xml", directory.path() / "msprofile.xml");

    const RunResult result = directory.run({"--simulate", "assign", "1", "key", "a"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(directory.path() / "msprofile.xml"));
    EXPECT_NE(readBytes(directory.path() / "elsewhere" / "mine.xml").find("<record>"), std::string::npos);
    EXPECT_EQ(fs::status(directory.path() / "elsewhere" / "mine.xml").permissions() & fs::perms::all,
              fs::perms(0644));
}

}  // namespace
}  // namespace clitest
