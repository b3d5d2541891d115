#include <gtest/gtest.h>

#include <cstdlib>

#include "vexor/base/debug_output.h"

TEST(DebugOutput, CaptureSeesTextsWhileAlive) {
  vexbase::OutputDebugText("before\n");
  std::vector<std::string> lines;
  {
    vexbase::DebugOutputCapture capture;
    vexbase::OutputDebugText("one\n");
    vexbase::OutputDebugText("two\n");
    lines = capture.Lines();
  }
  vexbase::OutputDebugText("after\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n"}));
}

TEST(DebugOutput, WantedOnlyWhileSomethingReadsIt) {
  unsetenv("VEXOR_DEBUG_OUTPUT");
  EXPECT_FALSE(vexbase::DebugOutputWanted());
  {
    vexbase::DebugOutputCapture capture;
    EXPECT_TRUE(vexbase::DebugOutputWanted());
  }
  EXPECT_FALSE(vexbase::DebugOutputWanted());
  setenv("VEXOR_DEBUG_OUTPUT", "1", 1);
  EXPECT_TRUE(vexbase::DebugOutputWanted());
  unsetenv("VEXOR_DEBUG_OUTPUT");
}
