// Read-modify-write of a profile file under its lock between processes.

#include "config/ProfileLock.h"
#include "config/ProfileStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Every field is derived from code, so a test can rebuild the expected record from the code alone;
// for example, code 3 gives name and group L"key 3" on page 1.
RecordGroup recordOf(int32_t code)
{
    RecordGroup record;
    record.code = code;
    record.page = 1;
    record.name = L"key " + std::to_wstring(code);
    record.group = record.name;
    return record;
}

class ProfileLockTest : public testing::Test {
protected:
    // Each call returns a fresh, unloaded store aimed at the temporary directory, so two calls act
    // like two processes that each hold their own view of one file.
    ProfileStore storeAt() const
    {
        ProfileStore store;
        store.directory = dir_.path();
        store.fileName = kMouseProfileFileName;
        return store;
    }
    // Reads the file back into a new store, so assertions see what is on disk rather than what any
    // writer holds in memory.
    ProfileStore loaded() const
    {
        ProfileStore store = storeAt();
        loadProfileStore(store, kMouseProfileFileName);
        return store;
    }
    // The lock file and the aside file below are both named after this path.
    std::filesystem::path profilePath() const { return dir_.path() / "msprofile.xml"; }

    TempDir dir_;
};

// Two writers read the same file; the second saves after the first: both
// records are in the file, and the second writer's store holds them too.
TEST_F(ProfileLockTest, ASecondWriterKeepsTheFirstWritersChange)
{
    ProfileStore first = storeAt();
    ProfileStore second = storeAt();
    // Each change appends to the selected group, or to a new group when none is selected. The
    // second writer ends up in the first writer's group only if its update re-reads the file under
    // the lock, which gives one group holding records 1 then 3.
    const auto assign = [](int32_t code) {
        return [code](ProfileStore& store) {
            ProfileGroup* profile = selectedProfileGroup(store);
            (profile != nullptr ? profile : appendProfileGroup(store))->records.push_back(recordOf(code));
        };
    };

    std::string failure;
    ASSERT_TRUE(updateProfileStore(first, assign(1), &failure)) << failure;
    ASSERT_TRUE(updateProfileStore(second, assign(3), &failure)) << failure;

    const ProfileStore file = loaded();
    ASSERT_EQ(file.groups.size(), 1u);
    EXPECT_EQ(file.groups[0].records, (std::vector<RecordGroup>{recordOf(1), recordOf(3)}));
    // The update also refreshes the caller's store from the file, not just the file from the
    // store.
    EXPECT_EQ(second.groups, file.groups);
}

TEST_F(ProfileLockTest, TheLockExcludesAnotherHolderUntilReleased)
{
    std::optional<ProfileLock> held = ProfileLock::acquire(profilePath(), nullptr);
    ASSERT_TRUE(held.has_value());
    std::atomic<bool> taken{false};
    std::thread other([&] {
        // Another open of the lock file, as another process has.
        std::optional<ProfileLock> lock = ProfileLock::acquire(profilePath(), nullptr);
        taken = lock.has_value();
    });
    // If acquire failed without waiting, taken would stay false even after the join. So the final
    // check is what shows the other acquire blocks until release.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(taken) << "the lock was taken while held";
    // Destroying the held lock releases it, which lets the blocked acquire in the thread return.
    held.reset();
    other.join();
    EXPECT_TRUE(taken);
}

// A file another writer left unreadable is kept aside, not replaced.
TEST_F(ProfileLockTest, AnUnreadableFileFoundAtSaveTimeIsKeptAside)
{
    ProfileStore store = storeAt();
    appendProfileGroup(store);
    // Broken text written after the store exists stands for another writer damaging the file
    // between load and save.
    std::ofstream(profilePath()) << "<profile><group";

    // Even an empty change leads to a save. Afterwards the file holds the store's one group, and
    // the broken text sits under the .unreadable name.
    ASSERT_TRUE(updateProfileStore(store, [](ProfileStore&) {}));

    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "msprofile.xml.unreadable"));
    EXPECT_EQ(loaded().groups.size(), 1u);
}

TEST_F(ProfileLockTest, ALockFileThatCannotBeMadeNamesTheCause)
{
    ProfileStore store = storeAt();
    // A directory that does not exist means the lock file beside the profile cannot be created.
    store.directory = dir_.path() / "missing";
    std::string failure;
    bool changed = false;

    EXPECT_FALSE(updateProfileStore(store, [&](ProfileStore&) { changed = true; }, &failure));

    // The change ran although locking failed, so memory is ahead of disk. The failure text names
    // the lock file and the system's reason.
    EXPECT_TRUE(changed) << "the change stays in memory";
    EXPECT_NE(failure.find("msprofile.xml.lock: No such file or directory"), std::string::npos) << failure;
}

}  // namespace
