/*
 * Maps toolkit widgets to Qt accessibility interfaces. A class table gives each widget a role, a
 * naming rule and an optional maker; registered application classes are searched before the
 * built-in standard classes. toolkitFactory is installed once with Qt and uses that table. It
 * builds an AccessibleHost for host windows, a maker's interface when the entry has one, and
 * otherwise a plain AccessibleWindow. accessibleNameOf applies the naming rule and falls back to
 * the tooltip, and the notify functions pass changes to Qt only while accessibility is active.
 */
#include "toolkit/Accessible.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/AccessibleWindow.h"
#include "toolkit/SHostDialog.h"
#include "toolkit/SHostWnd.h"
#include "toolkit/SWindow.h"

#include <QAccessibleWidget>

#include <vector>

namespace {

// A tag is matched through isClass; a null maker means the widget gets a plain AccessibleWindow.
struct ClassEntry {
    std::wstring tag;
    AccessibleClass cls;
    AccessibleMaker maker;
};

using Role = QAccessible::Role;
using NamedBy = AccessibleClass::NamedBy;

// The toolkit's classes, subclasses before their bases (the first match wins).
std::vector<ClassEntry> standardClasses()
{
    // A widget that matches several tags takes the first one, so an entry placed after its base
    // class would never be reached.
    return {
        {L"listrow", {Role::ListItem, NamedBy::OwnText}, &makeAccessibleListRow},
        {L"listview", {Role::List, NamedBy::Label}, nullptr},
        {L"tabctrl", {Role::PageTabList, NamedBy::Label}, &makeAccessibleTabCtrl},
        {L"page", {Role::Pane, NamedBy::OwnText}, &makeAccessibleTabPage},
        {L"sliderbar", {Role::Slider, NamedBy::Label}, &makeAccessibleSlider},
        {L"combobox", {Role::ComboBox, NamedBy::Label}, &makeAccessibleComboBox},
        {L"edit", {Role::EditableText, NamedBy::Label}, &makeAccessibleEdit},
        {L"radio", {Role::RadioButton, NamedBy::OwnText}, nullptr},
        {L"check", {Role::CheckBox, NamedBy::OwnText}, nullptr},
        {L"button", {Role::PushButton, NamedBy::OwnText}, nullptr},
        {L"text", {Role::StaticText, NamedBy::OwnText}, nullptr},
    };
}

// Classes of the application, most recent first.
std::vector<ClassEntry>& registeredClasses()
{
    // Built on first use; registerAccessibleClass puts newer entries at the front.
    static std::vector<ClassEntry> classes;
    return classes;
}

const ClassEntry* entryOf(const SWindow& widget)
{
    for (const ClassEntry& entry : registeredClasses()) {
        if (widget.isClass(entry.tag)) {
            return &entry;
        }
    }
    // Built once, on the first lookup that finds no registered class.
    static const std::vector<ClassEntry> standard = standardClasses();
    for (const ClassEntry& entry : standard) {
        if (widget.isClass(entry.tag)) {
            return &entry;
        }
    }
    return nullptr;
}

// A plain widget is a container, or a button when it takes clicks.
AccessibleClass genericClassOf(const SWindow& widget)
{
    // Used when no tag in either table matches.
    return widget.isClickable() ? AccessibleClass{Role::PushButton, NamedBy::OwnText}
                                : AccessibleClass{Role::Client, NamedBy::OwnText};
}

// The text of the nearest earlier sibling that shows one: the label beside a control.
QString labelBefore(const SWindow& widget)
{
    const SWindow* parent = widget.parentWindow();
    if (!parent) {
        return {};
    }
    QString label;
    // Siblings are walked in order, and the last caption-showing one with non-empty text before
    // the widget is kept; for siblings text "DPI" and then the slider, the name is "DPI". If the
    // widget is not among its parent's children, the result is empty.
    for (const SWindow* sibling : parent->childWindows()) {
        if (sibling == &widget) {
            return label;
        }
        const AccessibleClass cls = accessibleClassOf(*sibling);
        // A value-holding sibling such as an edit never counts as a label, even when it shows
        // text.
        if (cls.namedBy == NamedBy::OwnText && !sibling->displayText().trimmed().isEmpty()) {
            label = sibling->displayText().trimmed();
        }
    }
    return {};
}

// The host window: a dialog or an application window, named by its title.
class AccessibleHost : public QAccessibleWidget {
public:
    explicit AccessibleHost(SHostWnd& host)
        : QAccessibleWidget(&host, dynamic_cast<SHostDialog*>(&host) ? Role::Dialog : Role::Window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // An explicit accessible name wins; only an empty one falls back to the window title.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return widget()->windowTitle();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* toolkitFactory(const QString&, QObject* object)
{
    // Host windows are checked first, so they never go through the class table.
    if (auto* host = dynamic_cast<SHostWnd*>(object)) {
        return new AccessibleHost(*host);
    }
    auto* widget = dynamic_cast<SWindow*>(object);
    // Returning null leaves the object to Qt's own interfaces.
    if (!widget) {
        // The Qt widget inside an edit or a combo box keeps Qt's own
        // interface, named as its control.
        auto* inner = qobject_cast<QWidget*>(object);
        auto* control = inner ? dynamic_cast<SWindow*>(inner->parentWidget()) : nullptr;
        // The name is copied only onto the control's focus proxy, each time Qt asks for that
        // widget's interface.
        if (control && control->focusProxy() == inner) {
            syncFocusProxyName(*control);
        }
        return nullptr;
    }
    const ClassEntry* entry = entryOf(*widget);
    if (entry && entry->maker) {
        return entry->maker(*widget, entry->cls);
    }
    return new AccessibleWindow(*widget, entry ? entry->cls : genericClassOf(*widget));
}

}  // namespace

void installToolkitAccessibility()
{
    // The static initialiser runs the lambda only once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(&toolkitFactory);
        return true;
    }();
    (void)installed;
}

void registerAccessibleClass(const std::wstring& tag, AccessibleClass cls, AccessibleMaker maker)
{
    auto& classes = registeredClasses();
    // Dropping an older entry with the same tag keeps one entry per tag, and inserting at the
    // front puts the new one ahead of older registrations and the standard classes.
    std::erase_if(classes, [&](const ClassEntry& entry) { return entry.tag == tag; });
    classes.insert(classes.begin(), ClassEntry{tag, cls, maker});
}

AccessibleClass accessibleClassOf(const SWindow& widget)
{
    const ClassEntry* entry = entryOf(widget);
    return entry ? entry->cls : genericClassOf(widget);
}

QString accessibleNameOf(const SWindow& widget)
{
    if (!widget.accessibleName().isEmpty()) {
        return widget.accessibleName();
    }
    const AccessibleClass cls = accessibleClassOf(widget);
    if (cls.namedBy == NamedBy::OwnText) {
        // Trimmed, so text made only of whitespace counts as empty and falls through to the
        // tooltip.
        const QString own = widget.displayText().trimmed();
        if (!own.isEmpty()) {
            return own;
        }
    } else if (QString label = labelBefore(widget); !label.isEmpty()) {
        return label;
    }
    return widget.toolTip();
}

QString accessibleDescriptionOf(const SWindow& widget)
{
    const QString tip = widget.toolTip();
    // A button with no text and the tooltip "Reset" is named "Reset" and gets no description, so
    // the text is not read twice.
    return tip == accessibleNameOf(widget) ? QString() : tip;
}

void notifyAccessibleNameChanged(SWindow& widget)
{
    // No event is built while nothing listens.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(&widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void notifyAccessibleCheckedChanged(SWindow& widget)
{
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The flag marks which state changed, not the new value of the checked state.
        changed.checked = true;
        QAccessibleStateChangeEvent event(&widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void notifyAccessibleValueChanged(SWindow& widget, int value)
{
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(&widget, value);
        QAccessible::updateAccessibility(&event);
    }
}
