#pragma once

#include "config/ProfileStore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// An exclusive lock between processes on one profile file: flock on
// "<file>.lock" beside it, held while the object lives. Every writer of the
// file takes it around reading, changing and saving, so that two writers at
// once keep both changes.
class ProfileLock {
public:
    // Blocks until the lock is held. None when the lock file cannot be
    // opened or locked; `failure` then names the file and the system's reason.
    static std::optional<ProfileLock> acquire(const std::filesystem::path& profilePath, std::string* failure);

    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock();

private:
    explicit ProfileLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

// Read-modify-write of a store's file under its lock: the store becomes what
// the file holds now (or stays as it is when the file is missing or cannot be
// read), `change` is applied to it and it is saved. False when the lock or
// the save failed, with `failure` naming why; the store holds the change
// either way.
bool updateProfileStore(ProfileStore& store, const std::function<void(ProfileStore&)>& change,
                        std::string* failure = nullptr);
