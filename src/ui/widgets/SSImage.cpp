#include "ui/widgets/SSImage.h"

#include "ui/widgets/KeyFlags.h"

#include <QMouseEvent>
#include <QPainter>

#include <bit>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "a picked colour's bytes in memory are blue, green, red, alpha");

namespace {

// How far (squared distance in red, green and blue) a pad colour may be from
// a colour it is asked to mark: about 24 steps in each component.
constexpr int kMarkTolerance = 3 * 24 * 24;
constexpr int kMarkerRadius = 5;

int squaredDistance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

}  // namespace

SSImage::SSImage(QWidget* parent) : SWindow(parent) {}

void SSImage::onPaint(QPainter& painter)
{
    if (!skin())
        return;
    skin()->draw(painter, rect(), 0);
    if (!marker_)
        return;
    // Picked colours are read at the skin's own pixels (see colourAt), so the
    // ring is drawn at that pixel too.
    const QPointF centre(marker_->x() + 0.5, marker_->y() + 0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 3));
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
    painter.restore();
}

const QImage& SSImage::picture() const
{
    if (pictureSkin_ != skin()) {
        pictureSkin_ = skin();
        picture_ = QImage();
        if (skin() && !skin()->size().isEmpty()) {
            // ARGB32 keeps each pixel as one 32-bit word 0xAARRGGBB, whose bytes in
            // memory are blue, green, red, alpha.
            picture_ = QImage(skin()->size(), QImage::Format_ARGB32);
            picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            skin()->draw(painter, picture_.rect(), 0);
        }
    }
    return picture_;
}

std::uint32_t SSImage::colourAt(const QPoint& point) const
{
    const QImage& image = picture();
    return image.valid(point) ? image.pixel(point) : 0;
}

void SSImage::setMarker(std::optional<QPoint> point)
{
    if (point != marker_) {
        marker_ = point;
        update();
    }
}

void SSImage::markColour(std::uint32_t rgb)
{
    const QImage& image = picture();
    if (marker_ && image.valid(*marker_) && (image.pixel(*marker_) & RGB_MASK) == (rgb & RGB_MASK))
        return;
    std::optional<QPoint> nearest;
    int best = std::numeric_limits<int>::max();
    for (int y = 0; y < image.height() && best > 0; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                continue;
            const int distance = squaredDistance(line[x], rgb);
            if (distance < best) {
                best = distance;
                nearest = QPoint(x, y);
            }
        }
    }
    setMarker(best <= kMarkTolerance ? nearest : std::nullopt);
}

void SSImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        SWindow::mousePressEvent(event);
        return;
    }
    const QPoint local = event->position().toPoint();
    std::uint32_t colour = colourAt(local);
    if (colour != 0)
        setMarker(local);
    if (proxy_) {
        const QPoint received = mapTo(window(), local);
        proxy_->call(keyFlagsOf(*event), received.x(), received.y(), &colour);
    }
    event->accept();
}
