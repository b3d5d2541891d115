// The test driver of the headless back end: input, pumping, the clock and
// snapshots.
#include <png.h>

#include <cstdio>

#include "window/input_state.h"
#include "messages/message_pump.h"
#include "vexor/base/clock.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/win_system.h"
#include "vexor/win32/win_user.h"

namespace vexwin32::headless {
namespace {

// Drives windows without a real input device: the inject functions update the shared cursor and
// key state and then post messages to the window's queue, and nothing is handled until a pump
// runs. PumpUntilIdle dispatches what waits for the calling thread, so it has to run on the thread
// that owns the windows. AdvanceClock combines a clock step with such a pump, and SaveWindowPng
// writes the current pixel buffer to a file.
bool PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto window = FindLocalWindow(hwnd);
  return window && PostToQueue(*window->queue, MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
}

// Unpremultiplies one 0xAARRGGBB pixel into R, G, B, A bytes.
void ToRgba(uint32_t pixel, png_byte* out) {
  const uint32_t a = pixel >> 24;
  const uint32_t channels[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
  // An alpha of 0 gives black instead of a division by zero, and the cap covers channels larger
  // than alpha. For 0x80402010 alpha is 128, so red 64 becomes 64 * 255 / 128 = 127.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<png_byte>(a ? std::min<uint32_t>(255, channels[i] * 255 / a) : 0);
  out[3] = static_cast<png_byte>(a);
}

}  // namespace

bool InjectMouse(HWND hwnd, UINT msg, int clientX, int clientY, WPARAM keys) {
  POINT screen{clientX, clientY};
  if (!ClientToScreen(hwnd, &screen)) return false;
  SetCursorPosition(screen);
  // Wheel messages carry screen coordinates, the others client coordinates. With the client origin
  // at (100, 50), the point (10, 20) is sent as (110, 70) for the wheel and as (10, 20) for a
  // button.
  if (msg == WM_MOUSEWHEEL) return PostInput(hwnd, msg, keys, MAKELPARAM(screen.x, screen.y));
  if (msg == WM_LBUTTONDOWN) SetKeyDown(VK_LBUTTON, true);
  if (msg == WM_LBUTTONUP) SetKeyDown(VK_LBUTTON, false);
  if (msg == WM_RBUTTONDOWN) SetKeyDown(VK_RBUTTON, true);
  if (msg == WM_RBUTTONUP) SetKeyDown(VK_RBUTTON, false);
  return PostInput(hwnd, msg, keys, MAKELPARAM(clientX, clientY));
}

bool InjectKey(HWND hwnd, UINT virtualKey, bool down) {
  SetKeyDown(virtualKey, down);
  // Both values hold a repeat count of 1; the release also sets bits 30 and 31, for a key that was
  // down and is now going up.
  const LPARAM flags = down ? 1 : static_cast<LPARAM>(0xC0000001u);
  return PostInput(hwnd, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, flags);
}

bool InjectText(HWND hwnd, const std::wstring& text) {
  for (wchar_t c : text) {
    if (!PostInput(hwnd, WM_CHAR, static_cast<WPARAM>(c), 1)) return false;
  }
  return true;
}

int PumpUntilIdle(int maxMessages) {
  int count = 0;
  MSG msg;
  while (count < maxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    if (msg.message == WM_QUIT) {
      // Puts the quit request back, so that the caller's own message loop still sees it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return count;
}

int AdvanceClock(vexbase::ManualClock& clock, uint64_t ms) {
  clock.AdvanceMs(ms);
  // Other threads may be waiting with a timeout worked out before the step; waking them makes them
  // look at the clock again. Window timers follow the process clock, so `clock` has to be that one
  // for them to fire.
  WakeAllQueues();
  return PumpUntilIdle();
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
  VexPixelBuffer buffer;
  if (!VexGetWindowPixels(hwnd, &buffer) || buffer.width <= 0 || buffer.height <= 0) return false;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(buffer.width) * 4);
  // libpng reports errors by jumping back to setjmp. A local changed after setjmp keeps a defined
  // value across that jump only if it is volatile, and `row` is built beforehand so that the jump
  // skips no destructor.
  volatile bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(buffer.width), static_cast<png_uint_32>(buffer.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < buffer.height; ++y) {
      const uint32_t* source = buffer.pixels + static_cast<size_t>(y) * (buffer.strideBytes / 4);
      for (int x = 0; x < buffer.width; ++x) ToRgba(source[x], &row[static_cast<size_t>(x) * 4]);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing comes first so that the file is closed on failure too, and a buffered write that fails
  // at this point also counts as failure.
  return fclose(file) == 0 && ok;
}

}  // namespace vexwin32::headless
