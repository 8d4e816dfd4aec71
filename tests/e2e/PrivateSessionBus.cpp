/*
 * Runs a private dbus-daemon for one test: the constructor makes a fresh temporary directory,
 * start() sends the daemon's output to a file there and waits for the printed address, and the
 * destructor stops the daemon and removes the directory.
 */
#include "PrivateSessionBus.h"

#include <unistd.h>

#include <atomic>

#include "FileText.h"
#include "Waiting.h"

namespace fs = std::filesystem;

PrivateSessionBus::PrivateSessionBus()
{
    // Shared by every instance in the process, so two buses of one pid get different directories,
    // ending in -0 and then -1.
    static std::atomic<int> counter{0};
    directory_ = fs::temp_directory_path() /
                 ("mousecfg-bus-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
}

PrivateSessionBus::~PrivateSessionBus()
{
    daemon_.stop();
    std::error_code error;
    fs::remove_all(directory_, error);
}

bool PrivateSessionBus::start()
{
    ChildProcess::Options options;
    options.outputPath = (directory_ / "address").string();
    if (!daemon_.start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, options)) {
        return false;
    }
    const bool printed = pollUntil(
        [&] {
            const std::string text = fileText(directory_ / "address");
            const std::size_t end = text.find('\n');
            // No newline yet means the address line is not fully written.
            if (end == std::string::npos) {
                return false;
            }
            address_ = text.substr(0, end);
            return true;
        },
        std::chrono::seconds(10));
    return printed && address_.starts_with("unix:");
}
