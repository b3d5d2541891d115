#pragma once
// The fixture of the client's page tests: FrontdeskUiBase on the fake
// business layer (reset for each test) and a manual clock.
#include <vexor/testsupport/scoped_clock.h>

#include "testkit/fake_hublet.h"
#include "testkit/ui_fixture.h"
#include "video/video_play_controller.h"

class FrontdeskUiTest : public FrontdeskUiBase {
 protected:
  void SetUp() override {
    FakeHublet::Get().Reset();
    FrontdeskUiBase::SetUp();
    VideoPlayController::GetInstance()->ResetState();
  }
  vexbase::ManualClock* ManualClock() override { return &*clock_; }

  FakeHublet& hub() { return FakeHublet::Get(); }
  vexbase::ManualClock& clock() { return *clock_; }

  vextest::ScopedManualClock clock_;
};
