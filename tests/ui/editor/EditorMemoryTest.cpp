// Opening and closing the macro editor many times must not make the
// program grow: every cycle gives back what it took.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>

#include "ProjectApplication.h"
#include "toolkit/AppNamedIds.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SApplication.h"
#include "toolkit/StandardWidgets.h"
#include "ui/MacroRecordDlg.h"
#include "ui/widgets/CustomWidgets.h"

namespace {

// Bytes the allocator has handed out and not had back: unlike the resident
// size, it does not depend on how the allocator keeps freed memory.
long long bytesInUse()
{
    return static_cast<long long>(mallinfo2().uordblks);
}

class EditorMemory : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProjectApplication(app));
        profile.macros = {{L"Fire", {{0x41, 0, 10, L"A"}, {0x41, 1, 10, L"A"}}}, {L"Jump", {}}};
        profile.macroSel = 0;
    }
    void TearDown() override { app.reset(); }

    // One open and close as the mouse page does it.
    void cycle()
    {
        auto dialog = std::make_unique<MacroRecordDlg>(profile, keyNames);
        ASSERT_TRUE(dialog->createWindow()) << dialog->layoutErrorText().toStdString();
        dialog->sendMessage(WM_INITDIALOG);
        dialog->show();
        QCoreApplication::processEvents();
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SApplication> app;
    ProfileGroup profile;
    std::map<int, std::wstring> keyNames{{1, L"Left"}, {2, L"Right"}};
};

TEST_F(EditorMemory, ThousandOpenAndCloseCyclesStayFlat)
{
    // The first cycles fill caches that stay (fonts, glyphs, rendered skins).
    constexpr int kWarmUp = 100;
    constexpr int kCycles = 1000;
    // Less than 256 bytes a cycle over the second half: a widget or a
    // string list kept per cycle shows, the 2 KB a cycle once lost shows
    // eightfold, while the caches that still settle (10 to 20 bytes a
    // cycle measured) stay well inside.
    constexpr long long kAllowedBytesPerCycle = 256;
    for (int i = 0; i < kWarmUp; ++i)
        cycle();
    const long long start = bytesInUse();
    for (int i = 0; i < kCycles / 2; ++i)
        cycle();
    const long long half = bytesInUse();
    for (int i = 0; i < kCycles / 2; ++i)
        cycle();
    const long long end = bytesInUse();
    std::printf("editor: %lld bytes more after %d open and close cycles (%lld over the first half, %lld over the "
                "second)\n",
                end - start, kCycles, half - start, end - half);
    RecordProperty("bytesOverSecondHalf", static_cast<int>(end - half));
    EXPECT_LT(end - half, kAllowedBytesPerCycle * kCycles / 2);
}

} // namespace
