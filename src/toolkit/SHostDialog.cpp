/*
 * Modal dialogs are run with a nested QEventLoop, and loop_ points to it only while it runs.
 * endDialog, afterDestroy and the destructor each exit that loop with the result, and doModal then
 * destroys the window. ended_ lets a WM_INITDIALOG handler end the dialog before it is ever shown.
 */
#include "toolkit/SHostDialog.h"

#include "toolkit/Events.h"
#include "toolkit/SWindow.h"

#include <QEventLoop>
#include <QKeyEvent>

SHostDialog::SHostDialog(std::wstring layoutName) : SHostWnd(std::move(layoutName)) {}

SHostDialog::~SHostDialog()
{
    // Ends a loop that is still running, so that doModal's exec returns.
    if (loop_) {
        loop_->exit(result_);
    }
}

int SHostDialog::doModal(QWidget* owner)
{
    // Returns -1 on a nested call while already running, or when the window cannot be built.
    if (loop_ || !createWindow(owner)) {
        return -1;
    }
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    ended_ = false;
    sendMessage(WM_INITDIALOG);
    // If the dialog was ended or its window was lost during WM_INITDIALOG, it is never shown;
    // result_ holds the endDialog value or IDCANCEL.
    if (ended_ || !isWindow()) {
        destroyWindow();
        return result_;
    }
    centerWindow();
    show();
    raise();
    activateWindow();
    if (defaultButton_ != nullptr && defaultButton_->isVisible()) {
        defaultButton_->takeKeyboardFocus();
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    // Cleared before destroyWindow, so afterDestroy does not exit a loop that has already
    // finished.
    loop_ = nullptr;
    destroyWindow();
    return result_;
}

void SHostDialog::endDialog(int result)
{
    result_ = result;
    ended_ = true;
    // Before the loop starts, the call only records the result.
    if (loop_) {
        loop_->exit(result);
    }
}

intptr_t SHostDialog::defaultMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_CLOSE) {
        endDialog(IDCANCEL);
        return 0;
    }
    return SHostWnd::defaultMessage(msg, wParam, lParam);
}

void SHostDialog::defaultEvent(EventArgs* event)
{
    if (event->id == EventCmd::kEventId && (event->idFrom == IDOK || event->idFrom == IDCANCEL)) {
        event->handled = true;
        endDialog(event->idFrom);
        return;
    }
    SHostWnd::defaultEvent(event);
}

void SHostDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Escape takes the same WM_CLOSE path as the close button, which by default ends the
        // dialog with IDCANCEL.
        sendMessage(WM_CLOSE);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton_ != nullptr &&
        defaultButton_->isVisible() && defaultButton_->isEnabled()) {
        event->accept();
        defaultButton_->click();
        return;
    }
    SHostWnd::keyPressEvent(event);
}

void SHostDialog::afterDestroy()
{
    // Destroyed while running: the modal loop ends with the result so far.
    if (loop_) {
        loop_->exit(result_);
    }
}
