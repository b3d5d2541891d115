#pragma once
// A small headless driver for toolkit windows: finds a control by name and
// clicks it through the window procedure (mouse move, button down, button
// up injected into the window's queue), so message filters, DoEvent and
// notifications run in their real order. The fixture installs a manual
// clock, the fixed test font and the fixture folder as resource folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/directui/app_window.h"

namespace directui_test {

using namespace DirectUICore;

// Injects the click at the control's centre; pumps until idle unless
// `pump` is false (inside a modal loop, which pumps by itself).
bool Click(CPaintManagerUI& pm, const UIString& name, WPARAM keys = 0, bool pump = true);
void Pump();

// A window on a layout that records every notification it sees as
// "type:control".
class RecordingWindow : public CAppWindow {
 public:
  explicit RecordingWindow(const UIString& layout, BYTE opacity = 255)
      : CAppWindow(layout, opacity, false) {}
  bool Notify(TNotifyUI& msg) override;
  HWND CreateShown(HWND parent = nullptr, DWORD style = WS_POPUP);

  std::vector<std::string> seen;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  vextest::ScopedManualClock scopedClock_;
  vexbase::ManualClock& clock_ = *scopedClock_;
};

// A fixture with one shown window of its own (`Show`), destroyed at its end.
class ShownWindowTest : public UiTest {
 protected:
  void TearDown() override;
  // Creates and shows the window (400x400 at 100,100); false when it fails.
  bool Show(RecordingWindow* window);

  RecordingWindow* main_ = nullptr;
};

std::wstring FixturesDir();

}  // namespace directui_test
