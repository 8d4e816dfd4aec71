// The macro editor inside the running program: it opens on what the clicked
// button holds, whatever page was used last.
#include <gtest/gtest.h>

#include <chrono>

#include "EditorClicks.h"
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

    void openEditorFor(int button) { ::openEditorFor(program, pointer, button); }
    void chooseEditorPage(int page, const char* widgetOfThePage)
    {
        ::chooseEditorPage(program, pointer, page, widgetOfThePage);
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
