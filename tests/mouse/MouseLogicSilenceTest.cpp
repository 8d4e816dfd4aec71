// A mouse that stops answering: the logic says so on the shared value, asks
// it nothing more but the read's first request, and reads everything again
// at its next answer.
#include "LogicHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace logictest;

class MouseLogicSilence : public testing::Test {
protected:
    void SetUp() override
    {
        silence.bind(&silenceRecorder, &ValueRecorder<int>::onChange, false);
        harness.startUp();
        harness.clearWire();
    }

    // A mode switch: the logic sends it, then reads the mode's light back.
    void switchMode(int mode)
    {
        harness.page().mode.setCurrentValue(mode, 0, false, false);
        harness.settle();
    }
    void askForARead()
    {
        read.setCurrentValue(MouseLogic::kConnectionReadRequest, 0, false, true);
        harness.settle();
    }

    LogicHarness harness;
    ValueRecorder<int> silenceRecorder;  // outlives the value that calls it
    DeviceSilenceShape silence;
    ConnectionReadShape read;
};

TEST_F(MouseLogicSilence, AnUnansweredRequestIsToldAndLaterChangesAreNotSent)
{
    harness.mouse().setSilent(true);
    switchMode(1);
    EXPECT_EQ(silenceRecorder.values(), std::vector<int>{1});
    // The light read timed out; the status read that would follow is not tried.
    EXPECT_EQ(hostRequests(harness.wire()), normalisedRequests({"07 FA 02", "07 F5"}));

    harness.clearWire();
    switchMode(2);
    EXPECT_TRUE(hostRequests(harness.wire()).empty()) << "a silent mouse was sent a change";
}

TEST_F(MouseLogicSilence, TheNextAnswerBringsAFreshReadOfEverything)
{
    harness.mouse().setSilent(true);
    switchMode(1);
    harness.clearWire();

    askForARead();  // still silent: the first request only
    EXPECT_EQ(hostRequests(harness.wire()), normalisedRequests({"07 F9"}));

    harness.mouse().setSilent(false);
    harness.clearWire();
    askForARead();
    const std::vector<std::string> requests = hostRequests(harness.wire());
    ASSERT_GE(requests.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 6),
              normalisedRequests({"07 F9", "07 F3", "07 F6", "07 F4", "07 F5", "07 F7"}));
    EXPECT_EQ(silenceRecorder.values(), (std::vector<int>{1, 0}));
}

TEST_F(MouseLogicSilence, AReadRequestWhileAnsweringReadsEverythingOnce)
{
    askForARead();
    EXPECT_EQ(hostRequests(harness.wire()),
              normalisedRequests({"07 F9", "07 F3", "07 F6", "07 F4", "07 F5", "07 F7"}));
    EXPECT_TRUE(silenceRecorder.values().empty());
}

}  // namespace
