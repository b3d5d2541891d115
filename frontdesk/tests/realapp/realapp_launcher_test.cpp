// The video-wall launcher with the real client on a two-monitor X server
// (RandR monitors over one Xvfb screen): the user's own client runs on the
// primary monitor, the launcher (bin/screenlet, beside bin/vexor) shows its
// tile of the secondary monitor, and a click on the tile's Start starts a
// client signed in with the tile's account. That client and everything it
// opens stay on the secondary monitor: its main window, its settings
// dialog, and after a logout the login dialog and the main window of the
// sign-in again, which the launcher still casts; with the service down, the
// box that says so in the login dialog's words, at its own size, which a
// one-click cast leaves as it is (only a main window is cast). A client of
// another X session marked with the same monitor's name is not taken for
// the tile's. A tile given the account the user's own client is signed in
// with is told so on its monitor and its client ends, rather than write
// that account's folder beside the user's. The tile's account dialog shows
// the password's placeholder readable and what is typed masked. Positions come from the clients'
// probes, as the X server shows the windows; the launcher's from its pixels.
#include <gtest/gtest.h>
#include <vexor/testsupport/scoped_env.h>
#include <vexor/testsupport/two_monitors.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "realapp_harness.h"
#include "screen_account.h"

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 800;
constexpr int kMonitorWidth = kWidth / 2;
constexpr int kStartWaitMs = 90000;
// The launcher's window (1000 x 600) opens centred on the primary monitor;
// its first tile lies 20 pixels in from the window's left and 90 below its
// top (the 70-pixel header and the tiles' padding), 306 wide, with its
// Start and cast buttons (50 x 50 each) one above the other at its right.
constexpr int kLauncherLeft = (kMonitorWidth - 1000) / 2;
constexpr int kLauncherTop = (kHeight - 600) / 2;
constexpr int kTileButtonX = kLauncherLeft + 20 + 306 - 25;
constexpr int kStartButtonY = kLauncherTop + 90 + 25;
constexpr int kCastButtonY = kStartButtonY + 50;
// The header's one-click cast button (80 x 30, the last before the window's
// minimise and close column of 90 and its right inset of 10).
constexpr int kCastAllButtonX = kLauncherLeft + 1000 - 10 - 90 - 40;
constexpr int kCastAllButtonY = kLauncherTop + 35;
// The tile's edit button, below its account line.
constexpr int kEditButtonX = kLauncherLeft + 110;
constexpr int kEditButtonY = kLauncherTop + 217;
// The account dialog (300 x 330) opens centred over the launcher; its three
// fields (name, account, password), each 30 high, have their text 70 in
// from the dialog's left. The start of each field's text: the account's
// placeholder ("请输入您的账号") is the password's ("请输入您的账号密码")
// without its last two characters, so the two starts look alike when both
// are shown.
constexpr int kDialogFieldX = kMonitorWidth / 2;
constexpr int kNickFieldY = kHeight / 2 - 65;
constexpr int kAccountFieldY = kHeight / 2 - 15;
constexpr int kPasswordFieldY = kHeight / 2 + 35;
realapp::Rect FieldStart(int centreY) {
  return realapp::Rect{kMonitorWidth / 2 - 83, centreY - 13, kMonitorWidth / 2 + 15, centreY + 13};
}
// What a client is told when another client of the computer is signed in
// with its account.
constexpr char kAccountInUse[] = "This account is signed in on another client of this computer";
// What the login dialog says when the service cannot be reached.
constexpr char kServiceUnreachable[] = "The server has been running for a while. Please refresh and try to login again";
// The tile's state line ("待启动" ready, "待投屏" started) above its account.
constexpr realapp::Rect kTileState{kLauncherLeft + 60, kLauncherTop + 105, kLauncherLeft + 260, kLauncherTop + 135};

bool OnSecondaryMonitor(const realapp::Rect& rect) {
  return !rect.Empty() && rect.left >= kMonitorWidth && rect.right <= kWidth && rect.top >= 0 && rect.bottom <= kHeight;
}

class FrontdeskRealAppLauncher : public ::testing::Test {
 protected:
  // The user's own client signed in on the primary, the screen split in
  // two monitors, the launcher's account of the secondary saved and the
  // launcher started on the same folders.
  void SetUp() override {
    realapp::Session::Options options;
    options.width = kWidth;
    options.height = kHeight;
    std::string error;
    ASSERT_TRUE(session_.Start(options, &error)) << error;
    ASSERT_TRUE(session_.WaitForWindow("CMainWnd", kStartWaitMs)) << "the user's own client signs in";
    own_ = session_.client().Pid();
    monitors_ = std::make_unique<vextest::TwoMonitors>(session_.x().Display(), kWidth, kHeight);
    ASSERT_TRUE(monitors_->ok());
    {
      vextest::ScopedEnv data("VEXOR_DATA_DIR", session_.client().DataFolder());
      SaveAccounts(
          {MakeScreenAccount("wall", session_.sim().Account(tileAccount_), session_.sim().Password(tileAccount_))});
    }
    realapp::ClientOptions launcher;
    launcher.display = session_.x().Display();
    launcher.serviceSettings = session_.sim().ClientSettingsFile();
    launcher.program = SCREENLET_PROGRAM;
    launcher.dataFolder = session_.client().DataFolder();
    launcher.runtimeFolder = session_.client().RuntimeFolder();
    ASSERT_TRUE(launcher_.Start(launcher, &error)) << error;
    ASSERT_TRUE(realapp::WaitUntil(
        [&] {
          const uint32_t top = session_.screen().TopWindowAt(kTileButtonX, kStartButtonY);
          return top != 0 && top != session_.probe().Window("CMainWnd").value_or(realapp::Control{}).window;
        },
        30000))
        << "the launcher's window shows over the primary";
  }

  // A client other than `others` that runs with its probe; 0 when none
  // came within waitMs.
  pid_t ClientBeside(const std::vector<pid_t>& others, int waitMs) {
    pid_t found = 0;
    realapp::WaitUntil(
        [&] {
          for (const pid_t pid : realapp::ProbedClients(session_.client().RuntimeFolder())) {
            if (std::find(others.begin(), others.end(), pid) == others.end()) found = pid;
          }
          return found != 0;
        },
        waitMs);
    return found;
  }

  // Starts the tile's client with a click on Start and takes the probe to
  // it; its pid.
  pid_t StartTheTilesClient() {
    session_.screen().Click(kTileButtonX, kStartButtonY);
    const pid_t started = ClientBeside({own_}, 30000);
    std::string error;
    if (started == 0 || !session_.ProbeOtherClient(started, 30000, &error)) return 0;
    return started;
  }

  realapp::Rect Shown(const std::string& windowClass) {
    return session_.probe().Window(windowClass).value_or(realapp::Control{}).rect;
  }

  // The window of that class shows, wholly on the secondary monitor.
  bool ShowsOnSecondary(const std::string& windowClass, int waitMs) {
    return realapp::WaitUntil(
        [&] {
          const std::optional<realapp::Control> window = session_.probe().Window(windowClass);
          return window && window->visible && OnSecondaryMonitor(window->rect);
        },
        waitMs);
  }

  void TearDown() override {
    launcher_.Stop();
    monitors_.reset();
  }

  realapp::Session session_;
  std::unique_ptr<vextest::TwoMonitors> monitors_;
  realapp::Client launcher_;
  pid_t own_ = 0;
  // The simulator's account the tile is given (the user's own client signs
  // in with its first).
  int tileAccount_ = 1;
};

// The tile is given the account the user's own client is signed in with.
class FrontdeskRealAppLauncherOnTheUsersAccount : public FrontdeskRealAppLauncher {
 protected:
  FrontdeskRealAppLauncherOnTheUsersAccount() { tileAccount_ = 0; }
};

TEST_F(FrontdeskRealAppLauncher, ATilesClientStartsBesideTheUsersOwnClientAndOpensOnItsMonitor) {
  ASSERT_NE(StartTheTilesClient(), 0) << "a client of the tile runs beside the user's own";
  EXPECT_TRUE(ShowsOnSecondary("CMainWnd", kStartWaitMs))
      << "the tile's client signs in on the secondary monitor: " << Shown("CMainWnd").Text();
  session_.SaveScreen("tile-client");
  EXPECT_TRUE(realapp::ProbedClients(session_.client().RuntimeFolder()).size() >= 2u &&
              session_.client().Running())
      << "the user's own client still runs";
}

TEST_F(FrontdeskRealAppLauncher, AClientOfAnotherSessionWithTheSameMonitorsNameIsNotTheTiles) {
  // The same user's client for that monitor name in another X session (the
  // launcher's mark, another display and data folder).
  realapp::XServer elsewhere;
  std::string error;
  ASSERT_TRUE(elsewhere.Start(1280, 800, &error)) << error;
  realapp::ClientOptions other;
  other.display = elsewhere.Display();
  other.serviceSettings = session_.sim().ClientSettingsFile();
  other.environment = {{"VEXOR_LAUNCHER_MONITOR", "\\\\.\\DISPLAY2"}};
  realapp::Client foreign;
  ASSERT_TRUE(foreign.Start(other, &error)) << error;
  realapp::Probe foreignProbe;
  ASSERT_TRUE(foreignProbe.Connect(foreign.RuntimeFolder(), foreign.Pid(), kStartWaitMs, &error)) << error;

  // The launcher looks for its monitors' clients about once a second.
  const realapp::Image ready = session_.screen().Grab(kTileState);
  EXPECT_FALSE(realapp::WaitUntil([&] { return session_.screen().Grab(kTileState).DiffersFrom(ready) > 20; }, 3000))
      << "the tile still offers Start";
  ASSERT_NE(StartTheTilesClient(), 0) << "Start starts the tile's own client";
  EXPECT_TRUE(ShowsOnSecondary("CMainWnd", kStartWaitMs)) << Shown("CMainWnd").Text();
  foreignProbe.Close();
  foreign.Stop();
}

TEST_F(FrontdeskRealAppLauncher, ATilesClientThatCannotSignInSaysSoOnItsMonitorInABoxOfItsOwnSize) {
  ASSERT_TRUE(session_.sim().Kill()) << "the service goes down";
  const realapp::Image ready = session_.screen().Grab(kTileState);
  ASSERT_NE(StartTheTilesClient(), 0);
  EXPECT_TRUE(ShowsOnSecondary("CMessageBoxDlg", kStartWaitMs))
      << "the sign-in's failure is told on the tile's monitor: " << Shown("CMessageBoxDlg").Text();
  // Once the tile shows its client started, the launcher places the
  // client's new windows on the monitor: the box, already there, keeps its
  // size (a stretch comes within one idle pass of 50 ms).
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(kTileState).DiffersFrom(ready) > 20; }, 30000))
      << "the tile shows its client started";
  EXPECT_FALSE(realapp::WaitUntil([&] { return Shown("CMessageBoxDlg").Width() >= 1024; }, 3000))
      << "the box keeps its size, not stretched to a main window's: " << Shown("CMessageBoxDlg").Text();
  const std::optional<realapp::Control> reason = session_.probe().FindText(kServiceUnreachable);
  EXPECT_TRUE(reason && reason->visible && OnSecondaryMonitor(reason->rect))
      << "the box says what the login dialog says when the service cannot be reached";
  session_.SaveScreen("no-service");
}

TEST_F(FrontdeskRealAppLauncher, TheAccountDialogShowsThePasswordsPlaceholderReadableAndWhatIsTypedMasked) {
  // The user has closed their own client to set up the wall: nothing but
  // the launcher and its dialog take the pointer and the keys.
  session_.probe().Close();
  session_.client().Stop();
  realapp::Screen& screen = session_.screen();
  const uint32_t launcher = screen.TopWindowAt(kDialogFieldX, kPasswordFieldY);
  ASSERT_TRUE(realapp::RepeatUntil(
      [&] {
        screen.Move(kEditButtonX - 5, kEditButtonY);
        screen.Move(kEditButtonX, kEditButtonY);
        screen.Click(kEditButtonX, kEditButtonY);
      },
      [&] { return screen.TopWindowAt(kDialogFieldX, kPasswordFieldY) != launcher; }, 30000))
      << "the tile's edit button opens the account dialog";

  // The stored account and its password emptied: each field shows its
  // placeholder once it is left. Each step sets the fields whole, so it is
  // tried again when its keys went astray (the user's own client took the
  // keyboard while it settled on its monitor).
  const auto retype = [&](int y, const std::string& text) {
    screen.Click(kDialogFieldX, y);
    screen.Key("a", true);
    screen.Key("BackSpace");
    screen.Type(text);
  };
  const auto alike = [&] {
    const realapp::Image account = screen.Grab(FieldStart(kAccountFieldY));
    return account.DistinctColours() > 2 && account.DiffersFrom(screen.Grab(FieldStart(kPasswordFieldY))) == 0;
  };
  EXPECT_TRUE(realapp::RepeatUntil(
      [&] {
        retype(kAccountFieldY, "");
        retype(kPasswordFieldY, "");
        screen.Click(kDialogFieldX, kNickFieldY);
      },
      alike, 60000, 5000))
      << "the password's placeholder reads as the account's, not masked";
  session_.SaveScreen("account-placeholders");
  const realapp::Image placeholder = screen.Grab(FieldStart(kAccountFieldY));

  // Typed, the password is masked: three letters look like three stars.
  EXPECT_TRUE(realapp::RepeatUntil(
      [&] {
        retype(kPasswordFieldY, "abc");
        retype(kAccountFieldY, "***");
        screen.Click(kDialogFieldX, kNickFieldY);
      },
      [&] { return screen.Grab(FieldStart(kAccountFieldY)).DiffersFrom(placeholder) > 20 && alike(); }, 60000, 5000))
      << "the typed password shows as stars";
  session_.SaveScreen("account-typed");
}

TEST_F(FrontdeskRealAppLauncher, AOneClickCastWhileOnlyTheSignInFailureShowsLeavesTheBoxAsItIs) {
  ASSERT_TRUE(session_.sim().Kill()) << "the service goes down";
  const realapp::Image ready = session_.screen().Grab(kTileState);
  ASSERT_NE(StartTheTilesClient(), 0);
  ASSERT_TRUE(ShowsOnSecondary("CMessageBoxDlg", kStartWaitMs)) << Shown("CMessageBoxDlg").Text();
  ASSERT_TRUE(realapp::WaitUntil([&] { return session_.screen().Grab(kTileState).DiffersFrom(ready) > 20; }, 30000))
      << "the tile shows its client started";
  const realapp::Rect box = Shown("CMessageBoxDlg");
  const realapp::Image started = session_.screen().Grab(kTileState);

  // The client has no main window to cast: the box keeps its place and
  // size, and the tile stays started, not cast.
  session_.screen().Click(kCastAllButtonX, kCastAllButtonY);
  EXPECT_FALSE(realapp::WaitUntil(
      [&] {
        return Shown("CMessageBoxDlg").Text() != box.Text() || session_.screen().Grab(kTileState).DiffersFrom(started) > 20;
      },
      5000))
      << "the box stays " << box.Text() << ", now " << Shown("CMessageBoxDlg").Text();
  session_.SaveScreen("cast-all-box");
}

TEST_F(FrontdeskRealAppLauncher, TheTilesClientKeepsItsDialogsAndItsSignInAgainOnItsMonitor) {
  const pid_t first = StartTheTilesClient();
  ASSERT_NE(first, 0);
  ASSERT_TRUE(ShowsOnSecondary("CMainWnd", kStartWaitMs)) << Shown("CMainWnd").Text();

  ASSERT_TRUE(session_.OpenSettingsFromMenu()) << "the settings dialog of the tile's client";
  EXPECT_TRUE(ShowsOnSecondary("CCfgContainerDlg", 10000))
      << "the settings dialog opens over its client's monitor: " << Shown("CCfgContainerDlg").Text();
  session_.SaveScreen("settings");
  ASSERT_TRUE(session_.ClickIn("CCfgContainerDlg", "BtnClose"));

  // Logout: the client's helper ends it and starts it again with the login
  // dialog.
  ASSERT_TRUE(session_.ClickUntilShown("BtnMenu", "menu_logout"));
  ASSERT_TRUE(session_.Click("menu_logout"));
  const pid_t again = ClientBeside({own_, first}, kStartWaitMs);
  ASSERT_NE(again, 0) << "the client starts again after the logout";
  std::string error;
  ASSERT_TRUE(session_.ProbeOtherClient(again, 30000, &error)) << error;
  ASSERT_TRUE(session_.DismissUpdateOffer());
  EXPECT_TRUE(ShowsOnSecondary("CLoginDlg", 30000))
      << "the login dialog opens on the same monitor: " << Shown("CLoginDlg").Text();
  EXPECT_LT(Shown("CLoginDlg").Width(), 1024) << "in its own size, not stretched to a main window's";
  session_.SaveScreen("login-again");
  ASSERT_TRUE(session_.SubmitLogin(session_.sim().Account(1), session_.sim().Password(1))) << session_.Problem();
  ASSERT_TRUE(ShowsOnSecondary("CMainWnd", kStartWaitMs)) << "signed in again there: " << Shown("CMainWnd").Text();

  // Still the launcher's: its tile casts it, full screen on its monitor,
  // though the pointer went to the launcher on the primary for the click.
  const realapp::Rect full{kMonitorWidth, 0, kWidth, kHeight};
  EXPECT_TRUE(realapp::RepeatUntil([&] { session_.screen().Click(kTileButtonX, kCastButtonY); },
                                   [&] { return Shown("CMainWnd").Text() == full.Text(); }, 30000, 5000))
      << "the tile casts the client signed in again: " << Shown("CMainWnd").Text();
  session_.SaveScreen("cast-again");
}

TEST_F(FrontdeskRealAppLauncherOnTheUsersAccount, ATileOnTheAccountOfTheUsersOwnClientIsToldItIsInUseAndEnds) {
  const pid_t tile = StartTheTilesClient();
  ASSERT_NE(tile, 0);
  EXPECT_TRUE(ShowsOnSecondary("CMessageBoxDlg", kStartWaitMs))
      << "the tile's client tells on its monitor that it does not sign in: " << Shown("CMessageBoxDlg").Text();
  const std::optional<realapp::Control> reason = session_.probe().FindText(kAccountInUse);
  EXPECT_TRUE(reason && reason->visible && OnSecondaryMonitor(reason->rect))
      << "the box says the account is in use by another client";
  EXPECT_FALSE(session_.probe().Window("CMainWnd").value_or(realapp::Control{}).visible)
      << "the tile's client does not sign in beside the user's own";
  session_.SaveScreen("account-in-use");

  ASSERT_TRUE(session_.ClickIn("CMessageBoxDlg", "OK"));
  EXPECT_TRUE(realapp::WaitUntil(
      [&] {
        const std::vector<pid_t> clients = realapp::ProbedClients(session_.client().RuntimeFolder());
        return std::find(clients.begin(), clients.end(), tile) == clients.end();
      },
      30000))
      << "the tile's client ends once its box is closed";
  EXPECT_TRUE(session_.client().Running()) << "the user's own client still runs";
}

}  // namespace
