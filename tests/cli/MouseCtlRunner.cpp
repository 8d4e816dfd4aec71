/*
 * Starts the mousectl binary as a child process and hands back its exit status with everything it
 * wrote to stdout and stderr, and reads the simulated wire log the runs leave behind. AppDirectory
 * makes a uniquely named temporary directory, copies fixtures into it and removes it again when
 * destroyed. Its run puts --dir first and points the wire log variable at wire.log in that
 * directory, then goes through runMouseCtl to runProgram. runProgram sends the child's output into
 * capture files, waits for the child and reads the files back. hostRequests and normalisedRequests
 * bring recorded reports and hand-written hex into the same trimmed text, so the two can be
 * compared.
 */
#include "MouseCtlRunner.h"

#include "FileText.h"
#include "ReportHex.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

// The process environment, copied by runProgram into the child's environment.
extern char** environ;

namespace clitest {

namespace {


}  // namespace

AppDirectory::AppDirectory(const std::vector<std::string>& fixtures)
{
    // Together with the process id this gives each AppDirectory of one process its own name, e.g.
    // mousectl-test-4242-0, then mousectl-test-4242-1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("mousectl-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears whatever an earlier process with the same pid left under this name, so every test
    // starts from an empty directory.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    const std::filesystem::path source = std::filesystem::path(MOUSECFG_FIXTURES_DIR) / "cli";
    for (const std::string& fixture : fixtures) {
        const std::filesystem::path target = path_ / fixture;
        // A fixture name may hold folders, such as uires/coords/img_keyboard.xml, and their parent
        // must exist before the copy.
        std::filesystem::create_directories(target.parent_path());
        // recursive lets a fixture be a whole folder as well as a single file; a missing fixture
        // makes this throwing copy fail the test at construction.
        std::filesystem::copy(source / fixture, target, std::filesystem::copy_options::recursive);
    }
}

AppDirectory::~AppDirectory()
{
    // The error_code overload keeps the destructor from throwing when removal fails; anything left
    // over simply stays in the temporary directory.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

RunResult AppDirectory::run(const std::vector<std::string>& arguments) const
{
    // --dir goes ahead of the caller's arguments, so every run made through this object works in
    // this directory.
    std::vector<std::string> withDirectory{"--dir", path_.string()};
    withDirectory.insert(withDirectory.end(), arguments.begin(), arguments.end());
    // Every run in this directory names the same wire.log, which wire() and wireLogExists() then
    // read.
    return runMouseCtl(withDirectory, std::string(kWireLogEnvironmentVariable) + "=" + wireLogPath().string());
}

std::vector<WireRecord> AppDirectory::wire() const
{
    std::vector<WireRecord> records;
    // Lines that parseWireLine cannot turn into a record are skipped rather than failing the read.
    std::istringstream lines(fileText(wireLogPath()));
    for (std::string line; std::getline(lines, line);) {
        if (const std::optional<WireRecord> record = parseWireLine(line)) {
            records.push_back(*record);
        }
    }
    return records;
}

bool AppDirectory::wireLogExists() const
{
    // Tells whether any run in this directory created a wire log at all.
    return std::filesystem::exists(wireLogPath());
}

RunResult runMouseCtl(const std::vector<std::string>& arguments, const std::string& environmentEntry)
{
    // A mousecfg running in the developer's session would take the commands:
    // these runs use a session bus that is not there.
    return runProgram(MOUSECTL_PATH, arguments,
                      {environmentEntry, "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/mousecfg-test-bus"});
}

RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environmentEntries)
{
    static std::atomic<int> counter{0};
    // As in AppDirectory, the pid and the counter keep the .out and .err capture files of
    // different runs apart.
    const std::filesystem::path capture = std::filesystem::temp_directory_path() /
                                          ("mousectl-run-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++));
    const std::string outPath = capture.string() + ".out";
    const std::string errPath = capture.string() + ".err";

    // argv[0] is the program path. The argv pointers point into these strings, which must outlive
    // posix_spawn; both vectors live until the function returns.
    std::vector<std::string> argumentText{program.string()};
    argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentText) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> environmentText = environmentEntries;
    // An inherited entry is dropped when it starts with a given entry's "NAME=" prefix. Given
    // "DBUS_SESSION_BUS_ADDRESS=unix:…", an inherited DBUS_SESSION_BUS_ADDRESS=… is dropped, but
    // DBUS_SESSION_BUS_ADDRESS_X=… is kept because the '=' is part of the prefix.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        const bool replaced = std::ranges::any_of(environmentEntries, [&](const std::string& given) {
            return inherited.starts_with(given.substr(0, given.find('=') + 1));
        });
        if (!replaced) {
            environmentText.emplace_back(*entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environmentText) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr are opened on the capture files as it starts, with O_TRUNC so
    // a reused name begins empty.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult result;
    pid_t child = -1;
    // When the spawn fails, or the child ends by a signal, exitStatus keeps RunResult's default of
    // -1; out and err are read either way.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            result.exitStatus = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Both captures are read before the files are removed, so nothing of a run is left in the
    // temporary directory.
    result.out = fileText(outPath);
    result.err = fileText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

std::vector<std::string> hostRequests(const std::vector<WireRecord>& wire)
{
    std::vector<std::string> requests;
    for (const WireRecord& record : wire) {
        // Only reports sent from host to device count; the device's answers are left out.
        if (record.direction == WireDirection::HostToDevice) {
            requests.push_back(significantHex(record.bytes));
        }
    }
    return requests;
}

// Each string is read as hex bytes separated by spaces into a zeroed MouseReport, stopping at the
// report's size or at the first token that is not hex. significantHex then drops the trailing
// zeros, so "07 FA 02 00 00" becomes "07 FA 02", the same form hostRequests gives.
std::vector<std::string> normalisedRequests(const std::vector<std::string>& hex)
{
    std::vector<std::string> result;
    for (const std::string& text : hex) {
        // Value-initialised, so every byte that the text does not give stays zero.
        MouseReport report{};
        std::istringstream pairs(text);
        unsigned value = 0;
        for (std::size_t i = 0; i < report.size() && pairs >> std::hex >> value; ++i) {
            report[i] = static_cast<uint8_t>(value);
        }
        result.push_back(significantHex(report));
    }
    return result;
}

}  // namespace clitest
