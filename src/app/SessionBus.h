#pragma once

#include "cli/FrontEndMembers.h"

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class MouseUi;

// Where a running mousecfg offers its mouse on the session bus, with the
// interface org.mousecfg.Mouse1 (documented in docs/dbus/org.mousecfg.Mouse1.xml).
inline constexpr char kSessionBusName[] = "org.mousecfg.mousecfg";
inline constexpr char kSessionBusPath[] = "/org/mousecfg/Mouse";

// The session interface of the window: what mousectl does, carried out on
// the mouse the window owns through a front end of its own (the page shows
// each change as it shows the tray's) and, for assignments, through the page,
// which records and saves them: only the window writes the profile. Calls
// arrive on the UI thread; writes are queued to the device logic, reads
// answer from the values the window holds, so no call waits for the mouse.
class SessionBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mousecfg.Mouse1")
    Q_PROPERTY(bool Simulated READ simulated CONSTANT)

public:
    // `mouseTakesChanges` tells whether the window's mouse is connected, read
    // and answering, as the window's status line shows it.
    SessionBusService(MouseUi& page, std::filesystem::path resourceDir, bool simulated,
                      std::function<bool()> mouseTakesChanges);
    ~SessionBusService() override;

    // Claims the well-known name and exports the object. Without a session
    // bus, or with the name taken, mousecfg runs without it (one trace line).
    void registerOnSessionBus();

    bool simulated() const { return simulated_; }

public Q_SLOTS:
    Q_SCRIPTABLE QString Info();
    Q_SCRIPTABLE QString InfoText();
    Q_SCRIPTABLE void SetMode(int mode);
    Q_SCRIPTABLE void SetDpiStage(int stage);
    Q_SCRIPTABLE void SetDpiLevel(int level);
    Q_SCRIPTABLE void SetDpiColor(const QString& colour);
    Q_SCRIPTABLE void SetEffect(int effect);
    Q_SCRIPTABLE void SetLight(const QStringList& settings);
    Q_SCRIPTABLE void AssignKey(int button, const QString& key);
    Q_SCRIPTABLE void AssignMacro(int button, const QString& file, const QString& group);
    Q_SCRIPTABLE void AssignFunctionKey(int button, const QString& entry);
    Q_SCRIPTABLE void AssignCombination(int button, const QString& entry);
    Q_SCRIPTABLE void AssignDefault(int button);
    Q_SCRIPTABLE void FactoryReset();

private:
    // Checks `arguments` as mousectl's command line and carries the request
    // out; a refused request becomes the call's error reply.
    void carryOut(const std::vector<std::string>& arguments);
    bool connected();

    MouseUi& page_;
    std::filesystem::path resourceDir_;
    bool simulated_ = false;
    std::function<bool()> mouseTakesChanges_;
    bool registered_ = false;
    FrontEndMembers members_;
    std::map<int, std::wstring> buttonNames_;
};
