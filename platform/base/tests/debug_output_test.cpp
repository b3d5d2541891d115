/*
 * Checks which texts a capture collects and under which conditions debug output counts as wanted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vexor/base/debug_output.h"

TEST(DebugOutput, CaptureSeesTextsWhileAlive) {
  vexbase::OutputDebugText("before\n");
  std::vector<std::string> lines;
  {
    vexbase::DebugOutputCapture capture;
    vexbase::OutputDebugText("one\n");
    vexbase::OutputDebugText("two\n");
    // Copied out while the capture is alive, as it ends with this block and the comparison comes
    // after it.
    lines = capture.Lines();
  }
  vexbase::OutputDebugText("after\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n"}));
}

TEST(DebugOutput, IsWantedOnlyWithASinkOrTheVariable) {
  const char* variable = std::getenv("VEXOR_DEBUG_OUTPUT");
  // The text is copied because the setenv and unsetenv calls below may invalidate what getenv
  // returned; afterwards the pointer only tells whether the variable was set.
  const std::string kept = variable ? variable : "";
  unsetenv("VEXOR_DEBUG_OUTPUT");
  EXPECT_FALSE(vexbase::DebugOutputWanted()) << "no sink, no variable";
  {
    vexbase::DebugOutputCapture capture;
    EXPECT_TRUE(vexbase::DebugOutputWanted()) << "a sink";
  }
  EXPECT_FALSE(vexbase::DebugOutputWanted()) << "the sink went";
  setenv("VEXOR_DEBUG_OUTPUT", "1", 1);
  EXPECT_TRUE(vexbase::DebugOutputWanted()) << "the variable";
  if (variable) {
    setenv("VEXOR_DEBUG_OUTPUT", kept.c_str(), 1);
  } else {
    unsetenv("VEXOR_DEBUG_OUTPUT");
  }
}
