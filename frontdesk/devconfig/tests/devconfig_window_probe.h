#pragma once
// Window input and pixel read-back shared by the drawing-control tests.
#include <gtest/gtest.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/surface.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <optional>
#include <string>

// A mouse message at a client point, then the queue run dry.
inline void SendDevconfigMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0) {
  SendMessageW(hwnd, msg, keys, MAKELPARAM(x, y));
  vexwin32::headless::PumpUntilIdle();
}

// The window painted, written as PNG under `name` and read back.
inline std::optional<vexgfx::Surface> SnapDevconfigWindow(vexuidriver::UiDriver& ui, HWND hwnd, const char* name) {
  vexwin32::headless::PumpUntilIdle();
  const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
  if (!ui.SavePng(hwnd, path)) return std::nullopt;
  return vexgfx::LoadImageFile(path);
}
