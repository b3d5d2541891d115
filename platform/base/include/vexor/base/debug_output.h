#pragma once
// Stand-in for the debugger output channel (OutputDebugString). Text goes to
// the installed sink; without one it goes to stderr when VEXOR_DEBUG_OUTPUT
// is set and nowhere otherwise, as on a machine with no debugger attached.
#include "vexor/base/export.h"
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vexbase {

VEXBASE_API void OutputDebugText(std::string_view text);
// Whether OutputDebugText would put text anywhere: a sink is installed or
// VEXOR_DEBUG_OUTPUT is set. A writer asks first to spare formatting a line
// that goes nowhere.
VEXBASE_API bool DebugOutputWanted();

using DebugSink = std::function<void(std::string_view)>;
// Replaces the sink for the process; an empty function restores the default.
VEXBASE_API void SetDebugSink(DebugSink sink);

// Collects every debug text written while it lives (tests).
class VEXBASE_API DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
  std::vector<std::string> Lines();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace vexbase
