// The macro editor inside the running program: it opens on what the clicked
// button holds, whatever page was used last.
#include <gtest/gtest.h>

#include <chrono>

#include "MousecfgProcess.h"
#include "Waiting.h"
#include "XClient.h"
#include "config/ProfileStore.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRightButton = 1;
constexpr int kWheelButton = 2;

class EditorInTheProgram : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pointer.connect());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitForWidget("cmb_profile")) << program.output();
        ASSERT_TRUE(program.waitForRequests(kConnectionRead.size())) << program.output();
    }

    // Clicks a button of the mouse picture (rectangles from its coords
    // file) and waits for the editor.
    void openEditorFor(int button)
    {
        constexpr ScreenRect kButtons[] = {{62, 28, 77, 151}, {161, 28, 77, 151}, {139, 46, 22, 76}};
        const auto picture = program.waitForWidget("img_keyboard");
        ASSERT_TRUE(picture);
        const ScreenRect& b = kButtons[button];
        pointer.click(picture->x + b.centreX(), picture->y + b.centreY());
        ASSERT_TRUE(program.waitForWidget("btnOK")) << "the editor did not open";
    }
    // Clicks a tab of the editor (tabWidth 150, tabInterval 6, tabHeight 38 in its layout).
    void chooseEditorPage(int page, const char* widgetOfThePage)
    {
        const auto tabs = program.waitForWidget("tab_macro_mode_selection");
        ASSERT_TRUE(tabs);
        pointer.click(tabs->x + page * (150 + 6) + 75, tabs->y + 19);
        ASSERT_TRUE(program.waitForWidget(widgetOfThePage)) << "page " << page << " did not open";
    }
    void closeEditorWith(const char* button)
    {
        const auto rect = program.waitForWidget(button);
        ASSERT_TRUE(rect);
        pointer.click(*rect);
        ASSERT_TRUE(program.waitForWidgetGone("btnOK"));
    }
    bool savedRecordOf(int button, int page) const
    {
        ProfileStore store;
        store.directory = program.directory();
        store.fileName = kMouseProfileFileName;
        loadProfileStore(store, kMouseProfileFileName);
        if (store.groups.empty()) {
            return false;
        }
        for (const RecordGroup& record : store.groups.front().records) {
            if (record.code == button) {
                return record.page == page;
            }
        }
        return false;
    }

    XClient pointer;
    MousecfgProcess program;
};

TEST_F(EditorInTheProgram, OpensOnTheClickedButtonsAssignment)
{
    // The right button gets the single key B ...
    openEditorFor(kRightButton);
    chooseEditorPage(1, "edit_single_key");
    pointer.stroke(xkey::B);  // typed anywhere: the capture takes it
    ASSERT_TRUE(program.waitForText("edit_single_key", "B"));
    closeEditorWith("btnOK");
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kRightButton, 1); }, 5s));

    // ... the wheel button a function key, which leaves that page the last used.
    openEditorFor(kWheelButton);
    chooseEditorPage(2, "cmb_media_keys");
    closeEditorWith("btnOK");
    ASSERT_TRUE(pollUntil([&] { return savedRecordOf(kWheelButton, 2); }, 5s));

    // The right button's editor shows its single key, not the last page.
    openEditorFor(kRightButton);
    EXPECT_TRUE(program.waitForText("edit_single_key", "B")) << "the editor did not open on the single key";
    EXPECT_FALSE(program.waitForWidget("cmb_media_keys", 0s));
    closeEditorWith("btnCancel");

    openEditorFor(kWheelButton);
    EXPECT_TRUE(program.waitForWidget("cmb_media_keys")) << "the editor did not open on the function key";
    closeEditorWith("btnCancel");
}

}  // namespace
