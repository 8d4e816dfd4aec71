/*
 * Exposes the button picture to Qt accessibility as a graphic whose children are its items, each
 * with the push-button role. A child index is the item's position in the picture's id-ordered map,
 * so child 0 is the item with the lowest id. The AccessibleItems member builds the child
 * interfaces, and the Owner overrides here supply each child's rectangle, name and state and carry
 * out its press. Pressing sends mouse events to the picture, so it follows the same path as a real
 * click.
 */
#include "ui/widgets/AccessibleCoordButtonImage.h"

#include "ui/DataNames.h"
#include "ui/widgets/CoordButtonImage.h"

#include "toolkit/AccessibleWindow.h"
#include "toolkit/SApplication.h"
#include "toolkit/TextUtil.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <iterator>

namespace {

class AccessibleCoordButtonImage : public AccessibleWindow, public AccessibleItem::Owner {
public:
    AccessibleCoordButtonImage(CoordButtonImage& picture, const AccessibleClass& cls)
        : AccessibleWindow(picture, cls), buttons_(&picture, this, this, QAccessible::PushButton)
    {
    }

    int childCount() const override { return static_cast<int>(picture().items().size()); }
    QAccessibleInterface* child(int index) const override { return buttons_.item(index, childCount()); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = buttons_.indexOf(child);
        // An index at or past the current item count, for example from an item that is no longer
        // there, counts as not a child.
        return index < childCount() ? index : -1;
    }

    QRect itemRect(int index) const override
    {
        const CoordButtonItem* item = itemAt(index);
        if (!item) {
            return {};
        }
        // CoordRect's right and bottom are exclusive while QRect's corner form is inclusive, hence
        // the -1: edges 10,20,40,60 give QRect(10,20)-(39,59), 30 wide and 40 high.
        return QRect(QPoint(item->rect.left, item->rect.top), QPoint(item->rect.right - 1, item->rect.bottom - 1));
    }
    QString itemName(int index) const override
    {
        const CoordButtonItem* item = itemAt(index);
        // As every window shows these names (ui/DataNames): from their own context.
        const SApplication* app = SApplication::instance();
        if (!item) {
            return QString();
        }
        // With no application instance the untranslated name from the coords file is used.
        return app ? toQString(app->translate(item->name, kDataNamesContext)) : toQString(item->name);
    }
    QAccessible::State itemState(int index) const override
    {
        QAccessible::State s;
        if (const CoordButtonItem* item = itemAt(index)) {
            s.selectable = true;
            s.selected = item->selected;
            s.hotTracked = item->hover;
        }
        return s;
    }
    // A press and a release at the button's centre, as a click on it.
    void pressItem(int index) override
    {
        const QRect rect = itemRect(index);
        // An index outside the items, or an item with no area, gives an empty rectangle, and
        // nothing is sent.
        if (rect.isEmpty()) {
            return;
        }
        const QPointF centre = QRectF(rect).center();
        const QPointF global = picture().mapToGlobal(centre);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press reports the left button as held and the release reports none held, as a
            // real click would.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, centre, global, Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(&picture(), &event);
        }
    }

private:
    CoordButtonImage& picture() const { return static_cast<CoordButtonImage&>(control()); }
    const CoordButtonItem* itemAt(int index) const
    {
        const auto& items = picture().items();
        if (index < 0 || index >= static_cast<int>(items.size())) {
            return nullptr;
        }
        // The items are a std::map, so reaching position `index` means walking that many nodes.
        return &std::next(items.begin(), index)->second;
    }

    AccessibleItems buttons_;
};

}  // namespace

QAccessibleInterface* makeAccessibleCoordButtonImage(SWindow& widget, const AccessibleClass& cls)
{
    // The widget must really be a CoordButtonImage, because the cast is not checked.
    return new AccessibleCoordButtonImage(static_cast<CoordButtonImage&>(widget), cls);
}
