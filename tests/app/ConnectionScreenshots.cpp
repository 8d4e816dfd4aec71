// Renders the main window in each connection state (no mouse, not permitted,
// reading, connected, not answering) and the keyboard's focus mark, into PNG
// files: connection_screenshots <output directory>.

#include "app/AppCommands.h"
#include "app/CMainDlg.h"
#include "app/Startup.h"
#include "app/TrayHostWatch.h"
#include "sim/SimulatedHidBackend.h"
#include "toolkit/SMessageBox.h"
#include "toolkit/SWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The identity given to each simulated mouse added below.
constexpr SimulatedMouseIdentity kMouse{.vendorId = 0x1A2B, .productId = 0x3C4D, .interfaceNumber = 1};

// Tells the window that no tray host exists, whatever desktop this runs under.
class NoTray : public TrayHostWatch {
public:
    bool available() const override { return false; }
};

// The simulated backend, but every device node is refused as to a user without the udev rule.
class RefusingBackend final : public HidBackend {
public:
    explicit RefusingBackend(HidBackend& inner) : inner_(inner) {}
    std::vector<std::wstring> listInterfacePaths() override { return inner_.listInterfacePaths(); }
    HidInterfaceQuery queryInterface(const std::wstring& path) override { return inner_.queryInterface(path); }
    // Every open fails with EACCES, while listing and queries still reach the inner backend. The
    // mouse is therefore found but cannot be opened.
    int openNode(const std::string&, HidNodeAccess) override
    {
        errno = EACCES;
        return -1;
    }
    int getFeatureReport(int fd, uint8_t* buffer, size_t length) override
    {
        return inner_.getFeatureReport(fd, buffer, length);
    }
    int setFeatureReport(int fd, const uint8_t* buffer, size_t length) override
    {
        return inner_.setFeatureReport(fd, buffer, length);
    }
    std::unique_ptr<HidNoticeSource> openNoticeSource() override { return inner_.openNoticeSource(); }

private:
    HidBackend& inner_;
};

// Runs the event loop for a fixed wall-clock time rather than until a condition, sleeping 2 ms
// between passes. Window timers and simulated replies fire meanwhile.
void runEventsFor(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
}

bool save(QWidget& widget, const QString& file)
{
    // ARGB32 filled with transparency, so any area the widget leaves unpainted comes out
    // transparent.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    const bool saved = image.save(file);
    // Reports each file on stdout; the result also feeds the exit status.
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// Opens the main window over `backend`, lets `settle` pass and renders it.
bool shoot(HidBackend& backend, std::chrono::milliseconds settle, const QString& file,
           const std::function<void(CMainDlg&)>& before = {})
{
    // The backend is installed before the window exists and removed only after it is gone.
    setHidBackend(&backend);
    bool saved = false;
    {
        // Scoped so the window is destroyed before the trailing events run and before the backend
        // is cleared.
        CMainDlg window(CMainDlg::Options{.trayHost = std::make_shared<NoTray>()});
        if (!window.createWindow()) {
            return false;
        }
        window.sendMessage(WM_INITDIALOG, 0, 0);
        window.showWindow(SW_SHOWNORMAL);
        runEventsFor(settle);
        if (before) {
            // Runs after the settle time and before the render, so any change it makes shows in
            // the image.
            before(window);
        }
        saved = save(window, file);
    }
    runEventsFor(100ms);
    setHidBackend(nullptr);
    return saved;
}

}  // namespace

// Takes exactly one argument. Exits 2 on wrong usage, 1 if startup fails or any image was not
// written, else 0.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: connection_screenshots <output directory>\n");
        return 2;
    }
    // Set before QApplication is constructed, since that is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // A portable copy: the source tree's package and the packaged config.xml.
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "mousecfg-connection-shots";
    // Clears an earlier run's directory first; otherwise creating the symlink or copying
    // config.xml would fail on the existing entries.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::filesystem::create_directory_symlink(MOUSECFG_SOURCE_DIR "/uires", directory / "uires");
    std::filesystem::copy_file(MOUSECFG_SOURCE_DIR "/packaging/config.xml", directory / "config.xml");
    // The same directory for both paths and false for installed, as a portable copy.
    AppStartup startup(AppDirectories{directory, directory, false});
    if (!startup.prepare()) {
        std::fprintf(stderr, "%s\n", startup.error().c_str());
        return 1;
    }

    bool ok = true;
    {
        SimulatedHidBackend empty;
        ok &= shoot(empty, 400ms, out.filePath(QStringLiteral("status_no_mouse.png")));
    }
    {
        SimulatedHidBackend present;
        present.addMouse(kMouse);
        RefusingBackend refusing(present);
        // The mouse is listed through the wrapper but can never be opened.
        ok &= shoot(refusing, 400ms, out.filePath(QStringLiteral("status_not_permitted.png")));
    }
    {
        SimulatedHidBackend slow;
        // Each reply takes 700 ms, so after 1500 ms the window is still reading.
        slow.addMouse(kMouse).setReplyLatency(700ms);
        ok &= shoot(slow, 1500ms, out.filePath(QStringLiteral("status_reading.png")));
    }
    {
        SimulatedHidBackend normal;
        normal.addMouse(kMouse);
        ok &= shoot(normal, 800ms, out.filePath(QStringLiteral("status_connected.png")));
    }
    {
        SimulatedHidBackend quiet;
        SimulatedMouse& mouse = quiet.addMouse(kMouse);
        // The mouse answers normally while the window connects, then goes silent before the mode
        // change. The 3500 ms wait gives the window time to notice no answer comes.
        ok &= shoot(quiet, 800ms, out.filePath(QStringLiteral("status_not_answering.png")), [&mouse](CMainDlg& window) {
            mouse.setSilent(true);
            // A change that asks for an answer: the mode switch reads the light back.
            window.sendMessage(WM_COMMAND, makeWParam(kCommandSelectModeFirst + 1, 0), 0);
            runEventsFor(3500ms);
        });
    }
    {
        SimulatedHidBackend normal;
        normal.addMouse(kMouse);
        ok &= shoot(normal, 800ms, out.filePath(QStringLiteral("focus_mark.png")), [](CMainDlg& window) {
            // Tab from the mode list to the next control, as the keyboard would.
            if (SWindow* restore = window.findChildByName(L"btn_mouse_restore_factory")) {
                window.activateWindow();
                restore->takeKeyboardFocus();
                runEventsFor(100ms);
            }
        });
        bool boxSaved = false;
        // shoot cleared the backend on return, so it is installed again for the owner window.
        setHidBackend(&normal);
        {
            CMainDlg owner(CMainDlg::Options{.trayHost = std::make_shared<NoTray>()});
            owner.createWindow();
            owner.sendMessage(WM_INITDIALOG, 0, 0);
            owner.showWindow(SW_SHOWNORMAL);
            runEventsFor(500ms);
            // The message box below runs modally and returns only once closed. The capture is
            // therefore queued beforehand, and it closes the box itself.
            QTimer::singleShot(300, [&boxSaved, &out] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    boxSaved = save(*box, out.filePath(QStringLiteral("focus_mark_restore_question.png")));
                    box->close();
                }
            });
            SMessageBox(&owner, L"All settings will be restored, are you sure you want to continue?", L"Warning",
                        MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
        }
        runEventsFor(100ms);
        setHidBackend(nullptr);
        // Stays false if no modal widget was active when the timer fired.
        ok &= boxSaved;
    }
    // Removes the temp copy whatever the outcome; the exit code is 0 only if every image was
    // written.
    std::filesystem::remove_all(directory);
    return ok ? 0 : 1;
}
