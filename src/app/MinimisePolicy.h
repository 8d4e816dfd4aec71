#pragma once

#include "app/TrayHostWatch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// Where the main window goes when the user minimises it: into the tray while
// a tray host shows the icon, else to the task bar as any window does. A
// window hidden in the tray goes to the task bar when the tray host goes
// away, so it is never left without a way back. The first time in a run that
// the window goes into the tray, `tellHidingInTray` runs first (the window
// says where it went).
class MinimisePolicy {
public:
    MinimisePolicy(QWidget& window, std::shared_ptr<TrayHostWatch> trayHost, std::function<void()> tellHidingInTray);
    MinimisePolicy(const MinimisePolicy&) = delete;
    MinimisePolicy& operator=(const MinimisePolicy&) = delete;

    void minimise();
    // The window has gone for good (destroyed): a tray host going away no longer shows it.
    void forget();
    bool trayAvailable() const { return trayHost_ && trayHost_->available(); }

private:
    void onTrayHostChanged(bool available);

    QPointer<QWidget> window_;
    std::shared_ptr<TrayHostWatch> trayHost_;
    std::function<void()> tellHidingInTray_;
    bool hiddenInTray_ = false;
    bool told_ = false;
};
