#pragma once
// The headless display back end and its test driver. A window is its
// geometry and a pixel buffer; monitors come from SetMonitors or, at start,
// from $VEXOR_HEADLESS_MONITORS ("1920x1080+0+0,1280x1024+1920+0"; the first
// is primary; the work area is the monitor less a 40-pixel bar at the bottom
// of the primary one), else one 1920x1080 monitor.
#include <cstdint>
#include <string>
#include <vector>

#include "vexor/win32/display_backend.h"

namespace vexbase {
class ManualClock;
}

namespace vexwin32 {


namespace headless {

// Replaces the monitors (any back end that is not headless ignores it).
VEXWIN32_CXX_API void SetMonitors(const std::vector<MonitorDesc>& monitors);
VEXWIN32_CXX_API std::vector<MonitorDesc> ParseMonitors(const std::string& spec);

// Input, posted to the window's thread as the real device would: mouse
// messages carry client coordinates and key states; keys WM_KEYDOWN/UP with
// the virtual key; text one WM_CHAR per character. The cursor position and
// key states seen by GetCursorPos/GetKeyState follow.
VEXWIN32_CXX_API bool InjectMouse(HWND hwnd, UINT msg, int clientX, int clientY, WPARAM keys = 0);
VEXWIN32_CXX_API bool InjectKey(HWND hwnd, UINT virtualKey, bool down);
VEXWIN32_CXX_API bool InjectText(HWND hwnd, const std::wstring& text);

// Runs the calling thread's messages (sent, posted, paint, due timers) until
// none is left; returns how many ran. Stops after maxMessages.
VEXWIN32_CXX_API int PumpUntilIdle(int maxMessages = 100000);
// Moves the manual clock forward and pumps until idle.
VEXWIN32_CXX_API int AdvanceClock(vexbase::ManualClock& clock, uint64_t ms);

// Writes the window's pixel buffer as an RGBA PNG file.
VEXWIN32_CXX_API bool SaveWindowPng(HWND hwnd, const std::string& path);
// Number of VexPresentWindowPixels calls for the window (tests).
VEXWIN32_CXX_API int PresentCount(HWND hwnd);

}  // namespace headless
}  // namespace vexwin32
