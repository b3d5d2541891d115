// The default display back end: windows are geometry and pixel buffers,
// monitors are configured, input comes from the test driver.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "window/display.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

// Stands in for a screen by keeping one pixel buffer per window, keyed by handle value, and a list
// of monitors, both behind one mutex. Window creation and size changes set up the buffers,
// VexGetWindowPixels hands out a pointer into them, and VexPresentWindowPixels just adds to a
// count here. SetMonitors and PresentCount reach the back end through a cast of Display(), so they
// do nothing or return 0 while another back end is active.
struct Buffer {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int presents = 0;
};

class HeadlessBackend final : public IDisplayBackend {
 public:
  HeadlessBackend() {
    const char* spec = getenv("VEXOR_HEADLESS_MONITORS");
    monitors_ = headless::ParseMonitors(spec ? spec : "");
  }

  const char* Name() const override { return "headless"; }

  void WindowCreated(HWND hwnd, const WindowState& state) override { WindowChanged(hwnd, state); }

  void WindowChanged(HWND hwnd, const WindowState& state) override {
    std::lock_guard lock(mutex_);
    Buffer& buffer = buffers_[Value(hwnd)];
    // A change that leaves the size alone keeps the drawn pixels. A new size, say 800x600 to
    // 640x480, replaces them with 640 * 480 zeros, while the present count carries on.
    if (buffer.width == state.clientWidth && buffer.height == state.clientHeight) return;
    buffer.width = state.clientWidth;
    buffer.height = state.clientHeight;
    buffer.pixels.assign(static_cast<size_t>(buffer.width) * static_cast<size_t>(buffer.height), 0);
  }

  void WindowDestroyed(HWND hwnd) override {
    std::lock_guard lock(mutex_);
    buffers_.erase(Value(hwnd));
  }

  bool Pixels(HWND hwnd, VexPixelBuffer* out) override {
    std::lock_guard lock(mutex_);
    auto found = buffers_.find(Value(hwnd));
    if (found == buffers_.end()) return false;
    // The pointer handed out outlives the lock, but a later size change or destruction of the
    // window invalidates it, so it must be fetched again after either. Rows are packed: a width of
    // 800 gives a stride of 3200 bytes.
    Buffer& buffer = found->second;
    *out = {buffer.pixels.empty() ? nullptr : buffer.pixels.data(), buffer.width, buffer.height, buffer.width * 4};
    return true;
  }

  void Present(HWND hwnd, const RECT*) override {
    std::lock_guard lock(mutex_);
    auto found = buffers_.find(Value(hwnd));
    if (found != buffers_.end()) ++found->second.presents;
  }

  std::vector<MonitorDesc> Monitors() override {
    std::lock_guard lock(mutex_);
    return monitors_;
  }

  int EventDescriptor() override { return -1; }
  void DispatchNativeEvents() override {}

  // Stores the list as given; the primary flag, device names and work areas that ParseMonitors
  // fills in are left to the caller.
  void SetMonitors(const std::vector<MonitorDesc>& monitors) {
    std::lock_guard lock(mutex_);
    monitors_ = monitors;
  }

  int Presents(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto found = buffers_.find(Value(hwnd));
    return found == buffers_.end() ? 0 : found->second.presents;
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, Buffer> buffers_;
  std::vector<MonitorDesc> monitors_;
};

HeadlessBackend* ActiveHeadless() { return dynamic_cast<HeadlessBackend*>(&Display()); }

}  // namespace

std::unique_ptr<IDisplayBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

std::vector<MonitorDesc> ParseMonitors(const std::string& spec) {
  std::vector<MonitorDesc> monitors;
  size_t start = 0;
  while (start < spec.size()) {
    size_t end = spec.find(',', start);
    if (end == std::string::npos) end = spec.size();
    const std::string item = spec.substr(start, end - start);
    int width = 0, height = 0, x = 0, y = 0;
    // The %d fields accept a sign, so "1920x1080+1280+0" gives the area {1280, 0, 3200, 1080}. An
    // item with fewer than four numbers, or with a width or height below 1, is skipped.
    if (sscanf(item.c_str(), "%dx%d%d%d", &width, &height, &x, &y) == 4 && width > 0 && height > 0) {
      MonitorDesc monitor;
      monitor.area = {x, y, x + width, y + height};
      monitor.work = monitor.area;
      monitors.push_back(monitor);
    }
    start = end + 1;
  }
  if (monitors.empty()) {
    MonitorDesc monitor;
    monitor.area = {0, 0, 1920, 1080};
    monitor.work = monitor.area;
    monitors.push_back(monitor);
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    monitors[i].primary = i == 0;
    monitors[i].deviceName = L"\\\\.\\DISPLAY" + std::to_wstring(i + 1);
  }
  // Element 0 exists because an empty list got the default above. Its work area loses 40 rows at
  // the bottom, so the default monitor ends at 1040 instead of 1080.
  monitors[0].work.bottom -= 40;
  return monitors;
}

void SetMonitors(const std::vector<MonitorDesc>& monitors) {
  if (auto* backend = ActiveHeadless()) backend->SetMonitors(monitors);
}

int PresentCount(HWND hwnd) {
  auto* backend = ActiveHeadless();
  return backend ? backend->Presents(hwnd) : 0;
}

}  // namespace headless
}  // namespace vexwin32

using namespace vexwin32;

BOOL VexGetWindowPixels(HWND hwnd, VexPixelBuffer* out) {
  if (!out || !FindLocalWindow(hwnd) || !Display().Pixels(hwnd, out)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL VexPresentWindowPixels(HWND hwnd, const RECT* dirty) {
  if (!FindLocalWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Display().Present(hwnd, dirty);
  return TRUE;
}
