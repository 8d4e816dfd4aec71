#pragma once

#include <QAccessible>
#include <QString>

#include <string>

class QAccessibleInterface;
class SWindow;

// What assistive technology (a screen reader, say) learns of the toolkit's
// widgets through Qt's accessibility interfaces: a role by widget class, a
// name, a description, a state, a value and the actions a user may take.
//
// Name. In this order: the layout's "accName" attribute (translated); for a
// widget that shows a caption (a button, a check box, a text), its text; for
// a widget that holds a value (an edit, a combo box, a slider), the text of
// the nearest widget before it in the same parent that shows one (the label
// beside it); the tooltip. The tooltip is the description when it is not the
// name.

// How a class is told: its role and whether its own text names it or the
// label before it does.
struct AccessibleClass {
    enum class NamedBy { OwnText, Label };
    QAccessible::Role role = QAccessible::Client;
    NamedBy namedBy = NamedBy::OwnText;
};

// Makes the interface of one widget of a class.
using AccessibleMaker = QAccessibleInterface* (*)(SWindow& widget, const AccessibleClass& cls);

// Installs the toolkit's accessibility factory with Qt (once per process).
void installToolkitAccessibility();

// Gives a widget class (by XML tag; subclasses included) its role, naming and,
// optionally, an interface of its own. A later registration of a tag wins
// over an earlier one and over the toolkit's own classes.
void registerAccessibleClass(const std::wstring& tag, AccessibleClass cls, AccessibleMaker maker = nullptr);

// The class entry that applies to `widget` (the generic one when none does).
AccessibleClass accessibleClassOf(const SWindow& widget);

// The name and the description by the rule above.
QString accessibleNameOf(const SWindow& widget);
QString accessibleDescriptionOf(const SWindow& widget);

// Tells assistive technology that a widget's name, checked state or value
// changed (nothing happens while no assistive technology listens).
void notifyAccessibleNameChanged(SWindow& widget);
void notifyAccessibleCheckedChanged(SWindow& widget);
void notifyAccessibleValueChanged(SWindow& widget, int value);
