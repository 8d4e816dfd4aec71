/*
 * Shows a tray icon for the host window through QSystemTrayIcon, set up by the layout's ico, tip,
 * menu and deficoidx attributes. Attributes can arrive before onCreated makes the QSystemTrayIcon,
 * so the setters store their values and push them to the icon only once it exists, and onCreated
 * applies them all. A left click is first offered to the host as kCallbackMessage and, unless the
 * host answers nonzero, shows or hides the window. The context menu, loaded from the named XML
 * resource, sends chosen items to the host as WM_COMMAND and marks the commands given to
 * setCheckedCommands.
 */
#include "app/SShellNotifyIcon.h"

#include "app/WindowActivation.h"

#include "toolkit/AttributeTable.h"
#include "toolkit/AttributeValue.h"
#include "toolkit/SApplication.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SMenu.h"
#include "toolkit/TextUtil.h"
#include "toolkit/XmlSource.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>
#include <string_view>

namespace {

constexpr wchar_t kFallbackIcon[] = L"ICON_LOGO";

// Splits on ';' and drops empty pieces: "a;;b;" gives "a" and "b". The loop runs while start
// equals the size so the last piece is taken; start then passes the size and the loop ends.
std::vector<std::wstring> splitIconNames(const std::wstring& value)
{
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = std::min(value.find(L';', start), value.size());
        if (end > start) {
            names.push_back(value.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// The root element of the menu resource chooses the menu class; any other root gives none, and
// loadTrayMenu then builds no menu.
SShellNotifyIcon::MenuKind menuKindOfRoot(std::string_view root)
{
    if (root == "menu") {
        return SShellNotifyIcon::MenuKind::classic;
    }
    if (root == "menuRoot" || root == "menuItem") {
        return SShellNotifyIcon::MenuKind::extended;
    }
    return SShellNotifyIcon::MenuKind::none;
}

}  // namespace

struct ShellNotifyIconAttributes {
    static AttrResult ico(SShellNotifyIcon& w, const std::wstring& value, bool)
    {
        const SApplication* app = SApplication::instance();
        // Icons that fail to load are skipped, so deficoidx counts only the icons that loaded.
        w.icons_.clear();
        for (const std::wstring& name : splitIconNames(value)) {
            QIcon icon = app ? app->loadIcon(name) : QIcon();
            if (!icon.isNull()) {
                w.icons_.push_back(std::move(icon));
            }
        }
        w.updateShownIcon();
        return AttrResult::Applied;
    }
    static AttrResult tip(SShellNotifyIcon& w, const std::wstring& value, bool)
    {
        // An empty tip leaves the previous tip in place.
        if (!value.empty()) {
            w.setTip(value);
        }
        return AttrResult::Applied;
    }
    static AttrResult menu(SShellNotifyIcon& w, const std::wstring& value, bool)
    {
        w.setMenuResource(value);
        return AttrResult::Applied;
    }
    static AttrResult deficoidx(SShellNotifyIcon& w, const std::wstring& value, bool)
    {
        // An out-of-range index is kept here; shownIcon falls back to icon 0 meanwhile, and
        // onCreated resets it to 0.
        w.defaultIconIndex_ = attrToInt(value);
        w.updateShownIcon();
        return AttrResult::Applied;
    }
};

namespace {

const AttributeRow<SShellNotifyIcon> kShellNotifyIconAttributes[] = {
    {L"ico", &ShellNotifyIconAttributes::ico},
    {L"tip", &ShellNotifyIconAttributes::tip},
    {L"menu", &ShellNotifyIconAttributes::menu},
    {L"deficoidx", &ShellNotifyIconAttributes::deficoidx},
};

}  // namespace

SShellNotifyIcon::SShellNotifyIcon(QWidget* parent) : SWindow(parent)
{
    // A zero-size widget: the visible part lives in the tray, not in the layout.
    setFixedSize(0, 0);
}

SShellNotifyIcon::~SShellNotifyIcon()
{
    if (trayIcon_) {
        trayIcon_->hide();
    }
}

AttrResult SShellNotifyIcon::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    // Names not in the table go on to SWindow's own handling.
    if (const auto result = applyAttribute(kShellNotifyIconAttributes, *this, name, value, loading)) {
        return *result;
    }
    return SWindow::setAttribute(name, value, loading);
}

void SShellNotifyIcon::onCreated()
{
    setVisible(false);
    // A bad deficoidx becomes 0; with no icons at all it also becomes 0 and shownIcon uses the
    // fallback logo.
    if (defaultIconIndex_ < 0 || static_cast<size_t>(defaultIconIndex_) >= icons_.size()) {
        defaultIconIndex_ = 0;
    }
    trayIcon_ = std::make_unique<QSystemTrayIcon>();
    trayIcon_->setIcon(shownIcon());
    trayIcon_->setToolTip(toQString(tip_));
    // The connection's context is trayIcon_, so it ends with the icon. Trigger and Context are
    // turned into the button-down messages onIconMouseMessage expects; other activation reasons,
    // such as a double or middle click, are dropped.
    QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, trayIcon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             onIconMouseMessage(WM_LBUTTONDOWN);
                         } else if (reason == QSystemTrayIcon::Context) {
                             onIconMouseMessage(WM_RBUTTONDOWN);
                         }
                     });
    // installContextMenu sets the menu on trayIcon_, so it has to run after the icon exists.
    installContextMenu();
    trayIcon_->show();
}

QIcon SShellNotifyIcon::shownIcon() const
{
    if (!icons_.empty()) {
        const size_t index = defaultIconIndex_ >= 0 && static_cast<size_t>(defaultIconIndex_) < icons_.size()
                                 ? static_cast<size_t>(defaultIconIndex_)
                                 : 0;
        return icons_[index];
    }
    const SApplication* app = SApplication::instance();
    // With no loaded icons the icon named by kFallbackIcon is shown.
    return app ? app->loadIcon(kFallbackIcon) : QIcon();
}

// The icon counts as added only while it is shown.
bool SShellNotifyIcon::isIconAdded() const { return trayIcon_ && trayIcon_->isVisible(); }

void SShellNotifyIcon::updateShownIcon()
{
    if (trayIcon_) {
        trayIcon_->setIcon(shownIcon());
    }
}

void SShellNotifyIcon::setTip(const std::wstring& tip)
{
    tip_ = tip;
    if (trayIcon_) {
        trayIcon_->setToolTip(toQString(tip_));
    }
}

void SShellNotifyIcon::setMenuResource(const std::wstring& name)
{
    menuName_ = name;
    menuKind_ = MenuKind::none;
    const SApplication* app = SApplication::instance();
    XmlSource source;
    // The resource is parsed here only to learn its root; the menu itself is built anew by each
    // loadTrayMenu call. A resource that does not load leaves the kind as none.
    if (app && app->loadXml(name, source)) {
        menuKind_ = menuKindOfRoot(source.root().name());
    }
}

std::unique_ptr<SMenuBase> SShellNotifyIcon::loadTrayMenu() const
{
    std::unique_ptr<SMenuBase> menu;
    switch (menuKind_) {
    case MenuKind::classic:
        menu = std::make_unique<SMenu>();
        break;
    case MenuKind::extended:
        menu = std::make_unique<SMenuEx>();
        break;
    case MenuKind::none:
        return nullptr;
    }
    if (!menu->loadMenu(menuName_)) {
        return nullptr;
    }
    // Only the menu's top-level actions get checkmarks; actions inside submenus are not visited.
    applyCheckedCommands(*menu->qmenu());
    return menu;
}

void SShellNotifyIcon::applyCheckedCommands(QMenu& menu) const
{
    for (QAction* action : menu.actions()) {
        if (!action->data().isValid()) {
            continue;
        }
        // An action's data holds its command id; it is checked when that id is in
        // checkedCommands_.
        const bool checked = std::find(checkedCommands_.begin(), checkedCommands_.end(), action->data().toInt()) !=
                             checkedCommands_.end();
        // Actions neither checkable nor listed are left alone; a checkable action that is not
        // listed is unchecked.
        if (checked || action->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
    }
}

void SShellNotifyIcon::setCheckedCommands(std::vector<int> commands)
{
    checkedCommands_ = std::move(commands);
    // Before the menu exists the list is only stored; aboutToShow applies it again on each
    // opening.
    if (contextMenu_) {
        applyCheckedCommands(*contextMenu_->qmenu());
    }
}

void SShellNotifyIcon::installContextMenu()
{
    // The tray host shows the menu itself: an XEmbed tray through Qt's popup,
    // a StatusNotifier host through its own menu over D-Bus.
    contextMenu_ = loadTrayMenu();
    if (!contextMenu_ || !trayIcon_) {
        return;
    }
    QMenu* menu = contextMenu_->qmenu();
    // Both connections use the menu as context, so they end with it; contextMenu_ owns the menu
    // and keeps it alive.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { applyCheckedCommands(*menu); });
    QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* action) {
        SHostWnd* host = hostWindow();
        if (host == nullptr || !action->data().isValid()) {
            return;
        }
        // Actions without data carry no command; the id goes in the low word of wParam, as a menu
        // command.
        host->sendMessage(WM_COMMAND, makeWParam(static_cast<unsigned>(action->data().toInt()), 0), 0);
    });
    trayIcon_->setContextMenu(menu);
}

void SShellNotifyIcon::onIconMouseMessage(unsigned mouseMessage)
{
    SHostWnd* host = hostWindow();
    // A nonzero reply means the host handled the click; otherwise a left click shows or hides the
    // window, and a right click does nothing more here.
    if (host && host->sendMessage(kCallbackMessage, kIconId, static_cast<intptr_t>(mouseMessage)) != 0) {
        return;
    }
    if (mouseMessage == WM_LBUTTONDOWN) {
        toggleHost();
    }
}

void SShellNotifyIcon::toggleHost()
{
    SHostWnd* host = hostWindow();
    if (!host || !host->isWindow()) {
        return;
    }
    // While a dialog is open the window stays: the click brings the dialog forward.
    if (host->isVisible() && !host->isMinimized() && QApplication::activeModalWidget() == nullptr) {
        host->showWindow(SW_HIDE);
        return;
    }
    bringWindowForward(*host);
}
