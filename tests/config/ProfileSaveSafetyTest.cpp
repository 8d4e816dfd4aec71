/*
 * Checks what saving does with the file already on disk. A file the last load could not read is
 * moved aside as msprofile.xml.unreadable, or under a numbered name if that exists, instead of
 * being overwritten, and a readable file is simply replaced. Each case loads through storeIn
 * first, since the failed load is what makes the next save keep the old file. ScopedFileSizeLimit
 * makes writes fail as on a full disk; after such a failure the old file must stay whole, with no
 * aside copy and no temporary left. A forked child's pid names a temporary that a dead save left
 * behind.
 */
#include "config/ProfileStore.h"

#include "AsUnprivilegedUser.h"
#include "ProfileTestSupport.h"
#include "ScopedLimits.h"
#include "TempDir.h"
#include "config/ProgramName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whole files are compared as text, so any change in how an empty store with sel 0 is written
// breaks these comparisons.
const std::string kEmptyStoreFile = "<?xml version=\"1.0\"?>\n<profile sel=\"0\" />\n";

// The default suffix gives the first aside name; ".unreadable.1" is the name used when that one is
// already taken.
fs::path asidePath(const TempDir& dir, const char* suffix = ".unreadable")
{
    return dir / (std::string("msprofile.xml") + suffix);
}

// A store with enough content that its file does not fit a small size limit.
ProfileStore largeStoreIn(const TempDir& dir)
{
    // A 20000-character macro name keeps the written file far above the 1024-byte limit used
    // below.
    ProfileGroup group;
    group.macros = {MacroGroup{std::wstring(20000, L'm'), {}}};
    return storeIn(dir, 0, {group});
}

struct BrokenCase {
    const char* label;
    std::string contents;
};

// Labels the row by name instead of printing raw bytes, which matters for the binary case.
void PrintTo(const BrokenCase& row, std::ostream* out) { *out << row.label; }

class UnreadableProfileTest : public testing::TestWithParam<BrokenCase> {};

// A file the program cannot read still holds the user's macros; the first
// save keeps it beside the new one instead of overwriting it.
TEST_P(UnreadableProfileTest, FirstSaveKeepsUnreadableFileAside)
{
    TempDir dir;
    writeFile(profilePath(dir), GetParam().contents);
    ProfileStore store = storeIn(dir);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    const std::string message = testing::internal::GetCapturedStderr();
    // An rfind at position 0 that returns 0 is a prefix test. The message must start with the
    // program name, "cannot read" and the path, while the reason after that may differ per case.
    EXPECT_EQ(message.rfind(programName() + ": cannot read " + profilePath(dir).string() + ": ", 0), 0u) << message;

    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(asidePath(dir)), GetParam().contents);
    EXPECT_EQ(readFile(profilePath(dir)), kEmptyStoreFile);

    // The new file is the store's own: later saves simply replace it.
    ASSERT_TRUE(saveProfileStore(store));
    // Keeping aside happens only once per failed load, so the second save makes no
    // ".unreadable.1".
    EXPECT_FALSE(fs::exists(asidePath(dir, ".unreadable.1")));
    EXPECT_EQ(readFile(asidePath(dir)), GetParam().contents);
}

// The binary case passes its length, 12, because its text starts with a NUL byte, and a
// constructor from a plain char pointer would stop there. The last argument names each instance by
// its label.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableProfileTest,
    testing::Values(BrokenCase{"UnclosedElements", "<profile sel=\"0\"><group><macro sel=\"0\"><group name=\"mine\">"},
                    BrokenCase{"EmptyFile", ""},
                    BrokenCase{"OnlyDeclaration", "<?xml version=\"1.0\"?>\n"},
                    BrokenCase{"MismatchedTags", "<profile></group>"},
                    BrokenCase{"BinaryGarbage", std::string("\x00\x01\xFF\xFEgarbage", 12)}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.label); });

TEST(UnreadableProfileTest, EarlierKeptFileIsNotOverwritten)
{
    TempDir dir;
    writeFile(asidePath(dir), "kept last time");
    // "<profile>" is never closed, so the load fails and the store will keep this file aside.
    writeFile(profilePath(dir), "<profile>");
    ProfileStore store = storeIn(dir);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    testing::internal::GetCapturedStderr();

    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(asidePath(dir)), "kept last time");
    // The first aside name is taken, so the new copy goes to ".unreadable.1" and the earlier one
    // is left as it was.
    EXPECT_EQ(readFile(asidePath(dir, ".unreadable.1")), "<profile>");
}

// A save that fails leaves the unreadable file where it was; the next save
// that succeeds still keeps it aside.
TEST(UnreadableProfileTest, FailedSaveKeepsUnreadableFileAndRetriesLater)
{
    TempDir dir;
    writeFile(profilePath(dir), "<profile>");
    ProfileStore store = largeStoreIn(dir);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    testing::internal::GetCapturedStderr();

    {
        // Writes over 1024 bytes fail while this object lives, and the limit lifts at the closing
        // brace, before the retry.
        const ScopedFileSizeLimit diskFull(1024);
        EXPECT_FALSE(saveProfileStore(store));
    }
    EXPECT_EQ(readFile(profilePath(dir)), "<profile>");
    // A failed save moves nothing aside: the old file is kept aside only together with a save that
    // succeeds.
    EXPECT_FALSE(fs::exists(asidePath(dir)));

    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(asidePath(dir)), "<profile>");
}

TEST(UnreadableProfileTest, FileWithoutReadPermissionIsKeptAside)
{
    // Root can read a file whose permissions are all cleared, so only an unprivileged user sees
    // this load fail.
    runAsUnprivilegedUser([] {
        TempDir dir;
        writeFile(profilePath(dir), "<profile sel=\"0\"/>");
        fs::permissions(profilePath(dir), fs::perms::none);
        ProfileStore store = storeIn(dir);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");

        ASSERT_TRUE(saveProfileStore(store));
        // The kept file still has no permissions, so owner read is granted before its contents are
        // compared.
        fs::permissions(asidePath(dir), fs::perms::owner_read);
        EXPECT_EQ(readFile(asidePath(dir)), "<profile sel=\"0\"/>");
    });
}

TEST(ProfileSaveTest, ReadableFileIsReplacedWithoutKeepingACopy)
{
    TempDir dir;
    writeFile(profilePath(dir), "<profile sel=\"4\"/>");
    ProfileStore store = storeIn(dir);
    ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName));
    // Changing sel from 4 to 0 makes the saved text equal kEmptyStoreFile, which shows the file
    // was rewritten and not merely left.
    store.sel = 0;
    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_EQ(readFile(profilePath(dir)), kEmptyStoreFile);
    EXPECT_FALSE(fs::exists(asidePath(dir)));
}

TEST(ProfileSaveTest, MissingFileIsCreatedForTheUserOnly)
{
    TempDir dir;
    // A umask of 0022 would allow mode 0644, so getting 0600 shows the save sets the mode itself.
    const ScopedUmask mask(0022);
    ProfileStore store = storeIn(dir);
    EXPECT_FALSE(loadProfileStore(store, kMouseProfileFileName));
    ASSERT_TRUE(saveProfileStore(store));
    struct stat info {};
    ASSERT_EQ(::stat(profilePath(dir).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(asidePath(dir)));
}

// A full disk must not leave a truncated profile under the real name.
TEST(ProfileSaveTest, FailedSaveLeavesPreviousFileIntact)
{
    TempDir dir;
    ProfileStore store = largeStoreIn(dir);
    ASSERT_TRUE(saveProfileStore(store));
    const std::string previous = readFile(profilePath(dir));

    // A longer name grows the new file, and the limit of half the old size guarantees its write
    // cannot finish.
    store.groups[0].macros[0].name = std::wstring(30000, L'n');
    {
        const ScopedFileSizeLimit diskFull(previous.size() / 2);
        EXPECT_FALSE(saveProfileStore(store));
    }
    EXPECT_EQ(readFile(profilePath(dir)), previous);
    // Only the profile remains in the directory, so the failed save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ProfileSaveTest, MissingDirectoryFails)
{
    TempDir dir;
    ProfileStore store = storeIn(dir);
    store.directory = dir / "absent";
    EXPECT_FALSE(saveProfileStore(store));
    // Saving does not create a missing directory.
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST(ProfileSaveTest, TemporaryLeftByKilledSaveIsCleanedUp)
{
    TempDir dir;
    // The child exits at once and is reaped, so its pid belongs to no running process. A temporary
    // named after it therefore looks like one left by a killed save.
    const pid_t killed = ::fork();
    if (killed == 0)
        ::_exit(0);
    ::waitpid(killed, nullptr, 0);
    const fs::path left = dir / ("msprofile.xml.tmp." + std::to_string(killed) + ".x1Y2z3");
    writeFile(left, "<profile sel=\"0\"><gro");
    ProfileStore store = storeIn(dir);
    ASSERT_TRUE(saveProfileStore(store));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(readFile(profilePath(dir)), kEmptyStoreFile);
}

} // namespace
