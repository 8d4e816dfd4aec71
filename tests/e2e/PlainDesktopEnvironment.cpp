// A private X desktop without a tray host, 1280x800, for the whole test program.
#include "PlainDesktopEnvironment.h"

#include <gtest/gtest.h>

namespace {

XSession* currentSession = nullptr;

class PlainDesktopEnvironment : public testing::Environment {
public:
    PlainDesktopEnvironment() { currentSession = &session; }
    void SetUp() override { ASSERT_TRUE(session.start(XSession::Options{.tray = false, .width = 1280, .height = 800})) << session.error(); }
    void TearDown() override { session.stop(); }

private:
    XSession session;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new PlainDesktopEnvironment);

}  // namespace

XSession& plainDesktop() { return *currentSession; }
