/*
 * Implements a slider widget that shows an integer value clamped to [min_, max_] as a track, a
 * filled part up to the thumb and a thumb, laid out horizontally or vertically. trackRect,
 * thumbRect and valueAt share one mapping between value and pixel. The track is inset by half a
 * thumb at each end, so the thumb's centre covers exactly the track's length. Mouse, wheel and key
 * input all go through moveByUser, which clamps, repaints, notifies accessibility and fires
 * EventSliderPos only when the value really changes. setValue notifies only accessibility, and
 * setRange re-clamps the value without any notice.
 */
#include "toolkit/SSliderBar.h"

#include "toolkit/Accessible.h"
#include "toolkit/AttributeTable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Size of each thumb edge when there is no thumb skin or its size is empty. The default track
// thickness is used the same way for the track skin.
constexpr int kDefaultThumb = 16;
constexpr int kDefaultTrack = 4;
// PageUp/PageDown move by a tenth of the range, and at least 1.
constexpr int kPageSteps = 10;
}  // namespace

// Handlers for the slider's own attributes. The class is a friend so that it can write the private
// fields directly.
struct SliderAttributes {
    template <class Fn>
    static AttrResult number(const std::wstring& v, Fn&& apply)
    {
        // Strict parsing: text that is not a whole integer rejects the attribute and leaves the
        // slider unchanged.
        const auto n = attrToStrictInt(v);
        if (!n) {
            return AttrResult::Rejected;
        }
        apply(*n);
        return AttrResult::Applied;
    }
    static AttrResult min(SSliderBar& w, const std::wstring& v, bool)
    {
        // A minimum above the current maximum pulls the maximum up to it. Attribute order
        // therefore matters: with "max=20" then "min=50" the range ends as 50..50, while "min=50"
        // then "max=200" gives 50..200.
        return number(v, [&](int n) { w.setRange(n, std::max(n, w.max_)); });
    }
    static AttrResult max(SSliderBar& w, const std::wstring& v, bool)
    {
        return number(v, [&](int n) { w.setRange(std::min(n, w.min_), n); });
    }
    static AttrResult value(SSliderBar& w, const std::wstring& v, bool)
    {
        // The value is clamped to the range known at that moment. With the default 0..100, a
        // "value=150" written before "max=200" ends at 100.
        return number(v, [&](int n) { w.setValue(n); });
    }
    static AttrResult vertical(SSliderBar& w, const std::wstring& v, bool)
    {
        const auto b = attrToBool(v);
        if (!b) {
            return AttrResult::Rejected;
        }
        w.vertical_ = *b;
        // Orientation swaps the axes of sizeHint, so the layout has to ask for it again.
        w.updateGeometry();
        w.update();
        return AttrResult::Applied;
    }
    static AttrResult posSkin(SSliderBar& w, const std::wstring& v, bool)
    {
        // A name missing from the skin pool leaves null. onPaint then fills this part with the
        // palette's Highlight colour.
        w.posSkin_ = SWindow::skinByName(v);
        w.update();
        return AttrResult::Applied;
    }
    static AttrResult thumbSkin(SSliderBar& w, const std::wstring& v, bool)
    {
        w.thumbSkin_ = SWindow::skinByName(v);
        // The thumb skin's size sets the track inset and the size hint, so geometry is refreshed
        // and not only repainted.
        w.updateGeometry();
        w.update();
        return AttrResult::Applied;
    }
};

namespace {

const AttributeRow<SSliderBar> kSliderAttributes[] = {
    {L"min", &SliderAttributes::min},           {L"max", &SliderAttributes::max},
    {L"value", &SliderAttributes::value},       {L"vertical", &SliderAttributes::vertical},
    {L"posSkin", &SliderAttributes::posSkin},   {L"thumbSkin", &SliderAttributes::thumbSkin},
};

}  // namespace

// Registers EventSliderPos so that subscribers and the host can receive it. StrongFocus lets the
// keys reach keyPressEvent after a tab or a click.
SSliderBar::SSliderBar(QWidget* parent) : SWindow(parent)
{
    addEvent(EventSliderPos::kEventId, EventSliderPos::kEventName);
    setFocusPolicy(Qt::StrongFocus);
    setSkin(skinByName(L"_sys.slider.track"));
    posSkin_ = skinByName(L"_sys.slider.fill");
    thumbSkin_ = skinByName(L"_sys.slider.thumb");
}

AttrResult SSliderBar::setAttribute(const std::wstring& name, const std::wstring& value, bool loading)
{
    // The slider's own table is tried first. Any name it does not hold falls through to the
    // attributes that every window takes.
    if (auto r = applyAttribute(kSliderAttributes, *this, name, value, loading)) {
        return *r;
    }
    return SWindow::setAttribute(name, value, loading);
}

void SSliderBar::setValue(int value)
{
    // Clamping happens before the comparison, so setting an out-of-range value while the slider is
    // already at that bound does nothing.
    const int clamped = std::clamp(value, min_, max_);
    if (clamped != value_) {
        value_ = clamped;
        update();
        notifyAccessibleValueChanged(*this, value_);
    }
}

void SSliderBar::setRange(int minimum, int maximum)
{
    // Arguments in either order are accepted: setRange(10, 0) gives 0..10.
    min_ = std::min(minimum, maximum);
    max_ = std::max(minimum, maximum);
    value_ = std::clamp(value_, min_, max_);
    update();
}

QSize SSliderBar::thumbSize() const
{
    // A skin that reports an empty size is treated as absent, so the thumb falls back to 16x16.
    if (thumbSkin_ && !thumbSkin_->size().isEmpty()) {
        return thumbSkin_->size();
    }
    return QSize(kDefaultThumb, kDefaultThumb);
}

QSize SSliderBar::sizeHint() const
{
    const QSize thumb = thumbSize();
    // 120 pixels along the slider's axis, and the thumb's size across it.
    return vertical_ ? QSize(thumb.width(), 120) : QSize(120, thumb.height());
}

QRect SSliderBar::trackRect() const
{
    const QSize thumb = thumbSize();
    // The thickness is the track skin's size across the axis (its width when vertical, its height
    // otherwise), or 4 when there is no usable skin.
    const int thickness = skin() && !skin()->size().isEmpty()
                              ? (vertical_ ? skin()->size().width() : skin()->size().height())
                              : kDefaultTrack;
    if (vertical_) {
        // Inset by half a thumb at both ends. The length is clamped to 0 when the widget is
        // shorter than the thumb.
        return QRect((width() - thickness) / 2, thumb.height() / 2, thickness, std::max(0, height() - thumb.height()));
    }
    return QRect(thumb.width() / 2, (height() - thickness) / 2, std::max(0, width() - thumb.width()), thickness);
}

QRect SSliderBar::thumbRect() const
{
    const QRect track = trackRect();
    const QSize thumb = thumbSize();
    // A collapsed range (min_ == max_) gives fraction 0, which puts the thumb at the minimum end.
    // Example: range 0..100, value 25, track left 8 and width 200 gives a centre at 8 + 50 = 58.
    const double fraction = max_ > min_ ? static_cast<double>(value_ - min_) / (max_ - min_) : 0.0;
    if (vertical_) {
        // The minimum is at the bottom.
        const int centre = track.bottom() - static_cast<int>(std::lround(fraction * track.height()));
        return QRect((width() - thumb.width()) / 2, centre - thumb.height() / 2, thumb.width(), thumb.height());
    }
    const int centre = track.left() + static_cast<int>(std::lround(fraction * track.width()));
    return QRect(centre - thumb.width() / 2, (height() - thumb.height()) / 2, thumb.width(), thumb.height());
}

int SSliderBar::valueAt(const QPoint& point) const
{
    const QRect track = trackRect();
    // A zero-length track cannot be mapped back, so every point there reads as the minimum.
    const double length = vertical_ ? track.height() : track.width();
    if (length <= 0) {
        return min_;
    }
    // For a vertical slider the distance is measured up from the bottom, matching thumbRect.
    // Example: track left 8, width 200, range 0..100, pointer x 108 gives along 100, fraction 0.5
    // and value 50. Points beyond either end clamp to min_ or max_.
    const double along = vertical_ ? track.bottom() - point.y() : point.x() - track.left();
    const double fraction = std::clamp(along / length, 0.0, 1.0);
    return min_ + static_cast<int>(std::lround(fraction * (max_ - min_)));
}

void SSliderBar::moveByUser(int value)
{
    const int clamped = std::clamp(value, min_, max_);
    if (clamped == value_) {
        return;
    }
    value_ = clamped;
    update();
    notifyAccessibleValueChanged(*this, value_);
    EventSliderPos event;
    event.nPos = value_;
    fireEvent(event);
}

void SSliderBar::onPaint(QPainter& painter)
{
    if (colorAlpha(backgroundColor()) != 0) {
        painter.fillRect(rect(), toQColor(backgroundColor()));
    }
    const QRect track = trackRect();
    const QRect thumb = thumbRect();
    // The track and the filled part have only two looks, normal (0) or disabled (3).
    const int disabledState = isDisabled(true) ? 3 : 0;
    if (skin()) {
        skin()->draw(painter, track, disabledState);
    } else {
        painter.fillRect(track, palette().color(QPalette::Mid));
    }
    // The filled part runs from the minimum end to the thumb's centre: from the left edge for a
    // horizontal slider, and from the centre down to the bottom for a vertical one.
    QRect filled = track;
    if (vertical_) {
        filled.setTop(thumb.center().y());
    } else {
        filled.setRight(thumb.center().x());
    }
    if (posSkin_) {
        posSkin_->draw(painter, filled, disabledState);
    } else {
        painter.fillRect(filled, palette().color(QPalette::Highlight));
    }
    // Thumb states follow the priority disabled, pushed (during a drag), hover, normal.
    int state = 0;
    if (isDisabled(true)) {
        state = 3;
    } else if (dragging_) {
        state = 2;
    } else if (isHover()) {
        state = 1;
    }
    if (thumbSkin_) {
        thumbSkin_->draw(painter, thumb, state);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(palette().color(QPalette::Button));
        // Fallback thumb, drawn as a circle. The half-pixel inset keeps the antialiased outline
        // inside the thumb rectangle.
        painter.drawEllipse(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void SSliderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    const QRect thumb = thumbRect();
    dragging_ = true;
    // A press on the thumb starts a drag without moving the value. A press elsewhere jumps
    // straight to that point, and then drags from there with no offset.
    if (thumb.contains(p)) {
        // Keep the grip point under the pointer.
        dragOffset_ = vertical_ ? p.y() - thumb.center().y() : p.x() - thumb.center().x();
    } else {
        dragOffset_ = 0;
        moveByUser(valueAt(p));
    }
    update();
    event->accept();
}

void SSliderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    QPoint p = event->position().toPoint();
    if (vertical_) {
        // Removing the grip offset makes valueAt see where the thumb's centre should be, so the
        // thumb does not jump to centre itself under the pointer.
        p.ry() -= dragOffset_;
    } else {
        p.rx() -= dragOffset_;
    }
    moveByUser(valueAt(p));
    event->accept();
}

void SSliderBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of another button, or one with no drag in progress, passes on to the parent.
    if (event->button() != Qt::LeftButton || !dragging_) {
        event->ignore();
        return;
    }
    dragging_ = false;
    update();
    event->accept();
}

void SSliderBar::wheelEvent(QWheelEvent* event)
{
    // One step per 120 units of angle delta, one standard wheel notch. Each event is divided on
    // its own, so smaller deltas, such as those from touchpads, move nothing. The event is
    // accepted anyway and does not scroll a parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        moveByUser(value_ + steps);
    }
    event->accept();
}

void SSliderBar::keyPressEvent(QKeyEvent* event)
{
    // Example: range 0..100 gives a page of 10, and range 0..5 gives 1.
    const int page = std::max(1, (max_ - min_) / kPageSteps);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveByUser(value_ - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveByUser(value_ + 1);
        break;
    case Qt::Key_PageDown:
        moveByUser(value_ - page);
        break;
    case Qt::Key_PageUp:
        moveByUser(value_ + page);
        break;
    case Qt::Key_Home:
        moveByUser(min_);
        break;
    case Qt::Key_End:
        moveByUser(max_);
        break;
    default:
        // Other keys go to SWindow, which turns Space or Return into a click only for clickable
        // windows. The early return leaves accepting the event to the base class.
        SWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}
