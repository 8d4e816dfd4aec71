// Every reader of the user's files meets files that are not what they seem:
// a FIFO (which would block a reader forever), a device, a folder, a file
// far too large, text that is not UTF-8 and a symbolic link. Each is
// refused with a message naming it and the reason, or read correctly, and
// nothing the user had is lost.

#include "config/BoundedFile.h"
#include "config/DeviceConfig.h"
#include "config/ProfileStore.h"
#include "config/ProgramName.h"

#include "ProfileTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Names with bytes that are not UTF-8: a Latin-1 byte, and an overlong NUL.
const std::string kLatin1Name = "Caf\xE9 macro";
const std::wstring kLatin1NameRead = L"Caf\uFFFD macro";
const std::string kOverlongName = "My \xC0\x80secret macro";
const std::wstring kOverlongNameRead = L"My \uFFFD\uFFFDsecret macro";

std::string profileWithNames(const std::string& macroName, const std::string& itemName)
{
    return "<profile sel=\"0\"><group><macro sel=\"0\"><group name=\"" + macroName + "\"><item code=\"65\" name=\""
        + itemName + "\"/></group></macro></group></profile>";
}

std::string configWithName(const std::string& name)
{
    return "<usb vid=\"1a2c\"/><funkey><k name=\"" + name + "\" code=\"7\"/></funkey>";
}

// Well-formed XML just past the limit, so only the size can refuse it.
std::string overLimit(const std::string& xml)
{
    const std::string open = "<!--";
    const std::string close = "-->";
    return open + std::string(kUserFileLimit + 1 - open.size() - close.size() - xml.size(), 'x') + close + xml;
}

enum class Outcome {
    Refused, // reported on stderr, nothing loaded, the file kept as it is
    Read,    // loaded without a message
};

struct HostileCase {
    const char* label;
    // Puts something at `path` whose regular contents would be `xml`;
    // returns the bytes the user must not lose ("" when there are none).
    std::function<std::string(const TempDir&, const fs::path& path, const std::string& xml)> prepare;
    Outcome outcome;
    const char* reason; // part of the message, for Refused
};

void PrintTo(const HostileCase& row, std::ostream* out) { *out << row.label; }

const HostileCase kCases[] = {
    {"Fifo",
     [](const TempDir&, const fs::path& path, const std::string&) {
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return std::string();
     },
     Outcome::Refused, "is a FIFO, not a regular file"},
    {"LinkToDevZero",
     [](const TempDir&, const fs::path& path, const std::string&) {
         fs::create_symlink("/dev/zero", path);
         return std::string();
     },
     Outcome::Refused, "is a device, not a regular file"},
    {"Folder",
     [](const TempDir&, const fs::path& path, const std::string&) {
         fs::create_directory(path);
         writeFile(path / "inside", "kept");
         return std::string();
     },
     Outcome::Refused, "is a folder, not a regular file"},
    {"OverLimit",
     [](const TempDir&, const fs::path& path, const std::string& xml) {
         writeFile(path, overLimit(xml));
         return overLimit(xml);
     },
     Outcome::Refused, "is larger than the limit of 4 MiB"},
    {"LinkToRegularFile",
     [](const TempDir& dir, const fs::path& path, const std::string& xml) {
         fs::create_directory(dir / "real");
         writeFile(dir / "real" / "target.xml", xml);
         fs::create_symlink("real/target.xml", path);
         return xml;
     },
     Outcome::Read, ""},
};

std::string testName(const testing::TestParamInfo<HostileCase>& info)
{
    return info.param.label;
}

class HostileProfileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileProfileTest, IsRefusedOrReadAndNothingIsLost)
{
    const HostileCase& row = GetParam();
    TempDir dir;
    const std::string xml = profileWithNames("fire", "A");
    const std::string precious = row.prepare(dir, profilePath(dir), xml);

    ProfileStore store = storeIn(dir);
    testing::internal::CaptureStderr();
    const bool loaded = loadProfileStore(store, kMouseProfileFileName);
    const std::string message = testing::internal::GetCapturedStderr();

    if (row.outcome == Outcome::Refused) {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(message,
                  programName() + ": cannot read " + profilePath(dir).string() + ": " + row.reason + "\n");
        EXPECT_EQ(store.unreadableReason, row.reason);
        EXPECT_TRUE(store.groups.empty());
        // The first save keeps what stood there under another name.
        appendProfileGroup(store);
        std::string failure;
        ASSERT_TRUE(saveProfileStore(store, &failure)) << failure;
        const fs::path aside = dir / "msprofile.xml.unreadable";
        EXPECT_EQ(store.keptAsideAs, aside);
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        if (!precious.empty())
            EXPECT_EQ(readFile(aside), precious);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(profilePath(dir))));
        if (fs::is_directory(fs::symlink_status(aside)))
            EXPECT_EQ(readFile(aside / "inside"), "kept");
        EXPECT_TRUE(fs::exists("/dev/zero"));
    } else {
        EXPECT_TRUE(loaded);
        EXPECT_EQ(message, "");
        ASSERT_EQ(store.groups.size(), 1u);
        ASSERT_EQ(store.groups[0].macros.size(), 1u);
        EXPECT_EQ(store.groups[0].macros[0].name, L"fire");
        store.groups[0].macros[0].name = L"fire again";
        ASSERT_TRUE(saveProfileStore(store));
        EXPECT_TRUE(fs::is_symlink(profilePath(dir)));
        ProfileStore again = storeIn(dir);
        ASSERT_TRUE(loadProfileStore(again, kMouseProfileFileName));
        EXPECT_EQ(again.groups[0].macros[0].name, L"fire again");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileProfileTest, testing::ValuesIn(kCases), testName);

class HostileConfigTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileConfigTest, IsRefusedOrReadAndNeverWritten)
{
    const HostileCase& row = GetParam();
    TempDir dir;
    const std::string precious = row.prepare(dir, dir / "config.xml", configWithName("Mute"));

    DeviceConfig config;
    testing::internal::CaptureStderr();
    loadDeviceConfig(config, dir.path());
    const std::string message = testing::internal::GetCapturedStderr();

    if (row.outcome == Outcome::Refused) {
        EXPECT_EQ(message,
                  programName() + ": cannot read " + (dir / "config.xml").string() + ": " + row.reason + "\n");
        EXPECT_EQ(config.usbInfo.current().vid, 0);
        EXPECT_EQ(config.funcKeys.length(), 0u);
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(config.usbInfo.current().vid, 0x1a2c);
        ASSERT_EQ(config.funcKeys.length(), 1u);
        EXPECT_EQ(config.funcKeys.current().name, L"Mute");
    }
    if (!precious.empty())
        EXPECT_EQ(readFile(dir / "config.xml"), precious);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileConfigTest, testing::ValuesIn(kCases), testName);

// Bytes that are not UTF-8 become U+FFFD each and the rest of the name
// stays; the replaced name is what every later save writes.
TEST(InvalidUtf8Test, ProfileNamesAreKeptWholeThroughLoadAndSave)
{
    TempDir dir;
    writeFile(profilePath(dir), profileWithNames(kLatin1Name, kOverlongName));
    ProfileStore store = storeIn(dir);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(store.groups.size(), 1u);
    EXPECT_EQ(store.groups[0].macros[0].name, kLatin1NameRead);
    EXPECT_EQ(store.groups[0].macros[0].items[0].name, kOverlongNameRead);

    store.groups[0].records.push_back(record(1, 0, 1, kOverlongNameRead, kLatin1NameRead));
    for (int save = 0; save < 3; ++save) {
        ASSERT_TRUE(saveProfileStore(store));
        ProfileStore again = storeIn(dir);
        ASSERT_TRUE(loadProfileStore(again, kMouseProfileFileName));
        EXPECT_EQ(again.groups, store.groups);
        store = again;
    }
    EXPECT_NE(readFile(profilePath(dir)).find("Caf\xEF\xBF\xBD macro"), std::string::npos);
}

TEST(InvalidUtf8Test, ConfigNamesAreKeptWhole)
{
    TempDir dir;
    writeFile(dir / "config.xml", configWithName(kOverlongName));
    DeviceConfig config;
    loadDeviceConfig(config, dir.path());
    ASSERT_EQ(config.funcKeys.length(), 1u);
    EXPECT_EQ(config.funcKeys.current().name, kOverlongNameRead);
}

// A file that grows past the limit while it is read is refused as well;
// /proc files report size 0 and are read to their end.
TEST(BoundedFileTest, ReadsExactlyTheLimitAndRefusesOneByteMore)
{
    TempDir dir;
    writeFile(dir / "at", std::string(1000, 'a'));
    writeFile(dir / "over", std::string(1001, 'a'));
    const FileReadResult at = readRegularFile(dir / "at", 1000);
    EXPECT_EQ(at.status, FileReadStatus::Read);
    EXPECT_EQ(at.contents.size(), 1000u);
    const FileReadResult over = readRegularFile(dir / "over", 1000);
    EXPECT_EQ(over.status, FileReadStatus::Refused);
    EXPECT_EQ(over.reason, "is larger than the limit of 1000 bytes");
    EXPECT_EQ(readRegularFile(dir / "absent", 1000).status, FileReadStatus::Missing);

    const FileReadResult proc = readRegularFile("/proc/self/status", kUserFileLimit);
    EXPECT_EQ(proc.status, FileReadStatus::Read);
    EXPECT_NE(proc.contents.find("Name:"), std::string::npos);
    EXPECT_EQ(readRegularFile("/proc/self/status", 16).status, FileReadStatus::Refused);
}

} // namespace
