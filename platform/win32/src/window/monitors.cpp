// Monitors as the display back end reports them. A monitor handle is its
// index in that list plus one.
#include "monitors.h"

#include <climits>
#include <cstring>

#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"

namespace vexwin32 {
namespace {

// The added one keeps the first monitor's handle apart from null, which the MonitorFrom functions
// return when they find nothing.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }

long Overlap(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, &a, &b)) return 0;
  return static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

// Squared distance from the point to the closest pixel of the area, 0 when the point is inside.
// Right and bottom are exclusive, hence the added one: for an area from 0 to 1920, x = 1919 gives
// 0, x = 1920 gives 1 and x = -5 gives 5.
long DistanceSquared(const RECT& area, POINT p) {
  const long dx = p.x < area.left ? area.left - p.x : (p.x >= area.right ? p.x - area.right + 1 : 0);
  const long dy = p.y < area.top ? area.top - p.y : (p.y >= area.bottom ? p.y - area.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

// Index of the best monitor for `rect`; -1 when none overlaps and `nearest` is off.
int BestIndex(const std::vector<MonitorDesc>& monitors, const RECT& rect, DWORD flags) {
  int best = -1;
  long bestOverlap = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const long overlap = Overlap(monitors[i].area, rect);
    // The strict comparison keeps the earlier monitor on a tie, and a monitor without overlap is
    // not chosen here.
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0 || monitors.empty()) return best;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    // Reached when no monitor overlaps: the distance is measured from the middle of the rectangle,
    // not from its edges.
    const POINT center{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    long bestDistance = LONG_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
      const long distance = DistanceSquared(monitors[i].area, center);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    return best;
  }
  if (flags == MONITOR_DEFAULTTOPRIMARY) {
    for (size_t i = 0; i < monitors.size(); ++i) {
      if (monitors[i].primary) return static_cast<int>(i);
    }
    // With no monitor marked primary the first one stands in, the same fallback as in
    // PrimaryMonitor.
    return 0;
  }
  return -1;
}

}  // namespace

bool PrimaryMonitor(MonitorDesc* out) {
  const auto monitors = Display().Monitors();
  for (const auto& monitor : monitors) {
    if (monitor.primary) {
      *out = monitor;
      return true;
    }
  }
  // An empty list is the one failure, and it leaves `out` unwritten.
  if (monitors.empty()) return false;
  *out = monitors.front();
  return true;
}

bool MonitorNearestRect(const RECT& rect, MonitorDesc* out) {
  const auto monitors = Display().Monitors();
  const int index = BestIndex(monitors, rect, MONITOR_DEFAULTTONEAREST);
  if (index < 0) return false;
  *out = monitors[static_cast<size_t>(index)];
  return true;
}

}  // namespace vexwin32

using namespace vexwin32;

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  const auto monitors = Display().Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT area = monitors[i].area;
    // Works on a copy of the area, which the callback then receives cut down to the clip
    // rectangle. Input and output may be the same here because IntersectRect builds its result in
    // a local first.
    if (clip && !IntersectRect(&area, &area, clip)) continue;
    // A callback that returns zero ends the walk.
    if (!proc(HandleOf(i), nullptr, &area, lParam)) break;
  }
  return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  const auto monitors = Display().Monitors();
  // Undoes HandleOf. The list is fetched anew, so a handle kept by the caller names whichever
  // monitor holds that index now. A null handle would wrap round to the largest index, and is
  // refused below.
  const size_t index = reinterpret_cast<uintptr_t>(monitor) - 1;
  if (!info || !monitor || index >= monitors.size() ||
      (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const MonitorDesc& desc = monitors[index];
  info->rcMonitor = desc.area;
  info->rcWork = desc.work;
  info->dwFlags = desc.primary ? MONITORINFOF_PRIMARY : 0;
  // The caller's cbSize tells which structure it passed; the name field exists in the larger one
  // alone, so the cast must stay behind this test.
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    auto* ex = static_cast<MONITORINFOEXW*>(info);
    // Leaves one element for the terminating zero; a longer name is cut.
    const size_t count = std::min<size_t>(desc.deviceName.size(), CCHDEVICENAME - 1);
    wmemcpy(ex->szDevice, desc.deviceName.data(), count);
    ex->szDevice[count] = 0;
  }
  return TRUE;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  const auto monitors = Display().Monitors();
  RECT probe = *rect;
  // An empty rectangle would overlap nothing, so it is probed as the single pixel at its top left
  // corner: {100, 50, 100, 50} becomes {100, 50, 101, 51}.
  if (IsRectEmpty(&probe)) probe = {rect->left, rect->top, rect->left + 1, rect->top + 1};
  const int index = BestIndex(monitors, probe, flags);
  return index < 0 ? nullptr : HandleOf(static_cast<size_t>(index));
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  // One pixel wide and high, to suit the exclusive edges: with monitors at 0 to 1920 and 1920 to
  // 3840, x = 1920 overlaps the second alone.
  const RECT rect{point.x, point.y, point.x + 1, point.y + 1};
  return MonitorFromRect(&rect, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT rect;
  if (!GetWindowRect(hwnd, &rect)) return nullptr;
  return MonitorFromRect(&rect, flags);
}

int GetSystemMetrics(int index) {
  MonitorDesc primary;
  if (!PrimaryMonitor(&primary)) return 0;
  const auto monitors = Display().Monitors();
  RECT virtualArea = primary.area;
  // Grows to the box around all monitors, whose origin can be negative: areas from 0 to 1920 and
  // from -1280 to 0 give a left of -1280 and a width of 3200.
  for (const auto& monitor : monitors) UnionRect(&virtualArea, &virtualArea, &monitor.area);
  switch (index) {
    case SM_CXSCREEN: return primary.area.right - primary.area.left;
    case SM_CYSCREEN: return primary.area.bottom - primary.area.top;
    case SM_XVIRTUALSCREEN: return virtualArea.left;
    case SM_YVIRTUALSCREEN: return virtualArea.top;
    case SM_CXVIRTUALSCREEN: return virtualArea.right - virtualArea.left;
    case SM_CYVIRTUALSCREEN: return virtualArea.bottom - virtualArea.top;
    case SM_CMONITORS: return static_cast<int>(monitors.size());
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pvParam, UINT) {
  MonitorDesc primary;
  // The work area is the one action answered; others return FALSE and leave the caller's buffer
  // alone.
  if (action != SPI_GETWORKAREA || !pvParam || !PrimaryMonitor(&primary)) return FALSE;
  *static_cast<RECT*>(pvParam) = primary.work;
  return TRUE;
}
