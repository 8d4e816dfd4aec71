#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Temporary files are named "<target>.tmp.<pid>.<six random characters>":
// unique per save, and the process id tells a file left by a save that was
// killed from one that a running process is still writing.
inline constexpr std::string_view kTemporaryInfix = ".tmp.";

// Replaces the file at target with contents so that the target name always
// holds either the old or the complete new file: the contents go to a new
// temporary file of this save alone in the same directory, are flushed to
// disk and then renamed over the target. Two processes saving at once never
// touch each other's temporary file; the last rename wins, whole.
//
// A target that is a symbolic link keeps being one: the file it points to
// (followed through every link) is the one replaced, in its own directory
// (see saveDestination).
// A file that exists keeps its permission bits (and, where the system
// allows, its owner and group); a new file is readable and writable by the
// user only. Temporary files left by saves whose process has ended are
// removed first.
//
// beforeReplace, when given, runs after the temporary file is complete and
// before the rename; returning false abandons the save. On any failure the
// temporary file is removed, the target is untouched and the result is false;
// `failure`, when given, then receives the step, the file and the system's
// reason ("cannot write <path>: No space left on device"), unless it was
// beforeReplace that refused (it may fill `failure` itself).
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents,
                         const std::function<bool()>& beforeReplace = {}, std::string* failure = nullptr);

// The file a save of `target` replaces: target itself, or where its chain of
// symbolic links ends when that is a regular file or nothing yet (a link to
// a device, FIFO or folder is replaced itself). Empty with `failure` set
// when the chain loops.
std::filesystem::path saveDestination(const std::filesystem::path& target, std::string* failure = nullptr);

// The temporary files of saves of `target` that are present now.
std::vector<std::filesystem::path> temporaryFilesOf(const std::filesystem::path& target);

// Renames file to the first free name among "<file>.unreadable",
// "<file>.unreadable.1", "<file>.unreadable.2", ... so that it survives a
// later save. True when the file was moved (its new name in `keptAs`, when
// given) or does not exist (`keptAs` then empty).
bool moveFileAside(const std::filesystem::path& file, std::filesystem::path* keptAs = nullptr);
