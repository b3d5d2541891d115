// The event host launch with a stand-in host program (fake_evhost, linked
// as "evhost" from a folder of the test's data folder), through the window
// layer between processes: the handshake, the account and the token by
// WM_COPYDATA, re-targeting, a foreign process refused, the restarts and
// their end, and ending the host politely before forcibly.
#include <apigate/account_records.h>
#include <signal.h>
#include <sys/stat.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/fake_fixture.h"
#include "testkit/real_time_pump.h"
#include "ui/lang_text.h"
#include "video/snapshots/event_dlg.h"
#include "video/snapshots/event_host_launch.h"

namespace {

// Launches a real child process as the event host and checks the exchange between it and the
// client from both ends. The client's side is read through GetEventHostStatus, the host's side
// from a log file to which the host processes append lines that start with their process id. Pages
// hold the control the host attaches to, and closing the page of that control ends the host.
// Processes run in real time, so their effects are awaited with PumpUntilRealTime, while the
// client's timers move when a test calls Advance.
constexpr const char* kHostAccount = "alice@shop";
// A distinctive value, so that finding it in a file the client wrote means the token itself was
// written there.
constexpr const char* kHostToken = "tok-7f3a-SECRET-91";

// BlogErrorInfo starts hidden; once the host has failed for good it is shown in place of the
// control.
constexpr const wchar_t* kPageWithErrorInfo =
    L"<Window size=\"400,300\"><VerticalLayout>"
    L"<EventDlg name=\"webAppDlg\"/>"
    L"<Label name=\"BlogErrorInfo\" height=\"30\" visible=\"false\"/>"
    L"</VerticalLayout></Window>";
// The client's web-application pages: the control alone.
constexpr const wchar_t* kPageOfTheControlAlone =
    L"<Window size=\"400,300\"><VerticalLayout><EventDlg name=\"webAppDlg\"/></VerticalLayout></Window>";

class EventHostTestPage : public DirectUICore::CAppWindow {
 public:
  explicit EventHostTestPage(const wchar_t* markup = kPageWithErrorInfo) : CAppWindow(markup, 255, false) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override {
    return std::wstring(className) == L"EventDlg" ? new CEventDlg() : nullptr;
  }
  // Relies on CreateControl having made a CEventDlg for this name; the result is null if the
  // control is not found.
  CEventDlg* control() { return static_cast<CEventDlg*>(FindControl(L"webAppDlg")); }
};

class FrontdeskEventHostTest : public FrontdeskUiTest {
 protected:
  // The host's state belongs to the process, so it is reset before each test. The program folder,
  // environment variables, account and token must be in place before a launch: the child inherits
  // the environment when it starts, and the account and token are sent when it attaches.
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    ResetEventHostForTests();
    hostFolder_ = DataFolder() + "hostbin/";
    std::filesystem::create_directories(hostFolder_);
    // A link, so the program still finds its libraries beside the original.
    std::filesystem::create_symlink(std::string(FRONTDESK_PROGRAM_DIR) + "fake_evhost", hostFolder_ + "evhost");
    SetEventHostProgramFolder(hostFolder_);
    hostLog_ = DataFolder() + "evhost-events.txt";
    setenv("VEXOR_FAKE_EVHOST_LOG", hostLog_.c_str(), 1);
    setenv("VEXOR_FAKE_EVHOST_MODE", "attach", 1);
    vexbase::CopyToField(kHostAccount, hub().login().lastLogin.achUser, sizeof(hub().login().lastLogin.achUser));
    vexbase::CopyToField(kHostToken, hub().login().loginResult.achToken, sizeof(hub().login().loginResult.achToken));
  }
  // Pages close first, because that is what asks a running host to end, and the wait lets the
  // client see the end before its state is reset. Foreign processes belong to no control, so they
  // are terminated here and their handles closed.
  void TearDown() override {
    CloseAllPages();
    if (GetEventHostStatus().pid) PumpUntilRealTime([] { return GetEventHostStatus().pid == 0; });
    for (HANDLE process : foreign_) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
    ResetEventHostForTests();
    SetEventHostProgramFolder("");
    unsetenv("VEXOR_FAKE_EVHOST_LOG");
    unsetenv("VEXOR_FAKE_EVHOST_MODE");
    FrontdeskUiTest::TearDown();
  }
  // The returned reference stays good when pages_ grows, since the vector holds pointers to the
  // pages; it ends with ClosePage or CloseAllPages. Creation is checked with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  EventHostTestPage& OpenPage(const wchar_t* markup = kPageWithErrorInfo) {
    pages_.push_back(std::make_unique<EventHostTestPage>(markup));
    EventHostTestPage& page = *pages_.back();
    EXPECT_NE(page.Create(nullptr, L"web", WS_POPUP, 0, 0, 0, 400, 300), nullptr);
    page.ShowWindow(true);
    vexwin32::headless::PumpUntilIdle();
    page.GetPaintManager().UpdateLayout();
    vexwin32::headless::PumpUntilIdle();
    return page;
  }
  // The host's event lines of one process ("start", "cmd 1 ...", ...).
  std::vector<std::string> Events(DWORD pid) {
    std::vector<std::string> events;
    std::ifstream in(hostLog_);
    // The trailing space keeps process 12 from matching the lines of process 123.
    const std::string prefix = std::to_string(pid) + " ";
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) events.push_back(line.substr(prefix.size()));
    return events;
  }
  // Counts over the lines of all processes in the log, which is how restarts under new process ids
  // are added up. The leading space ties the word to the start of a field.
  int CountLines(const std::string& word) {
    std::ifstream in(hostLog_);
    int count = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find(" " + word) != std::string::npos) ++count;
    return count;
  }
  // Matches by prefix, so "close" also finds "close-ignored", and "cmd 5" finds the command
  // whatever its value.
  std::vector<std::string> Matching(DWORD pid, const std::string& start) {
    std::vector<std::string> matching;
    for (const std::string& e : Events(pid))
      if (e.rfind(start, 0) == 0) matching.push_back(e);
    return matching;
  }
  int CountEvents(DWORD pid, const std::string& start) { return static_cast<int>(Matching(pid, start).size()); }
  // The slot is left null instead of being erased, so the other pages keep their indexes and
  // closing the same page twice does nothing.
  void ClosePage(size_t index) {
    if (!pages_[index]) return;
    if (IsWindow(pages_[index]->GetHWND())) DestroyWindow(pages_[index]->GetHWND());
    pages_[index].reset();
    vexwin32::headless::PumpUntilIdle();
  }
  void CloseAllPages() {
    for (size_t i = 0; i < pages_.size(); ++i) ClosePage(i);
    pages_.clear();
  }
  // The host's window is known before the account and token have both arrived, so the two "copy"
  // lines are awaited as well. They are counted for the current process id; a restarted host
  // therefore starts from zero.
  bool WaitAttached() {
    return PumpUntilRealTime([&] {
      const EventHostStatus s = GetEventHostStatus();
      return s.hostWnd != nullptr && CountEvents(s.pid, "copy") >= 2;
    });
  }
  // Signal 0 checks that the process exists without sending anything. Process id 0 is ruled out
  // first because kill would take it as the caller's own process group.
  static bool ProcessAlive(DWORD pid) { return pid != 0 && kill(static_cast<pid_t>(pid), 0) == 0; }
  // Everything the client wrote into its data folder, apart from the
  // stand-in host's own record of what it was sent.
  std::string ClientWrittenText() {
    std::string all;
    // The host's log is skipped because it holds the token by design, and hostbin because it holds
    // the linked program.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder())) {
      if (!entry.is_regular_file() || entry.path() == hostLog_ || entry.path().string().find("hostbin") != std::string::npos)
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      all += text.str();
    }
    return all;
  }

  std::string hostFolder_;
  std::string hostLog_;
  std::vector<std::unique_ptr<EventHostTestPage>> pages_;
  std::vector<HANDLE> foreign_;
};

TEST_F(FrontdeskEventHostTest, TheStartedHostAttachesAndGetsTheAccountAndTokenOnlyItAndAForeignWindowIsRefused) {
  EventHostTestPage& page = OpenPage();
  CEventDlg* control = page.control();
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(LaunchEventHost(7, control), 1);
  const DWORD hostPid = GetEventHostStatus().pid;
  ASSERT_TRUE(GetEventHostStatus().running);
  ASSERT_TRUE(WaitAttached()) << "7777 command 1 from the host, then the account and token";
  EXPECT_EQ(Events(hostPid).front(), "start " + hostFolder_ + "evhost") << "the program folder's copy, without browser/";
  // The byte counts cover UTF-16 text with its terminator: the 10 characters of the account give
  // (10 + 1) * 2 = 22, and the 18 of the token give 38.
  EXPECT_EQ(Matching(hostPid, "copy"),
            (std::vector<std::string>{
                "copy 3 " + std::to_string((std::strlen(kHostAccount) + 1) * 2) + " " + kHostAccount,
                "copy 4 " + std::to_string((std::strlen(kHostToken) + 1) * 2) + " " + kHostToken}));
  DWORD windowPid = 0;
  GetWindowThreadProcessId(GetEventHostStatus().hostWnd, &windowPid);
  EXPECT_EQ(windowPid, hostPid);

  // The page asked for with the start opens once the host has attached.
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Matching(hostPid, "cmd").empty(); }));
  EXPECT_EQ(Matching(hostPid, "cmd"), std::vector<std::string>{"cmd 5 7"});

  // A running host is re-targeted and opens the page; page 0 sends nothing.
  EventHostTestPage& second = OpenPage();
  ASSERT_EQ(LaunchEventHost(9, second.control()), 1);
  EXPECT_EQ(GetEventHostStatus().pid, hostPid) << "one host per client";
  // Read without waiting: the commands to a running host must have been handled and logged by the
  // time LaunchEventHost returns. Command 1 names the new control's window and has to come before
  // command 5, which opens the page.
  EXPECT_EQ(Matching(hostPid, "cmd"),
            (std::vector<std::string>{"cmd 5 7", "cmd 1 " + std::to_string(VexHandleValue(second.control()->GetHWND())),
                                      "cmd 5 9"}));
  ASSERT_EQ(LaunchEventHost(0, second.control()), 1);
  EXPECT_EQ(Matching(hostPid, "cmd").size(), 3u);

  // Another process announcing itself as the host is not taken and gets
  // nothing, also when the control asks for the account and token again.
  std::wstring commandLine = L" -h " + std::to_wstring(VexHandleValue(second.control()->GetHWND())) + L" ";
  const std::wstring program = vexbase::Utf8ToWide(hostFolder_ + "evhost");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it is passed as a modifiable buffer. The
  // new process runs the same program as the host, and differs from it in not having been started
  // by LaunchEventHost.
  ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  foreign_.push_back(info.hProcess);
  const DWORD foreignPid = info.dwProcessId;
  // The host logs this line after its announcement has been answered, so the client has dealt with
  // the foreign window by now.
  ASSERT_TRUE(PumpUntilRealTime([&] { return Matching(foreignPid, "announced").size() == 1; }));
  PostMessageW(second.control()->GetHWND(), WM_EVHOST_COMMAND, kEvhostOpenPage, 0);
  // Two copies came with the attaching and two more with this request. Once the started host has
  // all four, the foreign log can be checked for having none.
  ASSERT_TRUE(PumpUntilRealTime([&] { return Matching(hostPid, "copy").size() == 4; }));
  DWORD stillPid = 0;
  GetWindowThreadProcessId(GetEventHostStatus().hostWnd, &stillPid);
  EXPECT_EQ(stillPid, hostPid) << "the started host's window stays the one";
  EXPECT_TRUE(Matching(foreignPid, "copy").empty()) << "nothing went to the foreign window";

  EXPECT_EQ(ClientWrittenText().find(kHostToken), std::string::npos) << "the token is never written by the client";
}

// Nothing is pumped between the two launches, so the second request arrives while the host is
// still unattached and has to be remembered. The pages differ in size so that the final comparison
// shows which control the host fills.
TEST_F(FrontdeskEventHostTest, APageAskedForByAnotherControlWhileTheHostStartsOpensInThatControl) {
  EventHostTestPage& appCentre = OpenPage();
  EventHostTestPage& plates = OpenPage();
  // The asking page is larger than the one the host starts in.
  MoveWindow(plates.GetHWND(), 0, 0, 600, 420, TRUE);
  vexwin32::headless::PumpUntilIdle();
  plates.GetPaintManager().UpdateLayout();
  vexwin32::headless::PumpUntilIdle();
  // The app centre starts the host; another page asks for its page before
  // the host has announced itself.
  ASSERT_EQ(LaunchEventHost(0, appCentre.control()), 1);
  const DWORD hostPid = GetEventHostStatus().pid;
  ASSERT_EQ(LaunchEventHost(2, plates.control()), 1);
  ASSERT_TRUE(WaitAttached());
  ASSERT_TRUE(PumpUntilRealTime([&] { return !Matching(hostPid, "cmd 5").empty(); }));
  EXPECT_EQ(Matching(hostPid, "cmd"),
            (std::vector<std::string>{"cmd 1 " + std::to_string(VexHandleValue(plates.control()->GetHWND())), "cmd 5 2"}))
      << "moved to the asking control, then the page";
  RECT control{};
  RECT host{};
  GetClientRect(plates.control()->GetHWND(), &control);
  GetWindowRect(GetEventHostStatus().hostWnd, &host);
  EXPECT_EQ(host.right - host.left, control.right - control.left) << "the host fills the asking control";
  EXPECT_EQ(host.bottom - host.top, control.bottom - control.top);
}

// The copy that SetUp linked directly in the program folder is still there, so the start line
// proves a choice between two usable programs.
TEST_F(FrontdeskEventHostTest, TheCopyInTheBrowserFolderIsPreferred) {
  std::filesystem::create_directories(hostFolder_ + "browser");
  std::filesystem::create_symlink(std::string(FRONTDESK_PROGRAM_DIR) + "fake_evhost", hostFolder_ + "browser/evhost");
  EventHostTestPage& page = OpenPage();
  ASSERT_EQ(LaunchEventHost(0, page.control()), 1);
  const DWORD hostPid = GetEventHostStatus().pid;
  ASSERT_TRUE(WaitAttached());
  EXPECT_EQ(Events(hostPid).front(), "start " + hostFolder_ + "browser/evhost");
  EXPECT_TRUE(Matching(hostPid, "cmd").empty()) << "page 0 opens nothing";
}

// The restarts follow each end at once: the client's clock never moves
// while the host ends and starts again 49 times.
TEST_F(FrontdeskEventHostTest, AnEndedHostRestartsAtOnceFortyNineTimesThenTheFailureShows) {
  constexpr int kAllEndsWaitMs = 60000;
  // Replaces the mode set in SetUp; the host now logs its start and ends with code 3 before it
  // creates a window.
  setenv("VEXOR_FAKE_EVHOST_MODE", "exit", 1);
  EventHostTestPage& page = OpenPage();
  ASSERT_EQ(LaunchEventHost(0, page.control()), 1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetEventHostStatus().exitCount == kEvhostMaxEnds; }, kAllEndsWaitMs))
      << "ends so far: " << GetEventHostStatus().exitCount;
  EXPECT_TRUE(GetEventHostStatus().failed);
  // Moves the client's timers two minutes on, so a restart that was merely delayed would show up
  // in the count. The first start and the restarts together equal the number of ends.
  ui().Advance(120000);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(CountLines("start"), kEvhostMaxEnds) << "49 restarts, then none";
  EXPECT_FALSE(page.control()->IsVisible()) << "the failure state hides the host's control";
  EXPECT_TRUE(page.FindControl(L"BlogErrorInfo")->IsVisible());

  // The launch has no control and must still clear the failed state and add one start to those
  // already logged.
  ASSERT_EQ(LaunchEventHost(0, nullptr), 1) << "an explicit launch still starts one";
  EXPECT_FALSE(GetEventHostStatus().failed);
  ASSERT_TRUE(PumpUntilRealTime([&] { return CountLines("start") == kEvhostMaxEnds + 1; }));
}

// The second page's control launched the host, so closing the first page must leave the host
// alone. The close request is awaited in real time, but the grace period runs on the test's clock,
// which allows checking its last millisecond: alive at kEvhostCloseGraceMs - 1, ended after 1
// more.
TEST_F(FrontdeskEventHostTest, OnlyTheHostsOwnControlEndsItPolitelyFirstAndNoRestartFollows) {
  setenv("VEXOR_FAKE_EVHOST_MODE", "stubborn", 1);
  OpenPage();
  EventHostTestPage& second = OpenPage();
  ASSERT_EQ(LaunchEventHost(0, second.control()), 1);
  ASSERT_TRUE(WaitAttached());
  const DWORD hostPid = GetEventHostStatus().pid;

  ClosePage(0);  // the other page's control goes
  EXPECT_TRUE(ProcessAlive(hostPid));
  EXPECT_TRUE(GetEventHostStatus().running);
  EXPECT_EQ(CountEvents(hostPid, "close"), 0);

  ClosePage(1);  // the host's own control goes
  ASSERT_TRUE(PumpUntilRealTime([&] { return CountEvents(hostPid, "close-ignored") == 1; })) << "asked to close first";
  ui().Advance(kEvhostCloseGraceMs - 1);
  EXPECT_TRUE(ProcessAlive(hostPid)) << "given its time to close";
  ui().Advance(1);
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetEventHostStatus().exitCount == 1; })) << "then ended forcibly";
  EXPECT_TRUE(GetEventHostStatus().closedByClient);
  ui().Advance(120000);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(CountLines("start"), 1) << "no restart after the client stopped it";
}

TEST_F(FrontdeskEventHostTest, AHostThatClosesWhenAskedIsNotStartedAgain) {
  EventHostTestPage& page = OpenPage();
  ASSERT_EQ(LaunchEventHost(0, page.control()), 1);
  ASSERT_TRUE(WaitAttached());
  const DWORD hostPid = GetEventHostStatus().pid;
  CloseAllPages();
  ASSERT_TRUE(PumpUntilRealTime([&] { return GetEventHostStatus().exitCount == 1; }));
  // The host logged the request itself, which shows that it closed on being asked and was not
  // ended by force.
  EXPECT_EQ(CountEvents(hostPid, "close"), 1);
  ui().Advance(120000);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(CountLines("start"), 1);
}

// A client signed in by hand, by a link, for a group tour or by hand-over
// shows its web pages alike: the host starts when a page asks.
TEST_F(FrontdeskEventHostTest, EverySignInRouteStartsTheHostWhenAPageAsks) {
  // The log is kept across the loop, so the expected number of starts grows by one with each
  // route.
  int starts = 0;
  for (const int mode : {0, 2, 4, 5}) {
    SCOPED_TRACE(mode);
    hub().login().kefuMode = mode;
    EventHostTestPage& page = OpenPage();
    ASSERT_EQ(LaunchEventHost(3, page.control()), 1);
    ASSERT_TRUE(WaitAttached());
    EXPECT_EQ(CountLines("start"), ++starts);
    EXPECT_EQ(CountEvents(GetEventHostStatus().pid, "cmd 5 3"), 1) << "the page asked for opens";
    CloseAllPages();
    // The next round must find no running host; otherwise its launch would re-target the old one
    // and no new start would be logged.
    ASSERT_TRUE(PumpUntilRealTime([] { return !GetEventHostStatus().running; }));
  }
}

// Until the host's page covers it the control says the page loads; when the
// host program cannot be started it says so, in the client's language.
TEST_F(FrontdeskEventHostTest, TheControlSaysThePageLoadsAndThatTheHostCannotStart) {
  EventHostTestPage& page = OpenPage(kPageOfTheControlAlone);
  // Gives "(none)" when the label does not exist, so that a missing label fails as a readable text
  // difference instead of a null access.
  const auto stateText = [&page] {
    DirectUICore::CControlUI* state = page.control()->FindWindowControl(L"LbEventHostState");
    return state ? state->GetText() : std::wstring(L"(none)");
  };
  ASSERT_EQ(LaunchEventHost(0, page.control()), 1);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_EQ(stateText(), LangText("STRING_WEBAPP_LOADING"));
  CloseAllPages();
  // The first host has to be gone before the program folder changes, because a launch with a
  // running host would not look for the program.
  ASSERT_TRUE(PumpUntilRealTime([] { return !GetEventHostStatus().running; }));

  const std::string empty = DataFolder() + "nohost/";
  std::filesystem::create_directories(empty);
  SetEventHostProgramFolder(empty);
  EventHostTestPage& orphan = OpenPage(kPageOfTheControlAlone);
  // The folder exists but holds no program, so the launch returns 0. With no BlogErrorInfo on this
  // page the control stays visible and carries the message, unlike on the page with that label.
  EXPECT_EQ(LaunchEventHost(4, orphan.control()), 0);
  vexwin32::headless::PumpUntilIdle();
  EXPECT_TRUE(orphan.control()->IsVisible()) << "the page has no notice of its own: the control tells";
  DirectUICore::CControlUI* state = orphan.control()->FindWindowControl(L"LbEventHostState");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetText(), LangText("STRING_WEBAPP_HOST_FAILED"));
}

}  // namespace
