/*
 * Holds the toolkit's process-wide state: one current instance, the tag-to-factory registry for
 * widgets, and an ordered list of resource providers with the built-in system package as the
 * fallback. It also keeps the skin pool, the UI definitions, diagnostics, translation and the list
 * of host windows. Each resource lookup parses "type:name" and asks the packages in the order they
 * were added before the system provider; loadXml, loadIcon and the definitions are built on
 * readResource. The constructor adds the placeholder skin and runs the registrar, so both are
 * ready before any layout. run enters Qt's event loop with a main window whose destruction quits
 * it.
 */
#include "toolkit/SApplication.h"

#include "config/ProgramName.h"

#include "toolkit/Accessible.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"
#include "toolkit/ThemePalette.h"
#include "toolkit/XmlSource.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

// Outside any namespace, as Qt's resource initialiser requires.
static void initSystemResources() { Q_INIT_RESOURCE(sysres); }

namespace {

// The root of the built-in package inside Qt's resources.
const QString kSystemResourceRoot = QStringLiteral(":/mousecfg/sysres");

// The system skins' table inside the built-in resources.
constexpr wchar_t kSystemSkinTable[] = L"values:sysskin";

}  // namespace

SApplication* SApplication::instance_ = nullptr;

SApplication::SApplication(std::wstring hostClassName, Registrar registrar) : hostClassName_(std::move(hostClassName))
{
    // The most recently constructed application becomes the current one; the destructor clears it
    // only while it is still current.
    instance_ = this;
    installToolkitAccessibility();
    // Added before the registrar runs, so checkSkinName can always fall back to it.
    skinPool_.add(kPlaceholderSkinName,
                  std::make_shared<ColorSkin>(std::vector<QColor>{QColor(0xC8, 0xC8, 0xC8)}, 0, QColor(0xD0, 0x20, 0x20)));
    if (registrar) {
        registrar(*this);
    }
}

SApplication::~SApplication()
{
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

SApplication* SApplication::instance() { return instance_; }

bool SApplication::registerWindowClass(const std::wstring& tag, WindowFactory factory)
{
    if (tag.empty() || !factory) {
        return false;
    }
    // emplace does not overwrite: registering the same tag again returns false and keeps the first
    // factory. Tags are compared exactly, case included.
    return classes_.emplace(tag, std::move(factory)).second;
}

bool SApplication::isWindowClassRegistered(std::wstring_view tag) const
{
    return classes_.find(std::wstring(tag)) != classes_.end();
}

SWindow* SApplication::createWindowByTag(std::wstring_view tag, QWidget* parent) const
{
    const auto it = classes_.find(std::wstring(tag));
    // Null for an unknown tag.
    return it == classes_.end() ? nullptr : it->second(parent);
}

void SApplication::addResourceProvider(std::shared_ptr<IResProvider> provider)
{
    if (provider) {
        providers_.push_back(std::move(provider));
    }
}

bool SApplication::removeResourceProvider(const IResProvider* provider)
{
    // Matched by raw pointer; only the first match is removed.
    const auto it = std::find_if(providers_.begin(), providers_.end(),
                                 [provider](const auto& p) { return p.get() == provider; });
    if (it == providers_.end()) {
        return false;
    }
    providers_.erase(it);
    return true;
}

bool SApplication::loadSystemResources()
{
    // Registers the compiled-in resources with Qt before they are read.
    initSystemResources();
    auto provider = std::make_shared<FileResourceProvider>();
    if (!provider->init(kSystemResourceRoot)) {
        return false;
    }
    // Set before the table is read, because loadXml resolves names through firstProvider, which
    // consults systemProvider_. It stays set even when the table then fails.
    systemProvider_ = provider;
    XmlSource table;
    if (!loadXml(kSystemSkinTable, table)) {
        diagnostics_.push_back(table.error());
        return false;
    }
    // The skin table's problems are appended to diagnostics_.
    UiDefinitions::loadSkinTable(*this, table, diagnostics_);
    return true;
}

namespace {

// The provider that holds `name`: the packages in the order added, then the system resources.
const IResProvider* firstProvider(const std::vector<std::shared_ptr<IResProvider>>& providers,
                                  const IResProvider* system, const ResourceName& name)
{
    // An earlier package shadows later ones and the system package for the same name.
    for (const auto& p : providers) {
        if (p->hasResource(name.type, name.name)) {
            return p.get();
        }
    }
    if (system && system->hasResource(name.type, name.name)) {
        return system;
    }
    return nullptr;
}

}  // namespace

bool SApplication::hasResource(std::wstring_view resourceName) const
{
    const auto name = parseResourceName(resourceName);
    // A name that is not "type:name" is never found.
    return name && firstProvider(providers_, systemProvider_.get(), *name) != nullptr;
}

std::optional<QByteArray> SApplication::readResource(std::wstring_view resourceName, QString* failure) const
{
    const auto name = parseResourceName(resourceName);
    const IResProvider* p = name ? firstProvider(providers_, systemProvider_.get(), *name) : nullptr;
    if (p == nullptr) {
        if (failure != nullptr) {
            *failure = QStringLiteral("no such resource in the package");
        }
        return std::nullopt;
    }
    // The provider fills `failure` itself when its own read fails.
    return p->readResource(name->type, name->name, failure);
}

QString SApplication::resourceLocation(std::wstring_view resourceName) const
{
    const auto name = parseResourceName(resourceName);
    if (!name) {
        return QString();
    }
    const IResProvider* p = firstProvider(providers_, systemProvider_.get(), *name);
    return p ? p->location(name->type, name->name) : QString();
}

std::vector<std::wstring> SApplication::resourceNamesOfType(std::wstring_view type) const
{
    std::vector<std::wstring> names;
    // Lists only the added packages, not the system provider; the same name can appear once for
    // each package that lists it.
    for (const auto& p : providers_) {
        for (std::wstring& n : p->namesOfType(type)) {
            names.push_back(std::move(n));
        }
    }
    return names;
}

bool SApplication::loadXml(std::wstring_view resourceName, XmlSource& out) const
{
    QString failure;
    const auto data = readResource(resourceName, &failure);
    // Messages use the file path when there is one and otherwise the resource name as written.
    QString label = resourceLocation(resourceName);
    if (label.isEmpty()) {
        label = toQString(resourceName);
    }
    if (!data) {
        out.setReadFailure(label, failure);
        return false;
    }
    return out.parse(*data, label);
}

QIcon SApplication::loadIcon(std::wstring_view name) const
{
    std::wstring resource(name);
    // A bare name is given the ICON type, so "app" becomes "ICON:app"; a name that already parses
    // is used as it is.
    if (!parseResourceName(resource)) {
        resource = L"ICON:" + resource;
    }
    const auto data = readResource(resource);
    if (!data) {
        return QIcon();
    }
    const auto skin = ImageSkin::fromData(*data, ImageSkin::Options{});
    if (!skin) {
        return QIcon();
    }
    // Drawn at several sizes so that the icon stays sharp wherever it shows.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Each size draws frame 0 of the skin over the whole square.
        skin->draw(painter, QRectF(0, 0, size, size), 0);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

bool SApplication::loadUiDefinitions(std::wstring_view resourceName)
{
    // The count before loading, so only the messages this load adds are printed.
    const std::size_t known = diagnostics_.size();
    const bool loaded = uiDefinitions_.load(*this, resourceName, diagnostics_);
    for (std::size_t i = known; i < diagnostics_.size(); ++i) {
        std::fprintf(stderr, "%s: %s\n", programName().c_str(), qPrintable(diagnostics_[i]));
    }
    return loaded;
}

void SApplication::noteResourceProblem(const QString& text)
{
    diagnostics_.push_back(text);
    std::fprintf(stderr, "%s: %s\n", programName().c_str(), qPrintable(text));
}

void SApplication::applyThemePalette() const
{
    // The definitions' palette is built on top of the current one and applied application-wide.
    QApplication::setPalette(themePalette(uiDefinitions_, QApplication::palette()));
}

void SApplication::setTranslatorManager(std::shared_ptr<TranslatorManager> manager)
{
    if (translatorManager_) {
        // Detaches from the old manager so that it stops calling back into this application.
        translatorManager_->setChangeListener(nullptr);
    }
    translatorManager_ = std::move(manager);
    if (translatorManager_) {
        translatorManager_->setChangeListener([this] { retranslateHosts(); });
    }
    // Runs even when the manager is cleared, so hosts then show their untranslated source text.
    retranslateHosts();
}

QString SApplication::translate(const QString& source, const QString& context) const
{
    // Without a manager the source text comes back unchanged.
    return translatorManager_ ? translatorManager_->translate(source, context) : source;
}

std::wstring SApplication::translate(std::wstring_view source, std::wstring_view context) const
{
    return toWString(translate(toQString(source), toQString(context)));
}

void SApplication::retranslateHosts()
{
    for (SHostWnd* host : hosts_) {
        host->retranslate();
    }
}

void SApplication::addHost(SHostWnd* host) { hosts_.push_back(host); }

void SApplication::removeHost(SHostWnd* host)
{
    // Removes every copy of the host; clearing mainWindow_ means a later hostDestroyed for it no
    // longer quits the loop.
    hosts_.erase(std::remove(hosts_.begin(), hosts_.end(), host), hosts_.end());
    if (mainWindow_ == host) {
        mainWindow_ = nullptr;
    }
}

int SApplication::run(SHostWnd* mainWindow)
{
    mainWindow_ = mainWindow;
    exitCode_ = 0;
    // Without a main window that is a window, the event loop is never entered and the result is 0.
    if (!mainWindow || !mainWindow->isWindow()) {
        mainWindow_ = nullptr;
        return exitCode_;
    }
    // Returns exec's own code; exitCode_ only remembers the code for a quit caused by destroying
    // the main window.
    const int code = QApplication::exec();
    mainWindow_ = nullptr;
    return code;
}

void SApplication::postQuitMessage(int exitCode)
{
    exitCode_ = exitCode;
    // Ends the running exec with this code.
    QCoreApplication::exit(exitCode);
}

void SApplication::hostDestroyed(SHostWnd* host)
{
    if (host == mainWindow_) {
        mainWindow_ = nullptr;
        // Destroying the main window quits with the last code recorded: 0 from run unless
        // postQuitMessage set another.
        postQuitMessage(exitCode_);
    }
}
