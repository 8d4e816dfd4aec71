#include "ui/widgets/SRenameEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

SRenameEdit::SRenameEdit(QWidget* parent) : SEdit(parent) { setEditable(false); }

void SRenameEdit::setEditable(bool editable)
{
    setReadOnly(!editable);
    const Qt::FocusPolicy policy = editable ? Qt::StrongFocus : Qt::NoFocus;
    setFocusPolicy(policy);
    if (auto* editor = findChild<QLineEdit*>()) {
        editor->setFocusPolicy(policy);
        // Showing a name, the edit points like the row it sits in.
        editor->setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    }
}

void SRenameEdit::beginRename()
{
    if (renaming_ || isDisabled(true)) {
        return;
    }
    renaming_ = true;
    textBefore_ = windowText();
    setEditable(true);
    if (auto* editor = findChild<QLineEdit*>()) {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    }
    update();
}

void SRenameEdit::endRename(bool keep, bool returnFocus)
{
    if (!renaming_) {
        return;
    }
    renaming_ = false;
    QPointer<SRenameEdit> self(this);
    if (!keep && windowText() != textBefore_) {
        setWindowText(textBefore_);
        if (!self) {
            return;
        }
    }
    setEditable(false);
    if (!returnFocus) {
        update();
        return;
    }
    // The keyboard goes back to the row, so that the list keeps working
    // from the keyboard.
    if (SWindow* around = clickableAround()) {
        around->takeKeyboardFocus();
    }
    update();
}

void SRenameEdit::onPaint(QPainter& painter)
{
    // Until renaming begins the name looks like the row's text, not like a
    // box to type in.
    if (renaming_) {
        SEdit::onPaint(painter);
    }
}

SWindow* SRenameEdit::clickableAround() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<SWindow*>(w); window && window->isClickable()) {
            return window;
        }
    }
    return nullptr;
}

void SRenameEdit::passClickOn()
{
    if (SWindow* around = clickableAround()) {
        around->click();
    }
}

bool SRenameEdit::editorEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || renaming_) {
            break;
        }
        beginRename();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (renaming_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            break;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            passClickOn();
        }
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!renaming_) {
            break;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool commit = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!commit && key != Qt::Key_Escape) {
            break;
        }
        // Neither key may reach the dialog (its default button, its close).
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            endRename(commit, true);
        }
        return true;
    }
    case QEvent::FocusOut:
        // The focus went elsewhere by the user's choice: it stays there.
        endRename(true, false);
        break;
    default:
        break;
    }
    return SEdit::editorEvent(event);
}
