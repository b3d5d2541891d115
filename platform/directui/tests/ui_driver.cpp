/*
 * Prepares and drives the headless windows that the tests share. UiTest::SetUp sets the font, one
 * 1920x1080 monitor, the resource folder and the DPI scale before a test creates its windows;
 * TearDown runs pending messages, then resets the scale and the builder's cache. Click sends its
 * mouse messages to the manager's paint window, and RecordingWindow notes a notification before
 * the base class handles it.
 */
#include "ui_driver.h"

#include <cstdlib>

#include "vexor/base/text.h"
#include "vexor/directui/control.h"
#include "vexor/directui/dialog_builder.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/gfx/font.h"
#include "vexor/win32/headless.h"

namespace directui_test {

std::wstring FixturesDir() { return vexbase::Utf8ToWide(DIRECTUI_FIXTURES_DIR "/"); }

void Pump() { vexwin32::headless::PumpUntilIdle(); }

bool Click(CPaintManagerUI& pm, const UIString& name, WPARAM keys, bool pump) {
  pm.UpdateLayout();
  CControlUI* control = pm.FindControl(name);
  if (!control || !control->IsVisible()) return false;
  const RECT rc = control->GetPos();
  const int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
  HWND hwnd = pm.GetPaintWindow();
  namespace hl = vexwin32::headless;
  // The first failed step stops the rest. The button flag goes with the press alone, as the button
  // is already up at the release.
  const bool ok = hl::InjectMouse(hwnd, WM_MOUSEMOVE, x, y, keys) &&
                  hl::InjectMouse(hwnd, WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON) &&
                  hl::InjectMouse(hwnd, WM_LBUTTONUP, x, y, keys);
  if (pump) Pump();
  return ok;
}

bool RecordingWindow::Notify(TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : L"";
  // A notification without a sender is recorded with an empty name, as "type:".
  seen.push_back(vexbase::WideToUtf8(msg.type + L":" + name));
  return CAppWindow::Notify(msg);
}

HWND RecordingWindow::CreateShown(HWND parent, DWORD style) {
  HWND hwnd = Create(parent, L"test", style, 0, 0, 0, 100, 100);
  if (hwnd) ShowWindow(true);
  Pump();
  return hwnd;
}

void UiTest::SetUp() {
  const char* font = std::getenv("VEXGFX_TEST_FONT");
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(vexgfx::UseOnlyFontFile(font));
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
  CPaintManagerUI::SetResourcePath(FixturesDir());
  DpiManager::GetInstance()->Reset();
}

void UiTest::TearDown() {
  Pump();
  DpiManager::GetInstance()->Reset();
  CDialogBuilder::ClearCache();
}

bool ShownWindowTest::Show(RecordingWindow* window) {
  main_ = window;
  if (!main_->Create(nullptr, L"main", WS_POPUP, 0, 100, 100, 400, 400)) return false;
  main_->ShowWindow(true);
  Pump();
  return true;
}

void ShownWindowTest::TearDown() {
  // main_ is still null when a test never called Show.
  if (main_ && IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
  UiTest::TearDown();
}

}  // namespace directui_test
