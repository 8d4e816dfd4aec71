/*
 * Exposes toolkit widgets, and the parts of widgets that are not widgets themselves, to Qt
 * accessibility. AccessibleWindow wraps an SWindow: its role comes from the class entry, and it
 * reads the name, description, value, hover, pushed and checked states and a press or toggle
 * action from the widget. AccessibleItem stands for one indexed part of a widget and asks its
 * Owner for the rectangle, name, state and press. Every call goes through a QPointer to the
 * widget, so the item reports itself invalid once the widget is gone. AccessibleItems creates
 * these items on demand, registers each with Qt's cache and deletes them by id when it is
 * destroyed.
 */
#include "toolkit/AccessibleWindow.h"

#include "toolkit/SWindow.h"

#include <QWidget>

AccessibleWindow::AccessibleWindow(SWindow& widget, const AccessibleClass& cls)
    : QAccessibleWidget(&widget, cls.role), class_(cls)
{
}

// The cast holds because the constructor hands QAccessibleWidget an SWindow, and widget() returns
// that same object.
SWindow& AccessibleWindow::control() const { return *static_cast<SWindow*>(widget()); }

QString AccessibleWindow::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return accessibleNameOf(control());
    case QAccessible::Description:
        return accessibleDescriptionOf(control());
    case QAccessible::Value:
        // Goes through the virtual valueText, so subclasses supply the value; the base returns an
        // empty string.
        return valueText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleWindow::state() const
{
    // Starts from Qt's own state (focus, disabled and so on) and only adds flags on top.
    QAccessible::State s = QAccessibleWidget::state();
    const SWindow& w = control();
    if (w.isHover()) {
        s.hotTracked = true;
    }
    if (w.isPushed()) {
        s.pressed = true;
    }
    // Checkable and checked are set only for the check-box and radio roles, so other widgets never
    // report checked, even when isChecked is true.
    if (class_.role == QAccessible::CheckBox || class_.role == QAccessible::RadioButton) {
        s.checkable = true;
        s.checked = w.isChecked();
    }
    return s;
}

QStringList AccessibleWindow::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // The same clickable-and-enabled test guards doAction, so an action is listed exactly when it
    // can be performed.
    if (control().isClickable() && control().isEnabled()) {
        const bool toggles = class_.role == QAccessible::CheckBox || class_.role == QAccessible::RadioButton;
        // Prepended so that the press or toggle action comes before Qt's own actions.
        names.prepend(toggles ? toggleAction() : pressAction());
    }
    return names;
}

void AccessibleWindow::doAction(const QString& actionName)
{
    SWindow& w = control();
    // Either name clicks the widget whatever its role; an unknown name, or a widget that cannot be
    // clicked, falls through to Qt.
    if ((actionName == pressAction() || actionName == toggleAction()) && w.isClickable() && w.isEnabled()) {
        w.click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

AccessibleItem::AccessibleItem(QWidget* widget, Owner* owner, QAccessibleInterface* parent, int index,
                               QAccessible::Role role)
    : widget_(widget), owner_(owner), parent_(parent), index_(index), role_(role)
{
}

QWindow* AccessibleItem::window() const { return parent_->window(); }

QString AccessibleItem::text(QAccessible::Text t) const
{
    // Only the name is given, and only while the widget still exists; every other text is empty.
    return t == QAccessible::Name && widget_ ? owner_->itemName(index_) : QString();
}

QRect AccessibleItem::rect() const
{
    if (!widget_) {
        return {};
    }
    // Only the top-left corner is mapped to screen coordinates and the size is kept: an item at
    // (10,4) sized 40x20 in a widget placed at (100,200) becomes (110,204) sized 40x20.
    const QRect local = owner_->itemRect(index_);
    return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State s;
    // Once the widget is destroyed the QPointer reads null, so the item reports itself invalid
    // without calling owner_.
    if (!widget_) {
        s.invalid = true;
        return s;
    }
    // The owner's state for the item, with invisible and disabled then taken from the widget as a
    // whole.
    s = owner_->itemState(index_);
    if (!widget_->isVisible()) {
        s.invisible = true;
    }
    if (!widget_->isEnabled()) {
        s.disabled = true;
    }
    return s;
}

void* AccessibleItem::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered; every other interface type gets null.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleItem::actionNames() const
{
    return widget_ && widget_->isEnabled() ? QStringList{pressAction()} : QStringList{};
}

void AccessibleItem::doAction(const QString& actionName)
{
    if (actionName == pressAction() && widget_ && widget_->isEnabled()) {
        owner_->pressItem(index_);
    }
}

AccessibleItems::AccessibleItems(QWidget* widget, AccessibleItem::Owner* owner, QAccessibleInterface* parent,
                                 QAccessible::Role role)
    : widget_(widget), owner_(owner), parent_(parent), role_(role)
{
}

AccessibleItems::~AccessibleItems()
{
    for (const QAccessible::Id id : ids_) {
        // Deleting by id also removes the interface from Qt's cache.
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* AccessibleItems::item(int index, int count) const
{
    // The count comes from the caller, so an index at or past the current count gives null even
    // when an item was made for it earlier.
    if (index < 0 || index >= count) {
        return nullptr;
    }
    // Fills every missing index up to the one asked for, so ids_[i] always belongs to item i;
    // asking for index 3 first creates items 0 to 3.
    while (static_cast<int>(ids_.size()) <= index) {
        const int next = static_cast<int>(ids_.size());
        ids_.push_back(QAccessible::registerAccessibleInterface(
            new AccessibleItem(widget_, owner_, parent_, next, role_)));
    }
    return QAccessible::accessibleInterface(ids_[static_cast<size_t>(index)]);
}

int AccessibleItems::indexOf(const QAccessibleInterface* item) const
{
    // A linear search that compares the cached interface behind each id.
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (QAccessible::accessibleInterface(ids_[i]) == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
