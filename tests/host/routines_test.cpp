// The routines check the user values of every call and reach the listener of
// the current target; the trace writer's lines.
#include "host/driver/routines.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/driver/global_option.h"
#include "host/driver/trace_writer.h"

namespace {

using driver::kUserValue1;
using driver::kUserValue2;

class Routines : public ::testing::Test {
  protected:
    std::ostringstream out;
    driver::TraceWriter writer{out, "01"};
    driver::RoutineTarget target;
    void SetUp() override { target.listener = &writer; }
};

TEST_F(Routines, CallWithoutTheUserValuesIsMarked) {
    driver::RoutineScope scope(target);
    HostReportChar(72, kUserValue1, kUserValue2);
    HostReportChar(72, kUserValue2, kUserValue1);
    HostReportChar(72, kUserValue1, 0);
    HostReportProperty(8, 2, 1, 0, 0, kUserValue2);
    HostReportRegionEnd(MSF_REGION_KIND, -1, kUserValue1, kUserValue2);
    EXPECT_EQ(out.str(),
              "ReportChar 72\n"
              "ReportChar 72 !user\n"
              "ReportChar 72 !user\n"
              "ReportProperty 8 2 1 0 !user\n"
              "ReportRegionEnd 0xA00A0000 -1\n");
}

TEST_F(Routines, ParagraphBreaksAreAnsweredByThePatternInTurn) {
    driver::RoutineScope scope(target);
    EXPECT_EQ(HostReportBreak(1, 0, kUserValue1, kUserValue2), 0);
    EXPECT_EQ(HostReportBreak(1, 0, 1, 2), 1);
    EXPECT_EQ(HostReportBreak(1, 0, kUserValue1, kUserValue2), 0);
    EXPECT_FALSE(target.documentEnded);
    EXPECT_EQ(HostReportBreak(2, 0, kUserValue1, kUserValue2), 0);
    EXPECT_TRUE(target.documentEnded);
    EXPECT_EQ(out.str(),
              "ReportBreak 1 0 => 0\n"
              "ReportBreak 1 0 => 1 !user\n"
              "ReportBreak 1 0 => 0\n"
              "ReportBreak 2 0\n");

    target.passBreakAnswers = false;  // the filter hears 0 whatever the listener says
    EXPECT_EQ(HostReportBreak(1, 0, kUserValue1, kUserValue2), 0);
    EXPECT_NE(out.str().find("=> 1\n", out.str().size() - 6), std::string::npos);
}

TEST_F(Routines, EveryRoutineHasItsLine) {
    driver::RoutineScope scope(target);
    const TabStopRecord tab = {4, 0x2E, 0, -1440};
    HostReportSpecialChar(3, kUserValue1, kUserValue2);
    HostReportCharHeight(24, kUserValue1, kUserValue2);
    HostReportTabStop(&tab, kUserValue1, kUserValue2);
    HostReportSectionStart(0, 0, 0, kUserValue1, kUserValue2);
    HostReportLineSpacing(3, 240, 0, 0, kUserValue1, kUserValue2);
    HostReportRegionStart(MSF_REGION_KIND, 12, 0, kUserValue1, kUserValue2);
    HostReportProperty(13, -720, 0, 288, kUserValue1, kUserValue2);
    EXPECT_EQ(out.str(),
              "ReportSpecialChar 3\n"
              "ReportCharHeight 24\n"
              "ReportTabStop 4 46 0 -1440\n"
              "ReportSectionStart 0 0 0\n"
              "ReportLineSpacing 3 240 0 0\n"
              "ReportRegionStart 0xA00A0000 12 0\n"
              "ReportProperty 13 -720 0 288\n");
}

TEST_F(Routines, CallsReachOnlyTheCurrentTarget) {
    HostReportChar(1, kUserValue1, kUserValue2);  // no target: dropped
    {
        std::ostringstream innerOut;
        driver::TraceWriter inner(innerOut);
        driver::RoutineTarget innerTarget;
        innerTarget.listener = &inner;
        driver::RoutineScope outer(target);
        {
            driver::RoutineScope scope(innerTarget);
            HostReportChar(2, kUserValue1, kUserValue2);
        }
        HostReportChar(3, kUserValue1, kUserValue2);
        EXPECT_EQ(innerOut.str(), "ReportChar 2\n");
    }
    EXPECT_EQ(out.str(), "ReportChar 3\n");
}

TEST(GlobalOption, BufferSizeAnswersOnlyWhenSet) {
    uint32_t result[4] = {};
    uint32_t size = sizeof result;
    driver::SetBufferKbOption(std::nullopt);
    EXPECT_NE(UTGetGlobalOption(112, result, &size), 0);
    driver::SetBufferKbOption(4294967295u);
    EXPECT_EQ(UTGetGlobalOption(112, result, &size), 0);
    EXPECT_EQ(result[0], 4294967295u);
    EXPECT_NE(UTGetGlobalOption(113, result, &size), 0);
    driver::SetBufferKbOption(std::nullopt);
}

}  // namespace
