#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Limits on the files the programs read. A real profile, config.xml or
// macro file is a few kilobytes; the resource package holds pictures.
inline constexpr std::size_t kUserFileLimit = std::size_t{4} << 20;     // 4 MiB
inline constexpr std::size_t kResourceFileLimit = std::size_t{32} << 20; // 32 MiB

enum class FileReadStatus {
    Read,    // contents holds the whole file
    Missing, // nothing at the path (or a symbolic link to nothing)
    Refused, // reason says why: not a regular file, too large, or the system's error
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    std::string contents;
    std::string reason;
};

// Reads a whole regular file of at most `limit` bytes. The file is opened
// without blocking, so a FIFO or a device never stalls the caller: anything
// but a regular file is refused, as is a file larger than the limit (also
// one that grows past it while being read). Symbolic links are followed.
FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t limit);

// "4 MiB", for messages about the limits.
std::string describeSize(std::size_t bytes);
