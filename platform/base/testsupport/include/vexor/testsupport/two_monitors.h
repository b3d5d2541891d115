#pragma once
// Two monitors on one X screen, as a video wall's machine has them: RandR
// monitors over a single Xvfb screen, a primary over the left half (it takes
// the screen's output, so the output's own monitor goes) and a secondary
// over the right half. The server keeps the monitors while the connection
// that made them stays open.
#include <string>

typedef struct _XDisplay Display;

namespace vextest {

class TwoMonitors {
 public:
  // Splits the screen of `display` (`width` x `height` pixels) in two.
  TwoMonitors(const std::string& display, int width, int height);
  ~TwoMonitors();
  TwoMonitors(const TwoMonitors&) = delete;
  TwoMonitors& operator=(const TwoMonitors&) = delete;

  bool ok() const { return connection_ != nullptr; }
  // The left edge of the secondary monitor.
  int secondaryLeft() const { return width_ / 2; }

 private:
  Display* connection_ = nullptr;
  int width_ = 0;
};

}  // namespace vextest
