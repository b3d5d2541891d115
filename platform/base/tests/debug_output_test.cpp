#include <gtest/gtest.h>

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
