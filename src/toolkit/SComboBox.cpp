/*
 * The widget hosts a QComboBox subclass that always covers its whole rect (see resizeEvent) and,
 * when a skin is set, paints the face itself through an event filter instead of letting Qt draw
 * it. Items come from code or from <item> children of the layout; layoutTexts_ is kept
 * index-parallel to the combo's items and holds each item's untranslated layout text, so
 * onLanguageChanged can re-translate them. Index changes made by the user fire EventCBSelChange,
 * while changes made through this class set quiet_ so that no event fires. The popup-open flag is
 * shared by reference with the inner combo so that paintFace can pick the open state.
 */
#include "toolkit/SComboBox.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/AttributeTable.h"
#include "toolkit/LayoutBuilder.h"
#include "toolkit/TextUtil.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

#include <pugixml.hpp>

namespace {
// Skin state drawn while the popup list is open; paintFace also uses 0 for normal, 1 for hover and
// 3 for disabled.
constexpr int kOpenState = 2;
// Gap in pixels between the right edge and the arrow, and again between the arrow and the text.
constexpr int kArrowMargin = 6;
}  // namespace

namespace {

// The colour the combo box stands on: the nearest background colour of it or its parents.
QColor groundColor(const SWindow& combo)
{
    // Walks from the combo up through parentWindow() and takes the first background whose alpha is
    // 255; partly transparent backgrounds are skipped.
    for (const SWindow* w = &combo; w; w = w->parentWindow()) {
        if (colorAlpha(w->backgroundColor()) == 255) {
            return toQColor(w->backgroundColor());
        }
    }
    // An invalid colour, which makes showPopup leave the list's palette as it is.
    return QColor();
}

}  // namespace

// A QComboBox whose popup state the owner can see, and whose list matches the
// colours the combo box stands on.
class ComboWithPopupState : public QComboBox {
public:
    // `open` is bound to the owner's popupOpen_, so both sides see the same flag; the owner is
    // also this combo's Qt parent.
    ComboWithPopupState(SComboBox* owner, bool& open) : QComboBox(owner), owner_(owner), open_(open) {}
    void showPopup() override
    {
        // The flag is set before the base showPopup so that the face reads as open while the popup
        // is up.
        open_ = true;
        const QColor ground = groundColor(*owner_);
        if (ground.isValid()) {
            QPalette p = view()->palette();
            p.setColor(QPalette::Base, ground);
            p.setColor(QPalette::Window, ground);
            // List text takes the owner's WindowText colour, so it matches the text paintFace
            // draws on the face.
            p.setColor(QPalette::Text, owner_->palette().color(QPalette::WindowText));
            view()->setPalette(p);
        }
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // Cleared only after the base hidePopup, and update() then repaints the face out of the
        // open state.
        open_ = false;
        update();
    }

private:
    SComboBox* owner_;
    bool& open_;
};

// Handlers for the XML attributes in kComboAttributes. Each one returns Rejected when its value
// does not parse, and Applied otherwise.
struct ComboAttributes {
    static AttrResult curSel(SComboBox& w, const std::wstring& v, bool loading)
    {
        const auto n = attrToStrictInt(v);
        if (!n) {
            return AttrResult::Rejected;
        }
        // While loading, the items may follow the attribute.
        if (loading) {
            // handleChildElement applies the stored index once that many items exist; for example,
            // curSel="2" takes effect when the third <item> is added.
            w.pendingCurSel_ = *n;
        } else {
            w.setCurSel(*n);
        }
        return AttrResult::Applied;
    }
    static AttrResult dropItems(SComboBox& w, const std::wstring& v, bool)
    {
        const auto n = attrToStrictInt(v);
        // At least one visible row is required; zero, negative or non-numeric values are rejected.
        if (!n || *n < 1) {
            return AttrResult::Rejected;
        }
        w.combo_->setMaxVisibleItems(*n);
        return AttrResult::Applied;
    }
    static AttrResult btnSkin(SComboBox& w, const std::wstring& v, bool)
    {
        // The skin may be null, in which case paintFace draws no arrow and the text runs to just
        // before the right margin.
        w.arrowSkin_ = SWindow::skinByName(v);
        w.combo_->update();
        return AttrResult::Applied;
    }
};

namespace {

const AttributeRow<SComboBox> kComboAttributes[] = {
    {L"curSel", &ComboAttributes::curSel},
    {L"dropItems", &ComboAttributes::dropItems},
    {L"btnSkin", &ComboAttributes::btnSkin},
};

}  // namespace

SComboBox::SComboBox(QWidget* parent) : SWindow(parent), combo_(new ComboWithPopupState(this, popupOpen_))
{
    addEvent(EventCBSelChange::kEventId, EventCBSelChange::kEventName);
    setFocusProxy(combo_);
    setSkin(skinByName(L"_sys.combobox"));
    arrowSkin_ = skinByName(L"_sys.combobox.arrow");
    // The filter lets eventFilter replace the combo's own painting with paintFace and react when
    // focus comes in.
    combo_->installEventFilter(this);
    combo_->setAttribute(Qt::WA_Hover);
    // This fires for every index change; API calls set quiet_ around their changes so that only
    // user selections reach fireEvent.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (quiet_) {
            return;
        }
        EventCBSelChange event;
        event.nCurSel = index;
        fireEvent(event);
    });
}

void SComboBox::setIndexQuietly(int index)
{
    // The signal is emitted synchronously inside setCurrentIndex, so the flag is still set when
    // the lambda runs.
    quiet_ = true;
    combo_->setCurrentIndex(index);
    quiet_ = false;
}

int SComboBox::getCurSel() const { return combo_->currentIndex(); }

bool SComboBox::setCurSel(int index)
{
    // -1 is accepted and clears the selection; any other out-of-range index returns false and
    // leaves the selection unchanged.
    if (index < -1 || index >= combo_->count()) {
        return false;
    }
    setIndexQuietly(index);
    return true;
}

int SComboBox::getCount() const { return combo_->count(); }

int SComboBox::insertItem(int index, const std::wstring& text, intptr_t data)
{
    // A negative index or one past the end appends; with 3 items, index 7 becomes 3.
    const int at = index < 0 || index > combo_->count() ? combo_->count() : index;
    const int selected = combo_->currentIndex();
    quiet_ = true;
    combo_->insertItem(at, toQString(text), QVariant::fromValue<qlonglong>(data));
    // Keep the selection on the same item, or none.
    combo_->setCurrentIndex(selected < 0 ? -1 : (selected >= at ? selected + 1 : selected));
    quiet_ = false;
    // An empty entry means the item has no layout text, so it is not re-translated.
    layoutTexts_.insert(layoutTexts_.begin() + at, QString());
    return at;
}

bool SComboBox::deleteItem(int index)
{
    if (index < 0 || index >= combo_->count()) {
        return false;
    }
    quiet_ = true;
    // Removing an item can shift the current index; quiet_ keeps that from firing a selection
    // event.
    combo_->removeItem(index);
    quiet_ = false;
    // Kept in step with the combo so that the texts stay index-parallel to the items.
    layoutTexts_.erase(layoutTexts_.begin() + index);
    return true;
}

void SComboBox::resetContent()
{
    quiet_ = true;
    combo_->clear();
    quiet_ = false;
    layoutTexts_.clear();
}

std::wstring SComboBox::getItemText(int index) const
{
    // An out-of-range index gives an empty string rather than failing.
    return index >= 0 && index < combo_->count() ? toWString(combo_->itemText(index)) : std::wstring();
}

intptr_t SComboBox::getItemData(int index) const
{
    // Stored as a qlonglong; an out-of-range index gives 0.
    return index >= 0 && index < combo_->count() ? static_cast<intptr_t>(combo_->itemData(index).toLongLong()) : 0;
}

AttrResult SComboBox::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    // An empty optional means the name is not in this table, and the base class then handles it.
    if (auto r = applyAttribute(kComboAttributes, *this, name, value, loading)) {
        return *r;
    }
    return SWindow::setAttribute(name, value, loading);
}

bool SComboBox::handleChildElement(LayoutContext& context, const pugi::xml_node& element)
{
    // Only <item> is taken; returning false leaves any other child to the caller.
    if (std::string_view(element.name()) != "item") {
        return false;
    }
    QString text;
    intptr_t data = 0;
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::string_view n = a.name();
        if (n == "text") {
            text = QString::fromUtf8(a.value());
        } else if (n == "data") {
            data = attrToInt(QString::fromUtf8(a.value()).toStdWString());
        } else {
            // The unknown attribute is reported, but the item is still added.
            context.error(element, QStringLiteral("unknown attribute \"%1\" on <item>").arg(QString::fromUtf8(a.name())));
        }
    }
    // The translated text is shown, and the source text is kept at the returned index for later
    // re-translation.
    const int at = insertItem(-1, toWString(translate(text)), data);
    layoutTexts_[static_cast<size_t>(at)] = text;
    // Checked after each item, so a curSel given before the items takes effect as soon as its
    // index exists.
    if (pendingCurSel_ >= 0 && pendingCurSel_ < combo_->count()) {
        setIndexQuietly(pendingCurSel_);
    }
    return true;
}

void SComboBox::onLanguageChanged()
{
    SWindow::onLanguageChanged();
    // Items that were added from code have empty layout texts and keep their text unchanged.
    for (size_t i = 0; i < layoutTexts_.size(); ++i) {
        if (!layoutTexts_[i].isEmpty()) {
            combo_->setItemText(static_cast<int>(i), translate(layoutTexts_[i]));
        }
    }
}

// Never smaller than 80 by 28.
QSize SComboBox::sizeHint() const { return combo_->sizeHint().expandedTo(QSize(80, 28)); }

void SComboBox::resizeEvent(QResizeEvent* event)
{
    SWindow::resizeEvent(event);
    combo_->setGeometry(rect());
}

bool SComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Without a skin, the combo keeps Qt's own painting.
    if (watched == combo_ && event->type() == QEvent::Paint && skin()) {
        paintFace();
        return true;
    }
    if (watched == combo_ && event->type() == QEvent::FocusIn) {
        syncFocusProxyName(*this);
    }
    return SWindow::eventFilter(watched, event);
}

void SComboBox::paintFace()
{
    QPainter painter(combo_);
    int state = 0;
    // Priority runs disabled, then open, then hover, then normal.
    if (isDisabled(true)) {
        state = 3;
    } else if (popupOpen_) {
        state = kOpenState;
    } else if (combo_->underMouse()) {
        state = 1;
    }
    const QRect r = combo_->rect();
    skin()->draw(painter, r, state);
    int arrowLeft = r.right() - kArrowMargin;
    if (arrowSkin_) {
        // An arrow skin with no size is drawn at 12x12. With r.right() at 199 and a height of 28,
        // the arrow spans x 181 to 192 and starts at y 8.
        const QSize a = arrowSkin_->size().isEmpty() ? QSize(12, 12) : arrowSkin_->size();
        const QRect arrow(r.right() - kArrowMargin - a.width(), r.top() + (r.height() - a.height()) / 2, a.width(),
                          a.height());
        arrowSkin_->draw(painter, arrow, state);
        arrowLeft = arrow.left();
    }
    QRect textArea = r.marginsRemoved(QMargins(8, 0, 0, 0));
    // The text starts 8px from the left and ends kArrowMargin before the arrow; in the example
    // above, it ends at 175.
    textArea.setRight(arrowLeft - kArrowMargin);
    QColor color = palette().color(QPalette::WindowText);
    if (isDisabled(true)) {
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    }
    painter.setPen(color);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, combo_->currentText());
}
