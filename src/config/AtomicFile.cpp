#include "config/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr mode_t kUserOnlyMode = S_IRUSR | S_IWUSR;
constexpr int kMaxLinkHops = 40; // as the kernel allows when it resolves a path

// Records the step that failed, with errno, when the caller asked for it.
class FailureNote {
public:
    explicit FailureNote(std::string* failure) : failure_(failure) {}

    bool fail(const char* step, const fs::path& path) const
    {
        const int error = errno;
        if (failure_ != nullptr)
            *failure_ = std::string(step) + " " + path.string() + ": " + std::strerror(error);
        errno = error;
        return false;
    }

private:
    std::string* failure_;
};

bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool pathExists(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

fs::path directoryOf(const fs::path& file)
{
    const fs::path directory = file.parent_path();
    return directory.empty() ? fs::path(".") : directory;
}

std::string temporaryPrefixOf(const fs::path& target)
{
    return target.filename().string() + std::string(kTemporaryInfix);
}

// The process id in a temporary file's name, or 0 when the name has none.
pid_t ownerOf(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || name.size() - dot - 1 != 6)
        return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, dot)) {
        if (c < '0' || c > '9' || pid > 100'000'000)
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool processEnded(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes what saves killed midway left; a file of a process that still
// runs may be its save in progress and stays.
void removeAbandonedTemporaries(const fs::path& target)
{
    const std::string prefix = temporaryPrefixOf(target);
    for (const fs::path& file : temporaryFilesOf(target)) {
        const pid_t owner = ownerOf(file.filename().string(), prefix);
        if (owner != ::getpid() && processEnded(owner))
            static_cast<void>(::unlink(file.c_str()));
    }
}

// The mode and owner the new file takes: those of the file it replaces.
struct Ownership {
    bool existing = false;
    mode_t mode = kUserOnlyMode;
    uid_t uid = 0;
    gid_t gid = 0;
};

Ownership ownershipOf(const fs::path& destination)
{
    struct stat info {};
    if (::stat(destination.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return Ownership{true, info.st_mode & 07777, info.st_uid, info.st_gid};
}

// Creates the temporary file of this save, beside the destination.
int createTemporary(const fs::path& destination, fs::path& temporary, const FailureNote& note)
{
    std::string name = (directoryOf(destination) / temporaryPrefixOf(destination)).string()
        + std::to_string(::getpid()) + ".XXXXXX";
    // mkstemp creates the file 0600, whatever the umask, and never reuses a name.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    temporary = name;
    if (fd < 0)
        note.fail("cannot create", temporary);
    return fd;
}

// Writes contents to the temporary file, flushed to disk. On failure the
// partly written file is left for the caller to remove.
bool fillTemporary(int fd, const fs::path& temporary, std::string_view contents, const Ownership& ownership,
                   const FailureNote& note)
{
    if (ownership.existing) {
        // Only root may give a file away; for the user's own file this changes nothing.
        static_cast<void>(::fchown(fd, ownership.uid, ownership.gid));
    }
    const bool written = (::fchmod(fd, ownership.mode) == 0 || note.fail("cannot set the permissions of", temporary))
        && (writeAll(fd, contents) || note.fail("cannot write", temporary))
        && (::fsync(fd) == 0 || note.fail("cannot flush", temporary));
    const bool closed = ::close(fd) == 0;
    if (written && !closed)
        return note.fail("cannot write", temporary);
    return written;
}

// Makes the rename durable by flushing the directory entry.
bool syncDirectory(const fs::path& directory, const FailureNote& note)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return note.fail("cannot open the directory", directory);
    const bool synced = ::fsync(fd) == 0 || note.fail("cannot flush the directory", directory);
    const bool closed = ::close(fd) == 0;
    if (synced && !closed)
        return note.fail("cannot flush the directory", directory);
    return synced;
}

} // namespace

fs::path saveDestination(const fs::path& target, std::string* failure)
{
    fs::path current = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0)
            return current; // a link to nothing yet: the file is made where it points
        if (!S_ISLNK(info.st_mode)) {
            // Only a regular file is replaced through a link: a link to a
            // device, a FIFO or a folder is itself replaced by the file.
            return S_ISREG(info.st_mode) ? current : target;
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return current;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    errno = ELOOP;
    FailureNote(failure).fail("cannot follow the symbolic links of", target);
    return {};
}

std::vector<fs::path> temporaryFilesOf(const fs::path& target)
{
    std::vector<fs::path> found;
    const fs::path directory = directoryOf(target);
    const std::string prefix = temporaryPrefixOf(target);
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr)
        return found;
    while (const dirent* entry = ::readdir(listing)) {
        if (ownerOf(entry->d_name, prefix) != 0)
            found.push_back(directory / entry->d_name);
    }
    ::closedir(listing);
    return found;
}

bool writeFileAtomically(const fs::path& target, std::string_view contents,
                         const std::function<bool()>& beforeReplace, std::string* failure)
{
    const FailureNote note(failure);
    const fs::path destination = saveDestination(target, failure);
    if (destination.empty())
        return false;
    removeAbandonedTemporaries(destination);
    const Ownership ownership = ownershipOf(destination);

    fs::path temporary;
    const int fd = createTemporary(destination, temporary, note);
    if (fd < 0)
        return false;
    const bool replaced = fillTemporary(fd, temporary, contents, ownership, note)
        && (!beforeReplace || beforeReplace())
        && (::rename(temporary.c_str(), destination.c_str()) == 0 || note.fail("cannot replace", destination));
    if (!replaced) {
        const int error = errno;
        static_cast<void>(::unlink(temporary.c_str()));
        errno = error;
        return false;
    }
    return syncDirectory(directoryOf(destination), note);
}

bool moveFileAside(const fs::path& file, fs::path* keptAs)
{
    if (keptAs != nullptr)
        keptAs->clear();
    if (!pathExists(file))
        return true;
    fs::path keep = file;
    keep += ".unreadable";
    for (unsigned suffix = 1; pathExists(keep); ++suffix) {
        keep = file;
        keep += ".unreadable." + std::to_string(suffix);
    }
    if (::rename(file.c_str(), keep.c_str()) != 0)
        return false;
    if (keptAs != nullptr)
        *keptAs = keep;
    return true;
}
