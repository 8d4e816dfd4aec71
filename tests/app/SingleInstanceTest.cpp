/*
 * Exercises the single-instance guard: a SingleInstance built over a directory claims a name, and
 * the first claim is expected to become Primary while later claims hand over and reach the
 * primary's activation handler, carrying the later start's launcher token. Later starts run on
 * worker threads through claimElsewhere while the test thread keeps the Qt event loop turning for
 * the primary that lives on it. Other cases cover a stale socket left by a crash, a name freed
 * when its owner ends, racing claims, names with path separators, and malformed, idle or flooding
 * raw clients driven through RawPeer. The rest covers the fallback directory from
 * instanceDirectory, a folder others may write to, and activateMarkedWindows.
 */
#include "app/SingleInstance.h"

#include "AppFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by every test; each fixture instance has its own temporary directory, so reusing the name
// across tests does not collide.
const QString kName = QStringLiteral("mousecfg.test.instance");

// Leaves a socket file as a crashed instance would: bound, then closed without unlinking.
void leaveStaleSocket(const std::filesystem::path& path)
{
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strncpy copies at most one byte less than sun_path holds, so the zero-initialised address
    // keeps a terminating NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Listening before close makes the file a real socket whose listener is gone, so later
    // connects to it are refused rather than answered.
    ASSERT_EQ(listen(descriptor, 1), 0);
    // Closing the descriptor does not remove the bound file; the check below confirms it is still
    // on disk.
    close(descriptor);
    ASSERT_TRUE(std::filesystem::exists(path));
}

// A claim made on another thread, as another process would, while this thread runs its loop.
SingleInstance::Claim claimElsewhere(const std::filesystem::path& directory)
{
    // launch::async forces a separate thread instead of a deferred call on this one; the directory
    // is captured by value so the thread owns its copy.
    auto result = std::async(std::launch::async, [directory] {
        SingleInstance other(directory);
        return other.claim(kName);
    });
    // The zero-length wait only polls, so events keep being processed between checks; after 15000
    // ms the loop gives up and get() below blocks until the thread ends.
    processEventsUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    return result.get();
}

// Gives each test a fresh temporary directory; directory_ names a runtime subfolder that tests
// either create themselves or leave to SingleInstance.
class SingleInstanceTest : public testing::Test {
protected:
    TempDir temp_;
    // Initialised after temp_ because members are built in declaration order, so temp_.path() is
    // valid here.
    std::filesystem::path directory_ = temp_.path() / "runtime";
};

TEST_F(SingleInstanceTest, FirstStartBecomesPrimaryAndLaterOnesHandOver)
{
    SingleInstance first(directory_);
    ASSERT_EQ(first.claim(kName), SingleInstance::Claim::Primary) << first.failure().toStdString();
    int activations = 0;
    first.setActivationHandler([&](const QString&) { ++activations; });

    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    // An assertion rather than an expectation, so a missing first activation stops the test
    // instead of skewing the count checked for the second start.
    ASSERT_TRUE(processEventsUntil([&] { return activations == 1; }));
    // A second hand-over shows the primary keeps serving after its first connection; the count
    // must rise by exactly one more.
    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    EXPECT_TRUE(processEventsUntil([&] { return activations == 2; }));
}

// One row per case: the variable set for the later start (or none), its value, and the token the
// primary's handler is expected to receive.
struct TokenCase {
    const char* name;
    const char* variable;  // set for the later start, or null
    const char* value;
    const char* received;
};

class ActivationTokenTest : public SingleInstanceTest, public testing::WithParamInterface<TokenCase> {};

// The launcher's token of the later start reaches the running instance, which raises the window with it.
TEST_P(ActivationTokenTest, TheLaterStartsTokenReachesThePrimary)
{
    const TokenCase& c = GetParam();
    SingleInstance first(directory_);
    ASSERT_EQ(first.claim(kName), SingleInstance::Claim::Primary) << first.failure().toStdString();
    std::vector<QString> tokens;
    first.setActivationHandler([&](const QString& token) { tokens.push_back(token); });
    // Both variables are process-wide and the claiming thread reads the same environment, so both
    // are saved and cleared and only the row's variable is then set.
    const QByteArray savedWayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedX11 = qgetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    if (c.variable != nullptr) {
        qputenv(c.variable, c.value);
    }
    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    EXPECT_TRUE(processEventsUntil([&] { return tokens.size() == 1; }));
    // Restored before the assertions below, so a failing ASSERT still leaves the environment as it
    // was found.
    qputenv("XDG_ACTIVATION_TOKEN", savedWayland);
    qputenv("DESKTOP_STARTUP_ID", savedX11);
    ASSERT_EQ(tokens.size(), 1u);
    // The None row expects an empty token when neither variable is set.
    EXPECT_EQ(tokens.front().toStdString(), c.received);
}

// The last argument names each instance after its row, e.g.
// Tokens/ActivationTokenTest.TheLaterStartsTokenReachesThePrimary/Wayland.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ActivationTokenTest,
    testing::Values(TokenCase{"None", nullptr, "", ""},
                    TokenCase{"Wayland", "XDG_ACTIVATION_TOKEN", "kwin-4711", "kwin-4711"},
                    TokenCase{"X11StartupId", "DESKTOP_STARTUP_ID", "launcher-1-host-mousecfg-0_TIME12345",
                              "launcher-1-host-mousecfg-0_TIME12345"}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceTest, SocketLeftByACrashIsReplaced)
{
    // create_directories returns true only when it made the folder, so this also asserts that it
    // did not exist yet.
    ASSERT_EQ(std::filesystem::create_directories(directory_), true);
    // The stale socket sits at directory_/kName, where a claim of kName is expected to find it and
    // take it over.
    leaveStaleSocket(directory_ / kName.toStdString());
    SingleInstance instance(directory_);
    ASSERT_EQ(instance.claim(kName), SingleInstance::Claim::Primary) << instance.failure().toStdString();
    int activations = 0;
    instance.setActivationHandler([&](const QString&) { ++activations; });
    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    EXPECT_TRUE(processEventsUntil([&] { return activations == 1; }));
}

TEST_F(SingleInstanceTest, EndedInstanceLeavesTheWayFree)
{
    {
        // The scope ends the first instance, whose destruction is expected to release the name for
        // the next claim.
        SingleInstance first(directory_);
        ASSERT_EQ(first.claim(kName), SingleInstance::Claim::Primary);
    }
    SingleInstance second(directory_);
    EXPECT_EQ(second.claim(kName), SingleInstance::Claim::Primary) << second.failure().toStdString();
}

TEST_F(SingleInstanceTest, SimultaneousStartsEndWithExactlyOnePrimary)
{
    constexpr int kStarts = 4;
    std::atomic<int> ready{0};
    std::atomic<int> claimed{0};
    std::vector<std::future<SingleInstance::Claim>> claims;
    for (int i = 0; i < kStarts; ++i) {
        claims.push_back(std::async(std::launch::async, [&] {
            SingleInstance instance(directory_);
            // First barrier: each thread builds its instance, then spins until all four exist, so
            // the four claims start as close together as possible.
            ++ready;
            while (ready < kStarts) {
                std::this_thread::yield();
            }
            const SingleInstance::Claim result = instance.claim(kName);
            // Every instance stays until all have claimed, as running processes would.
            ++claimed;
            while (claimed < kStarts) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return result;
        }));
    }
    int primaries = 0;
    int handedOver = 0;
    // get() waits for each thread in turn; the counts only include Primary and HandedOver, so a
    // Failed result makes both totals miss.
    for (auto& claim : claims) {
        const SingleInstance::Claim result = claim.get();
        primaries += result == SingleInstance::Claim::Primary ? 1 : 0;
        handedOver += result == SingleInstance::Claim::HandedOver ? 1 : 0;
    }
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(handedOver, kStarts - 1);
}

TEST_F(SingleInstanceTest, NameWithSlashesStaysInTheDirectory)
{
    SingleInstance instance(directory_);
    // The name holds separators and a parent step; the socket is still expected directly inside
    // directory_, neither nested nor above it.
    ASSERT_EQ(instance.claim(QStringLiteral("a/b/../c")), SingleInstance::Claim::Primary);
    EXPECT_EQ(std::filesystem::path(instance.socketPath().toStdString()).parent_path(), directory_);
}

// A raw client of the instance socket, as any process of the user could open.
class RawPeer {
public:
    explicit RawPeer(const QString& socketPath)
    {
        // Non-blocking so send and recv return at once instead of stalling the test thread that
        // must also run the primary's event loop.
        descriptor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
        // Only the outcome is kept; a refused or failed connect leaves connected_ false and
        // closedByServer then reports the connection as closed.
        connected_ = ::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawPeer() { close(descriptor_); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return connected_; }
    // Sends what the socket takes now; false once the other end has gone.
    bool send(std::string_view bytes)
    {
        // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
        // SIGPIPE and ending the test process.
        const ssize_t sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // EAGAIN means the buffer is full but the connection is open, so it counts as success;
        // EPIPE or any other error means the server has gone.
        return sent >= 0 || errno == EAGAIN;
    }
    // True when the other end has closed the connection; `received` collects what came before.
    bool closedByServer()
    {
        if (!connected_) {
            return true;  // refused at once: the backlog was full
        }
        char buffer[256];
        for (;;) {
            // Drains everything already available into received before deciding.
            const ssize_t count = ::recv(descriptor_, buffer, sizeof buffer, 0);
            if (count > 0) {
                received.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            // 0 is an orderly close and ECONNRESET an abrupt one; EAGAIN means still open with
            // nothing to read, which returns false so the caller keeps polling.
            return count == 0 || errno == ECONNRESET;
        }
    }

    std::string received;

private:
    int descriptor_ = -1;
    bool connected_ = false;
};

int openDescriptors()
{
    // Counts the entries of /proc/self/fd, including the descriptor this iteration itself holds,
    // which is present in every call alike.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // For a line such as "VmRSS:   12345 kB", substr(6) drops the label and stol skips the
            // spaces and stops at " kB", giving 12345.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

struct JunkCase {
    const char* label;
    std::string bytes;
    bool closeAfterSending;
};

// Lets gtest print a row by its label rather than its bytes, which for some rows are binary.
void PrintTo(const JunkCase& row, std::ostream* out) { *out << row.label; }

class SingleInstanceJunkTest : public SingleInstanceTest, public testing::WithParamInterface<JunkCase> {};

// Anything but the one request ends the connection without an answer and
// without bringing the window forward; the socket serves the next start.
TEST_P(SingleInstanceJunkTest, IsDroppedWithoutAnswerOrActivation)
{
    SingleInstance primary(directory_);
    ASSERT_EQ(primary.claim(kName), SingleInstance::Claim::Primary) << primary.failure().toStdString();
    int activations = 0;
    primary.setActivationHandler([&](const QString&) { ++activations; });

    RawPeer peer(primary.socketPath());
    ASSERT_TRUE(peer.connected());
    // Rows with no bytes still pass: a zero-length send returns 0, which send() reports as true.
    ASSERT_TRUE(peer.send(GetParam().bytes));
    // Polled between batches of events for up to 10000 ms, long enough for rows that rely on the
    // primary's deadline rather than a bad byte.
    EXPECT_TRUE(processEventsUntil([&] { return peer.closedByServer(); }, 10000));
    EXPECT_EQ(peer.received, "");
    EXPECT_EQ(activations, 0);
    // The dropped connection must not stay counted as a peer of the primary.
    EXPECT_TRUE(processEventsUntil([&] { return primary.peerCount() == 0; }));

    // After the junk, a real start still hands over and activates exactly once.
    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    EXPECT_TRUE(processEventsUntil([&] { return activations == 1; }));
}

// BinaryBytes uses the length constructor because the literal starts with a NUL, which the const
// char* constructor would stop at and yield an empty string.
INSTANTIATE_TEST_SUITE_P(
    Requests, SingleInstanceJunkTest,
    testing::Values(JunkCase{"UnknownRequest", "quit\n", false},
                    JunkCase{"RequestWithTrailingWords", "activate now please\n", false},
                    JunkCase{"TokenWithControlBytes", "activate a\x01b\n", false},
                    JunkCase{"BinaryBytes", std::string("\0\xff\x01\n", 4), false},
                    JunkCase{"LongLineWithoutNewline", std::string(4096, 'a'), false},
                    JunkCase{"RequestWithoutNewlineThenSilence", "activate", false},
                    JunkCase{"Nothing", "", false}),
    [](const testing::TestParamInfo<JunkCase>& info) { return std::string(info.param.label); });

// Many peers at once, some idle and one sending without end: the primary
// serves a bounded number, closes the idle ones at the deadline, keeps
// nothing of the flood, and afterwards holds the descriptors and memory it
// held before.
TEST_F(SingleInstanceTest, FloodsAndIdlePeersLeaveNoTrace)
{
    SingleInstance primary(directory_);
    ASSERT_EQ(primary.claim(kName), SingleInstance::Claim::Primary) << primary.failure().toStdString();
    int activations = 0;
    primary.setActivationHandler([&](const QString&) { ++activations; });
    // Measured after the claim, so the primary's own socket and lock are part of the baseline.
    const int descriptorsBefore = openDescriptors();
    const long memoryBefore = residentKilobytes();

    constexpr int kIdlePeers = 200;
    {
        std::vector<std::unique_ptr<RawPeer>> idle;
        int peak = 0;
        for (int i = 0; i < kIdlePeers; ++i) {
            idle.push_back(std::make_unique<RawPeer>(primary.socketPath()));
            // Events run after each connect so the primary can accept the newcomer; the peak of
            // peerCount is sampled each time.
            QCoreApplication::processEvents();
            peak = std::max(peak, primary.peerCount());
        }
        RawPeer flood(primary.socketPath());
        const std::string chunk(64 * 1024, 'x');
        std::size_t sent = 0;
        // At most 2000 chunks of 64 KiB, 131072000 bytes; the loop stops early once send reports
        // that the server closed the connection.
        for (int i = 0; i < 2000 && flood.send(chunk); ++i) {
            sent += chunk.size();
            QCoreApplication::processEvents();
            peak = std::max(peak, primary.peerCount());
        }
        EXPECT_LE(peak, SingleInstance::kMaxPeers);
        // Every idle peer is closed by the primary: at once when it was over
        // the bound, at the deadline otherwise.
        EXPECT_TRUE(processEventsUntil(
            [&] {
                return std::all_of(idle.begin(), idle.end(), [](const auto& peer) { return peer->closedByServer(); });
            },
            SingleInstance::kPeerDeadlineMs * 5));
        EXPECT_TRUE(processEventsUntil([&] { return primary.peerCount() == 0; }));
        EXPECT_EQ(activations, 0);
    }
    // Gives the primary a moment to process the last closes before descriptors and memory are
    // measured.
    processEventsFor(100);
    EXPECT_LE(openDescriptors(), descriptorsBefore);
    // Growth of resident memory must stay under 16 MiB, far below the up to 125 MiB the flood may
    // have sent.
    EXPECT_LT(residentKilobytes() - memoryBefore, 16 * 1024) << "kilobytes kept after the flood";

    EXPECT_EQ(claimElsewhere(directory_), SingleInstance::Claim::HandedOver);
    EXPECT_TRUE(processEventsUntil([&] { return activations == 1; }));
}

// Without XDG_RUNTIME_DIR the lock and socket go to a folder in the user's
// own cache, which no other user can create first; without a home either,
// the failure names the variable.
TEST(InstanceDirectoryTest, FallsBackToAPrivateFolderOrNamesTheVariable)
{
    TempDir home;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // With no runtime or cache variable set, the directory is expected under HOME/.cache/mousecfg
    // in the fresh temporary home.
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    QString failure;
    const std::optional<std::filesystem::path> directory = instanceDirectory(failure);
    ASSERT_TRUE(directory.has_value()) << failure.toStdString();
    EXPECT_EQ(*directory, home.path() / ".cache" / "mousecfg");
    SingleInstance instance(*directory);
    EXPECT_EQ(instance.claim(kName), SingleInstance::Claim::Primary) << instance.failure().toStdString();
    // owner_all alone means mode 0700: the owner has everything and group and others have nothing.
    EXPECT_EQ(std::filesystem::status(*directory).permissions(), std::filesystem::perms::owner_all);

    // With neither XDG_RUNTIME_DIR nor HOME, no directory can be derived and the failure text must
    // name the runtime variable.
    qunsetenv("HOME");
    EXPECT_FALSE(instanceDirectory(failure).has_value());
    EXPECT_TRUE(failure.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << failure.toStdString();

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
    qputenv("HOME", savedHome);
    // qputenv with an empty saved value leaves an empty variable behind, so a value that was empty
    // or absent is unset again.
    if (savedRuntime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    if (savedCache.isEmpty()) {
        qunsetenv("XDG_CACHE_HOME");
    }
}

// A folder someone else could write to is not taken for the socket.
TEST_F(SingleInstanceTest, FolderOthersMayWriteIsRefused)
{
    std::filesystem::create_directories(directory_);
    // 0777 lets group and others write to the folder; the claim is expected to fail with a message
    // saying so.
    std::filesystem::permissions(directory_, std::filesystem::perms(0777));
    SingleInstance instance(directory_);
    EXPECT_EQ(instance.claim(kName), SingleInstance::Claim::Failed);
    EXPECT_TRUE(instance.failure().contains(QStringLiteral("not a private directory"))) << instance.failure().toStdString();
}

TEST(ActivateMarkedWindowsTest, ShowsAndRestoresEveryMarkedWindowOnly)
{
    // The property name acts as the mark; only widgets carrying it are expected to be affected.
    const QByteArray mark = "mousecfg.test.mark";
    QWidget hidden;
    hidden.setProperty(mark.constData(), 1);
    QWidget minimised;
    minimised.setProperty(mark.constData(), 1);
    minimised.showMinimized();
    QWidget unmarked;
    // Expects both marked widgets to end up shown and the minimised one restored, while the
    // unmarked one, never shown, stays hidden.
    activateMarkedWindows(mark);
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_TRUE(minimised.isVisible());
    EXPECT_FALSE(minimised.isMinimized());
    EXPECT_FALSE(unmarked.isVisible());
}

}  // namespace
