#include "config/AppDirectories.h"
#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/SimulatedMouseSession.h"
#include "app/Startup.h"
#include "toolkit/SApplication.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <optional>

#ifndef MOUSECFG_VERSION
#error "MOUSECFG_VERSION must be defined by the build"
#endif
#ifndef MOUSECFG_INSTALLED_DATA_DIR
#error "MOUSECFG_INSTALLED_DATA_DIR must be defined by the build"
#endif

#ifndef MOUSECFG_DESKTOP_FILE_NAME
#error "MOUSECFG_DESKTOP_FILE_NAME must be defined by the build"
#endif

namespace {

// A start from the desktop's menu has no terminal: the reason goes to a
// message box as well as to stderr. Qt's own box, since the toolkit and its
// resource package may be what failed. Its caption and first line are in
// the user's language once the translation is installed; the reason, which
// names files and system errors, is the same text as on stderr.
void reportFatalError(const std::string& error)
{
    std::fprintf(stderr, "mousecfg: %s\n", error.c_str());
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return;  // nobody would see the box
    }
    const auto translated = [](const QString& text) {
        const SApplication* app = SApplication::instance();
        return app != nullptr ? app->translate(text, QString()) : text;
    };
    QMessageBox::critical(nullptr, translated(QStringLiteral("Mouse configuration")),
                          translated(QStringLiteral("Mouse configuration cannot start:\n%1"))
                              .arg(QString::fromStdString(error)));
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLineOptions options = parseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!options.error.empty()) {
        std::fprintf(stderr, "mousecfg: %s (try --help)\n", options.error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(commandLineHelp("mousecfg").c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("mousecfg %s\n", MOUSECFG_VERSION);
        return 0;
    }
    if (options.trace) {
        setenv("MOUSECFG_TRACE", "1", 1);
    }

    if (const std::optional<std::string> problem = displayProblem(options.platform)) {
        std::fprintf(stderr, "mousecfg: %s\n", problem->c_str());
        return 1;
    }

    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mousecfg"));
    QApplication::setApplicationVersion(QStringLiteral(MOUSECFG_VERSION));
    // Ties the window to its launcher: the Wayland app id, and what the shell
    // matches against the desktop file's name.
    QGuiApplication::setDesktopFileName(QStringLiteral(MOUSECFG_DESKTOP_FILE_NAME));
    // Hidden in the tray, the window is the only one: its end is the application's end.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::filesystem::path executableDir = executableDirectory();
    const std::filesystem::path installedDataDir = executableDir / MOUSECFG_INSTALLED_DATA_DIR;
    const std::optional<AppDirectories> directories =
        resolveAppDirectories(executableDir, installedDataDir, currentUserEnvironment());
    if (!directories) {
        reportFatalError("resource package not found: no \"uires\" directory in " + executableDir.string() +
                         " or in " + installedDataDir.lexically_normal().string());
        return 1;
    }

    AppStartup startup(*directories);
    if (!startup.prepare()) {
        reportFatalError(startup.error());
        return 1;
    }
    switch (startup.claimInstance()) {
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Failed:
        reportFatalError(startup.error());
        return 1;
    case SingleInstance::Claim::Primary:
        break;
    }
    std::optional<SimulatedMouseSession> simulation;
    if (options.simulate) {
        simulation.emplace(startup.deviceConfig());
    }
    const int exitCode = startup.runMainWindow(CMainDlg::Options{.simulatedMouse = options.simulate, .trayHost = nullptr});
    if (!startup.error().empty()) {
        reportFatalError(startup.error());
    }
    return exitCode;
}
