#include "app/MinimisePolicy.h"

MinimisePolicy::MinimisePolicy(QWidget& window, std::shared_ptr<TrayHostWatch> trayHost,
                               std::function<void()> tellHidingInTray)
    : window_(&window), trayHost_(std::move(trayHost)), tellHidingInTray_(std::move(tellHidingInTray))
{
    if (trayHost_) {
        trayHost_->setChangeHandler([this](bool available) { onTrayHostChanged(available); });
    }
}

void MinimisePolicy::minimise()
{
    if (!window_) {
        return;
    }
    if (!trayAvailable()) {
        window_->showMinimized();
        return;
    }
    if (!told_) {
        told_ = true;
        if (tellHidingInTray_) {
            tellHidingInTray_();
        }
        // The note is modal: the tray or the window may have gone meanwhile.
        if (!window_ || !trayAvailable()) {
            return;
        }
    }
    hiddenInTray_ = true;
    window_->hide();
}

void MinimisePolicy::onTrayHostChanged(bool available)
{
    if (available || !window_ || !hiddenInTray_) {
        return;
    }
    hiddenInTray_ = false;
    if (!window_->isVisible()) {
        // Hidden in a tray that no longer exists: the task bar is the only way back.
        window_->showMinimized();
    }
}

void MinimisePolicy::forget() { hiddenInTray_ = false; }
