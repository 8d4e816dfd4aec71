#include "cli/MouseCtl.h"

#include "cli/Assignment.h"
#include "cli/ButtonNames.h"
#include "cli/CommandLine.h"
#include "cli/Doctor.h"
#include "cli/FrontEndMembers.h"
#include "cli/InfoReport.h"
#include "cli/MacroFile.h"
#include "cli/RunningMousecfg.h"
#include "cli/SettingRequest.h"
#include "config/DeviceConfig.h"
#include "config/ProfileFile.h"
#include "config/ProfileLock.h"
#include "config/ProfileStore.h"
#include "config/XmlFile.h"
#include "hid/HidBackend.h"
#include "mouse/MouseLogic.h"
#include "sim/SimulatedHidBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#ifndef MOUSECFG_VERSION
#error "MOUSECFG_VERSION must be defined by the build"
#endif

namespace {

using namespace std::chrono_literals;

// Longest wait for the device logic: a mouse that answers nothing makes each
// of the connection read's six replies wait out its 3 s time-out.
constexpr auto kDeviceLogicLimit = 120s;

int fail(std::ostream& err, int status, const std::string& message)
{
    err << "mousectl: " << message << "\n";
    return status;
}

template <class Shape>
std::vector<typename Shape::Element> elementsOf(const Shape& shape)
{
    const auto* first = shape.data();
    return first != nullptr ? std::vector<typename Shape::Element>(first, first + shape.length())
                            : std::vector<typename Shape::Element>();
}

std::string describeConfiguredMouse(const UsbInfo& usb)
{
    char text[96];
    std::snprintf(text, sizeof text, "vendor %04x, product %04x, interface %d, collection %d", usb.vid, usb.pid,
                  usb.interface, usb.subdevice);
    return text;
}

// A simulated mouse with the configured identity, installed as the HID
// backend while it lives.
class SimulatedMouseSession {
public:
    explicit SimulatedMouseSession(const UsbInfo& usb)
    {
        SimulatedMouseIdentity identity;
        identity.vendorId = static_cast<uint16_t>(usb.vid);
        identity.productId = static_cast<uint16_t>(usb.pid);
        identity.interfaceNumber = usb.interface >= 0 ? usb.interface : 1;
        identity.collectionNumber = usb.subdevice > 0 ? usb.subdevice : -1;
        mouse_ = &backend_.addMouse(identity);
        setHidBackend(&backend_);
    }

    // A request the host has written may still wait in the mouse's queue
    // (a real device has it once the write returns). The mouse takes every
    // queued report before it sees a descriptor closed, so once the host's
    // descriptors are closed and the mouse has let go of them all, it has
    // taken everything.
    ~SimulatedMouseSession()
    {
        const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
        while (mouse_->openConnectionCount() != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        setHidBackend(nullptr);
    }
    SimulatedMouseSession(const SimulatedMouseSession&) = delete;
    SimulatedMouseSession& operator=(const SimulatedMouseSession&) = delete;

private:
    static constexpr auto kDrainLimit = 5s;

    SimulatedHidBackend backend_;
    SimulatedMouse* mouse_ = nullptr;
};

void loadProfileStores(const std::filesystem::path& directory)
{
    for (auto [store, fileName] : {std::pair{&keyboardProfileStore(), kKeyboardProfileFileName},
                                   std::pair{&mouseProfileStore(), kMouseProfileFileName}}) {
        store->directory = directory;
        store->fileName = fileName;
        loadProfileStore(*store, fileName);
    }
}

// The front end's intent for one request; the members are quiet when it is called.
void writeRequest(const CliRequest& request, const std::optional<AssignmentRecord>& assignment,
                  FrontEndMembers& members)
{
    MouseFrontEnd& controls = members.controls;
    if (writeSettingRequest(request, controls)) {
        return;
    }
    switch (request.action) {
    case CliAction::Assign:
        if (assignment) {
            controls.assignButton(workingProfile(mouseProfileStore()), *assignment);
        }
        break;
    case CliAction::FactoryReset:
        controls.restoreFactorySettings();
        break;
    default:  // settings were written above; help, version, info and doctor send nothing
        break;
    }
}

// Connects, carries out the request through the channels and waits for the
// device logic to finish what it caused.
int runConnected(const CliRequest& request, const std::optional<AssignmentRecord>& assignment, const UsbInfo& configured,
                 std::ostream& out, std::ostream& err)
{
    FrontEndMembers members;
    MouseLogic logic;
    logic.onDeviceChange(false, L"");
    if (!waitForDeviceLogic(kDeviceLogicLimit)) {
        return fail(err, kExitUnavailable, "the mouse did not finish answering in time");
    }
    if (members.connectionState.current() != 1) {
        return fail(err, kExitUnavailable,
                    "mouse not found (" + describeConfiguredMouse(configured) +
                        "): is it plugged in, and may this user open its hidraw node?");
    }
    writeRequest(request, assignment, members);
    if (!waitForDeviceLogic(kDeviceLogicLimit)) {
        return fail(err, kExitUnavailable, "the mouse did not finish answering in time");
    }
    if (request.action == CliAction::Info) {
        const MouseInfo info = readMouseInfo(members);
        out << (request.json ? formatInfoJson(info) : formatInfoText(info));
    }
    // The page saves after every assignment. After a factory reset the store
    // was reset in memory; saving it keeps a later run from bringing back the
    // assignments the mouse no longer has.
    if (request.action == CliAction::Assign || request.action == CliAction::FactoryReset) {
        ProfileStore& store = mouseProfileStore();
        const std::filesystem::path path = profileFilePath(store, store.fileName);
        std::error_code error;
        std::filesystem::create_directories(store.directory, error);
        if (error) {
            return fail(err, kExitUnavailable, "could not create " + store.directory.string() + ": " + error.message());
        }
        // Another writer may have saved since this run read the file: the
        // change is made again on what the file holds now, under its lock.
        const auto change = [&](ProfileStore& latest) {
            if (assignment) {
                recordButtonAssignment(workingProfile(latest), *assignment);
            } else {
                resetProfileStore(latest);
            }
        };
        std::string failure;
        const bool saved = updateProfileStore(store, change, &failure);
        if (!store.keptAsideAs.empty()) {
            err << "mousectl: the unreadable profile " << path.string() << " was kept as "
                << store.keptAsideAs.string() << "\n";
            store.keptAsideAs.clear();
        }
        if (!saved) {
            return fail(err, kExitUnavailable, "could not write " + path.string() + ": " + failure);
        }
    }
    return kExitDone;
}

// Where the request's files are: one directory named by --dir, or the defaults.
std::optional<AppDirectories> directoriesOf(const CliRequest& request, const DefaultDirectories& defaults,
                                            std::ostream& err, int& status)
{
    if (request.directory) {
        std::error_code error;
        if (!std::filesystem::is_directory(*request.directory, error)) {
            status = fail(err, kExitBadArguments, "no directory " + request.directory->string());
            return std::nullopt;
        }
        return AppDirectories{*request.directory, *request.directory, false};
    }
    if (!defaults.found) {
        status = fail(err, kExitUnavailable, "resource package not found: " + defaults.searched);
    }
    return defaults.found;
}

// Reads config.xml; none, with the cause told, when it is missing or unreadable.
bool loadConfiguration(DeviceConfig& config, const std::filesystem::path& directory, std::ostream& err)
{
    const std::filesystem::path path = directory / kDeviceConfigFileName;
    pugi::xml_document document;
    std::string reason;
    switch (loadXmlFile(path, document, &reason)) {
    case XmlLoadResult::Missing:
        fail(err, kExitUnavailable, "no configuration file " + path.string() + " (it names the mouse to use)");
        return false;
    case XmlLoadResult::Unreadable:
        fail(err, kExitUnavailable, "cannot read the configuration file " + path.string() + ": " + reason);
        return false;
    case XmlLoadResult::Loaded:
        break;
    }
    loadDeviceConfig(config, directory);
    return true;
}

// Ends a run whose results went to `out`: a failed write there is a failure.
int finish(std::ostream& out, std::ostream& err, int status)
{
    errno = 0;
    out.flush();
    if (!out) {
        const int cause = errno;
        return fail(err, kExitUnavailable,
                    std::string("could not write standard output") +
                        (cause != 0 ? ": " + std::string(std::strerror(cause)) : std::string()));
    }
    return status;
}

// The status of the request carried out by the running mousecfg that owns
// the mouse, or none when the request is this process's to carry out.
std::optional<int> runOnOwner(const CliRequest& request, RunningMousecfg* running, std::ostream& out,
                              std::ostream& err)
{
    if (running == nullptr || request.action == CliAction::Doctor || (request.simulate && request.directory)) {
        return std::nullopt;
    }
    const std::optional<bool> simulated = running->simulated();
    if (!simulated || *simulated != request.simulate) {
        return std::nullopt;
    }
    if (request.directory) {
        return fail(err, kExitUnavailable,
                    "mousecfg is running and owns the mouse with its own files: run the command without --dir to "
                    "have it carried out there, or close mousecfg");
    }
    return running->carryOut(request, out, err);
}

int runRequest(const CliRequest& request, const DefaultDirectories& defaults, std::ostream& out, std::ostream& err,
               RunningMousecfg* running)
{
    if (const std::optional<int> status = runOnOwner(request, running, out, err)) {
        return *status;
    }
    int status = kExitDone;
    const std::optional<AppDirectories> directories = directoriesOf(request, defaults, err, status);
    if (!directories) {
        return status;
    }
    DeviceConfig config;
    if (!loadConfiguration(config, directories->resourceDir, err)) {
        return kExitUnavailable;
    }
    const UsbInfo configured = config.usbInfo.current();
    if (request.action == CliAction::Doctor) {
        std::optional<SimulatedMouseSession> simulated;
        if (request.simulate) {
            simulated.emplace(configured);
        }
        const DoctorReport report = diagnose(gatherDoctorFacts(configured, DoctorPlaces{}));
        out << report.text;
        return report.healthy ? kExitDone : kExitUnavailable;
    }

    std::optional<AssignmentRecord> assignment;
    if (request.action == CliAction::Assign) {
        MacroFile macro;
        if (request.assignment.kind == AssignmentKind::Macro) {
            MacroFileResult read = readMacroFile(request.assignment.argument, request.assignment.group);
            if (!read.ok) {
                return fail(err, kExitBadArguments, read.error);
            }
            macro = std::move(read.macro);
        }
        const AssignmentPlanResult planned = planAssignment(request.assignment, loadButtonNames(directories->resourceDir),
                                                            elementsOf(config.funcKeys), elementsOf(config.combKeys),
                                                            macro);
        if (!planned.assignment) {
            return fail(err, kExitBadArguments, planned.error);
        }
        assignment = planned.assignment;
    }
    loadProfileStores(directories->profileDir);

    std::optional<SimulatedMouseSession> simulated;
    if (request.simulate) {
        simulated.emplace(configured);
    }
    return runConnected(request, assignment, configured, out, err);
}

}  // namespace

DefaultDirectories findDefaultDirectories(const std::filesystem::path& executableDir,
                                          const std::filesystem::path& installedDataDir,
                                          const UserEnvironment& environment)
{
    DefaultDirectories defaults;
    defaults.found = resolveAppDirectories(executableDir, installedDataDir, environment);
    defaults.searched = "no \"" + std::string(kResourcePackageDirName) + "\" directory in " + executableDir.string() +
                        " or in " + installedDataDir.lexically_normal().string() + " (--dir names another)";
    return defaults;
}

int runMouseCtl(const std::vector<std::string>& arguments, const DefaultDirectories& defaults, std::ostream& out,
                std::ostream& err, RunningMousecfg* running)
{
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.request) {
        return fail(err, kExitBadArguments, parsed.error + " (mousectl help lists the commands)");
    }
    const CliRequest& request = *parsed.request;
    switch (request.action) {
    case CliAction::Help:
        out << usageText();
        return finish(out, err, kExitDone);
    case CliAction::Version:
        out << "mousectl " << MOUSECFG_VERSION << "\n";
        return finish(out, err, kExitDone);
    default:
        return finish(out, err, runRequest(request, defaults, out, err, running));
    }
}
