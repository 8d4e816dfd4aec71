// The mousectl binary against the simulated mouse: requests on the wire,
// output, exit status and the mouse profile file.

#include "MouseCtlRunner.h"

#include "config/ProfileStore.h"

#include <gtest/gtest.h>

#include <ostream>

namespace clitest {
namespace {

// Only config.xml and the keyboard layout, so runs built on this list start without a mouse
// profile file.
const std::vector<std::string> kFixtures{"config.xml", "uires/coords/img_keyboard.xml"};

// What every connection to a factory-fresh simulated mouse sends first.
const std::vector<std::string> kConnectionRead{"07 F9", "07 F3", "07 F6", "07 F4", "07 F5", "07 F7"};

// Requests after the connection read.
std::vector<std::string> requestsAfterConnecting(const AppDirectory& directory)
{
    // Collects the requests the host sent, as recorded in the directory's wire log.
    std::vector<std::string> requests = hostRequests(directory.wire());
    // The size test comes first so std::equal never reads past the end of a short list.
    if (requests.size() < kConnectionRead.size() ||
        !std::equal(kConnectionRead.begin(), kConnectionRead.end(), requests.begin())) {
        // On a wrong prefix the test is marked failed, but the whole list is returned so the
        // caller's comparison still prints everything that was sent.
        ADD_FAILURE() << "the run did not start with the connection read";
        return requests;
    }
    // Drops the six connection-read requests, leaving only what the command itself caused.
    return std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(kConnectionRead.size()), requests.end());
}

// The mouse profile file as the application would load it.
ProfileStore loadProfile(const AppDirectory& directory)
{
    // Points the store at the run's directory and the mouse profile file name before loading. The
    // load's success is not checked here, so callers assert on the group and record counts
    // instead.
    ProfileStore store;
    store.directory = directory.path();
    store.fileName = kMouseProfileFileName;
    loadProfileStore(store, kMouseProfileFileName);
    return store;
}

struct BadArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const BadArgumentsCase& row, std::ostream* out)
{
    *out << row.name;
}

class MouseCtlBadArguments : public ::testing::TestWithParam<BadArgumentsCase> {};

TEST_P(MouseCtlBadArguments, ExitWith2AndOneLineWithoutTouchingTheMouse)
{
    // --simulate is always added, so the failure must come from the arguments and not from a
    // missing mouse.
    AppDirectory directory(kFixtures);
    std::vector<std::string> arguments{"--simulate"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());

    const RunResult result = directory.run(arguments);

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.out.empty());
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(result.err.rfind("mousectl: ", 0), 0u) << result.err;
    // Exactly one newline: the whole complaint is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // No wire log and no profile file show that the arguments were refused before any mouse was
    // opened or any profile was written.
    EXPECT_FALSE(directory.wireLogExists());
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "msprofile.xml"));
}

// The rows reject mode 3, DPI stage 8, DPI level 13 or -1, effect 10, light speed 256, a fifth
// light area, button 8 and function index 2. factory-reset needs --yes, and --json and --yes are
// refused outside info and factory-reset.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MouseCtlBadArguments,
    ::testing::Values(BadArgumentsCase{"NoCommand", {}},
                      BadArgumentsCase{"UnknownCommand", {"reboot"}},
                      BadArgumentsCase{"UnknownOption", {"--fast", "info"}},
                      BadArgumentsCase{"InfoWithArgument", {"info", "all"}},
                      BadArgumentsCase{"JsonOutsideInfo", {"--json", "set", "mode", "1"}},
                      BadArgumentsCase{"ModeOutOfRange", {"set", "mode", "3"}},
                      BadArgumentsCase{"ModeNotANumber", {"set", "mode", "two"}},
                      BadArgumentsCase{"ModeMissing", {"set", "mode"}},
                      BadArgumentsCase{"StageOutOfRange", {"set", "dpi-stage", "8"}},
                      BadArgumentsCase{"LevelOutOfRange", {"set", "dpi-level", "13"}},
                      BadArgumentsCase{"NegativeLevel", {"set", "dpi-level", "-1"}},
                      BadArgumentsCase{"ColourNotHex", {"set", "dpi-color", "12345G"}},
                      BadArgumentsCase{"ColourTooShort", {"set", "dpi-color", "FFF"}},
                      BadArgumentsCase{"EffectOutOfRange", {"set", "effect", "10"}},
                      BadArgumentsCase{"UnknownSetting", {"set", "volume", "3"}},
                      BadArgumentsCase{"LightWithoutFields", {"set", "light"}},
                      BadArgumentsCase{"LightSpeedTooLarge", {"set", "light", "speed=256"}},
                      BadArgumentsCase{"LightUnknownField", {"set", "light", "glow=1"}},
                      BadArgumentsCase{"LightFifthArea", {"set", "light", "area5=FF0000"}},
                      BadArgumentsCase{"LightFieldWithoutValue", {"set", "light", "brightness"}},
                      BadArgumentsCase{"ButtonOutOfRange", {"assign", "8", "key", "A"}},
                      BadArgumentsCase{"UnknownKey", {"assign", "0", "key", "NoSuchKey"}},
                      BadArgumentsCase{"KeyCodeNotInTheTable", {"assign", "0", "key", "0x07"}},
                      BadArgumentsCase{"UnknownAssignment", {"assign", "0", "joystick"}},
                      BadArgumentsCase{"MissingMacroFile", {"assign", "0", "macro", "/nonexistent/macro.xml"}},
                      BadArgumentsCase{"UnknownFunctionKey", {"assign", "0", "function", "Eject"}},
                      BadArgumentsCase{"FunctionIndexOutOfRange", {"assign", "0", "function", "2"}},
                      BadArgumentsCase{"CombinationWithoutKeys", {"assign", "0", "combo", "Nothing"}},
                      BadArgumentsCase{"DefaultWithArgument", {"assign", "0", "default", "now"}},
                      BadArgumentsCase{"FactoryResetUnconfirmed", {"factory-reset"}},
                      BadArgumentsCase{"YesOutsideFactoryReset", {"--yes", "set", "mode", "1"}},
                      BadArgumentsCase{"DirectoryMissing", {"--dir"}},
                      BadArgumentsCase{"DirectoryAbsent", {"--dir", "/nonexistent/mousectl", "info"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseCtlAbsentMouse, WithoutTheConfiguredMouseTheRunEndsWith1)
{
    // The configured mouse is not on this machine; no simulated one is asked for.
    AppDirectory directory(kFixtures);
    // No --simulate, so the run looks for the real mouse that config.xml names and ends with exit
    // status 1.
    const RunResult result = directory.run({"set", "mode", "1"});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.out.empty());
    // The message starts by naming the vendor and product ids in lower-case hex.
    EXPECT_EQ(result.err.rfind("mousectl: mouse not found (vendor 1a2b, product 3c4d", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST(MouseCtlInfo, PrintsWhatTheConnectionReadFound)
{
    AppDirectory directory(kFixtures);

    const RunResult result = directory.run({"--simulate", "info"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The values the factory-fresh simulated mouse reports.
    EXPECT_EQ(result.out,
              "connection: connected\n"
              "version: v0105\n"
              "mode: 0\n"
              "effect: 0\n"
              "dpi stage: 0 (level 0, 500 DPI, colour FF0000)\n"
              "light: brightness 3, speed 2, colour choice 0, direction 0, areas FF0000 FF0000 FF0000 FF0000\n"
              "status: 00 00 00 00 00 00\n");
    // info adds no request of its own: the wire holds exactly the connection read.
    EXPECT_EQ(hostRequests(directory.wire()), kConnectionRead);
}

TEST(MouseCtlInfo, JsonCarriesTheSameValues)
{
    AppDirectory directory(kFixtures);

    const RunResult result = directory.run({"--simulate", "info", "--json"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The same values as the text form, given as one JSON object on one line.
    EXPECT_EQ(result.out,
              "{\"connected\":true,\"version\":\"v0105\",\"mode\":0,\"effect\":0,\"dpiStage\":0,\"dpiLevel\":0,"
              "\"dpi\":500,\"dpiColor\":\"FF0000\",\"light\":{\"brightness\":3,\"speed\":2,\"color\":0,"
              "\"direction\":0,\"areas\":[\"FF0000\",\"FF0000\",\"FF0000\",\"FF0000\"]},"
              "\"status\":[0,0,0,0,0,0]}\n");
}

struct SetCase {
    const char* name;
    std::vector<std::string> arguments;
    // Compared after the connection read is removed. SameMode's empty list means that setting the
    // mode the mouse already has sends nothing, while Mode, DpiStage and Effect add follow-up
    // requests that also appear in the connection read.
    std::vector<std::string> requests;  // after the connection read
};

void PrintTo(const SetCase& row, std::ostream* out)
{
    *out << row.name;
}

class MouseCtlSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(MouseCtlSet, SendsWhatThePageWouldAndExits0)
{
    AppDirectory directory(kFixtures);
    // The case's arguments follow --simulate set.
    std::vector<std::string> arguments{"--simulate", "set"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());

    const RunResult result = directory.run(arguments);

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // A successful set writes nothing to standard output.
    EXPECT_TRUE(result.out.empty());
    // The expected requests pass through normalisedRequests before they are compared with what the
    // run sent.
    EXPECT_EQ(requestsAfterConnecting(directory), normalisedRequests(GetParam().requests));
}

// The simulated mouse starts factory-fresh: mode 0, effect 0 (the default
// effect), DPI stage 0 at level 0 in red.
INSTANTIATE_TEST_SUITE_P(
    Settings, MouseCtlSet,
    ::testing::Values(
        SetCase{"Mode", {"mode", "1"}, {"07 FA 02", "07 F5", "07 F7"}},
        SetCase{"SameMode", {"mode", "0"}, {}},
        SetCase{"DpiStage", {"dpi-stage", "2"}, {"07 FB 02 FF 00 00", "07 F4"}},
        SetCase{"DpiLevel", {"dpi-level", "5"}, {"07 FB 50 FF 00 00"}},
        SetCase{"DpiColour", {"dpi-color", "10a0Ff"}, {"07 FB 00 10 A0 FF"}},
        SetCase{"Effect", {"effect", "4"}, {"07 FC 04 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 00 00 FF", "07 F5"}},
        SetCase{"Light",
                {"light", "brightness=1", "speed=3", "color=2", "direction=1", "area2=112233"},
                {"07 FC 00 01 03 02 01 00 00 FF 33 22 11 00 00 FF 00 00 FF"}},
        SetCase{"LightOneArea", {"light", "area4=000080"}, {"07 FC 00 03 02 00 00 00 00 FF 00 00 FF 00 00 FF 80 00 00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseCtlAssign, AKeyIsSentAndRecordedInTheProfileFile)
{
    AppDirectory directory(kFixtures);

    const RunResult result = directory.run({"--simulate", "assign", "1", "key", "a"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // One request for the button, then 07 F7, which the connection read also sends.
    EXPECT_EQ(requestsAfterConnecting(directory), normalisedRequests({"07 FD 02 04", "07 F7"}));
    const ProfileStore store = loadProfile(directory);
    ASSERT_EQ(store.groups.size(), 1u);
    ASSERT_EQ(store.groups[0].records.size(), 1u);
    // The lower-case key name a is accepted, and the stored record names it A with code 0x41.
    EXPECT_EQ(store.groups[0].records[0], (RecordGroup{1, 1, 1, L"A", L"A", {MacroItem{0x41, 0, 0, L""}}}));
}

TEST(MouseCtlAssign, ReplacesOnlyThatButtonsRecordAndKeepsTheRestOfTheProfile)
{
    // Starts from a profile file fixture, which must hold at least two records since
    // before.groups[0].records[1] is read below.
    AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml", "msprofile.xml"});
    const ProfileStore before = loadProfile(directory);

    const RunResult result = directory.run({"--simulate", "assign", "1", "function", "mute"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(requestsAfterConnecting(directory), normalisedRequests({"07 FD 02 E2", "07 F7"}));
    const ProfileStore after = loadProfile(directory);
    ASSERT_EQ(after.groups.size(), 1u);
    // The group's param and macros must survive untouched.
    EXPECT_EQ(after.groups[0].param, before.groups[0].param);
    EXPECT_EQ(after.groups[0].macros, before.groups[0].macros);
    ASSERT_EQ(after.groups[0].records.size(), 2u);
    // The record kept from before moves to the front and the new Mute record is appended after it,
    // so only the replaced record is gone.
    EXPECT_EQ(after.groups[0].records[0], before.groups[0].records[1]);
    EXPECT_EQ(after.groups[0].records[1],
              (RecordGroup{1, 2, 1, L"Mute", L"Mute", {MacroItem{226, 0, 0, L""}}}));
}

TEST(MouseCtlAssign, DefaultRestoresTheButtonAndDropsItsRecord)
{
    AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml", "msprofile.xml"});

    const RunResult result = directory.run({"--simulate", "assign", "1", "default"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // default sends two requests for the button before the status read.
    EXPECT_EQ(requestsAfterConnecting(directory), normalisedRequests({"07 FD 02 00", "07 FE 02 00", "07 F7"}));
    const ProfileStore after = loadProfile(directory);
    ASSERT_EQ(after.groups.size(), 1u);
    ASSERT_EQ(after.groups[0].records.size(), 1u);
    // Only the record with code 5 is left.
    EXPECT_EQ(after.groups[0].records[0].code, 5);
}

struct MacroFileCase {
    const char* name;
    const char* fixture;
    std::vector<std::string> options;
};

class MouseCtlMacro : public ::testing::TestWithParam<MacroFileCase> {};

// The run lasts until the last request of the download (the bind and the
// status read) is through. The one-macro form and a group of a file the
// editor exported give the same download and the same record.
TEST_P(MouseCtlMacro, IsDownloadedBoundAndRecorded)
{
    // Only the macro file this case names is copied beside the configuration.
    AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml", GetParam().fixture});
    // The macro file is passed by its absolute path inside the run's directory.
    std::vector<std::string> arguments{"--simulate", "assign", "2", "macro", (directory.path() / GetParam().fixture).string()};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());

    const RunResult result = directory.run(arguments);

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> requests = requestsAfterConnecting(directory);
    // 48 requests come before the bind, then the bind sits at index 48 and the status read at 49.
    ASSERT_EQ(requests.size(), 48u + 2u);
    // Slot 2: repeat 2, CtrlLeft (usage E0) and C (06) pressed and released, 30 ms each (unit 0, count 3).
    EXPECT_EQ(requests[4], normalisedRequests({"07 FF 04 02 E0 03 06 03 06 83 E0 81"})[0]);
    EXPECT_EQ(requests[48], "07 FE 03 03");
    EXPECT_EQ(requests[49], "07 F7");
    const ProfileStore store = loadProfile(directory);
    ASSERT_EQ(store.groups.size(), 1u);
    ASSERT_EQ(store.groups[0].records.size(), 1u);
    const RecordGroup& record = store.groups[0].records[0];
    // The stored record holds the expanded macro: CtrlLeft pressed, C pressed, C released,
    // CtrlLeft released. Each is 30 ms apart except the last, which has delay 0.
    EXPECT_EQ(record, (RecordGroup{2,
                                   0,
                                   2,
                                   L"Wheel button",
                                   L"copy",
                                   {MacroItem{162, 0, 30, L"CtrlLeft"}, MacroItem{67, 0, 30, L"C"},
                                    MacroItem{67, 1, 30, L"C"}, MacroItem{162, 1, 0, L"CtrlLeft"}}}));
}

// The one-macro file and the exported group named copy must give the same download and the same
// record.
INSTANTIATE_TEST_SUITE_P(Files, MouseCtlMacro,
                         ::testing::Values(MacroFileCase{"OneMacroForm", "copy-macro.xml", {}},
                                           MacroFileCase{"ExportedGroup", "exported-macros.xml", {"--group", "copy"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MouseCtlAssign, ACombinationKeyPressesInOrderThenReleases)
{
    AppDirectory directory(kFixtures);

    const RunResult result = directory.run({"--simulate", "assign", "0", "combo", "Copy"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> requests = requestsAfterConnecting(directory);
    // 50 requests in all, with the macro at index 0 and the bind at index 48.
    ASSERT_EQ(requests.size(), 50u);
    // Untranslated codes 0x11 and 0x43; delays 6, 1, 5, 0 ms all round to one 10 ms step.
    EXPECT_EQ(requests[0], normalisedRequests({"07 FF 00 01 11 01 43 01 11 81 43 81"})[0]);
    EXPECT_EQ(requests[48], "07 FE 01 01");
    const ProfileStore store = loadProfile(directory);
    ASSERT_EQ(store.groups.size(), 1u);
    // records.at throws rather than reading past the end if no record was saved.
    EXPECT_EQ(store.groups[0].records.at(0),
              (RecordGroup{0,
                           3,
                           1,
                           L"Copy",
                           L"Copy",
                           {MacroItem{17, 0, 6, L""}, MacroItem{67, 0, 1, L""}, MacroItem{17, 1, 5, L""},
                            MacroItem{67, 1, 0, L""}}}));
}

TEST(MouseCtlFactoryReset, ResetsTheMouseAndSavesTheResetProfile)
{
    AppDirectory directory({"config.xml", "uires/coords/img_keyboard.xml", "msprofile.xml"});

    // --yes is what lets the reset run; without it the command is refused, as the argument cases
    // show.
    const RunResult result = directory.run({"--simulate", "factory-reset", "--yes"});

    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The effect index was 0 already: no effect change follows.
    EXPECT_EQ(requestsAfterConnecting(directory), normalisedRequests({"07 F8"}));
    const ProfileStore after = loadProfile(directory);
    ASSERT_EQ(after.groups.size(), 1u);
    // The saved profile keeps one group but with no records, no macros and default parameters.
    EXPECT_TRUE(after.groups[0].records.empty());
    EXPECT_TRUE(after.groups[0].macros.empty());
    EXPECT_EQ(after.groups[0].param, ProfileParam{});
}

TEST(MouseCtlHelp, ListsTheCommands)
{
    // An empty directory: help needs neither config.xml nor a mouse, and leaves no wire log.
    AppDirectory directory({});

    const RunResult result = directory.run({"help"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("assign BUTTON macro FILE"), std::string::npos);
    EXPECT_FALSE(directory.wireLogExists());
}

}  // namespace
}  // namespace clitest
