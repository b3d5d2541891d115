/*
 * Pins the exact text of a log line and the conditions under which the macros build one. Most
 * cases call the formatter directly through FormatLine with a made-up origin, tick and thread, so
 * the whole line can be compared. The last two go through the macros and read the result from a
 * DebugOutputCapture, which also counts as a reader while it lives.
 */
#include "mediakit/vex_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mediakit/vex_time.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/base/debug_output.h"

namespace {

using namespace VEX_Common_Player;

// The attribute sits on a separate declaration and has the compiler check the arguments from the
// sixth on against the format, which is the fifth parameter.
std::string FormatLine(VexLogLevel level, uint32_t tick, uint32_t threadId, const VexLogOrigin& origin,
                       const char* format, ...) __attribute__((format(printf, 5, 6)));

std::string FormatLine(VexLogLevel level, uint32_t tick, uint32_t threadId, const VexLogOrigin& origin,
                       const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = vex_format_log_line(level, tick, threadId, origin, format, args);
  va_end(args);
  return line;
}

// The tick is above 2147483647, so printing it as a signed number would show up as a negative. The
// thread id is eight hex digits: 1234 becomes 000004D2. The text's own newline ends the line; none
// is added.
TEST(MediaKitLog, LineCarriesTagTickThreadFileFunctionAndLine) {
  const VexLogOrigin origin{"/build/src/QZPlayerCore/VideoRender/DXVARender.cpp",
                            "virtual int CDXVARender::Flush(int)", 211};
  EXPECT_EQ("VEXInfo: [4000000000][000004D2]  DXVARender.cpp  CDXVARender::Flush  211    flushed 3 frames\n",
            FormatLine(VexLogLevel::Info, 4000000000u, 1234, origin, "flushed %d frames\n", 3));
}

TEST(MediaKitLog, EachLevelHasItsTag) {
  const VexLogOrigin origin{"a.cpp", "void f()", 1};
  EXPECT_EQ("VEXInfo: [1][0000000A]  a.cpp  f  1    x", FormatLine(VexLogLevel::Info, 1, 10, origin, "x"));
  EXPECT_EQ("VEXWarning: [1][0000000A]  a.cpp  f  1    x", FormatLine(VexLogLevel::Warning, 1, 10, origin, "x"));
  EXPECT_EQ("VEXError: [1][0000000A]  a.cpp  f  1    x", FormatLine(VexLogLevel::Error, 1, 10, origin, "x"));
}

// A forward slash is the one separator recognised, so a path written with backslashes is shown
// whole.
TEST(MediaKitLog, FileIsShownFromAfterItsLastSlashOrWhole) {
  struct Case {
    const char* file;
    const char* shown;
  };
  const Case cases[] = {
      {"/abs/path/QZMediaBufferManager.cpp", "QZMediaBufferManager.cpp"},
      {"..\\..\\..\\src\\QZPlayerCore\\VideoRender\\D3DTransRender.cpp",
       "..\\..\\..\\src\\QZPlayerCore\\VideoRender\\D3DTransRender.cpp"},
      {"plain.cpp", "plain.cpp"},
  };
  for (const Case& c : cases) {
    const std::string line = FormatLine(VexLogLevel::Info, 0, 0, VexLogOrigin{c.file, "void g()", 9}, "m");
    EXPECT_EQ(std::string("VEXInfo: [0][00000000]  ") + c.shown + "  g  9    m", line);
  }
}

TEST(MediaKitLog, LongLinesAreCutToTheBufferWithTheirBeginningWhole) {
  const std::string longText(5000, 'z');
  const std::string line =
      FormatLine(VexLogLevel::Error, 77, 0xABCDEF01u, VexLogOrigin{"x/y.cpp", "void Y::z()", 5}, "%s", longText.c_str());
  const std::string prefix = "VEXError: [77][ABCDEF01]  y.cpp  Y::z  5    ";
  // One byte of the buffer goes to the terminator. The cut falls on the end of the message, so the
  // tag, tick, thread and origin survive even a 5000-character text.
  ASSERT_EQ(kVexLogLineBytes - 1, line.size());
  EXPECT_EQ(prefix, line.substr(0, prefix.size()));
  EXPECT_EQ(std::string(line.size() - prefix.size(), 'z'), line.substr(prefix.size()));
}

// The return type, parameter list and anything after it are dropped. The harder rows have a space
// inside template arguments, which must not be taken for the end of a return type, and a
// function-pointer parameter, whose inner parentheses must not be taken for the parameter list.
// Text without parentheses comes back unchanged.
TEST(MediaKitLog, QualifiedFunctionComesOutOfTheFullSignature) {
  struct Case {
    const char* signature;
    const char* name;
  };
  const Case cases[] = {
      {"virtual int VEX_Common_HLS::QZMediaBufferManager::addFrame(int, QZMediaSample*)",
       "VEX_Common_HLS::QZMediaBufferManager::addFrame"},
      {"bool CNetworkCondition::estimate(uint32_t*) const", "CNetworkCondition::estimate"},
      {"void Run()", "Run"},
      {"Ns::Box<int, char>::Box(int)", "Ns::Box<int, char>::Box"},
      {"void Ns::apply(void (*)(int)) [with T = int]", "Ns::apply"},
      {"no signature", "no signature"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, vex_qualified_function(c.signature)) << c.signature;
}

TEST(MediaKitLog, MacroWritesOneDebugLineWithTheCurrentTickAndThread) {
  vextest::ScopedManualClock clock(0x1'0000'0005ull);  // the tick has wrapped to 5
  vexbase::DebugOutputCapture capture;
  // Holds the line number of the macro call, so the call must stay on the very next line; anything
  // inserted between them breaks the comparison below.
  const int line = __LINE__ + 1;
  VEX_WARNING("seek to %u failed\n", 42u);

  char thread[16];
  std::snprintf(thread, sizeof(thread), "%08X", vex_thread_id());
  // The function part is the method that the TEST macro generates, named after the suite and the
  // test, inside an unnamed namespace spelled the way GCC prints it. Renaming the test means
  // changing this text.
  const std::string expected = std::string("VEXWarning: [5][") + thread +
                               "]  vex_log_test.cpp  {anonymous}::MediaKitLog_MacroWritesOneDebugLineWithTheCurrentTickAndThread_"
                               "Test::TestBody  " +
                               std::to_string(line) + "    seek to 42 failed\n";
  ASSERT_EQ(1u, capture.Lines().size());
  EXPECT_EQ(expected, capture.Lines()[0]);
}

TEST(MediaKitLog, ArgumentsAreEvaluatedOnlyWhileSomeoneReads) {
  int built = 0;
  const auto name = [&built] {
    ++built;
    return std::string("DC(AQID-2-5)");
  };
  // Clears the variable so that a setting in the environment of the test run cannot count as a
  // reader.
  unsetenv("VEXOR_DEBUG_OUTPUT");
  ASSERT_FALSE(vexbase::DebugOutputWanted());
  VEX_INFO("%s playing\n", name().c_str());
  EXPECT_EQ(0, built) << "no sink, no variable: the text is not even built";
  vexbase::DebugOutputCapture capture;
  // The same statement now has a capture to write to, so its argument is evaluated exactly once.
  VEX_INFO("%s playing\n", name().c_str());
  EXPECT_EQ(1, built);
  ASSERT_EQ(1u, capture.Lines().size());
  EXPECT_NE(std::string::npos, capture.Lines()[0].find("DC(AQID-2-5) playing"));
}

}  // namespace
