/*
 * Sends debug text to the installed sink, or to standard error when there is none and the
 * environment asks for it. The sink runs under the mutex, so it must not write debug text itself.
 */
#include "vexor/base/debug_output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vexbase {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

DebugSink& Sink() {
  static DebugSink sink;
  return sink;
}

// Set with the sink, read without its lock.
std::atomic<bool> debugSinkInstalled{false};

}  // namespace

void OutputDebugText(std::string_view text) {
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(text);
  } else if (std::getenv("VEXOR_DEBUG_OUTPUT")) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

// A cheap test before composing a text; OutputDebugText looks again under the lock.
bool DebugOutputWanted() { return debugSinkInstalled.load(std::memory_order_relaxed) || std::getenv("VEXOR_DEBUG_OUTPUT"); }

void SetDebugSink(DebugSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
  debugSinkInstalled = static_cast<bool>(Sink());
}

DebugOutputCapture::DebugOutputCapture() {
  SetDebugSink([this](std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  });
}

// Taking the sink's mutex waits for a running call, so none touches lines_ after it is gone.
DebugOutputCapture::~DebugOutputCapture() { SetDebugSink(nullptr); }

std::vector<std::string> DebugOutputCapture::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace vexbase
