#pragma once

class MousecfgProcess;
class XClient;

// Opening and paging the assignment editor of a running mousecfg with the
// pointer, as a user does. Both fail the running test when the editor or the
// page does not show.

// Clicks button `button` of the mouse picture (0 left, 1 right, 2 wheel) and
// waits for the editor.
void openEditorFor(MousecfgProcess& program, XClient& pointer, int button);
// Clicks tab `page` of the editor and waits for `widgetOfThePage`.
void chooseEditorPage(MousecfgProcess& program, XClient& pointer, int page, const char* widgetOfThePage);
