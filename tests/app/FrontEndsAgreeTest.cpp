// The settings page, the tray menu and mousectl change the mouse through one
// front end: the same intent gives the same requests on the wire and the same
// profile record, whichever of them the user took.

#include "AppFixture.h"
#include "UserEvents.h"

#include "app/AppCommands.h"
#include "app/CMainDlg.h"
#include "app/Startup.h"
#include "config/ProfileStore.h"
#include "frontend/MouseTables.h"
#include "shape/ShapeRegistry.h"
#include "sim/SimulatedHidBackend.h"
#include "toolkit/WindowMessages.h"
#include "ui/widgets/CoordButtonImage.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Must match the usb line that makeDirectory writes (vid 1A2B, pid 3C4D, interface 1), or neither
// front end finds the simulated mouse.
constexpr SimulatedMouseIdentity kMouse{.vendorId = 0x1A2B, .productId = 0x3C4D, .interfaceNumber = 1};

// An application directory with the resource package and a configuration
// that lists function and combination keys.
std::filesystem::path makeDirectory(const TempDir& temp, const std::string& name)
{
    // Each front end gets its own subdirectory of the same TempDir. uires is linked from the
    // source tree, not copied, and config.xml names the function and combination keys that the
    // mousectl rows refer to by index or name.
    const std::filesystem::path directory = temp.path() / name;
    std::filesystem::create_directories(directory);
    std::filesystem::create_directory_symlink(std::filesystem::path(MOUSECFG_SOURCE_DIR) / "uires", directory / "uires");
    std::ofstream(directory / "config.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                               "<local language=\"en\" />\n"
                                               "<usb vid=\"1A2B\" pid=\"3C4D\" interface=\"1\" subdevice=\"-1\" />\n"
                                               "<funkey><key name=\"Mute\" code=\"226\" />"
                                               "<key name=\"Calculator\" code=\"402\" /></funkey>\n"
                                               "<combkey><key name=\"Copy\" code=\"17:5,67:0\" /></combkey>\n";
    return directory;
}

// The macro both front ends give button 2: CtrlLeft and C, pressed and released.
const std::vector<MacroItem> kMacroItems{{162, 0, 30, L"CtrlLeft"}, {67, 0, 30, L"C"}, {67, 1, 30, L"C"},
                                         {162, 1, 0, L"CtrlLeft"}};

// Writes kMacroItems with repeat 2, the same content the page's macro row puts in the profile, so
// both front ends send the same macro.
void writeMacroFile(const std::filesystem::path& path)
{
    std::ofstream file(path);
    file << "<macro name=\"copy\" repeat=\"2\">";
    for (const MacroItem& item : kMacroItems) {
        file << "<item code=\"" << item.code << "\" state=\"" << item.state << "\" delay=\"" << item.delay << "\"/>";
    }
    file << "</macro>\n";
}

// Keeps only host-to-device records. Device replies are dropped, so the front ends are compared on
// what they sent.
std::vector<MouseReport> hostReports(const std::vector<WireRecord>& wire)
{
    std::vector<MouseReport> reports;
    for (const WireRecord& record : wire) {
        if (record.direction == WireDirection::HostToDevice) {
            reports.push_back(record.bytes);
        }
    }
    return reports;
}

// Lines that parseWireLine rejects are skipped silently, so an unreadable log yields fewer
// requests rather than an error.
std::vector<WireRecord> readWireLog(const std::filesystem::path& path)
{
    std::vector<WireRecord> records;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (std::optional<WireRecord> record = parseWireLine(line)) {
            records.push_back(*record);
        }
    }
    return records;
}

// Reads the profile file fresh from disk after the front end has finished, and returns a copy
// because the store is local. The result is nullopt when no profile is selected or the profile has
// no record for the button.
std::optional<RecordGroup> buttonRecord(const std::filesystem::path& directory, int button)
{
    ProfileStore store;
    store.directory = directory;
    store.fileName = kMouseProfileFileName;
    loadProfileStore(store, kMouseProfileFileName);
    const ProfileGroup* profile = selectedProfileGroup(std::as_const(store));
    const RecordGroup* record = profile != nullptr ? findButtonRecord(*profile, button) : nullptr;
    return record != nullptr ? std::optional<RecordGroup>(*record) : std::nullopt;
}

// What the assignment editor leaves in the profile before it closes with OK.
using EditorChoice = std::function<void(ProfileGroup& profile)>;

// One intent: how the page and the tray express it (empty when they cannot)
// and mousectl's arguments for it.
struct Intent {
    const char* name;
    std::function<void(CMainDlg& window)> onPage;
    std::optional<int> trayMode;
    std::vector<std::string> mousectl;
    std::optional<int> button;  // the button whose profile record is compared
};

struct Outcome {
    std::vector<MouseReport> requests;  // after the connection read
    std::optional<RecordGroup> record;
};

// ASSERT_NE in a void helper returns only from the helper. The intent's lambda goes on, but the
// failure is still recorded.
void click(CMainDlg& window, const wchar_t* name)
{
    SWindow* widget = window.findChildByName(name);
    ASSERT_NE(widget, nullptr);
    fireClick(*widget);
}

void slide(CMainDlg& window, const wchar_t* name, int position)
{
    SWindow* widget = window.findChildByName(name);
    ASSERT_NE(widget, nullptr);
    fireSlide(*widget, position);
}

void choose(CMainDlg& window, const wchar_t* name, int index)
{
    SWindow* widget = window.findChildByName(name);
    ASSERT_NE(widget, nullptr);
    fireChoice(*widget, index);
}

// A release on a button of the picture, with the editor closing as `result`
// after `choose` made its choice.
void editButton(CMainDlg& window, int button, int result, const EditorChoice& choose)
{
    // Replaces the assignment dialog with a callback: it applies choose to the profile and returns
    // result as the dialog's result, so IDOK accepts the change and kDeleteResult deletes it.
    window.page().setAssignmentEditor([&](ProfileGroup& profile, const std::map<int, std::wstring>&, SHostWnd*) {
        choose(profile);
        return result;
    });
    auto* picture = window.findChildByName<CoordButtonImage>(L"img_keyboard");
    ASSERT_NE(picture, nullptr);
    CoordButtonItem item;
    ASSERT_TRUE(picture->findItem(button, item));
    window.page().onCoordButton(button, item, 1, 0, 0, 0);
}

void onEditorPage(ProfileGroup& profile, int32_t page)
{
    profile.param.page = page;
}

// Only the "mode" row has a tray form, using the same index 2 as the combo box. "@MACRO" is
// replaced by throughMousectl with the path of a macro file it writes. ownFunction deletes the
// assignment, which mousectl expresses as "default".
const std::vector<Intent>& intents()
{
    static const std::vector<Intent> table{
        {"mode", [](CMainDlg& w) { choose(w, L"cmb_profile", 2); }, 2, {"set", "mode", "2"}, {}},
        {"dpiStage", [](CMainDlg& w) { choose(w, L"cmb_mouse_dpi_index", 3); }, {}, {"set", "dpi-stage", "3"}, {}},
        {"dpiLevel", [](CMainDlg& w) { slide(w, L"bar_mouse_dpi_grade", 7); }, {}, {"set", "dpi-level", "7"}, {}},
        {"stageColour", [](CMainDlg& w) { click(w, L"mouse_dpi_color_panel_defcol3"); }, {},
         {"set", "dpi-color", "0000FF"}, {}},
        {"effect", [](CMainDlg& w) { choose(w, L"cmb_light_mode_normal", 4); }, {}, {"set", "effect", "4"}, {}},
        {"brightness", [](CMainDlg& w) { slide(w, L"bar_mouse_brightness", 1); }, {}, {"set", "light", "brightness=1"},
         {}},
        {"lightColour", [](CMainDlg& w) { click(w, L"radio_mouse_color5"); }, {}, {"set", "light", "color=5"}, {}},
        {"areaColour", [](CMainDlg& w) { click(w, L"mouse_color_area2_defcol4"); }, {},
         {"set", "light", "area2=FFFF00"}, {}},
        {"singleKey",
         [](CMainDlg& w) {
             editButton(w, 1, IDOK, [](ProfileGroup& profile) {
                 onEditorPage(profile, kPageSingleKey);
                 // 0x41 is ASCII 'A', the key that mousectl's "key A" names.
                 profile.param.skcode = 0x41;
             });
         },
         {}, {"assign", "1", "key", "A"}, 1},
        {"functionKey",
         [](CMainDlg& w) {
             editButton(w, 1, IDOK, [](ProfileGroup& profile) {
                 onEditorPage(profile, kPageFunctionKey);
                 profile.param.media = 0;
             });
         },
         {}, {"assign", "1", "function", "0"}, 1},
        {"combination",
         [](CMainDlg& w) {
             // Button 0 with function 0 on the combination page is compared with mousectl's "combo
             // Copy", the only combination key in the config.
             editButton(w, 0, IDOK, [](ProfileGroup& profile) {
                 onEditorPage(profile, kPageCombinationKey);
                 profile.param.function = 0;
             });
         },
         {}, {"assign", "0", "combo", "Copy"}, 0},
        {"macro",
         [](CMainDlg& w) {
             editButton(w, 2, IDOK, [](ProfileGroup& profile) {
                 onEditorPage(profile, kPageMacro);
                 profile.param.repeat = 2;
                 profile.macros.push_back(MacroGroup{});
                 profile.macros.back().name = L"copy";
                 profile.macros.back().items = kMacroItems;
                 // macroSel must point at the macro just appended, which is the last one: size
                 // minus one.
                 profile.macroSel = static_cast<int32_t>(profile.macros.size()) - 1;
             });
         },
         {}, {"assign", "2", "macro", "@MACRO"}, 2},
        {"ownFunction",
         [](CMainDlg& w) { editButton(w, 1, MouseUi::kDeleteResult, [](ProfileGroup&) {}); },
         {}, {"assign", "1", "default"}, 1},
        {"factoryReset",
         [](CMainDlg& w) {
             // The confirmation answers IDOK without a dialog, so the restore goes ahead, as
             // mousectl's --yes makes it go ahead.
             w.page().setConfirmation([](SHostWnd*, const std::wstring&, const std::wstring&) { return IDOK; });
             click(w, L"btn_mouse_restore_factory");
         },
         {}, {"factory-reset", "--yes"}, {}},
    };
    return table;
}

class FrontEndsAgree : public testing::TestWithParam<Intent> {
protected:
    // Lets the device logic and the window's deliveries finish.
    static bool settle()
    {
        // quietSince moves forward whenever the ShapeRegistry worker is running. The wait ends
        // true once the worker has been idle for more than 50 ms, or false after 30000 ms.
        // Example: if the worker is busy until 120 ms, the wait ends at about 170 ms.
        auto quietSince = std::chrono::steady_clock::now();
        return processEventsUntil(
            [&quietSince] {
                if (ShapeRegistry::workerRunning()) {
                    quietSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quietSince > 50ms;
            },
            30000);
    }

    // The window over a simulated mouse: `act` changes the mouse once it is connected.
    Outcome throughWindow(const std::function<void(CMainDlg&)>& act, const std::optional<int>& button)
    {
        // The AppStartup scope closes before the profile is read, so buttonRecord sees what the
        // window left on disk. Removing the directory lets a later window run, such as the tray's,
        // start again from a fresh "window" directory.
        const std::filesystem::path directory = makeDirectory(temp_, "window");
        Outcome outcome;
        {
            AppStartup startup(AppDirectories{directory, directory, false});
            EXPECT_TRUE(startup.prepare()) << startup.error();
            outcome = runWindow(act);
        }
        if (button) {
            outcome.record = buttonRecord(directory, *button);
        }
        std::filesystem::remove_all(directory);
        return outcome;
    }

    // Stores the window's connection read in connectionRead_ and clears the log before act, so
    // outcome.requests holds only what act caused. throughMousectl strips that same read, so a
    // window run must come before it. The window is destroyed before the backend is unset.
    Outcome runWindow(const std::function<void(CMainDlg&)>& act)
    {
        SimulatedHidBackend backend;
        SimulatedMouse& mouse = backend.addMouse(kMouse);
        setHidBackend(&backend);
        Outcome outcome;
        {
            CMainDlg window{CMainDlg::Options{}};
            EXPECT_TRUE(window.createWindow());
            window.sendMessage(WM_INITDIALOG, 0, 0);
            window.showWindow(SW_SHOWNORMAL);
            // The version text fills in only once the connection read has answered, so a non-empty
            // text means the mouse is open and read.
            const auto connected = [&window] {
                const SWindow* version = window.findChildByName(L"statever", L"text");
                return version != nullptr && !version->windowText().empty();
            };
            EXPECT_TRUE(processEventsUntil(connected, 30000));
            EXPECT_TRUE(settle());
            connectionRead_ = hostReports(mouse.wireLog().records());
            mouse.wireLog().clear();
            act(window);
            EXPECT_TRUE(settle());
            outcome.requests = hostReports(mouse.wireLog().records());
        }
        setHidBackend(nullptr);
        return outcome;
    }

    // Runs mousectl as its own process over its own simulated mouse, and tells it through the
    // environment where to log the wire. The run must begin with the window's connection read.
    // That prefix is cut off so only the change is compared.
    Outcome throughMousectl(std::vector<std::string> arguments, const std::optional<int>& button)
    {
        const std::filesystem::path directory = makeDirectory(temp_, "mousectl");
        for (std::string& argument : arguments) {
            if (argument == "@MACRO") {
                argument = (directory / "copy.xml").string();
                writeMacroFile(argument);
            }
        }
        QStringList list{QStringLiteral("--simulate"), QStringLiteral("--dir"), QString::fromStdString(directory.string())};
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromUtf8(kWireLogEnvironmentVariable),
                           QString::fromStdString((directory / "wire.log").string()));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MOUSECTL_PATH), list);
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        Outcome outcome;
        std::vector<MouseReport> requests = hostReports(readWireLog(directory / "wire.log"));
        EXPECT_TRUE(requests.size() >= connectionRead_.size() &&
                    std::equal(connectionRead_.begin(), connectionRead_.end(), requests.begin()))
            << "mousectl's run starts with the window's connection read";
        // Without this guard, a run shorter than the connection read would advance the iterator
        // past end. Such a run leaves requests empty, and the expectation above already failed.
        if (requests.size() >= connectionRead_.size()) {
            outcome.requests.assign(requests.begin() + static_cast<std::ptrdiff_t>(connectionRead_.size()), requests.end());
        }
        if (button) {
            outcome.record = buttonRecord(directory, *button);
        }
        std::filesystem::remove_all(directory);
        return outcome;
    }

    TempDir temp_;
    std::vector<MouseReport> connectionRead_;
};

// The page runs first because it sets connectionRead_, which the mousectl run is measured against.
// Requests and the button's record must be equal.
TEST_P(FrontEndsAgree, onTheWireAndInTheProfile)
{
    const Intent& intent = GetParam();
    const Outcome page = throughWindow(intent.onPage, intent.button);
    ASSERT_FALSE(page.requests.empty()) << "the page's change reached the mouse";
    const Outcome mousectl = throughMousectl(intent.mousectl, intent.button);
    EXPECT_EQ(mousectl.requests, page.requests);
    EXPECT_EQ(mousectl.record, page.record);
    // The "default" row is excluded because deleting an assignment may leave no record; both sides
    // must still agree on it.
    if (intent.button && intent.mousectl.back() != "default") {
        EXPECT_TRUE(page.record.has_value()) << "the page recorded the assignment";
    }
    if (intent.trayMode) {
        const Outcome tray = throughWindow(
            [&](CMainDlg& window) {
                // A WM_COMMAND carrying kCommandSelectModeFirst plus the mode, with high word 0,
                // is what the tray's mode item sends.
                window.sendMessage(WM_COMMAND, kCommandSelectModeFirst + static_cast<unsigned>(*intent.trayMode), 0);
            },
            intent.button);
        EXPECT_EQ(tray.requests, page.requests);
    }
}

INSTANTIATE_TEST_SUITE_P(Intents, FrontEndsAgree, testing::ValuesIn(intents()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
