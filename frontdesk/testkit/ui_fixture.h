#pragma once
// The fixture of the client's page tests: the fake business layer reset,
// a manual clock, TZ fixed, the fixed test font, the program's layouts and
// the English texts, an empty data folder (VEXOR_DATA_DIR of the test
// process), a fresh AppContext and the relay window registered with the
// fake. Windows a test leaves are destroyed after it.
#include <gtest/gtest.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/uidriver/ui_driver.h>

#include <memory>
#include <string>

#include "testkit/fake_hublet.h"

class FrontdeskUiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  FakeHublet& hub() { return FakeHublet::Get(); }
  vexuidriver::UiDriver& ui() { return *driver_; }
  vexbase::ManualClock& clock() { return *clock_; }
  // The data folder of the test process, with its '/'.
  std::string DataFolder() const;
  HWND Relay() const;

  vextest::ScopedManualClock clock_;
  std::unique_ptr<vexuidriver::UiDriver> driver_;
};

// A hidden window that records every message it receives (a stand-in
// target for pages and dialogs).
class RecordingTarget {
 public:
  struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  RecordingTarget();
  ~RecordingTarget();
  HWND hwnd() const { return hwnd_; }
  const std::vector<Received>& received() const { return received_; }
  void Clear() { received_.clear(); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  std::vector<Received> received_;
};
