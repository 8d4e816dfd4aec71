/*
 * Shows a list whose SListRow widgets exist only for the positions inside the viewport. Each row
 * is filled by the adapter's getView with the stored <template> element, and rows scrolled off
 * screen are reused. The scroll bar's value is the pixel offset. Changes to it, resizes and
 * adapter notifications recompute the range and rebind the visible rows in refreshRows. The
 * selection is the index sel_, shown as the checked state of the matching row. A row click reports
 * to the list before the row's own click runs. QPointer guards cover handlers that may delete the
 * list or its rows.
 */
#include "toolkit/SListView.h"

#include "toolkit/AttributeTable.h"
#include "toolkit/LayoutBuilder.h"
#include "toolkit/SApplication.h"

#include <QPainter>
#include <QKeyEvent>
#include <QPointer>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Skin state of a checked row; hover is 1 and normal is 0.
constexpr int kSelectedState = 2;
}  // namespace

struct RowAttributes {
    static AttrResult color(SColorRef& target, SListRow& w, const std::wstring& v)
    {
        // Colours are parsed through the application's UI definitions when an application exists,
        // otherwise by the plain text parser. A rejected value leaves the target unchanged.
        const SApplication* app = SApplication::instance();
        const auto c = app ? app->uiDefinitions().parseColor(v) : parseColorText(v);
        if (!c) {
            return AttrResult::Rejected;
        }
        target = fromQColor(*c);
        w.update();
        return AttrResult::Applied;
    }
    static AttrResult colorHover(SListRow& w, const std::wstring& v, bool) { return color(w.hoverColor_, w, v); }
    static AttrResult colorSelected(SListRow& w, const std::wstring& v, bool) { return color(w.selectedColor_, w, v); }
};

namespace {
// Looked up before SWindow's attributes in setAttribute.
const AttributeRow<SListRow> kRowAttributes[] = {
    {L"colorHover", &RowAttributes::colorHover},
    {L"colorSelected", &RowAttributes::colorSelected},
};
}  // namespace

// Rows are made clickable so that a click selects them.
SListRow::SListRow(SListView* list, QWidget* parent) : SWindow(parent), list_(list) { setClickable(true); }

AttrResult SListRow::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    if (auto r = applyAttribute(kRowAttributes, *this, name, value, loading)) {
        return *r;
    }
    return SWindow::setAttribute(name, value, loading);
}

int SListRow::skinState() const
{
    // A checked row shows as selected even while hovered.
    if (isChecked()) {
        return kSelectedState;
    }
    return isHover() ? 1 : 0;
}

void SListRow::onPaint(QPainter& painter)
{
    drawBackground(painter);
    // The overlay lies over the background and under the text. The default colour 0 has alpha 0,
    // so nothing is drawn.
    const SColorRef overlay = isChecked() ? selectedColor_ : (isHover() ? hoverColor_ : 0);
    if (colorAlpha(overlay) != 0) {
        painter.fillRect(rect(), toQColor(overlay));
    }
    drawText(painter, textRect());
}

void SListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) {
        SWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // With no selection, Up or Down both go to row 0; from row 3, Up goes to 2. Past either end,
    // nothing happens.
    const int target = sel_ < 0 ? 0 : sel_ + (event->key() == Qt::Key_Up ? -1 : 1);
    if (target < 0 || target >= count()) {
        return;
    }
    // Scrolling first makes the target row exist before it is looked up.
    ensureVisible(target);
    SListRow* row = rowAt(target);
    // When the row is still not on screen, for example in a viewport of zero height, the list
    // selects it directly.
    if (row == nullptr) {
        rowClicked(target);
        return;
    }
    // The click's handlers may delete the row, so focus is given only if it survives.
    QPointer<SListRow> guarded(row);
    row->click();
    if (guarded) {
        guarded->takeKeyboardFocus();
    }
}

void SListRow::onClick()
{
    // Selection is set before SWindow::onClick fires the row's event. The guard stops the click if
    // the handler deleted the row.
    QPointer<SListRow> self(this);
    list_->rowClicked(position_);
    if (self) {
        SWindow::onClick();
    }
}

SListView::SListView(QWidget* parent) : SWindow(parent), scrollBar_(new QScrollBar(Qt::Vertical, this))
{
    // Rows are placed by hand in refreshRows. The scroll bar stays hidden until updateScrollRange
    // finds content taller than the view.
    setManualLayout(true);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        scrollOffset_ = value;
        refreshRows();
    });
}

SListView::~SListView()
{
    if (adapter_) {
        adapter_->unregisterObserver(this);
    }
}

void SListView::setAdapter(ListRowAdapter* adapter)
{
    // Setting the same adapter again does nothing.
    if (adapter_ == adapter) {
        return;
    }
    if (adapter_) {
        adapter_->unregisterObserver(this);
    }
    adapter_ = adapter;
    if (adapter_) {
        adapter_->registerObserver(this);
    }
    // Rows built for another adapter may hold other widgets.
    for (SListRow* row : rows_) {
        // Deletion is deferred, but the row is hidden at once so it drops out of view and out of
        // rowAt.
        row->deleteLater();
        row->hide();
    }
    rows_.clear();
    onDataSetChanged();
}

// A negative adapter count is treated as 0.
int SListView::count() const { return adapter_ ? std::max(0, adapter_->getCount()) : 0; }

void SListView::setSel(int index)
{
    // Out of range gives -1: with 5 items, setSel(7) clears the selection.
    sel_ = index >= 0 && index < count() ? index : -1;
    for (SListRow* row : rows_) {
        row->setCheck(row->isVisibleTo(this) && row->position() == sel_);
    }
    if (sel_ >= 0) {
        ensureVisible(sel_);
    }
}

void SListView::rowClicked(int position)
{
    setSel(position);
    setFocus(Qt::MouseFocusReason);
}

// Scrolls the least needed. With rows 30 high, a view 100 high and offset 0, index 5 has top 150
// and bottom 180 > 100, so the value becomes 80.
void SListView::ensureVisible(int index)
{
    const QRect view = viewportRect();
    const int top = index * rowHeight_;
    if (top < scrollOffset_) {
        scrollBar_->setValue(top);
    } else if (top + rowHeight_ > scrollOffset_ + view.height()) {
        scrollBar_->setValue(top + rowHeight_ - view.height());
    }
}

SListRow* SListView::rowAt(int position) const
{
    // Hidden spare rows carry position -1, and the visibility test also skips rows hidden before
    // their position is reset.
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [this, position](SListRow* r) { return r->isVisibleTo(this) && r->position() == position; });
    return it == rows_.end() ? nullptr : *it;
}

bool SListView::handleChildElement(LayoutContext& context, const pugi::xml_node& element)
{
    if (std::string_view(element.name()) != "template") {
        return false;
    }
    // The height must be a strict positive integer; a bad value is reported and the current height
    // is kept.
    if (const auto h = element.attribute("height")) {
        const auto value = attrToStrictInt(QString::fromUtf8(h.value()).toStdWString());
        if (!value || *value <= 0) {
            context.error(element, QStringLiteral("bad value \"%1\" for \"height\" on <template>").arg(QString::fromUtf8(h.value())));
        } else {
            rowHeight_ = *value;
        }
    }
    // Build one row now, so that mistakes in the template are reported with their lines.
    SListRow probe(this, nullptr);
    prepareRow(probe);
    LayoutBuilder::applyAttributes(context, probe, element, {"height"});
    LayoutBuilder::createChildren(context, probe, element);
    // A later <template> replaces the stored copy.
    template_.reset();
    template_.append_copy(element);
    return true;
}

// 160 pixels wide and four rows high.
QSize SListView::sizeHint() const { return QSize(160, rowHeight_ * 4); }

SListRow* SListView::takeRow()
{
    auto* row = new SListRow(this, this);
    prepareRow(*row);
    const pugi::xml_node tmpl = rowTemplate();
    // The template's attributes, except height, are applied here. Its children are not built; the
    // template is passed to the adapter in refreshRows.
    for (const pugi::xml_attribute& a : tmpl.attributes()) {
        if (std::string_view(a.name()) != "height") {
            row->setAttribute(QString::fromUtf8(a.name()).toStdWString(), QString::fromUtf8(a.value()).toStdWString(), true);
        }
    }
    rows_.push_back(row);
    return row;
}

void SListView::prepareRow(SListRow&) {}

void SListView::arrangeRow(SListRow&) {}

QRect SListView::viewportRect() const
{
    QRect r = rect().marginsRemoved(padding());
    // The scroll bar's column is excluded only while the bar is shown.
    if (scrollBar_->isVisible()) {
        r.setRight(scrollBar_->geometry().left() - 1);
    }
    return r;
}

void SListView::updateScrollRange()
{
    const int content = count() * rowHeight_;
    const QRect full = rect().marginsRemoved(padding());
    // Measured from the viewport's top, which leaves out a header a subclass keeps above the rows.
    const int viewHeight = full.height() - (viewportRect().top() - full.top());
    const bool needed = content > viewHeight && viewHeight > 0;
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(full.right() - barWidth + 1, viewportRect().top(), barWidth, viewHeight);
    scrollBar_->setVisible(needed);
    scrollBar_->setPageStep(std::max(1, viewHeight));
    scrollBar_->setSingleStep(rowHeight_);
    // With 10 items 30 high and a view 200 high, the content is 300, so the range is 0 to 100 with
    // a page step of 200.
    scrollBar_->setRange(0, needed ? content - viewHeight : 0);
    // setRange may clamp the value, so the offset is read back from the bar.
    scrollOffset_ = scrollBar_->value();
}

void SListView::refreshRows()
{
    // Changing a row's geometry or the adapter's getView may cause another refresh, which this
    // flag turns away.
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    QPointer<SListView> self(this);
    const QRect view = viewportRect();
    const int total = count();
    const int first = rowHeight_ > 0 ? scrollOffset_ / rowHeight_ : 0;
    // With offset 45, rows 30 high and a view 100 high, first is 1 and last is min(total-1,
    // 144/30=4). A count of 0 gives last -1 and no rows.
    const int last = rowHeight_ > 0 ? std::min(total - 1, (scrollOffset_ + view.height() - 1) / rowHeight_) : -1;
    // Rows keep their position when it stays on screen, so that a row being edited is not rebuilt elsewhere.
    std::vector<SListRow*> spare;
    // Rows whose position falls outside the visible range become spares for reuse.
    for (SListRow* row : rows_) {
        if (row->position() < first || row->position() > last) {
            spare.push_back(row);
        }
    }
    for (int position = first; position <= last && self; ++position) {
        SListRow* row = rowAt(position);
        if (!row) {
            const auto it = std::find_if(rows_.begin(), rows_.end(), [&](SListRow* r) {
                return std::find(spare.begin(), spare.end(), r) != spare.end();
            });
            if (it != rows_.end()) {
                row = *it;
                // A spare is reused before a new row is created.
                spare.erase(std::find(spare.begin(), spare.end(), row));
            } else {
                row = takeRow();
            }
        }
        row->setPosition(position);
        // Row geometry is relative to the list and shifted up by the scroll offset.
        const QRect place(view.left(), view.top() + position * rowHeight_ - scrollOffset_, view.width(), rowHeight_);
        row->setGeometry(place);
        // A row scrolled partly out of the viewport shows only the part
        // inside it: above it lies the multi-column list's header.
        const QRect shown = place.intersected(view);
        if (shown == place) {
            row->clearMask();
        } else {
            row->setMask(QRegion(shown.translated(-place.topLeft())));
        }
        adapter_->getView(position, row, rowTemplate());
        // The adapter may delete the list inside getView, so the pass ends at once.
        if (!self) {
            return;
        }
        arrangeRow(*row);
        row->setCheck(position == sel_);
        row->show();
    }
    if (!self) {
        return;
    }
    // Spares left unused are hidden and given position -1.
    for (SListRow* row : spare) {
        row->hide();
        row->setPosition(-1);
    }
    refreshing_ = false;
    update();
}

void SListView::onDataSetChanged()
{
    // The selection is dropped when the new count no longer reaches it.
    if (sel_ >= count()) {
        sel_ = -1;
    }
    updateScrollRange();
    refreshRows();
}

void SListView::onAdapterGone()
{
    // Rows are hidden but kept, and no rebinding happens without an adapter.
    adapter_ = nullptr;
    sel_ = -1;
    for (SListRow* row : rows_) {
        row->hide();
        row->setPosition(-1);
    }
    updateScrollRange();
}

void SListView::resizeEvent(QResizeEvent* event)
{
    SWindow::resizeEvent(event);
    updateScrollRange();
    refreshRows();
}

void SListView::wheelEvent(QWheelEvent* event)
{
    if (scrollBar_->isVisible()) {
        // One wheel notch of 120 scrolls one row: a delta of 240 moves up two rows. Deltas below
        // 120 round to no movement.
        scrollBar_->setValue(scrollBar_->value() - event->angleDelta().y() / 120 * rowHeight_);
        event->accept();
        return;
    }
    // Without a scroll bar the wheel is ignored so that the parent can handle it.
    event->ignore();
}
