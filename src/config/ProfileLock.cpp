/*
 * Keeps concurrent writers of one profile file, across processes, from overwriting each other's
 * changes. acquire opens or creates "<profile>.lock" and blocks in flock until it holds an
 * exclusive lock. The ProfileLock owns that descriptor, and a move hands it over, so only the last
 * holder closes it. updateProfileStore holds a lock across reloading the file, applying the change
 * and saving.
 */
#include "config/ProfileLock.h"

#include "config/ProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::string systemFailure(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

std::optional<ProfileLock> ProfileLock::acquire(const std::filesystem::path& profilePath, std::string* failure)
{
    std::filesystem::path lockPath = profilePath;
    lockPath += ".lock";
    // Created readable and writable by the user alone when absent; nothing is written to it here.
    const int descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        if (failure != nullptr) {
            *failure = systemFailure("cannot open", lockPath, errno);
        }
        return std::nullopt;
    }
    int result = 0;
    do {
        // The wait is retried when a signal interrupts flock.
        result = ::flock(descriptor, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(descriptor);
        if (failure != nullptr) {
            *failure = systemFailure("cannot lock", lockPath, error);
        }
        return std::nullopt;
    }
    return ProfileLock(descriptor);
}

// Leaving -1 in the source keeps its destructor from closing the descriptor now owned here.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

ProfileLock::~ProfileLock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool updateProfileStore(ProfileStore& store, const std::function<void(ProfileStore&)>& change, std::string* failure)
{
    const std::optional<ProfileLock> lock = ProfileLock::acquire(profileFilePath(store, store.fileName), failure);
    // Without the lock the change still reaches the in-memory store, but nothing is saved.
    if (!lock) {
        change(store);
        return false;
    }
    // latest needs the directory because the file path is built from it.
    ProfileStore latest;
    latest.directory = store.directory;
    latest.fileName = store.fileName;
    // A store already keeping an unreadable file skips the reload; a missing file leaves the store
    // as it was.
    if (!store.keepUnreadableFile) {
        if (loadProfileStore(latest, store.fileName)) {
            // What the user has not been told yet stays to be told.
            latest.unreadableReason = std::move(store.unreadableReason);
            store = std::move(latest);
        } else if (latest.keepUnreadableFile) {
            // Another writer left a file that cannot be read: kept aside, never replaced.
            store.keepUnreadableFile = true;
            store.unreadableReason = std::move(latest.unreadableReason);
        }
    }
    change(store);
    // The lock is released only when it goes out of scope, after the save has returned.
    return saveProfileStore(store, failure);
}
