// The window against hostile files and a hostile peer on its instance
// socket, on the private desktop: it opens at once whatever stands where
// its profile is, tells the user why the profile was not read, and stays
// the same size in memory and descriptors after junk, floods and idle
// connections on its socket.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "MousecfgProcess.h"
#include "Waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct HostileProfile {
    const char* label;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

void PrintTo(const HostileProfile& row, std::ostream* out) { *out << row.label; }

const HostileProfile kProfiles[] = {
    {"Fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     "is a FIFO, not a regular file"},
    {"LinkToDevZero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
     "is a device, not a regular file"},
    {"Folder", [](const fs::path& path) { fs::create_directory(path); }, "is a folder, not a regular file"},
    {"OverLimit",
     [](const fs::path& path) {
         std::ofstream(path) << "<profile><!--" << std::string((std::size_t{4} << 20) + 1, 'x') << "--></profile>";
     },
     "is larger than the limit of 4 MiB"},
};

class HostileProfileWindow : public testing::TestWithParam<HostileProfile> {};

// The window opens, says on stderr and in one notice why the profile was
// not read, and the thing that stood there is still there.
TEST_P(HostileProfileWindow, OpensAndTellsWhy)
{
    MousecfgProcess program;
    GetParam().make(program.profileFile());
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForWidget("btn_close", 10s)) << program.output();
    const std::string expected = "mousecfg: cannot read " + program.profileFile().string() + ": " + GetParam().reason;
    EXPECT_TRUE(pollUntil([&] { return program.output().find(expected) != std::string::npos; }, 10s))
        << program.output();
    ASSERT_TRUE(program.waitForWidget("msgtext", 10s)) << "no notice about the profile";
    EXPECT_NE(program.widgets()["msgtext"].text.find(GetParam().reason), std::string::npos)
        << program.widgets()["msgtext"].text;
    EXPECT_TRUE(fs::exists(fs::symlink_status(program.profileFile())));
    EXPECT_TRUE(fs::exists("/dev/zero"));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileProfileWindow, testing::ValuesIn(kProfiles),
                         [](const testing::TestParamInfo<HostileProfile>& info) { return std::string(info.param.label); });

// A raw client of the instance socket.
class Peer {
public:
    explicit Peer(const fs::path& socketPath)
    {
        descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        static_cast<void>(::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    }
    ~Peer() { ::close(descriptor_); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    bool send(const std::string& bytes)
    {
        const ssize_t sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return sent >= 0 || errno == EAGAIN;
    }

private:
    int descriptor_ = -1;
};

std::optional<fs::path> instanceSocket(const fs::path& runtime)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(runtime)) {
        if (entry.is_socket()) {
            return entry.path();
        }
    }
    return std::nullopt;
}

int descriptorsOf(pid_t pid)
{
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    return static_cast<int>(std::distance(fs::directory_iterator(fds), fs::directory_iterator()));
}

long residentKilobytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Junk, a flood without a newline and hundreds of idle connections: the
// window keeps its descriptors and memory and still answers a second start.
TEST(InstanceSocketWindow, JunkFloodsAndIdlePeersLeaveTheWindowAsItWas)
{
    MousecfgProcess program;
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForWidget("btn_close", 10s)) << program.output();
    std::optional<fs::path> socketPath;
    ASSERT_TRUE(pollUntil([&] { return (socketPath = instanceSocket(program.directory() / "runtime")).has_value(); },
                          10s));
    const pid_t pid = program.process().pid();
    std::this_thread::sleep_for(1s);
    const int descriptorsBefore = descriptorsOf(pid);
    const long memoryBefore = residentKilobytesOf(pid);

    {
        std::vector<std::unique_ptr<Peer>> peers;
        for (int i = 0; i < 500; ++i) {
            peers.push_back(std::make_unique<Peer>(*socketPath));
            if (i % 5 == 0) {
                peers.back()->send("quit\n");
            }
        }
        Peer flood(*socketPath);
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 200 && flood.send(chunk); ++i) {
        }
        // Past the peer deadline every connection has been closed by the window.
        std::this_thread::sleep_for(4s);
    }
    std::this_thread::sleep_for(1s);
    const int descriptorsAfter = descriptorsOf(pid);
    const long memoryAfter = residentKilobytesOf(pid);
    std::printf("window: %d descriptors before, %d after; %ld kB before, %ld kB after\n", descriptorsBefore,
                descriptorsAfter, memoryBefore, memoryAfter);
    EXPECT_LE(descriptorsAfter, descriptorsBefore + 2);
    EXPECT_LT(memoryAfter - memoryBefore, 32 * 1024) << "kilobytes";
    EXPECT_EQ(program.runSecondInstance(10s), 0);
    EXPECT_TRUE(program.waitForWidget("btn_close", 10s));
}

}  // namespace
