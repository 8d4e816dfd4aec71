/*
 * Base widget of the toolkit. It holds the text, skin, colours, alignment, padding and placement
 * that a layout file gives it, paints them, and turns clicks into events. Attributes arrive by
 * name through setAttribute and are looked up in kWindowAttributes; subclasses try their own table
 * first and fall back here. Text, tip and accessible name from a layout are kept untranslated, so
 * onLanguageChanged can translate them again, while setting them from code ends that link. Child
 * lookups walk the QObject tree depth-first but never enter another top-level window. fireEvent
 * offers each event to the widget's own subscribers first and passes unhandled ones to the host
 * window.
 */
#include "toolkit/SWindow.h"

#include "toolkit/Accessible.h"
#include "toolkit/AccessibleControls.h"
#include "toolkit/AttributeTable.h"
#include "toolkit/LayoutBuilder.h"
#include "toolkit/PosLayout.h"
#include "toolkit/SApplication.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/TextUtil.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <pugixml.hpp>

namespace {

// Parses with the application's UI definitions when an application exists, otherwise as plain
// colour text. Failure gives nullopt, and the caller then rejects the attribute.
std::optional<SColorRef> colorAttribute(const std::wstring& value)
{
    const SApplication* app = SApplication::instance();
    const auto color = app ? app->uiDefinitions().parseColor(value) : parseColorText(value);
    if (!color) {
        return std::nullopt;
    }
    return fromQColor(*color);
}

// Expands the text through the application's UI definitions, or returns it unchanged when no
// application exists.
QString expanded(const std::wstring& value)
{
    const SApplication* app = SApplication::instance();
    const QString text = toQString(value);
    return app ? app->uiDefinitions().expandString(text) : text;
}

AttrResult applied() { return AttrResult::Applied; }

template <class Fn>
AttrResult withColor(const std::wstring& value, Fn&& apply)
{
    const auto color = colorAttribute(value);
    if (!color) {
        return AttrResult::Rejected;
    }
    apply(*color);
    return applied();
}

template <class Fn>
AttrResult withBool(const std::wstring& value, Fn&& apply)
{
    const auto flag = attrToBool(value);
    if (!flag) {
        return AttrResult::Rejected;
    }
    apply(*flag);
    return applied();
}

template <class Fn>
AttrResult withInt(const std::wstring& value, Fn&& apply)
{
    const auto number = attrToStrictInt(value);
    if (!number) {
        return AttrResult::Rejected;
    }
    apply(*number);
    return applied();
}

// False only for a widget that is a top-level window, so a dialog parented to this widget is not
// searched as if it were one of its children.
bool sameTree(const QObject* object) { return !(object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow()); }

// Depth-first walk below `from`, passing through non-widget and inner Qt
// objects but not into other top-level windows. Stops when `visit` returns true.
template <class Visit>
SWindow* walk(const QObject* from, Visit&& visit)
{
    // Pre-order: a child is tested before its own children. The first match wins, so with
    // duplicate names the one under an earlier child is returned even when it lies deeper.
    for (QObject* child : from->children()) {
        if (!sameTree(child)) {
            continue;
        }
        // Objects that are not SWindow, such as layouts or plain Qt widgets, are never tested but
        // are still searched through.
        if (auto* w = dynamic_cast<SWindow*>(child)) {
            if (visit(*w)) {
                return w;
            }
        }
        if (SWindow* found = walk(child, visit)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The attributes every widget takes.
struct WindowAttributes {
    static AttrResult name(SWindow& w, const std::wstring& v, bool)
    {
        w.setName(v);
        return applied();
    }
    static AttrResult id(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int id) { w.setId(id); });
    }
    static AttrResult text(SWindow& w, const std::wstring& v, bool)
    {
        // The expanded but untranslated text is kept. textFromLayout_ lets onLanguageChanged
        // translate it again; setWindowText clears the flag.
        w.layoutText_ = expanded(v);
        w.textFromLayout_ = true;
        w.setDisplayText(w.translate(w.layoutText_));
        return applied();
    }
    static AttrResult tip(SWindow& w, const std::wstring& v, bool)
    {
        w.layoutTip_ = expanded(v);
        w.tipFromLayout_ = true;
        w.setToolTip(w.translate(w.layoutTip_));
        return applied();
    }
    static AttrResult accName(SWindow& w, const std::wstring& v, bool)
    {
        w.layoutAccName_ = expanded(v);
        // There is no "from layout" flag here. onLanguageChanged translates it again whenever
        // layoutAccName_ is non-empty.
        w.setAccessibleName(w.translate(w.layoutAccName_));
        return applied();
    }
    static AttrResult skin(SWindow& w, const std::wstring& v, bool)
    {
        // A name the pool does not hold leaves the skin absent.
        w.setSkin(SWindow::skinByName(v));
        return applied();
    }
    static AttrResult visible(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) { w.setWindowVisible(on); });
    }
    static AttrResult enable(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) { w.enableWindow(on); });
    }
    static AttrResult checked(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) { w.setCheck(on); });
    }
    static AttrResult scroll(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) { w.scrollsWhenCramped_ = on; });
    }
    static AttrResult data(SWindow& w, const std::wstring& v, bool)
    {
        // Unlike "id", this attribute never rejects its value.
        w.setUserData(attrToInt(v));
        return applied();
    }
    static AttrResult colorBkgnd(SWindow& w, const std::wstring& v, bool)
    {
        return withColor(v, [&](SColorRef c) { w.setBackgroundColor(c); });
    }
    static AttrResult colorText(SWindow& w, const std::wstring& v, bool)
    {
        return withColor(v, [&](SColorRef c) { w.setTextColor(c); });
    }
    static AttrResult colorTextDisabled(SWindow& w, const std::wstring& v, bool)
    {
        return withColor(v, [&](SColorRef c) {
            // Used only by drawText, and only when its alpha is non-zero. Otherwise disabled text
            // takes the palette's disabled colour.
            w.textColorDisabled_ = c;
            w.update();
        });
    }
    static AttrResult colorBorder(SWindow& w, const std::wstring& v, bool)
    {
        return withColor(v, [&](SColorRef c) {
            w.borderColor_ = c;
            w.update();
        });
    }
    static AttrResult radius(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int r) {
            // A negative radius is stored as 0, which means square corners and no antialiasing in
            // drawBackground.
            w.borderRadius_ = std::max(0, r);
            w.update();
        });
    }
    static AttrResult align(SWindow& w, const std::wstring& v, bool)
    {
        Qt::Alignment h;
        if (v == L"left") {
            h = Qt::AlignLeft;
        } else if (v == L"center") {
            h = Qt::AlignHCenter;
        } else if (v == L"right") {
            h = Qt::AlignRight;
        } else {
            return AttrResult::Rejected;
        }
        // Only the horizontal part is replaced and the vertical bits are kept. valign="bottom"
        // then align="right" gives AlignBottom | AlignRight in either order.
        w.setTextAlignment((w.alignment_ & Qt::AlignVertical_Mask) | h);
        return applied();
    }
    static AttrResult valign(SWindow& w, const std::wstring& v, bool)
    {
        Qt::Alignment vertical;
        if (v == L"top") {
            vertical = Qt::AlignTop;
        } else if (v == L"middle") {
            vertical = Qt::AlignVCenter;
        } else if (v == L"bottom") {
            vertical = Qt::AlignBottom;
        } else {
            return AttrResult::Rejected;
        }
        w.setTextAlignment((w.alignment_ & Qt::AlignHorizontal_Mask) | vertical);
        return applied();
    }
    static AttrResult wordWrap(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) {
            w.wordWrap_ = on;
            w.updateGeometry();
            w.update();
        });
    }
    static AttrResult fontSize(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int px) {
            QFont f = w.font();
            f.setPixelSize(std::max(1, px));
            w.setFont(f);
        });
    }
    static AttrResult fontBold(SWindow& w, const std::wstring& v, bool)
    {
        return withBool(v, [&](bool on) {
            QFont f = w.font();
            f.setBold(on);
            w.setFont(f);
        });
    }
    static AttrResult layout(SWindow& w, const std::wstring& v, bool)
    {
        SWindow::LayoutKind kind;
        if (v == L"vbox") {
            kind = SWindow::LayoutKind::VBox;
        } else if (v == L"hbox") {
            kind = SWindow::LayoutKind::HBox;
        } else if (v == L"pos") {
            kind = SWindow::LayoutKind::Pos;
        } else {
            return AttrResult::Rejected;
        }
        // Once a layout exists, its kind is fixed. Repeating the same kind is accepted as a no-op,
        // while a different kind is rejected.
        if (w.QWidget::layout() && kind != w.layoutKind_) {
            return AttrResult::Rejected;  // children are already arranged
        }
        w.setLayoutKind(kind);
        return applied();
    }
    static AttrResult padding(SWindow& w, const std::wstring& v, bool)
    {
        const auto m = attrToMargins(v);
        if (!m) {
            return AttrResult::Rejected;
        }
        w.padding_ = *m;
        // Stored for a layout created later, applied at once to an existing one, and also used by
        // textRect and sizeHint.
        if (QLayout* l = w.QWidget::layout()) {
            l->setContentsMargins(*m);
        }
        w.updateGeometry();
        w.update();
        return applied();
    }
    static AttrResult spacing(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int s) {
            // Negative spacing is stored as 0.
            w.spacing_ = std::max(0, s);
            if (QLayout* l = w.QWidget::layout()) {
                l->setSpacing(w.spacing_);
            }
        });
    }
    static AttrResult size(SWindow& w, const std::wstring& v, bool)
    {
        const auto s = attrToSize(v);
        if (!s) {
            return AttrResult::Rejected;
        }
        // A negative width or height leaves that dimension unfixed in applyPlacement.
        w.placement_.width = s->width();
        w.placement_.height = s->height();
        w.applyPlacement();
        return applied();
    }
    static AttrResult width(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int value) {
            w.placement_.width = value;
            w.applyPlacement();
        });
    }
    static AttrResult height(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int value) {
            w.placement_.height = value;
            w.applyPlacement();
        });
    }
    static AttrResult pos(SWindow& w, const std::wstring& v, bool)
    {
        const std::wstring_view text = v;
        // The text splits at the first comma into x and y, and both halves must parse, so "10"
        // alone or "10,abc" is rejected without touching placement_.
        const size_t comma = text.find(L',');
        if (comma == std::wstring_view::npos) {
            return AttrResult::Rejected;
        }
        const auto x = attrToEdgeOffset(text.substr(0, comma));
        const auto y = attrToEdgeOffset(text.substr(comma + 1));
        if (!x || !y) {
            return AttrResult::Rejected;
        }
        w.placement_.hasPos = true;
        w.placement_.x = *x;
        w.placement_.y = *y;
        w.applyPlacement();
        return applied();
    }
    static AttrResult weight(SWindow& w, const std::wstring& v, bool)
    {
        return withInt(v, [&](int value) {
            // A negative weight is stored as 0. In a box layout it becomes the widget's stretch
            // factor.
            w.placement_.weight = std::max(0, value);
            w.applyPlacement();
        });
    }
    static AttrResult cursor(SWindow& w, const std::wstring& v, bool)
    {
        if (v == L"hand") {
            w.setCursor(Qt::PointingHandCursor);
        } else if (v == L"arrow") {
            // "arrow" removes the widget's own cursor, so the inherited one shows again.
            w.unsetCursor();
        } else {
            return AttrResult::Rejected;
        }
        return applied();
    }
};

namespace {

const AttributeRow<SWindow> kWindowAttributes[] = {
    {L"name", &WindowAttributes::name},
    {L"id", &WindowAttributes::id},
    {L"text", &WindowAttributes::text},
    {L"tip", &WindowAttributes::tip},
    {L"accName", &WindowAttributes::accName},
    {L"skin", &WindowAttributes::skin},
    {L"visible", &WindowAttributes::visible},
    {L"enable", &WindowAttributes::enable},
    {L"checked", &WindowAttributes::checked},
    {L"data", &WindowAttributes::data},
    {L"scroll", &WindowAttributes::scroll},
    {L"colorBkgnd", &WindowAttributes::colorBkgnd},
    {L"colorText", &WindowAttributes::colorText},
    {L"colorTextDisabled", &WindowAttributes::colorTextDisabled},
    {L"colorBorder", &WindowAttributes::colorBorder},
    {L"radius", &WindowAttributes::radius},
    {L"align", &WindowAttributes::align},
    {L"valign", &WindowAttributes::valign},
    {L"wordWrap", &WindowAttributes::wordWrap},
    {L"fontSize", &WindowAttributes::fontSize},
    {L"fontBold", &WindowAttributes::fontBold},
    {L"layout", &WindowAttributes::layout},
    {L"padding", &WindowAttributes::padding},
    {L"spacing", &WindowAttributes::spacing},
    {L"size", &WindowAttributes::size},
    {L"width", &WindowAttributes::width},
    {L"height", &WindowAttributes::height},
    {L"pos", &WindowAttributes::pos},
    {L"weight", &WindowAttributes::weight},
    {L"cursor", &WindowAttributes::cursor},
};

}  // namespace

SWindow::SWindow(QWidget* parent) : QWidget(parent)
{
    // Every window can fire EventCmd, which onClick sends.
    events_.addEvent(EventCmd::kEventId, EventCmd::kEventName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

SWindow::~SWindow()
{
    // Only a widget that registered itself is removed, and nothing is removed once the application
    // is gone.
    if (onTimeline_) {
        if (SApplication* app = SApplication::instance()) {
            app->timeline().remove(this);
        }
    }
}

void SWindow::setName(const std::wstring& name)
{
    name_ = name;
    // A name sets the id from the application's named-id table, unless setId was called. An
    // explicit id therefore wins whichever of the two comes first. A name missing from the table
    // gives id 0, which findChildById never matches.
    if (!idExplicit_) {
        const SApplication* app = SApplication::instance();
        const auto named = app ? app->namedIds().idOf(name) : std::nullopt;
        id_ = named.value_or(0);
    }
}

void SWindow::setId(int id)
{
    id_ = id;
    idExplicit_ = true;
}

AttrResult SWindow::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    // Unknown when no row matches, which lets a subclass tell an unknown attribute from a rejected
    // value.
    return applyAttribute(kWindowAttributes, *this, name, value, loading).value_or(AttrResult::Unknown);
}

std::wstring SWindow::windowText() const { return toWString(displayText()); }

void SWindow::setWindowText(const std::wstring& text)
{
    // Text set from code is no longer replaced when the language changes.
    textFromLayout_ = false;
    setDisplayText(toQString(text));
}

void SWindow::setDisplayText(const QString& text)
{
    // Returning early on equal text avoids a relayout and a spurious accessibility name notice.
    if (text == text_) {
        return;
    }
    text_ = text;
    updateGeometry();
    update();
    notifyAccessibleNameChanged(*this);
}

void SWindow::setToolTipText(const std::wstring& text)
{
    tipFromLayout_ = false;
    setToolTip(toQString(text));
}

void SWindow::setSkin(std::shared_ptr<ISkin> skin)
{
    skin_ = std::move(skin);
    updateGeometry();
    update();
}

std::shared_ptr<ISkin> SWindow::skinByName(std::wstring_view name)
{
    const SApplication* app = SApplication::instance();
    // An empty name or a missing application gives null without asking the pool.
    return app && !name.empty() ? app->skinPool().get(name) : nullptr;
}

void SWindow::setBackgroundColor(SColorRef color)
{
    backgroundColor_ = color;
    update();
}

void SWindow::setTextColor(SColorRef color)
{
    textColor_ = color;
    QPalette p = palette();
    // Disabled text keeps the palette's disabled colour, so that a disabled
    // control below this widget (an edit's text, a caption) looks disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, toQColor(color));
        p.setColor(group, QPalette::Text, toQColor(color));
        p.setColor(group, QPalette::ButtonText, toQColor(color));
    }
    setPalette(p);
    update();
}

void SWindow::setCheck(bool checked)
{
    if (checked_ != checked) {
        checked_ = checked;
        update();
        notifyAccessibleCheckedChanged(*this);
    }
}

bool SWindow::isDisabled(bool includeParents) const
{
    // With includeParents, a disabled ancestor counts as well. Without it, only a widget disabled
    // directly (Qt's WA_ForceDisabled) reports true.
    return includeParents ? !isEnabled() : testAttribute(Qt::WA_ForceDisabled);
}

void SWindow::enableWindow(bool enable)
{
    setEnabled(enable);
    update();
}

void SWindow::setWindowVisible(bool visible) { setVisible(visible); }

void SWindow::setClickable(bool clickable)
{
    clickable_ = clickable;
    // TabFocus rather than StrongFocus, so a click does not take the focus away from another
    // widget.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

SWindow* SWindow::findChildByName(std::wstring_view name, std::wstring_view classTag) const
{
    // Empty names and id 0 are refused up front, so unnamed widgets, or those without an id, are
    // never returned as matches.
    if (name.empty()) {
        return nullptr;
    }
    return walk(this, [&](const SWindow& w) { return w.name_ == name && (classTag.empty() || w.isClass(classTag)); });
}

SWindow* SWindow::findChildById(int id, std::wstring_view classTag) const
{
    if (id == 0) {
        return nullptr;
    }
    return walk(this, [&](const SWindow& w) { return w.id_ == id && (classTag.empty() || w.isClass(classTag)); });
}

std::vector<SWindow*> SWindow::childWindows() const
{
    std::vector<SWindow*> result;
    for (QObject* child : children()) {
        // Only direct QObject children are listed. Unlike walk, this does not look through
        // intermediate non-SWindow objects, and it skips top-level windows.
        if (auto* w = dynamic_cast<SWindow*>(child); w && !w->isWindow()) {
            result.push_back(w);
        }
    }
    return result;
}

void SWindow::forEachDescendant(const std::function<void(SWindow&)>& visit) const
{
    // Returning false makes walk go on, so every descendant is visited.
    walk(this, [&](SWindow& w) {
        visit(w);
        return false;
    });
}

SWindow* SWindow::parentWindow() const
{
    // Climbs through non-SWindow parents but stops at the first top-level window, so a dialog
    // never reports a window of its owner as its parent.
    for (QObject* p = parent(); p; p = p->parent()) {
        if (auto* w = dynamic_cast<SWindow*>(p)) {
            return w;
        }
        if (p->isWidgetType() && static_cast<QWidget*>(p)->isWindow()) {
            return nullptr;
        }
    }
    return nullptr;
}

SHostWnd* SWindow::hostWindow() const { return dynamic_cast<SHostWnd*>(window()); }

int SWindow::subscribeEvent(int eventId, EventSet::Handler handler)
{
    return events_.subscribe(eventId, std::move(handler));
}

void SWindow::fireEvent(EventArgs& event)
{
    // Sender, name and id are stamped here, so callers only fill in the event's own fields.
    event.sender = this;
    event.nameFrom = name_;
    event.idFrom = id_;
    // A subscriber may delete this widget. The host is captured before firing, because window()
    // cannot be asked after deletion, and the QPointers show whether either object still exists.
    QPointer<SWindow> self(this);
    QPointer<SHostWnd> host(hostWindow());
    events_.fire(event);
    if (event.handled || !self) {
        return;
    }
    // Null when the widget is not inside an SHostWnd. The unhandled event then goes nowhere.
    if (host) {
        host->dispatchEvent(&event);
    }
}

// Only records the kind. It takes effect when ensureLayout first creates the layout.
void SWindow::setLayoutKind(LayoutKind kind) { layoutKind_ = kind; }

void SWindow::ensureLayout()
{
    // The layout is created lazily and only once. Later kind changes are blocked by the "layout"
    // attribute.
    if (QWidget::layout()) {
        return;
    }
    QLayout* l = nullptr;
    switch (layoutKind_) {
    case LayoutKind::VBox:
        l = new QVBoxLayout(this);
        break;
    case LayoutKind::HBox:
        l = new QHBoxLayout(this);
        break;
    case LayoutKind::Pos:
        l = new PosLayout(this);
        break;
    }
    // Padding and spacing set before the layout existed are applied here.
    l->setContentsMargins(padding_);
    l->setSpacing(spacing_);
}

void SWindow::addChildWidget(SWindow* child)
{
    // With a manual layout the child keeps whatever geometry it is given and is not added to any
    // layout.
    if (manualLayout_) {
        return;
    }
    ensureLayout();
    if (auto* box = qobject_cast<QBoxLayout*>(QWidget::layout())) {
        // Box layouts take the child's weight as its stretch factor, while other layouts such as
        // PosLayout get a plain addWidget.
        box->addWidget(child, child->placement_.weight);
    } else {
        QWidget::layout()->addWidget(child);
    }
}

void SWindow::addStretch(int weight)
{
    ensureLayout();
    // Does nothing for a pos layout, which has no stretch items.
    if (auto* box = qobject_cast<QBoxLayout*>(QWidget::layout())) {
        box->addStretch(weight);
    }
}

void SWindow::applyPlacement()
{
    // Earlier limits are reset first, so a dimension whose placement value is negative again loses
    // a width or height fixed before.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (placement_.width >= 0) {
        setFixedWidth(placement_.width);
    }
    if (placement_.height >= 0) {
        setFixedHeight(placement_.height);
    }
    // Keeps the stretch factor current when weight changes after the widget was already added to
    // its parent's box layout.
    if (auto* box = parentWidget() ? qobject_cast<QBoxLayout*>(parentWidget()->layout()) : nullptr) {
        box->setStretchFactor(this, placement_.weight);
    }
    updateGeometry();
}

bool SWindow::handleChildElement(LayoutContext&, const pugi::xml_node&) { return false; }

bool SWindow::createChildrenFromXml(const pugi::xml_node& element)
{
    return LayoutBuilder::buildChildren(*this, element, QStringLiteral("template"));
}

void SWindow::registerTimeline()
{
    if (SApplication* app = SApplication::instance()) {
        // The flag is set only when an application exists, so the destructor and
        // unregisterTimeline never remove a widget that was never added.
        onTimeline_ = true;
        app->timeline().add(this);
    }
}

void SWindow::unregisterTimeline()
{
    if (SApplication* app = SApplication::instance(); app && onTimeline_) {
        onTimeline_ = false;
        app->timeline().remove(this);
    }
}

void SWindow::onLanguageChanged()
{
    // Only the strings that came from the layout are translated again. Text or tips set from code
    // stay as they are.
    if (textFromLayout_) {
        setDisplayText(translate(layoutText_));
    }
    if (tipFromLayout_) {
        setToolTip(translate(layoutTip_));
    }
    if (!layoutAccName_.isEmpty()) {
        setAccessibleName(translate(layoutAccName_));
    }
    syncFocusProxyName(*this);
}

QString SWindow::translationContext() const
{
    const SHostWnd* host = hostWindow();
    // Outside a host window the context is empty.
    return host ? host->translationContext() : QString();
}

QString SWindow::translate(const QString& source) const
{
    const SApplication* app = SApplication::instance();
    return app ? app->translate(source, translationContext()) : source;
}

QSize SWindow::sizeHint() const
{
    // With a layout, Qt's hint from the children is used. Otherwise the hint is the larger of the
    // skin size and the single-line text plus padding. Example: skin 20x20, text 50x14 and padding
    // 4 on each side give 58x22.
    if (QWidget::layout()) {
        return QWidget::sizeHint();
    }
    QSize hint = skin_ ? skin_->size() : QSize(0, 0);
    if (!text_.isEmpty()) {
        const QFontMetrics fm(font());
        const QSize textSize = fm.size(Qt::TextSingleLine, text_);
        hint = hint.expandedTo(textSize + QSize(padding_.left() + padding_.right(), padding_.top() + padding_.bottom()));
    }
    return hint;
}

void SWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    onPaint(painter);
    // The focus ring is drawn only when the focus came from the keyboard, the widget holds it and
    // it can be reached with Tab.
    if (keyboardFocus_ && hasFocus() && (focusPolicy() & Qt::TabFocus) != 0) {
        drawFocusMark(painter);
    }
}

void SWindow::takeKeyboardFocus()
{
    keyboardFocus_ = true;
    setFocus(Qt::TabFocusReason);
    update();
}

void SWindow::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Tab, Backtab and shortcuts turn the mark on, and a mouse click turns it off. Other reasons,
    // such as the window becoming active again, keep the previous state.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        keyboardFocus_ = true;
    } else if (reason == Qt::MouseFocusReason) {
        keyboardFocus_ = false;
    }
    QWidget::focusInEvent(event);
    update();
}

void SWindow::focusOutEvent(QFocusEvent* event)
{
    // A window losing the activation keeps the mark for its return.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        keyboardFocus_ = false;
    }
    QWidget::focusOutEvent(event);
    update();
}

void SWindow::drawFocusMark(QPainter& painter)
{
    painter.save();
    QPen pen(palette().color(QPalette::Highlight), 2);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The radius is at least 3, so even square widgets get a slightly rounded ring.
    const qreal radius = std::max<qreal>(borderRadius_, 3);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void SWindow::onPaint(QPainter& painter)
{
    drawBackground(painter);
    drawText(painter, textRect());
}

void SWindow::drawBackground(QPainter& painter)
{
    const QRectF r = rect();
    if (colorAlpha(backgroundColor_) != 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(backgroundColor_));
        // Antialiasing only for rounded corners, so square fills keep sharp edges.
        painter.setRenderHint(QPainter::Antialiasing, borderRadius_ > 0);
        painter.drawRoundedRect(r, borderRadius_, borderRadius_);
        painter.restore();
    }
    if (skin_) {
        // The skin is drawn over the background colour and under the border.
        skin_->draw(painter, r, skinState());
    }
    if (colorAlpha(borderColor_) != 0) {
        painter.save();
        painter.setPen(QPen(toQColor(borderColor_), 1));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, borderRadius_ > 0);
        // The half-pixel inset centres the 1-pixel border on pixel rows, so it stays sharp and
        // inside the widget.
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), borderRadius_, borderRadius_);
        painter.restore();
    }
}

void SWindow::drawText(QPainter& painter, const QRect& rect)
{
    if (text_.isEmpty()) {
        return;
    }
    QColor color = palette().color(QPalette::WindowText);
    // A disabled widget uses textColorDisabled_ when its alpha is non-zero, and otherwise the
    // palette's disabled WindowText colour.
    if (isDisabled(true)) {
        color = colorAlpha(textColorDisabled_) ? toQColor(textColorDisabled_)
                                               : palette().color(QPalette::Disabled, QPalette::WindowText);
    }
    painter.save();
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect, static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0), text_);
    painter.restore();
}

QRect SWindow::textRect() const { return rect().marginsRemoved(padding_); }

int SWindow::skinState() const
{
    // The priority is disabled, then pushed, then hover, then normal, matching the skin states 3,
    // 2, 1 and 0.
    if (isDisabled(true)) {
        return 3;
    }
    if (pushed_) {
        return 2;
    }
    return hover_ ? 1 : 0;
}

void SWindow::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void SWindow::onClick()
{
    EventCmd event;
    fireEvent(event);
}

void SWindow::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void SWindow::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void SWindow::mousePressEvent(QMouseEvent* event)
{
    // Non-clickable widgets, or presses of other buttons, are ignored so that the parent gets the
    // press.
    if (!clickable_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pushed_ = true;
    update();
    event->accept();
}

void SWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!clickable_ || event->button() != Qt::LeftButton || !pushed_) {
        event->ignore();
        return;
    }
    pushed_ = false;
    update();
    event->accept();
    // A release outside the widget ends the push without clicking, so dragging away cancels the
    // click.
    if (rect().contains(event->position().toPoint())) {
        onClick();
    }
}

void SWindow::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is skipped, so holding Space or Return clicks once.
    if (clickable_ && !event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        onClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timeline is told about visibility changes only for registered widgets.
    if (SApplication* app = SApplication::instance(); app && onTimeline_) {
        app->timeline().visibilityChanged();
    }
}

void SWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden widget may never receive its release or leave event, so the pushed and hover states
    // are cleared here.
    pushed_ = false;
    hover_ = false;
    if (SApplication* app = SApplication::instance(); app && onTimeline_) {
        app->timeline().visibilityChanged();
    }
}
