#pragma once
// The live-world fixture of tests that play in a playback cell of a popup
// of their own (`Window`): the demonstration world, and the popup and the
// playback cell list gone after each test.
#include <vexor/win32/windows.h>

#include <memory>

#include "video/cells/video_wnd_lists.h"
#include "tests/video_world_fixture.h"

template <class Window>
class ReplayCellWorldTest : public VideoWorldTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWorld(cloudsim::testing::WorldFile("demo"))); }
  void TearDown() override {
    ReplayWndList::GetInstance()->windows.clear();
    if (page_ && IsWindow(page_->GetHWND())) DestroyWindow(page_->GetHWND());
    page_.reset();
    VideoWorldTest::TearDown();
  }

  std::unique_ptr<Window> page_;
};
