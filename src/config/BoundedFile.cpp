/*
 * Reads a file whole into memory under a size limit and refuses anything that is not a regular
 * file. readRegularFile opens the path through a Descriptor, which closes it on every return, and
 * checks type and size with fstat on that same descriptor. It then reads to end of file into a
 * buffer sized from the reported size, grown at most to one byte past the limit. kindOf and
 * describeSize only word the refusal reasons.
 */
#include "config/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

FileReadResult refused(std::string reason)
{
    return FileReadResult{FileReadStatus::Refused, {}, std::move(reason)};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

// Picks the largest unit that divides the count exactly: 4194304 gives "4 MiB", 3072 gives "3
// KiB", 1536 gives "1536 bytes".
std::string describeSize(std::size_t bytes)
{
    constexpr std::size_t kMebibyte = std::size_t{1} << 20;
    constexpr std::size_t kKibibyte = std::size_t{1} << 10;
    if (bytes >= kMebibyte && bytes % kMebibyte == 0)
        return std::to_string(bytes / kMebibyte) + " MiB";
    if (bytes >= kKibibyte && bytes % kKibibyte == 0)
        return std::to_string(bytes / kKibibyte) + " KiB";
    return std::to_string(bytes) + " bytes";
}

FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        // open follows symbolic links, so a link to nothing also lands here as Missing; every
        // other open error is a refusal.
        if (errno == ENOENT)
            return FileReadResult{FileReadStatus::Missing, {}, std::strerror(ENOENT)};
        return refused(std::strerror(errno));
    }
    struct stat info {};
    // Checking the open descriptor rather than the path judges the very file that is then read.
    if (::fstat(fd.get(), &info) != 0)
        return refused(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refused(std::string("is ") + kindOf(info.st_mode) + ", not a regular file");
    const std::string tooLarge = "is larger than the limit of " + describeSize(limit);
    if (static_cast<std::uintmax_t>(info.st_size) > limit)
        return refused(tooLarge);

    FileReadResult result{FileReadStatus::Read, {}, {}};
    // One byte more than the limit tells a file that grew past it.
    result.contents.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        // A full buffer means the file grew past its reported size: a reported 1000 bytes fills
        // 1001, and under a 4 MiB limit the buffer then grows to min(limit + 1, 6098). Holding
        // limit + 1 bytes means the file is too large.
        if (filled == result.contents.size()) {
            if (filled > limit)
                return refused(tooLarge);
            result.contents.resize(std::min(limit + 1, filled * 2 + 4096));
        }
        const ssize_t count = ::read(fd.get(), result.contents.data() + filled, result.contents.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return refused(std::strerror(errno));
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    if (filled > limit)
        return refused(tooLarge);
    result.contents.resize(filled);
    return result;
}
