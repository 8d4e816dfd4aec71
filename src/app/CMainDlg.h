#pragma once

#include "app/ConnectionStatus.h"
#include "app/MinimisePolicy.h"
#include "mouse/MouseLogic.h"
#include "shape/Channels.h"
#include "toolkit/SHostWnd.h"
#include "frontend/MouseFrontEnd.h"
#include "ui/MouseUi.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HidNoticeSource;
class QSocketNotifier;
class QTimer;
class SShellNotifyIcon;

// The application's main window, built from "LAYOUT:XML_MAINWND". It owns the
// settings page controller and the device logic, forwards device arrivals and
// removals to the logic, shows the firmware version and the connection state,
// handles its caption buttons and its "more" menu, and closes the application
// when the mouse is unplugged (unless a confirmed factory restore is pending:
// the mouse then drops off the bus and comes back by itself).
//
// A start without the mouse keeps the window open: only a mouse that was
// connected while the window was open can close it by going away.
class CMainDlg : public SHostWnd {
public:
    static constexpr wchar_t kLayoutName[] = L"LAYOUT:XML_MAINWND";
    static constexpr int kMoreButtonId = 65537;

    struct Options {
        bool simulatedMouse = false;  // the status line says that the mouse is simulated
        std::shared_ptr<TrayHostWatch> trayHost;  // null: the desktop's own tray hosts
    };

    explicit CMainDlg(Options options);
    ~CMainDlg() override;

    // Name of the window property that marks this window for a later start.
    const std::wstring& instanceName() const { return instanceName_; }

    MouseUi& page() { return page_; }
    // Whether the mouse is connected, read and answering: changes reach it.
    bool takesChanges() const { return acceptsChanges(status_); }
    // Where the "more" menu opens: the bottom-left corner of "btn_more" on
    // the screen; none when the button is missing.
    std::optional<QPoint> moreMenuAnchor() const;
    SShellNotifyIcon* trayIcon() const;

protected:
    bool handleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;
    void onEvent(EventArgs* event) override;

private:
    void onInitDialog();
    void onDestroy();
    void onDeviceBroadcast(uintptr_t event, const DeviceBroadcast* header);
    void onCommand(uintptr_t wParam);
    void watchDeviceNotices();
    void readDeviceNotices();
    void showMoreMenu();
    void selectMode(int mode);
    void tellHidingInTray();

    // Listeners of the shared values, on this thread.
    void onConnectionChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int);
    void onVersionChanged(int, const std::wstring*, uint32_t, uint32_t, uint32_t, uint32_t, int);
    void onModeChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int);
    void onDpiChanged(int, const DpiDat*, uint32_t, uint32_t, uint32_t, uint32_t, int);
    void onConnectionReadChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int);
    void onSilenceChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int);

    bool isConnected() const;
    // Shows the connection as the values last delivered tell it.
    void showConnectionStatus();
    void showPageFor(ConnectionStatus status);
    // While the mouse does not answer: asks it again now and then.
    void followSilence(bool silent);
    void showVersion(const std::wstring& version);
    void updateTray();
    QString namedText(const wchar_t* stringName) const;

    MouseUi page_;
    MouseLogic logic_;
    ConnectionStateShape connectionState_;
    VersionTextShape versionText_;
    // The tray's own front end: it switches the mode, and its values show the mode and DPI.
    MouseFrontEnd tray_;
    ConnectionReadShape connectionRead_;
    DeviceSilenceShape silence_;

    Options options_;
    std::wstring instanceName_;
    bool sawConnection_ = false;
    bool connectionReported_ = false;
    bool pageRead_ = false;  // the page shows values read from the mouse
    std::unique_ptr<QTimer> silenceProbe_;
    ConnectionStatus status_ = ConnectionStatus::absent;
    std::unique_ptr<HidNoticeSource> notices_;
    std::unique_ptr<QSocketNotifier> noticeWatch_;
    std::unique_ptr<MinimisePolicy> minimise_;
};
