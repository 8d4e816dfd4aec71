#pragma once

#include "toolkit/Accessible.h"

class QAccessibleInterface;
class SWindow;

// Interfaces of the toolkit's controls that carry more than a role and a
// name: the value of a slider, a combo box or an edit, the tabs of a tab
// control, the title of a tab page, the selection of a list row.
QAccessibleInterface* makeAccessibleSlider(SWindow& widget, const AccessibleClass& cls);
QAccessibleInterface* makeAccessibleComboBox(SWindow& widget, const AccessibleClass& cls);
QAccessibleInterface* makeAccessibleEdit(SWindow& widget, const AccessibleClass& cls);
QAccessibleInterface* makeAccessibleTabCtrl(SWindow& widget, const AccessibleClass& cls);
QAccessibleInterface* makeAccessibleTabPage(SWindow& widget, const AccessibleClass& cls);
QAccessibleInterface* makeAccessibleListRow(SWindow& widget, const AccessibleClass& cls);

// A control drawn around a Qt widget that takes its focus (an edit, a combo
// box): Qt's own interface of that inner widget is what assistive technology
// meets on focus, so it carries the control's name too.
void syncFocusProxyName(SWindow& widget);
