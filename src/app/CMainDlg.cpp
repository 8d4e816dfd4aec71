/*
 * The main window of the settings program. It routes window messages, hotplug notices, toolkit
 * button events and tray commands to the device logic and the settings page. It also turns the
 * connection, read-progress and silence values into the status line, the status dot, the version
 * text, the page's visibility and the tray tip. Initialisation order matters: the notice watch,
 * hook, minimise policy and page come first, then every listener is bound, and only then does the
 * first connection attempt start. showConnectionStatus is the hub: it sets status_, which
 * selectMode and updateTray read, and it starts or stops the silence probe. Losing a connection
 * that was seen closes the window unless a factory restore was pending.
 */
#include "app/CMainDlg.h"

#include "app/AppCommands.h"
#include "app/ConnectionStatus.h"
#include "app/SShellNotifyIcon.h"
#include "app/WindowActivation.h"
#include "frontend/MouseTables.h"
#include "hid/HidDiscovery.h"
#include "shape/ShapeHook.h"
#include "toolkit/SApplication.h"
#include "toolkit/SMenu.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"

#include <QGraphicsOpacityEffect>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <optional>
#include <vector>

namespace {

constexpr wchar_t kMoreMenu[] = L"smenuex:menu_more";
constexpr wchar_t kTrayIconName[] = L"tray_icon";
constexpr wchar_t kStatusLineName[] = L"text_connection";
constexpr wchar_t kVersionName[] = L"statever";
constexpr wchar_t kStatusDotName[] = L"sync_light_dat";
constexpr wchar_t kPageName[] = L"mouse_page";
constexpr wchar_t kPagePlaceholderName[] = L"page_placeholder";

// How often a mouse that stopped answering is asked again.
constexpr std::chrono::milliseconds kSilenceProbeInterval{4000};

// DPI of each level a stage can have.

QGraphicsOpacityEffect* makeFade()
{
    // A fresh effect on every call, passed to setGraphicsEffect in showPageFor; at 0.45 opacity
    // the disabled page still shows through.
    auto* fade = new QGraphicsOpacityEffect;
    fade->setOpacity(0.45);
    return fade;
}

template <class T>
const T* deliveredElement(const T* data, uint32_t length, uint32_t index)
{
    // Yields the element only when there is data and the index is in range, so length 3 with index
    // 3 gives null; the listeners treat null as no value.
    return data != nullptr && index < length ? &data[index] : nullptr;
}

}  // namespace

CMainDlg::CMainDlg(Options options) : SHostWnd(kLayoutName), options_(options)
{
    // With no application instance, the name stays empty and onInitDialog and onDestroy skip the
    // window property.
    if (const SApplication* app = SApplication::instance()) {
        instanceName_ = app->namedString(1);
    }
}

CMainDlg::~CMainDlg()
{
    // The hook is unregistered first, then the notifier is released before the notice source whose
    // descriptor it watches.
    unregisterHook(this);
    noticeWatch_.reset();
    notices_.reset();
}

bool CMainDlg::handleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result)
{
    // result is always 0; returning true ends the message here.
    result = 0;
    switch (msg) {
    case WM_INITDIALOG:
        onInitDialog();
        return true;
    case WM_CLOSE:
        destroyWindow();
        return true;
    case WM_DESTROY:
        onDestroy();
        return false;  // the toolkit's own handling follows
    case WM_DEVICECHANGE:
        // lParam carries the address of the header that readDeviceNotices built for this message.
        onDeviceBroadcast(wParam, reinterpret_cast<const DeviceBroadcast*>(lParam));
        return true;
    case WM_COMMAND:
        onCommand(wParam);
        return true;
    default:
        return false;
    }
}

void CMainDlg::onInitDialog()
{
    watchDeviceNotices();
    if (!instanceName_.empty()) {
        // The instance-named property is set to 1 here and cleared with an empty QVariant in
        // onDestroy.
        setProperty(toQString(instanceName_).toUtf8().constData(), 1);
    }
    registerHook(this, this);
    // A tray-host watch from the options takes precedence over the desktop one; the callback shows
    // the hidden-in-tray note box.
    minimise_ = std::make_unique<MinimisePolicy>(
        *this, options_.trayHost ? options_.trayHost : std::shared_ptr<TrayHostWatch>(makeDesktopTrayHostWatch()),
        [this] { tellHidingInTray(); });
    keepModalDialogsAbove(*this);
    page_.initPage(root(), this);
    // Bound before the first connection attempt, so that its result always
    // reaches the listener, whatever the notification worker's timing.
    connectionState_.bind(this, &CMainDlg::onConnectionChanged, false);
    versionText_.bind(this, &CMainDlg::onVersionChanged, false);
    tray_.mode().bind(this, &CMainDlg::onModeChanged, false);
    tray_.dpi().bind(this, &CMainDlg::onDpiChanged, false);
    connectionRead_.bind(this, &CMainDlg::onConnectionReadChanged, false);
    silence_.bind(this, &CMainDlg::onSilenceChanged, false);
    showConnectionStatus();
    // The first connection attempt runs last, once every listener is bound and the status line
    // already shows something.
    logic_.onDeviceChange(false, std::wstring());
}

void CMainDlg::onDestroy()
{
    if (!instanceName_.empty()) {
        setProperty(toQString(instanceName_).toUtf8().constData(), QVariant());
    }
    // Dropping the notifier first means no notices are dispatched while the window is being torn
    // down.
    noticeWatch_.reset();
    if (minimise_) {
        minimise_->forget();
    }
}

void CMainDlg::tellHidingInTray()
{
    SMessageBox(this, toWString(namedText(L"note_hidden_in_tray")), toWString(namedText(L"title")),
                MB_OK | MB_ICONINFORMATION);
}

void CMainDlg::watchDeviceNotices()
{
    notices_ = registerHidNotifications();
    // If registration fails, hotplug notices never arrive, but the window works otherwise.
    if (!notices_) {
        return;
    }
    noticeWatch_ = std::make_unique<QSocketNotifier>(notices_->fd(), QSocketNotifier::Read);
    QObject::connect(noticeWatch_.get(), &QSocketNotifier::activated, noticeWatch_.get(),
                     [this] { readDeviceNotices(); });
}

void CMainDlg::readDeviceNotices()
{
    // Each activation drains every pending notice; the loop ends when nextNotice returns none.
    while (notices_) {
        const std::optional<HidNotice> notice = notices_->nextNotice();
        if (!notice) {
            return;
        }
        // Each notice is sent as an interface-type WM_DEVICECHANGE, arrival or removal, so it
        // takes the same path as a system broadcast.
        const DeviceBroadcast header{DBT_DEVTYP_DEVICEINTERFACE, notice->path};
        sendMessage(WM_DEVICECHANGE, notice->arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                    reinterpret_cast<intptr_t>(&header));
    }
}

void CMainDlg::onDeviceBroadcast(uintptr_t event, const DeviceBroadcast* header)
{
    // Null headers and headers of any other device type are ignored.
    if (header == nullptr || header->deviceType != DBT_DEVTYP_DEVICEINTERFACE) {
        return;
    }
    if (event == DBT_DEVICEARRIVAL) {
        logic_.onDeviceChange(true, header->name);
    } else if (event == DBT_DEVICEREMOVECOMPLETE) {
        logic_.onDeviceChange(false, header->name);
    }
}

void CMainDlg::onCommand(uintptr_t wParam)
{
    // Only commands whose high word is 0 are taken.
    if (hiWord(wParam) != 0) {
        return;
    }
    const unsigned command = loWord(wParam);
    if (command == kCommandExit) {
        postMessage(WM_CLOSE);
    } else if (command >= kCommandSelectModeFirst && command < kCommandSelectModeFirst + kTrayModeCount) {
        selectMode(static_cast<int>(command - kCommandSelectModeFirst));
    }
}

void CMainDlg::onEvent(EventArgs* event)
{
    // The page gets the first chance at every event; here only command events from the four named
    // buttons are handled, and any other sender leaves handled false.
    if (page_.onEvent(event) || event->id != EventCmd::kEventId) {
        return;
    }
    const std::wstring& sender = event->nameFrom;
    if (sender == L"btn_more") {
        showMoreMenu();
    } else if (sender == L"btn_close") {
        destroyWindow();
    } else if (sender == L"btn_min") {
        if (minimise_) {
            minimise_->minimise();
        }
    } else if (sender == L"btn_max") {
        sendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    } else if (sender == L"btn_restore") {
        sendMessage(WM_SYSCOMMAND, SC_RESTORE);
    } else {
        return;
    }
    event->handled = true;
}

std::optional<QPoint> CMainDlg::moreMenuAnchor() const
{
    const SWindow* button = findChildById(kMoreButtonId, L"imgbtn");
    if (button == nullptr) {
        return std::nullopt;
    }
    // The anchor is one pixel below the button's bottom-left corner, in global coordinates.
    return button->mapToGlobal(button->rect().bottomLeft() + QPoint(0, 1));
}

void CMainDlg::showMoreMenu()
{
    const std::optional<QPoint> anchor = moreMenuAnchor();
    if (!anchor) {
        return;
    }
    SMenuEx menu;
    if (menu.loadMenu(kMoreMenu)) {
        menu.trackPopupMenu(0, anchor->x(), anchor->y(), this, 100);
    }
}

void CMainDlg::selectMode(int mode)
{
    // A mode is chosen only while the status accepts changes and the tray mode holds a current
    // value.
    if (!acceptsChanges(status_) || tray_.mode().tryAt(-1) == nullptr) {
        return;
    }
    tray_.chooseMode(mode);
    updateTray();
}

SShellNotifyIcon* CMainDlg::trayIcon() const { return findChildByName<SShellNotifyIcon>(kTrayIconName); }

bool CMainDlg::isConnected() const
{
    const int* state = connectionState_.tryAt(-1);
    // No current value counts as not connected.
    return state != nullptr && *state != 0;
}

void CMainDlg::onConnectionChanged(int, const int* data, uint32_t length, uint32_t, uint32_t index, uint32_t, int)
{
    const int* delivered = deliveredElement(data, length, index);
    // A missing delivery is read as state 0, which is closed.
    const int state = delivered ? *delivered : 0;
    // From now on, ConnectionFacts.reported is true.
    connectionReported_ = true;
    // A new connection is read from its first step, and answers until told otherwise.
    connectionRead_.storeCurrent(0);
    silence_.storeCurrent(0);
    showConnectionStatus();
    if (state != 0) {
        sawConnection_ = true;
        // The mouse that comes back reports the version it had, and an unchanged
        // value is not delivered again: show the one held since the line was cleared.
        if (const std::wstring* version = versionText_.tryAt(-1); version != nullptr && !version->empty()) {
            showVersion(*version);
        }
        return;
    }
    // A closed report before any connection was seen keeps the window open, as when no mouse is
    // present at start-up.
    if (!sawConnection_) {
        return;
    }
    sawConnection_ = false;
    FactoryRestoreShape& request = page_.factoryRestoreRequest();
    // A pending factory restore absorbs this one disconnection: the request is cleared and the
    // window stays open.
    if (const int* pending = request.tryAt(-1); pending != nullptr && *pending != 0) {
        request.storeCurrent(0);
        return;
    }
    destroyWindow();
}

void CMainDlg::onConnectionReadChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int)
{
    showConnectionStatus();
}

void CMainDlg::onSilenceChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int)
{
    showConnectionStatus();
}

void CMainDlg::followSilence(bool silent)
{
    // The probe lives only while the status is notAnswering; resetting it stops the timer.
    if (!silent) {
        silenceProbe_.reset();
        return;
    }
    if (silenceProbe_) {
        return;
    }
    // Only while the mouse is silent: the logic asks it for everything, and
    // the first answer brings the whole read.
    silenceProbe_ = std::make_unique<QTimer>();
    silenceProbe_->setInterval(kSilenceProbeInterval);
    QObject::connect(silenceProbe_.get(), &QTimer::timeout, silenceProbe_.get(), [this] {
        // Every tick (4 s) writes the read request into connectionRead_, and the logic then asks
        // the mouse again.
        connectionRead_.setCurrentValue(MouseLogic::kConnectionReadRequest, 0, false, true);
    });
    silenceProbe_->start();
}

void CMainDlg::onVersionChanged(int, const std::wstring* data, uint32_t length, uint32_t, uint32_t index, uint32_t,
                                int)
{
    const std::wstring* version = deliveredElement(data, length, index);
    // Versions that arrive while disconnected are dropped, so the line cleared by
    // showConnectionStatus stays empty.
    if (version == nullptr || !isConnected()) {
        return;
    }
    showVersion(*version);
}

void CMainDlg::showVersion(const std::wstring& version)
{
    SWindow* text = findChildByName(kVersionName, L"text");
    if (text == nullptr) {
        return;
    }
    std::wstring_view number = version;
    // The prefix is removed only when present; for example, the prefix followed by 1.05 is shown
    // through the translated "version: %1" as 1.05.
    if (number.starts_with(MouseLogic::kVersionTextPrefix)) {
        number.remove_prefix(std::wstring_view(MouseLogic::kVersionTextPrefix).size());
    }
    text->setWindowText(toWString(text->translate(QStringLiteral("version: %1")).arg(toQString(number))));
}

void CMainDlg::onModeChanged(int, const int*, uint32_t, uint32_t, uint32_t, uint32_t, int) { updateTray(); }

void CMainDlg::onDpiChanged(int, const DpiDat*, uint32_t, uint32_t, uint32_t, uint32_t, int) { updateTray(); }

QString CMainDlg::namedText(const wchar_t* stringName) const
{
    const SApplication* app = SApplication::instance();
    const std::optional<QString> text = app ? app->uiDefinitions().stringByName(toQString(stringName)) : std::nullopt;
    if (!text) {
        return QString();
    }
    return root() ? root()->translate(*text) : *text;
}

void CMainDlg::showConnectionStatus()
{
    const int* open = connectionState_.tryAt(-1);
    const int* stepsRead = connectionRead_.tryAt(-1);
    const int* silent = silence_.tryAt(-1);
    // Any missing value counts as false, or as 0 steps.
    const ConnectionFacts facts{.reported = connectionReported_,
                                .open = open != nullptr && *open != 0,
                                .stepsRead = stepsRead ? *stepsRead : 0,
                                .stepCount = MouseLogic::kConnectionReadSteps,
                                .silent = silent != nullptr && *silent != 0,
                                .simulated = options_.simulatedMouse};
    const std::optional<ConnectionStatus> openStatus = openMouseStatus(facts);
    // When openMouseStatus yields no status, the status is derived from the logic's last open
    // failure.
    const ConnectionStatus status = openStatus ? *openStatus : closedMouseStatus(logic_.lastOpenFailure());
    // The status is cached before the page and tray updates below, because selectMode, showPageFor
    // and updateTray all read it.
    status_ = status;
    QString text = namedText(connectionStatusStringName(status));
    if (status == ConnectionStatus::reading) {
        // The reading text takes steps read, with negative values shown as 0, and then the total
        // step count.
        text = text.arg(std::max(facts.stepsRead, 0)).arg(facts.stepCount);
    }
    const std::wstring colour = std::wstring(L"@color/") + connectionStatusColourName(status);
    if (SWindow* line = findChildByName(kStatusLineName, L"text")) {
        line->setWindowText(toWString(text));
        line->setAttribute(L"colorText", colour);
    }
    if (SWindow* dot = findChildByName(kStatusDotName)) {
        dot->setAttribute(L"colorBkgnd", colour);
    }
    // The version line is cleared whenever the mouse is not open; onConnectionChanged restores it
    // on reconnection.
    if (!facts.open) {
        if (SWindow* version = findChildByName(kVersionName, L"text")) {
            version->setWindowText(std::wstring());
        }
    }
    showPageFor(status);
    // This runs after status_ is set, since the probe and updateTray depend on the new status.
    followSilence(status == ConnectionStatus::notAnswering);
    updateTray();
}

void CMainDlg::showPageFor(ConnectionStatus status)
{
    // Values are the mouse's only once it has been read; a silent mouse keeps
    // showing what was read, but takes no changes.
    const bool read = acceptsChanges(status) || (status == ConnectionStatus::notAnswering && pageRead_);
    // pageRead_ stays true from the first change-accepting status until the mouse is absent,
    // forbidden or unopenable. For example, after a connection then silence, the page stays
    // visible but disabled; after an unplug, the placeholder shows instead.
    pageRead_ = pageRead_ || acceptsChanges(status);
    if (status == ConnectionStatus::absent || status == ConnectionStatus::noPermission ||
        status == ConnectionStatus::unopenable) {
        pageRead_ = false;
    }
    SWindow* page = findChildByName(kPageName);
    SWindow* placeholder = findChildByName(kPagePlaceholderName, L"text");
    if (page != nullptr) {
        page->setVisible(read);
        page->setEnabled(acceptsChanges(status));
        // Disabled, the page is faded: what it shows is not reaching the mouse.
        page->setGraphicsEffect(acceptsChanges(status) ? nullptr : makeFade());
    }
    if (placeholder != nullptr) {
        placeholder->setVisible(!read);
    }
}

void CMainDlg::updateTray()
{
    SShellNotifyIcon* tray = trayIcon();
    if (tray == nullptr) {
        return;
    }
    const int* mode = tray_.mode().tryAt(-1);
    const DpiDat* dpi = tray_.dpi().tryAt(-1);
    QString state;
    std::vector<int> checked;
    // Mode details appear only for a mode within [0, kTrayModeCount) while changes are accepted;
    // that mode's command is ticked in the tray menu.
    if (acceptsChanges(status_) && mode != nullptr && *mode >= 0 && *mode < kTrayModeCount) {
        checked.push_back(static_cast<int>(kCommandSelectModeFirst) + *mode);
        const std::optional<int> dpiValue = dpi != nullptr ? dpiValueOfLevel(dpi->level) : std::nullopt;
        state = namedText(L"tray_tip_mode").arg(*mode + 1);
        // The tip shows mode + 1 and the level's DPI, or "?" when there is no DPI value or the
        // level has none.
        state = state.arg(dpiValue ? QString::number(*dpiValue) : QStringLiteral("?"));
    } else {
        // Otherwise, no command is ticked and the tip shows the status text, with the same step
        // arguments while reading.
        state = namedText(connectionStatusStringName(status_));
        if (status_ == ConnectionStatus::reading) {
            const int* stepsRead = connectionRead_.tryAt(-1);
            state = state.arg(stepsRead ? std::max(*stepsRead, 0) : 0).arg(MouseLogic::kConnectionReadSteps);
        }
    }
    tray->setCheckedCommands(std::move(checked));
    const QString title = namedText(L"title");
    // The tip is the title and the state on two lines, or the state alone when there is no title
    // text.
    tray->setAttribute(L"tip", toWString(title.isEmpty() ? state : title + QLatin1Char('\n') + state));
}
