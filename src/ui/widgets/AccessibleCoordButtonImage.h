#pragma once

class QAccessibleInterface;
class SWindow;
struct AccessibleClass;

// The button picture to assistive technology: a picture whose buttons are
// push buttons of their own, named as the coords file names them (translated)
// and pressed as a click on them would press them.
QAccessibleInterface* makeAccessibleCoordButtonImage(SWindow& widget, const AccessibleClass& cls);
