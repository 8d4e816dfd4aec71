/*
 * Builds a top-level widget from a named XML layout whose root must be <host>, then routes window
 * messages and widget events through overridable handlers. createWindow loads the layout through
 * the application and applies the <host> attributes. It then builds the SWindow tree under a
 * margin-free vertical layout and keeps the collected layout issues. Messages run at once through
 * sendMessage (handleMessage first, then defaultMessage), or are queued as PostedMessageEvent and
 * replayed in event(). Destruction sends WM_DESTROY while the tree still exists, then tearDown
 * defers the root's deletion and tells the application. centerWindow and fitInto shrink an
 * oversized window, wrapping content in a scroll area when even the minimum size cannot fit.
 */
#include "toolkit/SHostWnd.h"

#include "toolkit/AttributeTable.h"
#include "toolkit/Events.h"
#include "toolkit/PostedMessage.h"
#include "toolkit/SApplication.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

SHostWnd::SHostWnd(std::wstring layoutName) : layoutName_(std::move(layoutName))
{
    // Registration happens only when an application exists; the destructor checks again before
    // removing the host.
    if (SApplication* app = SApplication::instance()) {
        app->addHost(this);
    }
}

SHostWnd::~SHostWnd()
{
    // A host that registered itself as the owner of a hook stops being its poster.
    unregisterHook(static_cast<const void*>(this));
    if (SApplication* app = SApplication::instance()) {
        app->removeHost(this);
    }
}

// One line per issue from the last createWindow call, joined by newlines; an empty string when
// there were none.
QString SHostWnd::layoutErrorText() const
{
    QStringList lines;
    for (const LayoutIssue& issue : issues_) {
        lines << issue.text();
    }
    return lines.join(QLatin1Char('\n'));
}

// Names the host knows are handled here, and any other name goes to the root SWindow with
// loading=true. Errors are recorded in the context and never stop the loop, so the result is
// always true. root_ must already exist.
bool SHostWnd::applyHostAttributes(LayoutContext& context, const pugi::xml_node& root)
{
    // A default QSize is invalid, so without a "size" attribute the window is not resized here.
    QSize initialSize;
    bool resizable = true;
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::wstring name = QString::fromUtf8(a.name()).toStdWString();
        const std::wstring value = QString::fromUtf8(a.value()).toStdWString();
        // Reports the raw text of whichever attribute is current in the loop.
        auto bad = [&] {
            context.error(root, QStringLiteral("bad value \"%1\" for \"%2\" on <host>")
                                    .arg(QString::fromUtf8(a.value()), QString::fromUtf8(a.name())));
        };
        if (attributeNameIs(name, L"title")) {
            layoutTitle_ = toQString(value);
        } else if (attributeNameIs(name, L"trCtx")) {
            translationContext_ = toQString(value);
        } else if (attributeNameIs(name, L"size")) {
            const auto s = attrToSize(value);
            s ? void(initialSize = *s) : bad();
        } else if (attributeNameIs(name, L"minSize")) {
            const auto s = attrToSize(value);
            s ? setMinimumSize(*s) : bad();
        } else if (attributeNameIs(name, L"resizable")) {
            const auto b = attrToBool(value);
            b ? void(resizable = *b) : bad();
        } else if (attributeNameIs(name, L"frameless")) {
            const auto b = attrToBool(value);
            b ? setWindowFlag(Qt::FramelessWindowHint, *b) : bad();
        } else if (attributeNameIs(name, L"caption")) {
            const auto h = attrToStrictInt(value);
            // Height in pixels of the top strip where a left press starts a system move (see
            // mousePressEvent); 0 or less turns that off.
            h ? void(captionHeight_ = *h) : bad();
        } else if (attributeNameIs(name, L"icon")) {
            const SApplication* app = SApplication::instance();
            const QIcon icon = app ? app->loadIcon(value) : QIcon();
            icon.isNull() ? bad() : setWindowIcon(icon);
        } else {
            switch (root_->setAttribute(name, value, true)) {
            case AttrResult::Applied:
                break;
            case AttrResult::Unknown:
                context.error(root, QStringLiteral("unknown attribute \"%1\" on <host>").arg(QString::fromUtf8(a.name())));
                break;
            case AttrResult::Rejected:
                bad();
                break;
            }
        }
    }
    // The title is set after the loop, so it does not depend on where "title" and "trCtx" sit in
    // the element.
    setWindowTitle(root_->translate(layoutTitle_));
    if (initialSize.isValid()) {
        resize(initialSize);
        // resizable="0" only has an effect together with a valid size: size 400×300 gives
        // resize(400,300) then a fixed 400×300.
        if (!resizable) {
            setFixedSize(initialSize);
        }
    }
    return true;
}

bool SHostWnd::createWindow(QWidget* owner)
{
    // A second call does not rebuild; it only reports whether the first build still stands, which
    // is false after destroyWindow.
    if (created_) {
        return !destroyed_;
    }
    // Issues from an earlier failed attempt are dropped before the new one.
    issues_.clear();
    const SApplication* app = SApplication::instance();
    // Without an application nothing can be loaded. The issue text falls back to "layout not
    // found" when the source reports no error.
    if (!app || !app->loadXml(layoutName_, source_)) {
        issues_.push_back(LayoutIssue{true, toQString(layoutName_), source_.error().isEmpty()
                                                                        ? QStringLiteral("layout not found")
                                                                        : source_.error()});
        return false;
    }
    if (std::string_view(source_.root().name()) != "host") {
        issues_.push_back(LayoutIssue{true, source_.where(source_.root()),
                                      QStringLiteral("root element is <%1>, expected <host>")
                                          .arg(QString::fromUtf8(source_.root().name()))});
        return false;
    }
    // Qt::Window keeps the host top-level while it becomes a child of owner.
    if (owner) {
        setParent(owner, windowFlags() | Qt::Window);
    }
    // A failed attempt deletes only root_, so the vertical layout from that attempt is found here
    // and reused.
    auto* frame = qobject_cast<QVBoxLayout*>(layout());
    if (!frame) {
        frame = new QVBoxLayout(this);
        frame->setContentsMargins(0, 0, 0, 0);
    }
    // The root must exist before applyHostAttributes, which forwards unknown attributes to it.
    root_ = new SWindow(this);
    frame->addWidget(root_);

    LayoutContext context(source_);
    // The translation context comes first so that the root's texts use it.
    if (const auto ctx = source_.root().attribute("trCtx")) {
        translationContext_ = QString::fromUtf8(ctx.value());
    }
    applyHostAttributes(context, source_.root());
    LayoutBuilder::createChildren(context, *root_, source_.root());
    root_->onCreated();
    // All issues the context collected are kept, including on success.
    issues_ = context.issues();
    // With errors, the built tree is deleted and created_ stays false, so a later call starts
    // over.
    if (context.hasErrors()) {
        delete root_;
        root_ = nullptr;
        return false;
    }
    // A size already set by the "size" attribute or by earlier code is kept; otherwise the size
    // hint is grown to the minimum size.
    if (!testAttribute(Qt::WA_Resized)) {
        resize(sizeHint().expandedTo(minimumSize()));
    }
    created_ = true;
    return true;
}

void SHostWnd::destroyWindow()
{
    // The flags make this run at most once per created window, and not again from inside the
    // WM_DESTROY handler.
    if (!created_ || destroyed_ || destroying_) {
        return;
    }
    destroying_ = true;
    sendMessage(WM_DESTROY);
    tearDown();
}

// From here isWindow() is false, so dispatchEvent and posted deliveries stop. afterDestroy sees
// root_ already null.
void SHostWnd::tearDown()
{
    hide();
    if (root_) {
        // Later: the widget whose click led here is still on the call stack.
        root_->hide();
        root_->deleteLater();
        root_ = nullptr;
    }
    destroyed_ = true;
    destroying_ = false;
    afterDestroy();
    if (SApplication* app = SApplication::instance()) {
        app->hostDestroyed(this);
    }
}

// An empty name never matches. The root is tested first, then its descendants through SWindow's
// own search.
SWindow* SHostWnd::findChildByName(std::wstring_view name, std::wstring_view classTag) const
{
    if (!root_ || name.empty()) {
        return nullptr;
    }
    if (root_->name() == name && (classTag.empty() || root_->isClass(classTag))) {
        return root_;
    }
    return root_->findChildByName(name, classTag);
}

SWindow* SHostWnd::findChildById(int id, std::wstring_view classTag) const
{
    // Id 0 never matches, so widgets without an id are never found.
    if (!root_ || id == 0) {
        return nullptr;
    }
    if (root_->id() == id && (classTag.empty() || root_->isClass(classTag))) {
        return root_;
    }
    return root_->findChildById(id, classTag);
}

intptr_t SHostWnd::sendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = 0;
    // The handler's result is returned only when it takes the message; otherwise the toolkit
    // default supplies it.
    if (handleMessage(msg, wParam, lParam, result)) {
        return result;
    }
    return defaultMessage(msg, wParam, lParam);
}

bool SHostWnd::postMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // Always reports success. The message is sent from event() on a later event-loop pass, and its
    // result is discarded there.
    QCoreApplication::postEvent(this, new PostedMessageEvent(msg, wParam, lParam));
    return true;
}

void SHostWnd::postDelivery(std::unique_ptr<PostedDelivery> record)
{
    // The record's ownership moves into the event, so a record that is never delivered is freed
    // with the event.
    QCoreApplication::postEvent(this, new PostedMessageEvent(std::move(record)));
}

bool SHostWnd::handleMessage(unsigned, uintptr_t, intptr_t, intptr_t&) { return false; }

intptr_t SHostWnd::defaultMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case WM_CLOSE:
        destroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off as in the Win32 WM_SYSCOMMAND convention.
        // Every case, known or not, returns 0.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_MAXIMIZE:
            showMaximized();
            break;
        case SC_RESTORE:
            showNormal();
            break;
        case SC_CLOSE:
            // SC_CLOSE goes through sendMessage, so the application handler can still refuse the
            // WM_CLOSE.
            sendMessage(WM_CLOSE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

bool SHostWnd::event(QEvent* event)
{
    // Only PostedMessageEvent is handled here; everything else goes to QWidget.
    if (event->type() != PostedMessageEvent::eventType()) {
        return QWidget::event(event);
    }
    auto* posted = static_cast<PostedMessageEvent*>(event);
    if (posted->record) {
        // A window that is gone takes no deliveries; the record is freed with
        // the event. The handler is told of the delivery; the record itself
        // stays typed and goes straight to its callback.
        if (isWindow()) {
            sendMessage(WM_SHAPE_DELIVERY);
            // Checked again because the WM_SHAPE_DELIVERY handler may destroy the window; the
            // record is then dropped with the event.
            if (isWindow()) {
                deliverPosted(std::move(posted->record));
            }
        }
    } else {
        sendMessage(posted->msg, posted->wParam, posted->lParam);
    }
    return true;
}

void SHostWnd::closeEvent(QCloseEvent* event)
{
    // The window system's close button: the handler decides.
    event->ignore();
    // After destruction the close request is ignored and no message is sent.
    if (isWindow()) {
        sendMessage(WM_CLOSE);
    }
}

void SHostWnd::mousePressEvent(QMouseEvent* event)
{
    // With a caption height of 30, a press at y=12 moves the window and a press at y=40 goes to
    // QWidget. No move happens before a native window exists.
    if (event->button() == Qt::LeftButton && captionHeight_ > 0 && event->position().y() < captionHeight_ &&
        windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SHostWnd::showWindow(int command)
{
    // Commands not listed, such as SW_SHOW, fall through to a plain show().
    switch (command) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        showNormal();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    default:
        show();
        break;
    }
}

void SHostWnd::centerWindow()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The fit comes before centring, so centring uses the final size.
    fitInto(area.size());
    QRect frame = geometry();
    // An area of 1920×1040 at the origin and an 800×600 window give a top-left of (560,220).
    frame.moveCenter(area.center());
    // Never above or left of the area: the caption must stay reachable.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    move(frame.topLeft());
}

void SHostWnd::fitInto(const QSize& area)
{
    // Does nothing before creation, after destruction, or for an empty area.
    if (!root_ || area.isEmpty()) {
        return;
    }
    const QSize minimum = minimumSize();
    // The scroll wrap is done at most once; scroller_ marks that it is in place.
    if ((minimum.width() > area.width() || minimum.height() > area.height()) && !scroller_) {
        scrollContent(minimum, area);
    }
    if (width() > area.width() || height() > area.height()) {
        // A 1400×900 window in a 1280×720 area becomes 1280×720.
        resize(size().boundedTo(area));
    }
}

void SHostWnd::scrollContent(const QSize& minimum, const QSize& area)
{
    // Laid out at the window's minimum size, the part that scrolls keeps the
    // size it has there; the rest (the caption, a status line) stays in view.
    const QSize before = size();
    // The window is laid out at its minimum size so that the scrolling part's size there can be
    // measured.
    resize(minimum);
    if (layout() != nullptr) {
        layout()->activate();
    }
    // Depth-first over SWindow children in child order; the first widget marked to scroll wins.
    const std::function<SWindow*(SWindow&)> findScrolling = [&findScrolling](SWindow& w) -> SWindow* {
        for (QObject* child : w.children()) {
            auto* window = dynamic_cast<SWindow*>(child);
            if (window == nullptr) {
                continue;
            }
            if (window->scrollsWhenCramped()) {
                return window;
            }
            if (SWindow* found = findScrolling(*window)) {
                return found;
            }
        }
        return nullptr;
    };
    SWindow* part = findScrolling(*root_);
    // With no marked part, the whole root scrolls inside the host's own layout.
    QWidget* container = part != nullptr ? part->parentWidget() : this;
    QWidget* content = part != nullptr ? static_cast<QWidget*>(part) : root_;
    QLayout* holder = container != nullptr ? container->layout() : nullptr;
    // With no layout to swap into, the size is restored and scroller_ stays null, so a later fit
    // tries again.
    if (holder == nullptr) {
        resize(before);
        return;
    }
    if (part != nullptr) {
        // Layouts from the part up to the host are activated so that part->size() reflects the
        // minimum-size layout.
        for (QWidget* w = part; w != nullptr && w != this; w = w->parentWidget()) {
            if (w->layout() != nullptr) {
                w->layout()->activate();
            }
        }
    }
    // Pinning the content's minimum makes the scroll area show scroll bars instead of squeezing
    // it.
    content->setMinimumSize(part != nullptr ? part->size() : minimum);
    scroller_ = new QScrollArea(container);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    QLayoutItem* replaced = holder->replaceWidget(content, scroller_);
    // replaceWidget hands back the old layout item, which the caller owns.
    delete replaced;
    scroller_->setWidget(content);
    if (auto* box = qobject_cast<QBoxLayout*>(holder); box != nullptr && part != nullptr) {
        // The scroll area takes the part's weight, at least 1, so it still receives the spare
        // room.
        box->setStretchFactor(scroller_, std::max(1, part->placement().weight));
    }
    // A minimum of 1000×800 in a 1280×720 area becomes 1000×720.
    setMinimumSize(minimum.boundedTo(area));
    resize(before);
}

void SHostWnd::retranslate()
{
    // Does nothing before creation or after destruction. The root is handled first, then every
    // descendant.
    if (!root_) {
        return;
    }
    setWindowTitle(root_->translate(layoutTitle_));
    root_->onLanguageChanged();
    root_->forEachDescendant([](SWindow& w) { w.onLanguageChanged(); });
}

void SHostWnd::dispatchEvent(EventArgs* event)
{
    // Events of widgets being built (an edit given its text) reach nobody.
    if (!isWindow()) {
        return;
    }
    // The application handler runs first; the toolkit default runs only if the event is left
    // unhandled.
    onEvent(event);
    if (!event->handled) {
        defaultEvent(event);
    }
}

void SHostWnd::onEvent(EventArgs*) {}

void SHostWnd::defaultEvent(EventArgs*) {}
