/*
 * The widget hosts a frameless QLineEdit with a transparent base, placed inside the widget's
 * padding, while the skin draws the frame and the state behind it. XML attributes go through
 * kEditAttributes first and then fall back to SWindow. Every text change fires EventRichEditNotify
 * with EN_CHANGE. An event filter on the editor first offers each event to the editorEvent hook,
 * then repaints on focus changes and replaces the editor's context menu with the toolkit's edit
 * menu.
 */
#include "toolkit/SEdit.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/AttributeTable.h"
#include "toolkit/SMenu.h"
#include "toolkit/TextUtil.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// Ids of the toolkit's edit menu (SMENU:SYS_EDIT_MENU).
enum EditMenuCommand { kCut = 1, kCopy = 2, kPaste = 3, kDelete = 4, kSelectAll = 5 };

// Skin state drawn while the editor has focus; skinState also uses 3 for disabled and 1 for hover.
constexpr int kFocusedState = 2;

}  // namespace

// Shared helper: parses a boolean attribute and rejects anything that does not parse before apply
// runs.
struct EditAttributes {
    template <class Fn>
    static AttrResult flag(const std::wstring& v, Fn&& apply)
    {
        const auto b = attrToBool(v);
        if (!b) {
            return AttrResult::Rejected;
        }
        apply(*b);
        return AttrResult::Applied;
    }
    static AttrResult readOnly(SEdit& w, const std::wstring& v, bool)
    {
        return flag(v, [&](bool on) { w.setReadOnly(on); });
    }
    static AttrResult password(SEdit& w, const std::wstring& v, bool)
    {
        return flag(v, [&](bool on) { w.editor_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); });
    }
    static AttrResult number(SEdit& w, const std::wstring& v, bool)
    {
        return flag(v, [&](bool on) {
            // The pattern allows only digits or an empty text. The validator is parented to the
            // editor, so Qt deletes it; turning the flag off sets no validator.
            static const QRegularExpression digits(QStringLiteral("[0-9]*"));
            w.editor_->setValidator(on ? new QRegularExpressionValidator(digits, w.editor_) : nullptr);
        });
    }
    static AttrResult maxLength(SEdit& w, const std::wstring& v, bool)
    {
        const auto n = attrToStrictInt(v);
        // Negative values are rejected; 0 is accepted and setMaxLength turns it into 32767.
        if (!n || *n < 0) {
            return AttrResult::Rejected;
        }
        w.setMaxLength(*n);
        return AttrResult::Applied;
    }
    static AttrResult cueText(SEdit& w, const std::wstring& v, bool)
    {
        // The cue text is translated at the moment the attribute is set.
        w.editor_->setPlaceholderText(w.translate(toQString(v)));
        return AttrResult::Applied;
    }
};

namespace {

const AttributeRow<SEdit> kEditAttributes[] = {
    {L"readOnly", &EditAttributes::readOnly},   {L"password", &EditAttributes::password},
    {L"number", &EditAttributes::number},       {L"maxLength", &EditAttributes::maxLength},
    {L"cueText", &EditAttributes::cueText},
};

}  // namespace

SEdit::SEdit(QWidget* parent) : SWindow(parent), editor_(new QLineEdit(this))
{
    addEvent(EventRichEditNotify::kEventId, EventRichEditNotify::kEventName);
    editor_->setFrame(false);
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The skin draws the frame; the editor shows only text, in the widget's text colour.
    QPalette transparent = editor_->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(transparent);
    editor_->setAutoFillBackground(false);
    editor_->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The filter gives eventFilter the editor's focus and context-menu events.
    editor_->installEventFilter(this);
    setFocusProxy(editor_);
    setSkin(skinByName(L"_sys.edit"));
    // Default padding; resizeEvent places the editor inside it.
    setAttribute(L"padding", L"6,2,6,2");
    connect(editor_, &QLineEdit::textChanged, this, [this] {
        EventRichEditNotify event;
        // textChanged fires for edits made in code as well as typing, so setText also raises
        // EN_CHANGE.
        event.iNotify = EN_CHANGE;
        fireEvent(event);
    });
}

AttrResult SEdit::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    if (auto r = applyAttribute(kEditAttributes, *this, name, value, loading)) {
        return *r;
    }
    return SWindow::setAttribute(name, value, loading);
}

std::wstring SEdit::windowText() const { return toWString(editor_->text()); }

void SEdit::setDisplayText(const QString& text)
{
    // Setting the same text again is skipped, so no textChanged signal, and therefore no
    // EN_CHANGE, fires.
    if (editor_->text() != text) {
        editor_->setText(text);
    }
}

void SEdit::setReadOnly(bool readOnly) { editor_->setReadOnly(readOnly); }

// Zero or a negative length means 32767.
void SEdit::setMaxLength(int length) { editor_->setMaxLength(length > 0 ? length : 32767); }

QSize SEdit::sizeHint() const
{
    const QMargins& m = padding();
    const QSize inner = editor_->sizeHint();
    // Width is fixed at 120; height is the editor's hint plus the vertical padding, and at least
    // 26.
    return QSize(120, std::max(inner.height() + m.top() + m.bottom(), 26));
}

int SEdit::skinState() const
{
    // Priority runs disabled, then focused, then hover, then normal.
    if (isDisabled(true)) {
        return 3;
    }
    if (editor_->hasFocus()) {
        return kFocusedState;
    }
    return isHover() ? 1 : 0;
}

void SEdit::resizeEvent(QResizeEvent* event)
{
    SWindow::resizeEvent(event);
    editor_->setGeometry(rect().marginsRemoved(padding()));
}

// Hook for subclasses: returning true consumes the editor event before any of the handling below.
bool SEdit::editorEvent(QEvent*) { return false; }

bool SEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_) {
        return SWindow::eventFilter(watched, event);
    }
    if (editorEvent(event)) {
        return true;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        syncFocusProxyName(*this);
        // Repaints so that the skin switches to or from the focused state.
        update();
        break;
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::ContextMenu:
        showEditMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed so that QLineEdit's own context menu never opens.
        return true;
    default:
        break;
    }
    return false;
}

void SEdit::changeEvent(QEvent* event)
{
    SWindow::changeEvent(event);
    // Repaints so that the disabled skin state shows.
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void SEdit::showEditMenu(const QPoint& globalPos)
{
    SMenu menu;
    // If the menu resource cannot be loaded, no menu is shown at all.
    if (!menu.loadMenu(L"SMENU:SYS_EDIT_MENU")) {
        return;
    }
    // TPM_RETURNCMD makes the call return the chosen id; any other id, including dismissing the
    // menu, does nothing.
    switch (menu.trackPopupMenu(TPM_RETURNCMD, globalPos.x(), globalPos.y(), nullptr)) {
    case kCut:
        editor_->cut();
        break;
    case kCopy:
        editor_->copy();
        break;
    case kPaste:
        editor_->paste();
        break;
    case kDelete:
        editor_->del();
        break;
    case kSelectAll:
        editor_->selectAll();
        break;
    default:
        break;
    }
}
