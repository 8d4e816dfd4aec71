/*
 * Tests writeFileAtomically and moveFileAside. A save replaces its target whole through a
 * temporary file beside it, keeps the permissions of a file that exists and gives a new file 0600.
 * It follows symbolic links to the real file and removes only the temporaries of processes that
 * have ended. A failed save leaves the target and its directory as they were. The helpers build
 * temporary names with kTemporaryInfix and an owner pid, and fork to get the pid of an ended
 * process. Failure cases run under a file size limit or as an unprivileged user, and the
 * concurrency test forks two processes that each save and read back 300 times.
 */
#include "config/AtomicFile.h"

#include "AsUnprivilegedUser.h"
#include "ScopedLimits.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The mask 07777 keeps the setuid, setgid and sticky bits as well, so a stray special bit fails a
// comparison with 0600. stat follows links, so for a link these are the bits of the file it points
// to.
mode_t permissionBits(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

bool noTemporaryFiles(const fs::path& target)
{
    return temporaryFilesOf(target).empty();
}

// The id of a process that has ended.
pid_t endedProcess()
{
    // The child exits at once; once waitpid has reaped it, its pid belongs to no running process
    // unless the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

fs::path temporaryNamed(const fs::path& target, pid_t owner)
{
    // E.g. for f.xml and owner 1234: "f.xml", then kTemporaryInfix, then "1234.Ab3dE9". The saver
    // counts files named this way as temporaries of the target and reads their owner from the pid,
    // which lets the test plant both an abandoned one and one in progress.
    return target.parent_path()
        / (target.filename().string() + std::string(kTemporaryInfix) + std::to_string(owner) + ".Ab3dE9");
}

TEST(AtomicFileTest, ReplacesLongerFileCompletely)
{
    TempDir dir;
    writeFile(dir / "f.xml", std::string(1000, 'x'));
    ASSERT_TRUE(writeFileAtomically(dir / "f.xml", "new"));
    // A shorter save must not leave the tail of the 1000-byte file behind.
    EXPECT_EQ(readFile(dir / "f.xml"), "new");
    EXPECT_TRUE(noTemporaryFiles(dir / "f.xml"));
}

TEST(AtomicFileTest, WritesIntoCurrentDirectoryForBareName)
{
    TempDir dir;
    const fs::path previous = fs::current_path();
    // A bare name has an empty parent path, and the save must still work in the current directory.
    // The previous directory is restored before the ASSERT, so a failure cannot leave the process
    // in the removed TempDir.
    fs::current_path(dir.path());
    const bool written = writeFileAtomically("bare.xml", "text");
    fs::current_path(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(readFile(dir / "bare.xml"), "text");
}

class AtomicFileUmaskTest : public testing::TestWithParam<mode_t> {};

// Whatever the umask, the file is the user's alone and the user can still
// read and write it.
TEST_P(AtomicFileUmaskTest, CreatesFileReadableAndWritableByUserOnly)
{
    TempDir dir;
    const ScopedUmask mask(GetParam());
    ASSERT_TRUE(writeFileAtomically(dir / "new.xml", "a"));
    EXPECT_EQ(permissionBits(dir / "new.xml"), 0600u);
}

// The user chose the permissions of a file that exists; a save keeps them.
TEST_P(AtomicFileUmaskTest, ReplacedFileKeepsItsPermissions)
{
    // Even a read-only 0400 file is replaced, and it keeps 0400 after the save.
    for (const mode_t mode : {0644u, 0640u, 0600u, 0400u}) {
        TempDir dir;
        writeFile(dir / "old.xml", "old");
        fs::permissions(dir / "old.xml", fs::perms(mode));
        const ScopedUmask mask(GetParam());
        ASSERT_TRUE(writeFileAtomically(dir / "old.xml", "b"));
        EXPECT_EQ(readFile(dir / "old.xml"), "b");
        EXPECT_EQ(permissionBits(dir / "old.xml"), mode) << std::oct << mode;
    }
}

// A umask of 0277 would take away the owner's own write bit, yet a new file is still expected at
// 0600. The names print the mode in decimal: 0022 gives Umask18, 0077 gives Umask63 and 0277 gives
// Umask191.
INSTANTIATE_TEST_SUITE_P(Umasks, AtomicFileUmaskTest, testing::Values(0000, 0022, 0077, 0277),
                         [](const testing::TestParamInfo<mode_t>& info) {
                             return "Umask" + std::to_string(info.param);
                         });

// A save killed after creating its temporary file leaves it behind, even
// read-only; the next save clears it and succeeds. The temporary file of a
// process that still runs may be a save in progress and stays.
TEST(AtomicFileTest, RemovesTemporaryLeftByEndedSaveOnly)
{
    TempDir dir;
    writeFile(dir / "f.xml", "old");
    const fs::path abandoned = temporaryNamed(dir / "f.xml", endedProcess());
    // The parent of the test process is still running, so a temporary with its pid counts as a
    // save in progress and must survive.
    const fs::path inProgress = temporaryNamed(dir / "f.xml", ::getppid());
    writeFile(abandoned, "half writ");
    // An abandoned temporary must be removed even though it is read-only.
    fs::permissions(abandoned, fs::perms(0400));
    writeFile(inProgress, "being written");
    ASSERT_TRUE(writeFileAtomically(dir / "f.xml", "complete"));
    EXPECT_EQ(readFile(dir / "f.xml"), "complete");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(readFile(inProgress), "being written");
}

TEST(AtomicFileTest, BeforeReplaceSeesCompleteTemporaryAndOldTarget)
{
    TempDir dir;
    writeFile(dir / "f.xml", "old");
    std::string seenTemporary;
    std::string seenTarget;
    // The callback runs once the temporary file is complete and before the target is replaced. It
    // must find exactly one temporary, and returning true lets the save go on.
    ASSERT_TRUE(writeFileAtomically(dir / "f.xml", "new contents", [&] {
        const std::vector<fs::path> temporaries = temporaryFilesOf(dir / "f.xml");
        if (temporaries.size() != 1)
            return false;
        seenTemporary = readFile(temporaries.front());
        seenTarget = readFile(dir / "f.xml");
        return true;
    }));
    EXPECT_EQ(seenTemporary, "new contents");
    EXPECT_EQ(seenTarget, "old");
}

// An empty beforeReplace adds no check; needsNonRoot runs the case as an unprivileged user, since
// root ignores directory permissions; RLIM_INFINITY sets no size limit.
struct FailureCase {
    const char* label;
    // Prepares the directory and returns the target to write.
    std::function<fs::path(const TempDir&)> prepare;
    std::function<bool()> beforeReplace;
    bool needsNonRoot = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.label; }

const std::string kPrevious = "previous file";
// 64 KiB is far beyond DiskFull's 1024-byte limit, so that write fails partway.
const std::string kLargeContents(64 * 1024, 'n');

fs::path withPreviousFile(const TempDir& dir)
{
    writeFile(dir / "f.xml", kPrevious);
    return dir / "f.xml";
}

class AtomicFileFailureTest : public testing::TestWithParam<FailureCase> {};

// A failed save returns false, leaves whatever stood under the target name
// as it was and leaves no temporary file.
TEST_P(AtomicFileFailureTest, FailsWithoutTouchingTarget)
{
    // Wrapped in a lambda so the same body can run either in this process or through
    // runAsUnprivilegedUser.
    const auto failedSave = [this] {
        TempDir dir;
        const fs::path target = GetParam().prepare(dir);
        // Taken before the save. In MissingDirectory and TargetIsNonEmptyDirectory there is no
        // regular file to compare with kPrevious afterwards.
        const bool targetExisted = fs::is_regular_file(target);
        {
            // The inner scope lifts the size limit again before the target is read back and the
            // temporaries are checked.
            const ScopedFileSizeLimit limit(GetParam().fileSizeLimit);
            EXPECT_FALSE(writeFileAtomically(target, kLargeContents, GetParam().beforeReplace));
        }
        // Gives the owner full rights on the directory again after ReadOnlyDirectory's 0500, so
        // the checks below and TempDir's cleanup can list and remove files in it.
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
        if (targetExisted) {
            EXPECT_EQ(readFile(target), kPrevious);
        }
        EXPECT_TRUE(noTemporaryFiles(target));
    };
    if (GetParam().needsNonRoot)
        runAsUnprivilegedUser(failedSave);
    else
        failedSave();
}

// The fields are positional: label, prepare, beforeReplace, needsNonRoot and fileSizeLimit, so
// DiskFull sets only the size limit of 1024 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileFailureTest,
    testing::Values(
        FailureCase{"DiskFull", withPreviousFile, {}, false, 1024},
        FailureCase{"BeforeReplaceRefuses", withPreviousFile, [] { return false; }},
        FailureCase{"MissingDirectory", [](const TempDir& dir) { return dir / "missing" / "f.xml"; }, {}},
        FailureCase{"TargetIsNonEmptyDirectory",
                    [](const TempDir& dir) {
                        fs::create_directories(dir / "f.xml" / "inside");
                        return dir / "f.xml";
                    },
                    {}},
        FailureCase{"ReadOnlyDirectory",
                    [](const TempDir& dir) {
                        const fs::path target = withPreviousFile(dir);
                        // 0500 lets the owner list and enter the directory but create nothing in
                        // it.
                        fs::permissions(dir.path(), fs::perms(0500));
                        return target;
                    },
                    {}, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

struct AsideCase {
    const char* label;
    std::vector<std::string> alreadyAside;
    std::string expectedName;
};

void PrintTo(const AsideCase& row, std::ostream* out) { *out << row.label; }

class MoveFileAsideTest : public testing::TestWithParam<AsideCase> {};

TEST_P(MoveFileAsideTest, MovesToFirstFreeName)
{
    TempDir dir;
    writeFile(dir / "p.xml", "broken <");
    for (const std::string& name : GetParam().alreadyAside)
        writeFile(dir / name, "earlier " + name);

    // With "p.xml.unreadable" and "p.xml.unreadable.2" taken, the file goes to
    // "p.xml.unreadable.1", the lowest free suffix; files already set aside are left untouched.
    ASSERT_TRUE(moveFileAside(dir / "p.xml"));
    EXPECT_FALSE(fs::exists(dir / "p.xml"));
    EXPECT_EQ(readFile(dir / GetParam().expectedName), "broken <");
    for (const std::string& name : GetParam().alreadyAside)
        EXPECT_EQ(readFile(dir / name), "earlier " + name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFileAsideTest,
    testing::Values(AsideCase{"NothingAsideYet", {}, "p.xml.unreadable"},
                    AsideCase{"OneAside", {"p.xml.unreadable"}, "p.xml.unreadable.1"},
                    AsideCase{"TwoAside", {"p.xml.unreadable", "p.xml.unreadable.1"}, "p.xml.unreadable.2"},
                    AsideCase{"GapIsFilled", {"p.xml.unreadable", "p.xml.unreadable.2"}, "p.xml.unreadable.1"}),
    [](const testing::TestParamInfo<AsideCase>& info) { return std::string(info.param.label); });

TEST(MoveFileAsideTest, MissingFileNeedsNothing)
{
    TempDir dir;
    // A missing file counts as success, and nothing is created.
    EXPECT_TRUE(moveFileAside(dir / "p.xml"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Through a symbolic link the file it points to is replaced, in its own
// directory: the link stays a link, and every chain of links ends at the
// same updated file.
TEST(AtomicFileTest, SavesThroughSymbolicLinks)
{
    TempDir dir;
    fs::create_directories(dir / "real");
    writeFile(dir / "real" / "p.xml", "old");
    fs::permissions(dir / "real" / "p.xml", fs::perms(0644));
    fs::create_symlink("real/p.xml", dir / "relative.xml");
    // absolute.xml leads to relative.xml, which leads to real/p.xml; the relative link is resolved
    // against its own directory.
    fs::create_symlink(dir / "relative.xml", dir / "absolute.xml");

    ASSERT_TRUE(writeFileAtomically(dir / "absolute.xml", "via two links"));
    EXPECT_TRUE(fs::is_symlink(dir / "absolute.xml"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.xml"));
    EXPECT_EQ(readFile(dir / "real" / "p.xml"), "via two links");
    // The save lands in real/, keeps the 0644 of the real file and leaves no temporary beside
    // either the link or the real file.
    EXPECT_EQ(permissionBits(dir / "real" / "p.xml"), 0644u);
    EXPECT_TRUE(noTemporaryFiles(dir / "real" / "p.xml"));
    EXPECT_TRUE(noTemporaryFiles(dir / "absolute.xml"));
}

TEST(AtomicFileTest, DanglingLinkGetsItsFileCreated)
{
    TempDir dir;
    // The link points at a file that does not exist; the save creates it at 0600 and keeps the
    // link.
    fs::create_symlink("made.xml", dir / "link.xml");
    ASSERT_TRUE(writeFileAtomically(dir / "link.xml", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));
    EXPECT_EQ(readFile(dir / "made.xml"), "new");
    EXPECT_EQ(permissionBits(dir / "made.xml"), 0600u);
}

TEST(AtomicFileTest, LinkLoopFailsWithReason)
{
    TempDir dir;
    fs::create_symlink("b.xml", dir / "a.xml");
    fs::create_symlink("a.xml", dir / "b.xml");
    std::string failure;
    // The failure text must name the path the caller gave and include strerror(ELOOP), and the
    // link must stay as it was.
    EXPECT_FALSE(writeFileAtomically(dir / "a.xml", "x", {}, &failure));
    EXPECT_NE(failure.find((dir / "a.xml").string()), std::string::npos) << failure;
    EXPECT_NE(failure.find(std::strerror(ELOOP)), std::string::npos) << failure;
    EXPECT_TRUE(fs::is_symlink(dir / "a.xml"));
}

// Two processes saving the same file at once: each save reports success,
// neither removes the other's temporary file, and the file always holds one
// of the two contents whole.
TEST(AtomicFileTest, ConcurrentSavesOfTwoProcessesAllSucceed)
{
    constexpr int kSaves = 300;
    TempDir dir;
    const fs::path target = dir / "p.xml";
    // The two contents differ in length, so a mix of them or a cut-off file matches neither.
    const std::string contents[2] = {std::string(20000, 'a'), std::string(30000, 'b')};
    ASSERT_TRUE(writeFileAtomically(target, contents[0]));
    pid_t children[2];
    for (int which = 0; which < 2; ++which) {
        children[which] = ::fork();
        ASSERT_GE(children[which], 0);
        // Each child counts a save that returns false, and a read-back that matches neither
        // content, as a failure. It ends with _exit so it runs no gtest teardown and no destructor
        // of the parent's TempDir.
        if (children[which] == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                std::string failure;
                if (!writeFileAtomically(target, contents[which], {}, &failure)) {
                    std::cerr << failure << "\n";
                    ++failed;
                }
                const std::string now = readFile(target);
                if (now != contents[0] && now != contents[1])
                    ++failed;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child exits with 0 only when all 300 of its saves and reads passed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed or a reader saw a partial file";
    }
    EXPECT_TRUE(noTemporaryFiles(target));
}

} // namespace
