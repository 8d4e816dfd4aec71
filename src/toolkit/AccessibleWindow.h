#pragma once

#include "toolkit/Accessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

class SWindow;

// The interface of a toolkit widget: role and naming from its class entry,
// name and description by the toolkit's rule, state from the widget's own
// states (checked, pushed, hover, disabled, focus), and a press or toggle
// action for clickable widgets.
class AccessibleWindow : public QAccessibleWidget {
public:
    AccessibleWindow(SWindow& widget, const AccessibleClass& cls);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return class_.role; }
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

protected:
    SWindow& control() const;
    // The value read out (empty: none).
    virtual QString valueText() const { return {}; }

private:
    AccessibleClass class_;
};

// A part of a widget that is no widget of its own (a tab of a tab control, a
// button of a picture), shown to assistive technology as a child of its
// widget's interface. Its owner keeps it (AccessibleItems) and gives its
// rectangle, name, state and what pressing it does.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    struct Owner {
        virtual ~Owner() = default;
        virtual QRect itemRect(int index) const = 0;  // in the widget's coordinates
        virtual QString itemName(int index) const = 0;
        virtual QAccessible::State itemState(int index) const = 0;
        virtual void pressItem(int index) = 0;
    };

    AccessibleItem(QWidget* widget, Owner* owner, QAccessibleInterface* parent, int index, QAccessible::Role role);

    bool isValid() const override { return !widget_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> widget_;
    Owner* owner_;
    QAccessibleInterface* parent_;
    int index_;
    QAccessible::Role role_;
};

// The item children of one widget interface, made on demand and registered
// with Qt's accessibility cache; they go when this goes.
class AccessibleItems {
public:
    AccessibleItems(QWidget* widget, AccessibleItem::Owner* owner, QAccessibleInterface* parent,
                    QAccessible::Role role);
    ~AccessibleItems();
    AccessibleItems(const AccessibleItems&) = delete;
    AccessibleItems& operator=(const AccessibleItems&) = delete;

    // The item at `index` of `count` items (null when out of range).
    QAccessibleInterface* item(int index, int count) const;
    // The index of `item`, or -1 when it is none of these.
    int indexOf(const QAccessibleInterface* item) const;

private:
    QWidget* widget_;
    AccessibleItem::Owner* owner_;
    QAccessibleInterface* parent_;
    QAccessible::Role role_;
    mutable std::vector<QAccessible::Id> ids_;
};
