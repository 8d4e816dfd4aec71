// Where mousectl finds config.xml and keeps the profile files, and how it
// tells a missing file or a failed write.

#include "FileText.h"
#include "MouseCtlRunner.h"

#include "config/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <algorithm>

namespace clitest {
namespace {

namespace fs = std::filesystem;

// An environment entry that sets the wire-log variable to nothing, given to each run of a copied
// program and to runMouseCtl.
const std::string kNoWireLog = std::string(kWireLogEnvironmentVariable) + "=";

// mousectl copied into `binDir`, and the fixtures the way an installed or a
// portable copy lays them out.
class CopiedProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // The test name plus the process id keeps roots apart across tests and across concurrent
        // runs. Anything left under the same name by an earlier run is removed first.
        root_ = fs::temp_directory_path() / ("mousectl-files-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path copyProgramTo(const fs::path& binDir) const
    {
        fs::create_directories(binDir);
        // copy_file fails if the target exists; the fresh root from SetUp keeps it absent.
        fs::copy_file(MOUSECTL_PATH, binDir / "mousectl");
        return binDir / "mousectl";
    }

    // Copies config.xml and the keyboard layout but no profile file.
    static void copyFixturesTo(const fs::path& directory)
    {
        const fs::path source = fs::path(MOUSECFG_FIXTURES_DIR) / "cli";
        fs::create_directories(directory / "uires" / "coords");
        fs::copy_file(source / "config.xml", directory / "config.xml");
        fs::copy_file(source / "uires/coords/img_keyboard.xml", directory / "uires/coords/img_keyboard.xml");
    }

    fs::path root_;
};

TEST_F(CopiedProgram, InstalledReadsTheDataDirectoryAndKeepsProfilesInTheUsersConfiguration)
{
    const fs::path program = copyProgramTo(root_ / "usr/bin");
    // Installed layout: the program is in usr/bin and the data in the sibling usr/share/mousecfg.
    copyFixturesTo(root_ / "usr/share/mousecfg");
    const fs::path configHome = root_ / "home/.config";

    const RunResult result = runProgram(program, {"--simulate", "assign", "1", "key", "A"},
                                        {"XDG_CONFIG_HOME=" + configHome.string(), kNoWireLog});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The profile goes to XDG_CONFIG_HOME/mousecfg and to neither the program's directory nor the
    // data directory.
    EXPECT_TRUE(fs::exists(configHome / "mousecfg" / kMouseProfileFileName));
    EXPECT_FALSE(fs::exists(root_ / "usr/bin" / kMouseProfileFileName));
    EXPECT_FALSE(fs::exists(root_ / "usr/share/mousecfg" / kMouseProfileFileName));
}

TEST_F(CopiedProgram, PortableCopyKeepsEverythingBesideTheProgram)
{
    const fs::path program = copyProgramTo(root_ / "portable");
    // Portable layout: the fixtures sit in the program's own directory.
    copyFixturesTo(root_ / "portable");
    const fs::path configHome = root_ / "home/.config";

    const RunResult result = runProgram(program, {"--simulate", "assign", "1", "key", "A"},
                                        {"XDG_CONFIG_HOME=" + configHome.string(), kNoWireLog});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(fs::exists(root_ / "portable" / kMouseProfileFileName));
    // The configuration home is not even created when the copy is portable.
    EXPECT_FALSE(fs::exists(configHome));
}

TEST_F(CopiedProgram, WithoutAResourcePackageItSaysWhereItLooked)
{
    const fs::path program = copyProgramTo(root_ / "usr/bin");

    // No fixtures are copied, so neither layout applies.
    const RunResult result = runProgram(program, {"--simulate", "info"}, {kNoWireLog});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("resource package not found"), std::string::npos) << result.err;
    // The message must name root_/usr/share/mousecfg, the data directory that matches the
    // program's usr/bin.
    EXPECT_NE(result.err.find((root_ / "usr/share/mousecfg").string()), std::string::npos) << result.err;
}

struct ConfigCase {
    const char* name;
    const char* contents;  // null: no config.xml at all
    const char* told;
};

class ConfigurationFile : public testing::TestWithParam<ConfigCase> {};

// The configuration names the mouse: without it mousectl says so, not that
// the mouse is missing, and talks to no mouse.
TEST_P(ConfigurationFile, MissingOrUnreadableIsToldWithItsPath)
{
    // Only the keyboard layout is copied, so config.xml exists only when the case writes it.
    AppDirectory directory({"uires/coords/img_keyboard.xml"});
    const fs::path config = directory.path() / "config.xml";
    if (GetParam().contents != nullptr) {
        std::ofstream(config) << GetParam().contents;
    }

    const RunResult result = directory.run({"--simulate", "info"});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.empty());
    // The expected form is mousectl: followed by the case's phrase, a space and the full path of
    // config.xml.
    EXPECT_NE(result.err.find(std::string("mousectl: ") + GetParam().told + " " + config.string()), std::string::npos)
        << result.err;
    // A configuration problem must not be reported as a missing mouse.
    EXPECT_EQ(result.err.find("mouse not found"), std::string::npos) << result.err;
    // No wire log: the run stopped before talking to any mouse.
    EXPECT_FALSE(directory.wireLogExists());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationFile,
                         testing::Values(ConfigCase{"Missing", nullptr, "no configuration file"},
                                         ConfigCase{"Malformed", "<usb vid=\"1A2B\"", "cannot read the configuration file"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two assignments started at once both end up in the profile file, round
// after round: each writer changes what the file holds under its lock.
TEST(MouseCtlWriters, TwoAtOnceKeepBothRecords)
{
    // Twenty rounds, each in a fresh directory, since a lost record may show up only in some
    // interleavings.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml"});
        // Each thread writes only its own slot, and both threads are joined before the results are
        // read.
        RunResult results[2];
        std::thread writers[2] = {
            std::thread([&] { results[0] = directory.run({"--simulate", "assign", "1", "key", "A"}); }),
            std::thread([&] { results[1] = directory.run({"--simulate", "assign", "4", "key", "B"}); }),
        };
        for (std::thread& writer : writers) {
            writer.join();
        }
        ASSERT_EQ(results[0].exitStatus, 0) << "round " << round << ": " << results[0].err;
        ASSERT_EQ(results[1].exitStatus, 0) << "round " << round << ": " << results[1].err;
        ProfileStore store;
        store.directory = directory.path();
        store.fileName = kMouseProfileFileName;
        // The file must still load after both writes.
        ASSERT_TRUE(loadProfileStore(store, kMouseProfileFileName)) << "round " << round;
        ASSERT_EQ(store.groups.size(), 1u) << "round " << round;
        std::vector<int32_t> buttons;
        for (const RecordGroup& record : store.groups[0].records) {
            buttons.push_back(record.code);
        }
        // Sorted because the order of the records depends on which writer finished last.
        std::ranges::sort(buttons);
        // Buttons 1 and 4, one record each, show that neither writer's record was lost.
        ASSERT_EQ(buttons, (std::vector<int32_t>{1, 4})) << "round " << round;
    }
}

TEST(MouseCtlOutput, VersionIsPrinted)
{
    const RunResult result = runMouseCtl({"--version"}, kNoWireLog);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // Output must start with the program name and a space.
    EXPECT_EQ(result.out.rfind("mousectl ", 0), 0u) << result.out;
}

// A full disk under standard output is a failure, told with the system's reason.
TEST(MouseCtlOutput, AFailedWriteToStandardOutputEndsWith1)
{
    // Skipped on systems without /dev/full.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    for (const char* arguments : {"--version", "help"}) {
        // Standard error goes to a per-process temporary file that is removed after each argument.
        const fs::path err = fs::temp_directory_path() / ("mousectl-full-" + std::to_string(::getpid()));
        const std::string command =
            std::string("'") + MOUSECTL_PATH + "' " + arguments + " >/dev/full 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // The exit status is read only after checking that the program exited normally.
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 1) << arguments;
        // The message carries the system's text for a full device.
        EXPECT_NE(fileText(err).find("could not write standard output: No space left on device"), std::string::npos)
            << fileText(err);
        fs::remove(err);
    }
}

}  // namespace
}  // namespace clitest
