// The idle monitor on the manual clock: the cursor and buttons are read
// from the window layer, moves are injected; the tip is posted once the
// limit passed without activity while a window plays.
#include <vexor/base/text.h>
#include <vexor/gfx/picture.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "cash/overlay/picture_mark.h"
#include "shell/main_wnd/idle_monitor.h"
#include "base/wm_ui_ids.h"
#include "tests/main_wnd_fixture.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"
#include "video/page/video_page.h"
#include "video/cells/video_wnd_ui.h"
#include "testkit/real_time_pump.h"

namespace {

// Checks when the idle monitor asks for the idle tip, first alone with switchable probes and then
// inside the main window. The monitor looks at the cursor, the buttons and the probes in repeated
// passes on its own thread, while the tests move a manual clock. Each test therefore starts the
// monitor, waits for a first pass, and then moves the clock and waits for the pass count to rise
// before it checks anything. Posted tips reach the recording window only when the message loop is
// pumped.
class FrontdeskIdleMonitorTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    // A known position before the first pass, so that only moves made by a test count as activity.
    SetCursorPos(50, 50);
    // The probes are called on the monitor's thread, which is why the two flags they read are
    // atomic.
    monitor_.SetProbes(IdleMonitor::Probes{[this] { return playing_.load(); }, [this] { return touring_.load(); }});
  }
  void TearDown() override {
    // Its thread uses the probes and the recording window, so it must end before the fixture takes
    // the windows down.
    monitor_.Stop();
    MainWndFixture::TearDown();
  }
  // Moves the clock and waits until the monitor made its next pass. Only
  // the pass count tells: a pass that tips clears the run flag before it
  // posts, and counts once the tip is posted.
  void AdvanceOnePass(uint64_t ms) {
    // Read before the clock moves; read later, the count could already include the pass being
    // waited for.
    const int before = monitor_.Passes();
    clock().AdvanceMs(ms);
    ASSERT_TRUE(vextest::WaitUntil([&] { return monitor_.Passes() > before; }));
    // The tip is a posted message and is recorded only once the loop has delivered it.
    ui().Pump();
  }
  int Tips() const {
    int count = 0;
    for (const auto& r : target_.received()) {
      if (r.msg == WM_UI_IDLE_TIP && r.wParam == 1 && r.lParam == 1) ++count;
    }
    return count;
  }
  void StartWatching(int64_t limitSeconds) {
    ASSERT_TRUE(monitor_.Start(target_.hwnd(), limitSeconds));
    // The first pass sets the starting point. Moving the clock before it would leave that time out
    // of the count.
    ASSERT_TRUE(vextest::WaitUntil([&] { return monitor_.Passes() >= 1; }));
  }

  RecordingTarget target_;
  IdleMonitor monitor_;
  std::atomic<bool> playing_{true};
  std::atomic<bool> touring_{false};
};

TEST_F(FrontdeskIdleMonitorTest, AStillUserGetsTheTipAfterTheLimitWithinOnePeriod) {
  StartWatching(300);
  EXPECT_FALSE(monitor_.Start(target_.hwnd(), 300)) << "nothing while it runs";
  // 299.7 s is still below the limit of 300 s. One more period has to carry the time past it.
  AdvanceOnePass(299700);
  EXPECT_EQ(Tips(), 0);
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  EXPECT_EQ(Tips(), 1);
  EXPECT_FALSE(monitor_.Running()) << "it ends after the tip";
}

TEST_F(FrontdeskIdleMonitorTest, CursorMovesButtonsAndToursCountAsActivity) {
  StartWatching(300);
  AdvanceOnePass(200000);
  // The position differs from the 50, 50 of SetUp, so the next pass sees a move and counts afresh
  // from there.
  SetCursorPos(60, 70);
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  AdvanceOnePass(150000);
  EXPECT_EQ(Tips(), 0) << "300 s since the start, but only 150 s since the move";
  touring_ = true;
  // That makes 350 s without a move, well past the limit, so only the running tour holds the tip
  // back.
  AdvanceOnePass(200000);
  touring_ = false;
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  EXPECT_EQ(Tips(), 0) << "the tour was running";
  HWND window = Main();
  // This fixture does not open the main window by itself, and the injected button needs a window
  // to go to.
  if (!window) {
    CreateMainWnd();
    window = Main();
  }
  ASSERT_NE(window, nullptr);
  vexwin32::headless::InjectMouse(window, WM_LBUTTONDOWN, 60, 70, MK_LBUTTON);
  // The cursor stays at 60, 70 all the while, so the held button is the only activity.
  AdvanceOnePass(299000);
  vexwin32::headless::InjectMouse(window, WM_LBUTTONUP, 60, 70);
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  EXPECT_EQ(Tips(), 0) << "a held button is activity";
  // With the button up and the tour over, a full 300 s of stillness finally counts.
  AdvanceOnePass(300000);
  EXPECT_EQ(Tips(), 1);
}

TEST_F(FrontdeskIdleMonitorTest, WithoutVideoItKeepsWaitingAndStopEndsItAtOnce) {
  playing_ = false;
  StartWatching(60);
  // Each step is ten times the limit of 60 s, yet without video neither a tip nor an end may
  // follow.
  AdvanceOnePass(600000);
  AdvanceOnePass(600000);
  EXPECT_EQ(Tips(), 0);
  EXPECT_TRUE(monitor_.Running());
  monitor_.Stop();
  EXPECT_FALSE(monitor_.Running());
}

TEST_F(FrontdeskIdleMonitorTest, TheAccountSettingsStartItAndAClosedBoxStartsItAgain) {
  CMainWnd& window = Open();
  // With both probes false the window's monitor cannot tip, so whether it runs depends on start
  // and stop alone.
  window.idleMonitor().SetProbes(IdleMonitor::Probes{[] { return false; }, [] { return false; }});
  AccountSettings settings{};
  settings.nAutoCloseStatus = 1;
  settings.nAutoCloseTime = 5;
  settings.nIsKa = 0;
  settings.nIsWatermark = 1;
  settings.nTypefaceColor = static_cast<int32_t>(0x2080E0C0u);
  settings.nTypefaceSize = 2;
  // The watermark uses the account name up to the at sign, here dana.
  vexbase::CopyToField("dana@shop", hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
  const std::string folder = vexbase::WideToUtf8(GetUserDataPath());
  // The watermark picture is written into this folder while the settings message is handled, so
  // the folder has to exist first.
  std::filesystem::create_directories(folder);
  Send(WM_UI_PASSWORD_LEVEL, 0, reinterpret_cast<LPARAM>(&settings));
  EXPECT_TRUE(window.idleMonitor().Running());
  EXPECT_FALSE(ui().Visible(L"LogoContainer"));
  EXPECT_TRUE(ui().Visible(L"UnionLogoContainer"));
  const std::optional<vexgfx::Picture> drawn = vexgfx::Picture::FromFile(folder + "watermark.png");
  ASSERT_TRUE(drawn.has_value()) << "the players' watermark picture is in the user folder";
  EXPECT_EQ(drawn->Width(), 1920);
  EXPECT_EQ(drawn->Height(), 1080);
  EXPECT_EQ(drawn->surface().GetPixel(0, 0), 0u) << "clear background";
  // Draws a reference with the same function and compares the pixels. Rows are compared one by one
  // over 1920 pixels of 4 bytes, so extra bytes at a row's end play no part.
  const auto drawnAt = [&](int size) {
    const std::string reference = DataFolder() + "reference.png";
    EXPECT_EQ(CPictureMark::DrawTradeInfo(0x2080E0C0u, vexbase::Utf8ToWide(reference), L"dana", size), 0);
    const std::optional<vexgfx::Picture> expected = vexgfx::Picture::FromFile(reference);
    if (!expected) return false;
    for (int y = 0; y < 1080; ++y) {
      if (std::memcmp(expected->surface().Row(y), drawn->surface().Row(y), 1920 * sizeof(uint32_t)) != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(drawnAt(35)) << "the account up to its at sign, size code 2 at 35 pixels";
  // A different size must not match, which proves that the comparison can tell sizes apart.
  EXPECT_FALSE(drawnAt(50));
  // Stopped first, so that running again can only come from the message about the closed box.
  window.idleMonitor().Stop();
  Send(WM_UI_MSGBOX_CLOSED);
  EXPECT_TRUE(window.idleMonitor().Running());
  window.idleMonitor().Stop();
}

// The main window's own monitor: the GUI thread tells its thread whether a
// live cell plays, so the tip comes after the account's idle limit only
// while video plays; closing the window while it watches ends it at once.
class FrontdeskIdleMainWindowTest : public MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    SetCursorPos(50, 50);
  }
  void TearDown() override {
    // The window may be gone already, as after the test that closes it.
    if (CMainWnd* window = CMainWnd::Current()) window->idleMonitor().Stop();
    MainWndFixture::TearDown();
  }
  // The first live cell plays live video in the player module.
  void PlayFirstCell() {
    // The first cell must exist, so the window has to be open. The fake player module keeps its
    // states by window handle, and this entry makes the cell count as playing.
    HWND cell = CMainWnd::Current()->videoPage()->Cell(0)->GetHWND();
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(cell);
    record.emState = em_RVC;
    hub().qzsdk().playStates[cell] = record;
  }
  void StartWithFiveMinutes() {
    AccountSettings settings{};
    settings.nAutoCloseStatus = 1;
    // The account gives the limit in minutes: 5 become the 300 s the tests count with.
    settings.nAutoCloseTime = 5;
    Send(WM_UI_PASSWORD_LEVEL, 0, reinterpret_cast<LPARAM>(&settings));
    ASSERT_TRUE(CMainWnd::Current()->idleMonitor().Running());
    ASSERT_TRUE(PumpUntilRealTime([] { return CMainWnd::Current()->idleMonitor().Passes() >= 1; }));
  }
  // Moves the clock and runs the GUI thread until the monitor made its
  // next pass (its questions are answered there).
  void AdvanceOnePass(uint64_t ms) {
    IdleMonitor& monitor = CMainWnd::Current()->idleMonitor();
    const int before = monitor.Passes();
    clock().AdvanceMs(ms);
    ASSERT_TRUE(PumpUntilRealTime([&] { return monitor.Passes() > before; }));
    // The condition never holds, so this simply pumps for 20 ms and lets a box asked for by the
    // pass appear.
    PumpUntilRealTime([] { return false; }, 20);
  }
  bool IdleBoxShown() {
    // The stored handle may outlive its window, so both are checked.
    HWND box = GetAppContext()->hMsgBox;
    return box && IsWindow(box);
  }
};

TEST_F(FrontdeskIdleMainWindowTest, ThePlayingLiveCellBringsTheTipAfterTheAccountsLimit) {
  Open();
  PlayFirstCell();
  StartWithFiveMinutes();
  AdvanceOnePass(299000);
  EXPECT_FALSE(IdleBoxShown()) << "299 s of 300";
  // Together with the first step this is 300 s plus one period.
  AdvanceOnePass(1000 + IdleMonitor::kPeriodMs);
  ASSERT_TRUE(IdleBoxShown()) << "the idle box after five still minutes";
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_NO_OPERATION_TIP"));
  EXPECT_FALSE(CMainWnd::Current()->idleMonitor().Running());
}

TEST_F(FrontdeskIdleMainWindowTest, ClosingTheWindowWhileItWatchesEndsTheMonitor) {
  Open();
  PlayFirstCell();
  StartWithFiveMinutes();
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  // The clock moves without a wait for the pass, so the monitor may be asking the GUI thread just
  // as that thread destroys the window. If each waited for the other, the test would hang here.
  clock().AdvanceMs(IdleMonitor::kPeriodMs);
  DestroyWindow(Main());
  EXPECT_EQ(CMainWnd::Current(), nullptr) << "the window went without waiting on its monitor";
}

TEST_F(FrontdeskIdleMainWindowTest, WithoutPlayingVideoTheMonitorKeepsWaiting) {
  Open();
  StartWithFiveMinutes();
  // Twice the limit of 300 s, and the same again in the next step.
  AdvanceOnePass(600000);
  AdvanceOnePass(600000);
  EXPECT_FALSE(IdleBoxShown());
  EXPECT_TRUE(CMainWnd::Current()->idleMonitor().Running());
  PlayFirstCell();
  // The GUI thread's answer to one look reaches the next one.
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  AdvanceOnePass(IdleMonitor::kPeriodMs);
  EXPECT_TRUE(IdleBoxShown()) << "once a cell plays the long stillness counts";
}

}  // namespace
