/*
 * Builds the toolkit application around the resource package and runs the main window, keeping
 * each object it makes as a member so the destructor can free them in a fixed order. prepare()
 * must run first: it opens the package, loads the UI definitions, the device configuration, both
 * profile stores and the translation, and registers the widget classes. claimInstance() then needs
 * application_ for its named string, and runMainWindow() hooks activation into the instance lock
 * when one exists. Each failure leaves a one-line reason in error_ for the caller to show.
 */
#include "app/Startup.h"

#include "app/SessionBus.h"
#include "app/SShellNotifyIcon.h"
#include "config/ProfileStore.h"
#include "config/ProgramName.h"
#include "config/UserSettings.h"
#include "toolkit/AppNamedIds.h"
#include "toolkit/ColorScheme.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/SApplication.h"
#include "toolkit/StandardWidgets.h"
#include "toolkit/TextUtil.h"
#include "toolkit/Translator.h"
#include "toolkit/XmlSource.h"
#include "ui/widgets/CoordButtonImage.h"
#include "ui/widgets/CustomWidgets.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <system_error>

namespace {

// Class name the toolkit application is created with in prepare().
constexpr wchar_t kHostClassName[] = L"UIHOST";
constexpr wchar_t kUiDefinitions[] = L"uidef:xml_init";

// path::string() gives the native narrow form, used to put directories into error_ text.
std::string pathText(const std::filesystem::path& path) { return path.string(); }

// The package's translation resource of a language.
std::wstring translationNameFor(InterfaceLanguage language)
{
    // Every language other than chinese maps to the English resource, so the result is always one
    // of the two names.
    return language == InterfaceLanguage::chinese ? L"lang_cn" : L"lang_en";
}

}  // namespace

AppStartup::AppStartup(AppDirectories directories, LocaleEnvironment locale)
    : directories_(std::move(directories)), locale_(std::move(locale))
{
}

// The resets run in this explicit order, not in reverse declaration order. The Qt translator goes
// before the application object, since a QTranslator removes itself from QCoreApplication when
// destroyed. The application goes before the translator manager and package it was handed.
AppStartup::~AppStartup()
{
    qtTranslation_.reset();
    application_.reset();
    translators_.reset();
    config_.reset();
    package_.reset();
    instance_.reset();
}

bool AppStartup::prepare()
{
    // The application is made first because every later step registers with it or loads through
    // it.
    application_ = std::make_unique<SApplication>(kHostClassName, &registerStandardWidgets);

    const std::filesystem::path packageDir = directories_.resourceDir / kResourcePackageDirName;
    package_ = std::make_shared<FileResourceProvider>();
    // When init() fails, prepare() returns with only application_ made. deviceConfig()
    // dereferences config_, so it must not be called after a false return.
    if (!package_->init(QString::fromStdString(packageDir.string()))) {
        error_ = "the resource package index uires.idx is missing in " + pathText(packageDir);
        return false;
    }
    // The named ids and the provider are registered before loadUiDefinitions, which reads from the
    // package through that provider.
    application_->registerNamedIds(appNamedIdTable());
    application_->addResourceProvider(package_);
    application_->setColorScheme(desktopColorScheme());
    if (!application_->loadUiDefinitions(kUiDefinitions)) {
        error_ = "the UI definitions \"UIDEF:XML_INIT\" cannot be loaded from " + pathText(packageDir);
        return false;
    }
    application_->applyThemePalette();
    application_->loadSystemResources();

    config_ = std::make_unique<DeviceConfig>();
    // The device configuration comes from resourceDir, not profileDir. Its language entry is read
    // later by installTranslation().
    loadDeviceConfig(*config_, directories_.resourceDir);

    // Only an installed copy gets its profile directory created. A creation error is ignored and
    // prepare() carries on.
    if (directories_.installed) {
        std::error_code ignored;
        std::filesystem::create_directories(directories_.profileDir, ignored);
    }
    // Each store's directory and file name are set before loadProfileStore reads it.
    ProfileStore& keyboard = keyboardProfileStore();
    keyboard.directory = directories_.profileDir;
    keyboard.fileName = kKeyboardProfileFileName;
    loadProfileStore(keyboard, kKeyboardProfileFileName);
    ProfileStore& mouse = mouseProfileStore();
    mouse.directory = directories_.profileDir;
    mouse.fileName = kMouseProfileFileName;
    loadProfileStore(mouse, kMouseProfileFileName);

    // Runs after config_ exists and the directories are known, since it reads config_->language
    // and the user settings in profileDir.
    installTranslation();

    application_->registerWindowClass<SShellNotifyIcon>();
    registerCustomWidgets(*application_);
    // The mouse picture reads its button map by a path relative to the
    // directory that holds "uires", which is not the executable's once installed.
    CoordButtonImage::setApplicationDirectory(directories_.resourceDir);
    return true;
}

void AppStartup::installTranslation()
{
    // The manager is handed to the application before any translator is installed into it.
    translators_ = std::make_shared<TranslatorManager>();
    application_->setTranslatorManager(translators_);
    // When tryAt returns null, chooseLanguage receives an empty string as the configured language.
    const std::wstring* configured = config_->language.tryAt(-1);
    const UserSettings settings = loadUserSettings(directories_.profileDir);
    languageChoice_ = chooseLanguage(settings.language, configured ? *configured : std::wstring(), locale_);
    // A non-empty unknownCode means the chosen source named a language that was not recognised.
    // The warning names the file it came from: the settings file in profileDir or the device
    // configuration in resourceDir. Startup continues.
    if (!languageChoice_.unknownCode.empty()) {
        const std::filesystem::path file = languageChoice_.source == LanguageSource::userSettings
                                               ? directories_.profileDir / kUserSettingsFileName
                                               : directories_.resourceDir / kDeviceConfigFileName;
        std::fprintf(stderr, "%s: %s names the unknown language \"%s\" (known: cn or zh for Chinese, en for English); "
                             "the window is in English\n",
                     programName().c_str(), file.c_str(), toQString(languageChoice_.unknownCode).toStdString().c_str());
    }
    // Qt's own translation is installed whether or not the package translation below loads.
    installQtTranslation(languageChoice_.language);
    const std::wstring name = translationNameFor(languageChoice_.language);
    XmlSource document;
    // A missing translation resource returns without setting error_, leaving installedTranslation_
    // empty.
    if (!application_->loadXml(L"translator:" + name, document)) {
        return;
    }
    auto translator = std::make_shared<Translator>();
    // Only a translator that parsed its document is installed, and only then is its name recorded.
    // So installedTranslation() is non-empty exactly when one is in use.
    if (translator->load(document.root())) {
        translators_->installTranslator(std::move(translator));
        installedTranslation_ = name;
    }
}

// Qt draws some windows itself (the file chooser, the fatal-error box); its
// own translation, where the system has it, speaks the same language.
void AppStartup::installQtTranslation(InterfaceLanguage language)
{
    // Only Chinese gets a Qt translation; every other language keeps Qt's built-in strings.
    if (language != InterfaceLanguage::chinese) {
        return;
    }
    auto translation = std::make_unique<QTranslator>();
    // Looks for a file such as qtbase_zh_CN.qm in Qt's translations directory. If loading or
    // installing fails, the unique_ptr frees the translator at the end of the function and
    // qtTranslation_ stays empty.
    if (translation->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translation.get())) {
        // Kept as a member because QCoreApplication holds only a pointer to an installed
        // translator.
        qtTranslation_ = std::move(translation);
    }
}

SingleInstance::Claim AppStartup::claimInstance()
{
    QString failure;
    const std::optional<std::filesystem::path> directory = instanceDirectory(failure);
    // When instanceDirectory cannot give a directory, it reports why in failure. instance_ then
    // stays null.
    if (!directory) {
        error_ = "single-instance check failed: " + failure.toStdString();
        return SingleInstance::Claim::Failed;
    }
    instance_ = std::make_unique<SingleInstance>(*directory);
    // Needs prepare() to have run, since application_ supplies named string 1 for the claim.
    const SingleInstance::Claim claim = instance_->claim(toQString(application_->namedString(1)));
    // Only Failed sets error_. HandedOver and Primary return silently, and the lock object stays
    // in instance_ whatever the result.
    if (claim == SingleInstance::Claim::Failed) {
        error_ = "single-instance check failed: " + instance_->failure().toStdString();
    }
    return claim;
}

// Faults of the resource package were printed on stderr as they were met;
// the window tells them once more, in one notice after it is shown, since
// the user sees a grey box where a picture should be.
void AppStartup::tellResourceProblems(CMainDlg& window)
{
    const std::vector<QString>& problems = application_->diagnostics();
    if (problems.empty()) {
        return;
    }
    constexpr std::size_t kShownLines = 8;
    QStringList lines;
    // Shows at most kShownLines entries. With 11 problems, lines holds the first 8 and then one
    // line saying 3 more.
    for (std::size_t i = 0; i < problems.size() && i < kShownLines; ++i) {
        lines << problems[i];
    }
    if (problems.size() > kShownLines) {
        lines << application_->translate(QStringLiteral("… and %1 more (see the terminal)"), QString())
                     .arg(problems.size() - kShownLines);
    }
    const QString text =
        application_->translate(QStringLiteral("Parts of the resource package could not be used; what they "
                                               "draw is shown as a grey box:\n%1"),
                                QString())
            .arg(lines.join(QLatin1Char('\n')));
    const QString caption = application_->translate(QStringLiteral("Resource package"), QString());
    // A zero timer opens the box on a later pass of the event loop, after the window is shown.
    // With the window as the timer's context, Qt drops the call if the window is destroyed first.
    // text and caption are copied into the lambda.
    QTimer::singleShot(0, &window, [&window, text, caption] {
        SMessageBox(&window, text.toStdWString(), caption.toStdWString(), MB_OK | MB_ICONWARNING);
    });
}

int AppStartup::runMainWindow(const CMainDlg::Options& options)
{
    // The window is a local, so it lives only for this call; the message loop runs inside it.
    CMainDlg window(options);
    // On failure the window's layout error text is appended to error_, and 1 is returned without
    // running the loop.
    if (!window.createWindow(QApplication::activeWindow())) {
        error_ = "the main layout \"LAYOUT:XML_MAINWND\" cannot be built:\n" + window.layoutErrorText().toStdString();
        return 1;
    }
    // WM_INITDIALOG is sent by hand after createWindow, before the session bus service, centring
    // and showing.
    window.sendMessage(WM_INITDIALOG, 0, 0);
    // The service gets a callback rather than a value, so takesChanges() is read each time the
    // service calls it.
    SessionBusService sessionBus(window.page(), directories_.resourceDir, options.simulatedMouse,
                                 [&window] { return window.takesChanges(); });
    sessionBus.registerOnSessionBus();
    window.centerWindow();
    window.showWindow(SW_SHOWNORMAL);
    tellResourceProblems(window);
    // instance_ is null when claimInstance() was not called or could not get a directory; then no
    // activation handler is set.
    if (instance_) {
        const QByteArray mark = toQString(window.instanceName()).toUtf8();
        // The window's instance name is copied in as UTF-8 bytes, so the handler holds no
        // reference to the window. A later activation applies the token, then activates the
        // windows carrying that mark.
        instance_->setActivationHandler([mark](const QString& token) {
            useActivationToken(token);
            activateMarkedWindows(mark);
        });
    }
    const int exitCode = application_->run(&window);
    // The handler is cleared once the loop has ended, so no activation runs afterwards.
    if (instance_) {
        instance_->setActivationHandler(nullptr);
    }
    // The loop may end with the window already destroyed; only a live window is destroyed here.
    if (window.isWindow()) {
        window.destroyWindow();
    }
    return exitCode;
}
