// Making the simulated mouse on uhid: its device thread gets real-time
// priority where that is permitted, and the calling thread keeps its own.

#include "sim/UhidMouse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr SimulatedMouseIdentity kIdentity{0x1A2B, 0x3C4D, 1, -1, 0x0100, 0x0105, MouseTopology::singleCollection};
// Field 41 of /proc/<pid>/task/<tid>/stat, counted from the one after the
// parenthesised command name (field 3).
constexpr int kPolicyFieldAfterName = 41 - 3;

// Threads of this process that run with SCHED_FIFO.
int realtimeThreadCount()
{
    // Each entry under /proc/self/task is one thread of this process.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The search starts from the last ')' because the command name may itself hold ')' or
        // spaces; +2 skips the ')' and the space after it, so the stream begins at field 3.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        // The empty loop only advances the stream: after it, field holds token 38 (field 41), or
        // the last token read if the stat line runs short.
        for (int i = 0; i <= kPolicyFieldAfterName && fields >> field; ++i) {
        }
        // The policy is stored as a decimal number, so it is compared with SCHED_FIFO's value
        // written as text.
        count += field == std::to_string(SCHED_FIFO) ? 1 : 0;
    }
    return count;
}

// Whether this process may give a thread real-time priority.
bool realtimePermitted()
{
    bool permitted = false;
    // The attempt runs on its own short-lived thread so the test's thread keeps its scheduling,
    // and that thread has ended by the time anything is counted.
    std::thread probe([&] {
        sched_param realtime{};
        // The lowest SCHED_FIFO priority: if even this is refused, real-time scheduling is not
        // permitted.
        realtime.sched_priority = sched_get_priority_min(SCHED_FIFO);
        permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
    });
    probe.join();
    return permitted;
}

class UhidMouseTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time from sharing one
    // FIFO.
    std::string node = ::testing::TempDir() + "uhid-mouse-node-" + std::to_string(::getpid());

    // A FIFO stands in for the uhid node; mkfifo fails if a file with this name is left over, and
    // the assertion then stops the test.
    void SetUp() override { ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0); }
    void TearDown() override { std::remove(node.c_str()); }
};

TEST_F(UhidMouseTest, TheDeviceThreadIsRealtimeWherePermittedAndTheCallerKeepsItsScheduling)
{
    int policyBefore = -1;
    sched_param parametersBefore{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyBefore, &parametersBefore), 0);
    // Taken before the mouse exists, so the checks below count only the thread the mouse adds.
    const int realtimeBefore = realtimeThreadCount();

    UhidMouse made = makeUhidMouse(kIdentity, node.c_str());
    ASSERT_NE(made.mouse, nullptr);
    EXPECT_NE(made.transport, nullptr);
    EXPECT_EQ(made.error, 0);
    // The mouse reports real-time firmware exactly when a probe thread could get SCHED_FIFO.
    EXPECT_EQ(made.realtimeFirmware, realtimePermitted());
    // When permitted, exactly one more SCHED_FIFO thread exists; otherwise none.
    EXPECT_EQ(realtimeThreadCount(), realtimeBefore + (made.realtimeFirmware ? 1 : 0));

    int policyAfter = -1;
    sched_param parametersAfter{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policyAfter, &parametersAfter), 0);
    EXPECT_EQ(policyAfter, policyBefore);
    EXPECT_EQ(parametersAfter.sched_priority, parametersBefore.sched_priority);

    // Destroying the mouse must end its device thread, which brings the count back to where it
    // started.
    made.mouse.reset();
    EXPECT_EQ(realtimeThreadCount(), realtimeBefore);
}

TEST(UhidMouseOpen, AMissingNodeGivesNoMouseAndTheOpenError)
{
    // The open error of the missing node is passed back in error instead of a mouse.
    const UhidMouse made = makeUhidMouse(kIdentity, "/nonexistent/uhid");
    EXPECT_EQ(made.mouse, nullptr);
    EXPECT_EQ(made.transport, nullptr);
    EXPECT_EQ(made.error, ENOENT);
}

}  // namespace
