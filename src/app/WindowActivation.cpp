/*
 * Brings a window back on request and keeps any modal dialog that blocks it on top.
 * bringWindowForward does this once. keepModalDialogsAbove installs a filter that raises the
 * dialog again each time the window is shown, activated or changes state.
 */
#include "app/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The modal dialog that blocks `window`, if any.
QWidget* blockingDialog(const QWidget& window)
{
    QWidget* dialog = QApplication::activeModalWidget();
    // Only the application's active modal widget counts, and only when it is visible and is not
    // the window itself.
    return dialog != nullptr && dialog != &window && dialog->isVisible() ? dialog : nullptr;
}

void raiseDialog(QWidget& dialog)
{
    dialog.raise();
    dialog.activateWindow();
}

class ModalAboveOwner : public QObject {
public:
    explicit ModalAboveOwner(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate ||
             event->type() == QEvent::WindowStateChange)) {
            // After the window system has finished raising the window.
            if (QWidget* dialog = blockingDialog(window_)) {
                // Deferred to a later event-loop pass. The QPointer and the dialog as timer
                // context stop a dialog that was closed or deleted meanwhile from being raised.
                QTimer::singleShot(0, dialog, [guarded = QPointer<QWidget>(dialog)] {
                    if (guarded && guarded->isVisible()) {
                        raiseDialog(*guarded);
                    }
                });
            }
        }
        // Returns false so the window still receives every event.
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

void bringWindowForward(QWidget& window)
{
    if (window.isMinimized()) {
        window.showNormal();
    }
    if (!window.isVisible()) {
        window.show();
    }
    window.raise();
    window.activateWindow();
    if (QWidget* dialog = blockingDialog(window)) {
        if (!dialog->isVisible()) {
            dialog->show();
        }
        raiseDialog(*dialog);
    }
}

// The filter is parented to the window, so Qt deletes it with the window.
void keepModalDialogsAbove(QWidget& window) { window.installEventFilter(new ModalAboveOwner(window)); }
