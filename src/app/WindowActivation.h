#pragma once

class QWidget;

// Brings `window` back as the user asked for it (a tray click, a second
// start): restored when minimised, shown when hidden, raised and given the
// focus. While a modal dialog is open, the dialog is raised and focused
// after it, so that it stays above the window it blocks.
void bringWindowForward(QWidget& window);

// Keeps an open modal dialog above `window` on every path that raises the
// window (the window manager, a task bar, the code above): whenever the
// window is shown or activated while a modal dialog is open, the dialog is
// raised and activated again. Installs an event filter owned by `window`.
void keepModalDialogsAbove(QWidget& window);
