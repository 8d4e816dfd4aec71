/*
 * Helpers that drive the editor by clicking at fixed offsets inside widgets the program reports.
 * openEditorFor clicks the centre of one button's rectangle in the mouse picture, then waits for
 * the editor's OK button. chooseEditorPage clicks the middle of a tab, then waits for a widget
 * from that page.
 */
#include "EditorClicks.h"

#include "MousecfgProcess.h"
#include "XClient.h"

#include <gtest/gtest.h>

void openEditorFor(MousecfgProcess& program, XClient& pointer, int button)
{
    // The buttons' rectangles in the picture, from its coords file.
    constexpr ScreenRect kButtons[] = {{62, 28, 77, 151}, {161, 28, 77, 151}, {139, 46, 22, 76}};
    const auto picture = program.waitForWidget("img_keyboard");
    ASSERT_TRUE(picture);
    const ScreenRect& b = kButtons[button];
    pointer.click(picture->x + b.centreX(), picture->y + b.centreY());
    ASSERT_TRUE(program.waitForWidget("btnOK")) << "the editor did not open";
}

void chooseEditorPage(MousecfgProcess& program, XClient& pointer, int page, const char* widgetOfThePage)
{
    // tabWidth 150, tabInterval 6, tabHeight 38 in the editor's layout.
    const auto tabs = program.waitForWidget("tab_macro_mode_selection");
    ASSERT_TRUE(tabs);
    // Each tab spans 156 pixels including the gap, and 75 and 19 are its half width and half
    // height. For page 2 the click lands at x offset 2 × 156 + 75 = 387.
    pointer.click(tabs->x + page * (150 + 6) + 75, tabs->y + 19);
    ASSERT_TRUE(program.waitForWidget(widgetOfThePage)) << "page " << page << " did not open";
}
