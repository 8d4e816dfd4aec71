/*
 * Turns calls on the session bus into mousectl command lines and carries them out on the window's
 * mouse. Each setter or assignment slot builds the argument list that mousectl would be given and
 * passes it to carryOut. carryOut parses it, checks through connected() that the mouse takes
 * changes, and writes settings through the service's own front end. Factory resets and button
 * assignments go through the page instead. A refused call answers with a D-Bus error reply rather
 * than a value. Nothing is exported until registerOnSessionBus succeeds, and the destructor undoes
 * only a registration that completed.
 */
#include "app/SessionBus.h"

#include "cli/Assignment.h"
#include "cli/ButtonNames.h"
#include "cli/CommandLine.h"
#include "cli/InfoReport.h"
#include "cli/MacroFile.h"
#include "cli/SettingRequest.h"
#include "hid/HidTrace.h"
#include "ui/MouseUi.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <utility>

namespace {

// The error name for every refused argument: a bad command line, a relative macro path, an
// unreadable macro file or an assignment that cannot be planned.
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr char kNotConnected[] = "org.mousecfg.Mouse1.Error.NotConnected";

// Copies a shape's contiguous elements into a vector. A null data pointer gives an empty vector
// whatever length() reports; data p with length 3 gives p[0], p[1], p[2].
template <class Shape>
std::vector<typename Shape::Element> elementsOf(const Shape& shape)
{
    const auto* first = shape.data();
    return first != nullptr ? std::vector<typename Shape::Element>(first, first + shape.length())
                            : std::vector<typename Shape::Element>();
}

// Uses QString::toStdString, so the result is UTF-8.
std::string text(const QString& value)
{
    return value.toStdString();
}

}  // namespace

SessionBusService::SessionBusService(MouseUi& page, std::filesystem::path resourceDir, bool simulated,
                                     std::function<bool()> mouseTakesChanges)
    : page_(page),
      resourceDir_(std::move(resourceDir)),
      simulated_(simulated),
      mouseTakesChanges_(std::move(mouseTakesChanges)),
      buttonNames_(loadButtonNames(resourceDir_))
{
}

SessionBusService::~SessionBusService()
{
    // registered_ is set only after both the object and the name were registered, so nothing is
    // unregistered after a failed or skipped registration.
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kSessionBusPath));
        bus.unregisterService(QString::fromLatin1(kSessionBusName));
    }
}

void SessionBusService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        hidTrace(L"session bus: none (%ls); mousectl talks to the mouse itself\n",
                 bus.lastError().message().toStdWString().c_str());
        return;
    }
    // Only Q_SCRIPTABLE slots and properties are exported: the public slots and the Simulated
    // property.
    if (!bus.registerObject(QString::fromLatin1(kSessionBusPath), this,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties)) {
        hidTrace(L"session bus: cannot export %hs\n", kSessionBusPath);
        return;
    }
    if (!bus.registerService(QString::fromLatin1(kSessionBusName))) {
        hidTrace(L"session bus: the name %hs is taken (%ls)\n", kSessionBusName,
                 bus.lastError().message().toStdWString().c_str());
        // Releases the object already exported, so a failed claim leaves nothing on the bus and
        // registered_ stays false.
        bus.unregisterObject(QString::fromLatin1(kSessionBusPath));
        return;
    }
    registered_ = true;
}

bool SessionBusService::connected()
{
    // What the window has not read, or cannot reach, is neither shown nor changed.
    if (mouseTakesChanges_()) {
        return true;
    }
    // Through QDBusContext this error becomes the reply, so the empty string that Info or InfoText
    // returns after a false result is not sent.
    sendErrorReply(QString::fromLatin1(kNotConnected),
                   QStringLiteral("the mouse is not connected to mousecfg, or its settings are still being read, "
                                  "or it is not answering"));
    return false;
}

QString SessionBusService::Info()
{
    return connected() ? QString::fromStdString(formatInfoJson(readMouseInfo(members_))) : QString();
}

QString SessionBusService::InfoText()
{
    return connected() ? QString::fromStdString(formatInfoText(readMouseInfo(members_))) : QString();
}

void SessionBusService::SetMode(int mode)
{
    carryOut({"set", "mode", std::to_string(mode)});
}

void SessionBusService::SetDpiStage(int stage)
{
    carryOut({"set", "dpi-stage", std::to_string(stage)});
}

void SessionBusService::SetDpiLevel(int level)
{
    carryOut({"set", "dpi-level", std::to_string(level)});
}

void SessionBusService::SetDpiColor(const QString& colour)
{
    carryOut({"set", "dpi-color", text(colour)});
}

void SessionBusService::SetEffect(int effect)
{
    carryOut({"set", "effect", std::to_string(effect)});
}

void SessionBusService::SetLight(const QStringList& settings)
{
    // Each list entry becomes one argument after "set light"; ["a", "b"] gives set light a b.
    std::vector<std::string> arguments{"set", "light"};
    for (const QString& setting : settings) {
        arguments.push_back(text(setting));
    }
    carryOut(arguments);
}

void SessionBusService::AssignKey(int button, const QString& key)
{
    carryOut({"assign", std::to_string(button), "key", text(key)});
}

void SessionBusService::AssignMacro(int button, const QString& file, const QString& group)
{
    // The caller's working directory is not this process's.
    if (!std::filesystem::path(text(file)).is_absolute()) {
        sendErrorReply(QString::fromLatin1(kInvalidArgs),
                       QStringLiteral("the macro file must be named by an absolute path: %1").arg(file));
        return;
    }
    std::vector<std::string> arguments{"assign", std::to_string(button), "macro", text(file)};
    if (!group.isEmpty()) {
        // The group is passed as "--group <name>" only when it is non-empty; an empty group adds
        // no option.
        arguments.insert(arguments.end(), {"--group", text(group)});
    }
    carryOut(arguments);
}

void SessionBusService::AssignFunctionKey(int button, const QString& entry)
{
    carryOut({"assign", std::to_string(button), "function", text(entry)});
}

void SessionBusService::AssignCombination(int button, const QString& entry)
{
    carryOut({"assign", std::to_string(button), "combo", text(entry)});
}

void SessionBusService::AssignDefault(int button)
{
    carryOut({"assign", std::to_string(button), "default"});
}

void SessionBusService::FactoryReset()
{
    carryOut({"factory-reset", "--yes"});
}

void SessionBusService::carryOut(const std::vector<std::string>& arguments)
{
    // Parsing comes before the connection check, so a malformed call is reported as InvalidArgs
    // even while the mouse is unavailable.
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.request) {
        sendErrorReply(QString::fromLatin1(kInvalidArgs), QString::fromStdString(parsed.error));
        return;
    }
    if (!connected()) {
        return;
    }
    const CliRequest& request = *parsed.request;
    // A front end of its own, so the page sees these changes as it sees the tray's.
    MouseFrontEnd& controls = members_.controls;
    // A true result means the request was a setting and has been written, so the switch below is
    // skipped.
    if (writeSettingRequest(request, controls)) {
        return;
    }
    switch (request.action) {
    case CliAction::FactoryReset:
        // The device is restored first and the page's profile is reset after it, so what the
        // window saves matches the restored mouse.
        controls.restoreFactorySettings();
        page_.resetProfile();
        break;
    case CliAction::Assign: {
        MacroFile macro;
        // Only a macro assignment reads a file. Other kinds pass an empty MacroFile to
        // planAssignment.
        if (request.assignment.kind == AssignmentKind::Macro) {
            MacroFileResult read = readMacroFile(request.assignment.argument, request.assignment.group);
            if (!read.ok) {
                sendErrorReply(QString::fromLatin1(kInvalidArgs), QString::fromStdString(read.error));
                return;
            }
            macro = std::move(read.macro);
        }
        // The plan is checked against the button names loaded from the resource directory and the
        // front end's function key and combination lists.
        const AssignmentPlanResult planned = planAssignment(request.assignment, buttonNames_,
                                                            elementsOf(members_.funcKeys), elementsOf(members_.combKeys),
                                                            macro);
        if (!planned.assignment) {
            sendErrorReply(QString::fromLatin1(kInvalidArgs), QString::fromStdString(planned.error));
            return;
        }
        // The page applies the assignment and records it, since only the window writes the
        // profile.
        page_.assignButton(*planned.assignment);
        break;
    }
    default:  // settings were written above; help, version, info and doctor send nothing
        break;
    }
}
