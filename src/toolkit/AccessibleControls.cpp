/*
 * Interfaces for toolkit controls that need more than AccessibleWindow gives. A slider exposes a
 * settable value and increase and decrease actions, and combo boxes and edits report their current
 * text as their value. Tab controls list one page tab per page before their child widgets, tab
 * pages are named by their title, and list rows are named by the texts they show. The make
 * functions are the makers that Accessible.cpp's class table uses. The edit and combo box makers
 * and syncFocusProxyName copy the control's accessible name onto its focus-proxy Qt widget and,
 * for a combo box, onto its drop-down view.
 */
#include "toolkit/AccessibleControls.h"

#include "toolkit/AccessibleWindow.h"
#include "toolkit/SComboBox.h"
#include "toolkit/SEdit.h"
#include "toolkit/SListView.h"
#include "toolkit/SSliderBar.h"
#include "toolkit/STabCtrl.h"
#include "toolkit/TextUtil.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A slider: its position as a value a user may set; read out as the text
// shown right after it (the DPI beside the level, say) or as the number.
class AccessibleSlider : public AccessibleWindow, public QAccessibleValueInterface {
public:
    AccessibleSlider(SSliderBar& slider, const AccessibleClass& cls) : AccessibleWindow(slider, cls) {}

    // Handing out the value interface lets Qt read and set the slider's position; every other
    // interface type goes to the base.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return AccessibleWindow::interface_cast(type);
    }
    QVariant currentValue() const override { return slider().getValue(); }
    void setCurrentValue(const QVariant& value) override
    {
        if (slider().isEnabled()) {
            slider().setValueByUser(value.toInt());
        }
    }
    QVariant maximumValue() const override { return slider().maximum(); }
    QVariant minimumValue() const override { return slider().minimum(); }
    // One step is one unit of the slider's value.
    QVariant minimumStepSize() const override { return 1; }

    QStringList actionNames() const override
    {
        QStringList names = AccessibleWindow::actionNames();
        if (slider().isEnabled()) {
            // The actions are offered only while the slider is enabled, which matches the check in
            // setCurrentValue.
            names << increaseAction() << decreaseAction();
        }
        return names;
    }
    void doAction(const QString& actionName) override
    {
        if (actionName == increaseAction()) {
            // At value 3, increase asks for 4 through setCurrentValue, so the enabled check
            // applies here too.
            setCurrentValue(slider().getValue() + 1);
        } else if (actionName == decreaseAction()) {
            setCurrentValue(slider().getValue() - 1);
        } else {
            AccessibleWindow::doAction(actionName);
        }
    }

protected:
    QString valueText() const override
    {
        const SWindow* parent = slider().parentWindow();
        if (parent) {
            const auto siblings = parent->childWindows();
            // The bound i + 1 < size keeps siblings[i + 1] in range; a slider that is its parent's
            // last child falls through to the number.
            for (size_t i = 0; i + 1 < siblings.size(); ++i) {
                // Only the sibling right after the slider counts, and only if it is a text with
                // non-empty text: a slider followed by "1600 DPI" reads "1600 DPI", and otherwise
                // the value is read as a number.
                if (siblings[i] == &slider() && siblings[i + 1]->isClass(L"text") &&
                    !siblings[i + 1]->displayText().trimmed().isEmpty()) {
                    return siblings[i + 1]->displayText().trimmed();
                }
            }
        }
        return QString::number(slider().getValue());
    }

private:
    SSliderBar& slider() const { return static_cast<SSliderBar&>(control()); }
};

class AccessibleComboBox : public AccessibleWindow {
public:
    using AccessibleWindow::AccessibleWindow;

protected:
    QString valueText() const override
    {
        const auto& combo = static_cast<const SComboBox&>(control());
        const int current = combo.getCurSel();
        // A negative selection (nothing selected) gives an empty value.
        return current < 0 ? QString() : toQString(combo.getItemText(current));
    }
};

class AccessibleEdit : public AccessibleWindow {
public:
    using AccessibleWindow::AccessibleWindow;

    QAccessible::State state() const override
    {
        QAccessible::State s = AccessibleWindow::state();
        s.editable = true;
        // readOnly comes from the first QLineEdit child found; without one, the edit is only
        // marked editable.
        if (const auto* editor = control().findChild<QLineEdit*>(); editor && editor->isReadOnly()) {
            s.readOnly = true;
        }
        return s;
    }

protected:
    QString valueText() const override { return toQString(control().windowText()); }
};

// A tab control: one page tab per page, then the pages themselves.
class AccessibleTabCtrl : public AccessibleWindow, public AccessibleItem::Owner {
public:
    AccessibleTabCtrl(STabCtrl& control, const AccessibleClass& cls)
        : AccessibleWindow(control, cls), tabs_(&control, this, this, QAccessible::PageTab)
    {
    }

    // Tabs come first, then the child widgets.
    int childCount() const override { return tabs().getPageCount() + AccessibleWindow::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int count = tabs().getPageCount();
        // With 3 pages, index 2 is the third tab and index 3 is the base's child 0.
        return index < count ? tabs_.item(index, count) : AccessibleWindow::child(index - count);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int tab = tabs_.indexOf(child);
        if (tab >= 0) {
            // A tab index at or above the current page count gives -1.
            return tab < tabs().getPageCount() ? tab : -1;
        }
        const int widget = AccessibleWindow::indexOfChild(child);
        // The inverse of child(): the base's index shifted past the tabs.
        return widget < 0 ? -1 : widget + tabs().getPageCount();
    }

    QRect itemRect(int index) const override { return tabs().itemRect(index); }
    QString itemName(int index) const override
    {
        const STabPage* page = tabs().getPage(index);
        return page ? page->title() : QString();
    }
    QAccessible::State itemState(int index) const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.selected = tabs().getCurSel() == index;
        s.hotTracked = tabs().hoverItem() == index;
        return s;
    }
    // Pressing a tab selects its page.
    void pressItem(int index) override { tabs().setCurSel(index); }

private:
    STabCtrl& tabs() const { return static_cast<STabCtrl&>(control()); }
    AccessibleItems tabs_;
};

class AccessibleTabPage : public AccessibleWindow {
public:
    using AccessibleWindow::AccessibleWindow;
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && control().accessibleName().isEmpty()) {
            // Without an explicit accessible name, the page's title names it.
            return static_cast<const STabPage&>(control()).title();
        }
        return AccessibleWindow::text(t);
    }
};

// A list row: named by the texts it shows, selected when it is the list's selection.
class AccessibleListRow : public AccessibleWindow {
public:
    using AccessibleWindow::AccessibleWindow;

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !control().accessibleName().isEmpty()) {
            return AccessibleWindow::text(t);
        }
        QStringList parts;
        // Texts are collected in descendant order and joined by ", ", such as "Profile 1, 800". An
        // edit gives its window text rather than its display text, and hidden or blank parts are
        // skipped.
        control().forEachDescendant([&](SWindow& part) {
            const QString shown = part.isClass(L"edit") ? toQString(part.windowText()) : part.displayText();
            if (!shown.trimmed().isEmpty() && part.isVisible()) {
                parts << shown.trimmed();
            }
        });
        return parts.join(QStringLiteral(", "));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = AccessibleWindow::state();
        s.selectable = true;
        const auto& row = static_cast<const SListRow&>(control());
        // The row is selected when its position equals the selection of the nearest listview
        // ancestor; with no such ancestor, selected stays unset.
        for (const SWindow* up = row.parentWindow(); up; up = up->parentWindow()) {
            if (up->isClass(L"listview")) {
                s.selected = static_cast<const SListView*>(up)->getSel() == row.position();
                break;
            }
        }
        return s;
    }
};

}  // namespace

QAccessibleInterface* makeAccessibleSlider(SWindow& widget, const AccessibleClass& cls)
{
    return new AccessibleSlider(static_cast<SSliderBar&>(widget), cls);
}

QAccessibleInterface* makeAccessibleComboBox(SWindow& widget, const AccessibleClass& cls)
{
    // The name is synced before the interface is made, so the inner widget already carries it when
    // Qt first asks.
    syncFocusProxyName(widget);
    return new AccessibleComboBox(widget, cls);
}

QAccessibleInterface* makeAccessibleEdit(SWindow& widget, const AccessibleClass& cls)
{
    syncFocusProxyName(widget);
    return new AccessibleEdit(widget, cls);
}

QAccessibleInterface* makeAccessibleTabCtrl(SWindow& widget, const AccessibleClass& cls)
{
    return new AccessibleTabCtrl(static_cast<STabCtrl&>(widget), cls);
}

QAccessibleInterface* makeAccessibleTabPage(SWindow& widget, const AccessibleClass& cls)
{
    return new AccessibleTabPage(widget, cls);
}

QAccessibleInterface* makeAccessibleListRow(SWindow& widget, const AccessibleClass& cls)
{
    return new AccessibleListRow(widget, cls);
}

void syncFocusProxyName(SWindow& widget)
{
    // A control without a focus proxy has nothing to sync.
    QWidget* inner = widget.focusProxy();
    if (!inner) {
        return;
    }
    const QString name = accessibleNameOf(widget);
    // The name is set only when it differs from the current one.
    if (inner->accessibleName() != name) {
        inner->setAccessibleName(name);
    }
    // A combo box's drop-down list is a child of its own.
    if (auto* combo = qobject_cast<QComboBox*>(inner); combo && combo->view()->accessibleName() != name) {
        combo->view()->setAccessibleName(name);
    }
}
