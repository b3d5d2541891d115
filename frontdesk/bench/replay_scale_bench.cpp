// The playback page's 25 timelines following an hour of play, one
// SetPlayTime a second, each painted every second as the page's
// once-a-second updates repaint it. Paints with the kept layer are timed
// against full redraws (the layer discarded before each paint) and the
// ratio of the two is printed against its target. Run by scripts/bench;
// never a test.
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/gfx/font.h>
#include <vexor/gfx/surface.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ui/controls/replay_scale_ui.h"

namespace {

constexpr int kTimelines = 25;
constexpr int kTimelineWidth = 384;
constexpr int kTimelineHeight = 30;
constexpr uint32_t kPlayedSeconds = 3600;
constexpr double kTargetRatio = 5.0;
constexpr uint32_t kDayStart = 1765814400;  // 2025-12-15 16:00:00 UTC
constexpr uint32_t kDay = 86400;

// A timeline over records of its own instead of the player module's: the
// copy a paint takes is the same.
class BenchScale : public playback::CReplayScaleUI {
 public:
  bool LoadSegments(RecordSegmentInfo* out) const override {
    *out = segments;
    return true;
  }
  RecordSegmentInfo segments;
};

// A day of records as a channel has them: cloud uploads of 160 s with
// 80-s holes, device recording with a pause every two hours, and a motion
// event of 30 s every ten minutes, shifted per cell.
RecordSegmentInfo BenchDay(int cell) {
  RecordSegmentInfo day;
  const uint32_t shift = static_cast<uint32_t>(cell) * 17;
  for (uint32_t t = kDayStart + shift; t + 160 < kDayStart + kDay; t += 240)
    day.cloudSpans.push_back(TimeSegment{t, t + 160});
  for (uint32_t t = kDayStart + shift; t + 7000 < kDayStart + kDay; t += 7200)
    day.deviceSpans.push_back(TimeSegment{t, t + 7000});
  for (uint32_t t = kDayStart + 300 + shift; t + 30 < kDayStart + kDay; t += 600)
    day.recorderSpans.push_back(TimeSegment{t, t + 30});
  return day;
}

std::wstring BenchLayout() {
  std::wstring layout = L"<Window size=\"" + std::to_wstring(kTimelineWidth) + L"," +
                        std::to_wstring(kTimelines * kTimelineHeight) + L"\"><VerticalLayout>";
  for (int i = 1; i <= kTimelines; ++i)
    layout += L"<ReplayScale name=\"scale" + std::to_wstring(i) + L"\" height=\"" +
              std::to_wstring(kTimelineHeight) + L"\"/>";
  return layout + L"</VerticalLayout></Window>";
}

class BenchPage : public DirectUICore::CAppWindow {
 public:
  BenchPage() : CAppWindow(BenchLayout(), 255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"ReplayScale" ? new BenchScale : nullptr;
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"ReplayScaleBenchPage"; }
};

// Seconds spent painting the timelines through an hour of play at `level`.
double PlayAnHour(const std::vector<BenchScale*>& scales, int level, bool fullRedraws) {
  vexgfx::Surface target(kTimelineWidth, kTimelines * kTimelineHeight);
  vexgfx::DrawContext dc(target);
  const RECT all{0, 0, kTimelineWidth, kTimelines * kTimelineHeight};
  const uint32_t start = kDayStart + kDay / 2;
  for (BenchScale* scale : scales) {
    scale->SetZoomLevel(level);
    scale->SetCentreTime(start);
  }
  const auto began = std::chrono::steady_clock::now();
  for (uint32_t second = 1; second <= kPlayedSeconds; ++second) {
    for (BenchScale* scale : scales) {
      scale->SetPlayTime(start + second);
      if (fullRedraws) scale->ResetDC();
      scale->DoPaint(dc, all);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace

int main() {
  const char* font = std::getenv("VEXGFX_TEST_FONT");
  if (!vexgfx::UseOnlyFontFile(font ? font : REPLAY_SCALE_BENCH_FONT)) {
    std::fprintf(stderr, "replay_scale_bench: no font\n");
    return 1;
  }
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
  BenchPage page;
  if (!page.Create(nullptr, L"timelines", WS_POPUP, 0, 0, 0, kTimelineWidth, kTimelines * kTimelineHeight)) {
    std::fprintf(stderr, "replay_scale_bench: no window\n");
    return 1;
  }
  page.ShowWindow(true);
  vexwin32::headless::PumpUntilIdle();
  std::vector<BenchScale*> scales;
  for (int i = 1; i <= kTimelines; ++i) {
    auto* scale = static_cast<BenchScale*>(page.FindControl(L"scale" + std::to_wstring(i)));
    if (!scale) return 1;
    scale->segments = BenchDay(i);
    scale->SetDeviceSn("BENCH" + std::to_string(i));
    scale->SetWindowNumber(i);
    scale->SetCloudState(1);
    scale->SetDeviceState(1);
    scale->SetThirdState(1);
    scales.push_back(scale);
  }
  std::printf("%d timelines of %dx%d px, %u s of play at one SetPlayTime a second, each painted every second\n",
              kTimelines, kTimelineWidth, kTimelineHeight, kPlayedSeconds);
  double ratioAtDefault = 0;
  for (int level = playback::CReplayScaleUI::kMinZoom; level <= playback::CReplayScaleUI::kMaxZoom; ++level) {
    const double full = PlayAnHour(scales, level, true);
    const double layered = PlayAnHour(scales, level, false);
    const double ratio = layered > 0 ? full / layered : 0;
    if (level == playback::CReplayScaleUI::kMinZoom) ratioAtDefault = ratio;
    std::printf("   zoom level %d: full redraws %6.2f s, kept layer %6.2f s, %5.1fx\n", level, full, layered, ratio);
  }
  // The timelines start at level 1 and the page follows play there; the
  // finer levels redraw every 8th, 4th or 2nd call by design.
  std::printf("   full redraws against the kept layer at level 1 %6.1fx = %.2f of the target %.0fx\n",
              ratioAtDefault, ratioAtDefault / kTargetRatio, kTargetRatio);
  DestroyWindow(page.GetHWND());
  vexwin32::headless::PumpUntilIdle();
  return 0;
}
