// The event host's window in one process: the test's thread is the
// client (it started the host, as far as the window knows), a plain window
// is the client's host control, and the recording engine stands for WebKit.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/testsupport/temp_dir.h>
#include <vexor/win32/headless.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "event_dlg.h"
#include "evhost_log.h"
#include "recording_engine.h"

namespace {

// Runs a CEventDlg and its client in one process and checks what passes between them. A test opens
// the dialog against a host control window, sends it numbered commands and WM_COPYDATA strings,
// then compares three records: the messages the control window collected, the events of the
// recording engine and the text of the log file. Open comes before the other helpers, as they
// reach the dialog and the engine through pointers it sets. Timers and posted messages run only
// while the test's thread pumps, so delayed effects are pumped for before they are checked.
class HostControlWindow {
 public:
  HostControlWindow() {
    // A static local registers the window class once per process, on whichever thread makes the
    // first window. Some tests make a second control window, and registering the same class name
    // again would fail.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &HostControlWindow::Proc;
      wc.lpszClassName = L"EvhostTestHostControl";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(0, L"EvhostTestHostControl", L"host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            this);
  }
  ~HostControlWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  std::vector<std::string> newWindows;
  WPARAM newWindowSender = 0;

 private:
  // The object arrives as the creation parameter and is stored at WM_NCCREATE. Messages that come
  // earlier find no object and take the default path. The answer 1 tells the sender that the
  // control took the message, which the default procedure's 0 would not.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
      return TRUE;
    }
    auto* self = reinterpret_cast<HostControlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == WM_EVHOST_COMMAND) {
      self->commands.emplace_back(wParam, lParam);
      return 1;
    }
    if (self && msg == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data->dwData == EVHOST_COPYDATA_NEW_WINDOW) {
        // The length comes from cbData, not from a terminator, so a zero byte that was sent along
        // stays in the string and can be checked.
        self->newWindows.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
        self->newWindowSender = wParam;
      }
      return 1;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

class EvhostDlgTest : public ::testing::Test {
 protected:
  // Each test starts without a log or evhost.ini, because LogText reads the whole file and lines
  // of an earlier test would satisfy or spoil its searches.
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    std::filesystem::create_directories(vexbase::DataFolder() + "log");
    std::remove(GetLogFilePath().c_str());
    std::remove((vexbase::DataFolder() + "evhost.ini").c_str());
  }
  // Runs before host_ is destroyed, so the dialog's window goes before its parent. A test that has
  // seen its window close sets dialog_ to null, which keeps this from using it again.
  void TearDown() override {
    if (dialog_ && IsWindow(dialog_->GetHWND())) DestroyWindow(dialog_->GetHWND());
    vexwin32::headless::PumpUntilIdle();
  }
  // The factory hands the engine over and keeps only a plain pointer for the test to look through.
  // This process's own id is passed as the starter's. The host window is set before Create, since
  // the announcement is expected to be there as soon as Open returns.
  CEventDlg* Open(HWND host) {
    dialog_ = new CEventDlg(
        [this] {
          auto engine = std::make_unique<RecordingEngine>();
          engine_ = engine.get();
          return engine;
        },
        static_cast<DWORD>(getpid()));
    dialog_->SetHostWindow(host);
    EXPECT_NE(dialog_->Create(nullptr, L"", WS_POPUP, WS_EX_TOOLWINDOW), nullptr);
    return dialog_;
  }
  // Sent, not posted: on the window's own thread the handler has finished when this returns, so a
  // test can check the result on the next line.
  void Command(WPARAM command, LPARAM argument) { SendMessageW(dialog_->GetHWND(), WM_EVHOST_COMMAND, command, argument); }
  // With `bytes` 0 the terminator is counted in: u"t2" goes out as (2 + 1) * 2 = 6 bytes. Another
  // value cuts the text short without a terminator.
  void Copy(ULONG_PTR kind, const std::u16string& text, DWORD bytes = 0) {
    COPYDATASTRUCT data{};
    data.dwData = kind;
    data.cbData = bytes ? bytes : static_cast<DWORD>((text.size() + 1) * 2);
    data.lpData = const_cast<char16_t*>(text.c_str());
    SendMessageW(dialog_->GetHWND(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  std::vector<std::string> Loads() const {
    std::vector<std::string> loads;
    for (const std::string& e : engine_->Events())
      if (e.rfind("load ", 0) == 0) loads.push_back(e.substr(5));
    return loads;
  }

  // The log's UTF-16 units after its mark.
  static std::u16string LogUnits() {
    std::ifstream in(GetLogFilePath(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::u16string units;
    // Starts behind the two bytes of the mark and joins pairs low byte first: 0x16 0x4E gives
    // 0x4E16. The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the
    // other half. An odd last byte is left out.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
  }
  static std::string LogText() { return vexbase::WideToUtf8(vexbase::Utf16ToWide(LogUnits())); }
  // Runs the messages, timers included, while `condition` holds, at most
  // `limit`. The quit an earlier test's closed window left queued would stop
  // a pump before the timers' ticks run: it is dropped here.
  template <typename Condition>
  static void PumpWhile(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Returns nothing, so the caller checks afterwards whether the condition was met or the time
    // ran out. The condition is looked at only between passes, each of which empties the queue.
    while (condition() && std::chrono::steady_clock::now() < deadline) {
      MSG msg{};
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  HostControlWindow host_;
  CEventDlg* dialog_ = nullptr;
  RecordingEngine* engine_ = nullptr;
};

TEST_F(EvhostDlgTest, TheHandshakeThenPagesWithTheEncodedValuesEachLoadCounted) {
  Open(host_.hwnd());
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0].first, 1u);
  EXPECT_EQ(host_.commands[0].second, static_cast<LPARAM>(VexHandleValue(dialog_->GetHWND())));
  EXPECT_EQ(GetParent(dialog_->GetHWND()), host_.hwnd());

  Copy(EVHOST_COPYDATA_ACCOUNT, u"alice@shop");
  Copy(EVHOST_COPYDATA_TOKEN, u"tok en&1");
  Command(5, 3);
  // The values are form-encoded: the space becomes +, & becomes %26 and @ becomes %40. Unescaped,
  // the & would end the token early.
  const std::string page3 = "https://portal.vexor.example.com/#/Keliu/index?platform=pc&token=tok+en%261&username=alice%40shop";
  EXPECT_EQ(Loads(), std::vector<std::string>{page3});
  EXPECT_EQ(engine_->Events().front(), "stop") << "the current load is stopped first";
  Command(5, 3);
  // None of these three adds a load: arguments 0 and 10 open no page, and command 11 does nothing
  // once a page has been opened.
  Command(5, 0);
  Command(5, 10);
  Command(11, 0);
  EXPECT_EQ(Loads(), (std::vector<std::string>{page3, page3}));
  EXPECT_EQ(dialog_->Openings(), 2);

  // A token that arrives later counts from the next page on.
  Copy(EVHOST_COPYDATA_TOKEN, u"t2");
  EXPECT_EQ(Loads().size(), 2u);
  Command(5, 1);
  EXPECT_EQ(Loads().back(), "https://portal.vexor.example.com/#/EventCenter/Event?token=t2&username=alice%40shop&platform=pc");
  Command(25, 0);
  EXPECT_EQ(engine_->Events().back(), "reload");

  // The log names the pages without the token, and has its mark once.
  std::ifstream in(GetLogFilePath(), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(LogUnits().find(u'\uFEFF'), std::u16string::npos) << "the mark is written once, at the start";
  const std::string log = LogText();
  EXPECT_NE(log.find("   [hallkeeper]open https://portal.vexor.example.com/#/Keliu/index?platform=pc&token=&username=alice%40shop\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("tok+en"), std::string::npos);
  EXPECT_EQ(log.find("t2"), std::string::npos);
}

// The client's language is its user's choice in login.ini; each page
// opening reads it, so a language switched to while the host runs is the
// next page's.
TEST_F(EvhostDlgTest, EachPageIsAskedInTheClientsLanguageOfTheMomentItOpens) {
  const std::string loginIni = vexbase::DataFolder() + "login.ini";
  Open(host_.hwnd());
  const struct {
    const char* type;
    const char* tag;
  } cases[] = {{"2", "en-US"}, {"1", "zh-CN"}, {"2", "en-US"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the command makes the dialog read it.
    std::ofstream(loginIni, std::ios::trunc) << "[Language]\nType=" << c.type << "\n";
    Command(5, 1);
    const std::vector<std::string>& events = engine_->Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], std::string("language ") + c.tag) << "set before the page loads";
    EXPECT_EQ(events.back().rfind("load ", 0), 0u);
  }
  std::remove(loginIni.c_str());
}

// The client's window thread is busy for longer than a send may wait when
// the host announces itself: the host tells it again until it answers, and
// then no more.
TEST_F(EvhostDlgTest, AnAnnouncementTheBusyClientMissedIsRepeatedUntilItAnswers) {
  std::promise<HWND> created;
  std::atomic<bool> busy{true};
  std::atomic<bool> done{false};
  std::atomic<size_t> announcements{0};
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  // The window belongs to this thread, so messages sent to it wait until the thread pumps.
  // Spinning on `busy` is what makes the first announcement time out.
  std::thread client([&] {
    HostControlWindow window;
    created.set_value(window.hwnd());
    while (busy) std::this_thread::yield();
    while (!done) {
      vexwin32::headless::PumpUntilIdle();
      // The vector is touched by this thread alone. The test follows the atomic count while both
      // run, and reads the copied commands only after the join.
      announcements = window.commands.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    commands = window.commands;
  });
  const HWND clientWindow = created.get_future().get();
  Open(clientWindow);  // its first announcement times out meanwhile
  const auto announced = static_cast<LPARAM>(VexHandleValue(dialog_->GetHWND()));
  busy = false;
  PumpWhile([&] { return announcements == 0; }, std::chrono::seconds(30));
  // Later ticks of the repeat would announce it again.
  PumpWhile([] { return true; }, std::chrono::milliseconds(3 * kEvhostAnnounceRetryMs));
  // The dialog's window goes while the client still pumps. Only then may the client's thread end,
  // which destroys the parent window.
  DestroyWindow(dialog_->GetHWND());
  vexwin32::headless::PumpUntilIdle();
  dialog_ = nullptr;
  done = true;
  client.join();
  ASSERT_EQ(commands.size(), 1u) << "announced once the client answered, and only then";
  EXPECT_EQ(commands[0].first, 1u);
  EXPECT_EQ(commands[0].second, announced);
}

TEST_F(EvhostDlgTest, CommandElevenLoadsOnlyBeforeAnyPageAndCommandOneTakesOnlyANewWindow) {
  Open(host_.hwnd());
  Command(11, 0);
  Command(11, 0);
  EXPECT_EQ(dialog_->Openings(), 1);
  EXPECT_EQ(Loads(), std::vector<std::string>{""});

  Command(1, 0);
  Command(1, static_cast<LPARAM>(VexHandleValue(host_.hwnd())));
  EXPECT_EQ(dialog_->HostWindow(), host_.hwnd());
  HostControlWindow other;
  Command(1, static_cast<LPARAM>(VexHandleValue(other.hwnd())));
  EXPECT_EQ(dialog_->HostWindow(), other.hwnd());
  EXPECT_EQ(GetParent(dialog_->GetHWND()), other.hwnd());
  // `other` is destroyed at the end of this body, before TearDown, so the dialog goes back to
  // host_, which lives longer.
  dialog_->SetHostWindow(host_.hwnd());
}

TEST_F(EvhostDlgTest, CopyDataIsCutKeptWithItsSchemeAndOpensNothing) {
  Open(host_.hwnd());
  Copy(EVHOST_COPYDATA_OPEN_URL, u"https://portal.example.com/a");
  EXPECT_EQ(dialog_->RequestedUrl(), L"https://portal.example.com/a") << "no second scheme in front";
  Copy(EVHOST_COPYDATA_OPEN_URL, u"www.example.com/b");
  EXPECT_EQ(dialog_->RequestedUrl(), L"http://www.example.com/b");
  Copy(EVHOST_COPYDATA_OPEN_URL, u"http://" + std::u16string(2000, u'x'));
  EXPECT_EQ(dialog_->RequestedUrl().size(), 1023u);
  // Eight bytes are the four characters "http". Without "://" they are no scheme, so one is put in
  // front.
  Copy(EVHOST_COPYDATA_OPEN_URL, u"http://abcdef", 8);  // four characters, no terminator
  EXPECT_EQ(dialog_->RequestedUrl(), L"http://http");
  Copy(14, u"ignored");
  EXPECT_TRUE(Loads().empty());
}

TEST_F(EvhostDlgTest, APostedCommandCarriesNoSenderAndIsIgnored) {
  Open(host_.hwnd());
  PostMessageW(dialog_->GetHWND(), WM_EVHOST_COMMAND, 5, 1);
  // Without this pump the checks would pass merely because the posted message had not been
  // delivered yet.
  vexwin32::headless::PumpUntilIdle();
  EXPECT_TRUE(Loads().empty());
  EXPECT_EQ(dialog_->Openings(), 0);
}

TEST_F(EvhostDlgTest, APagesNewWindowGoesToTheHostAsCopyData36) {
  Open(host_.hwnd());
  engine_->AskNewWindow("https://portal.vexor.example.com/#/popup");
  vexwin32::headless::PumpUntilIdle();
  ASSERT_EQ(host_.newWindows.size(), 1u);
  // The explicit length keeps the terminator in the expected value: 40 characters and the zero
  // byte.
  EXPECT_EQ(host_.newWindows[0], std::string("https://portal.vexor.example.com/#/popup\0", 41));
  EXPECT_EQ(host_.newWindowSender, static_cast<WPARAM>(VexHandleValue(dialog_->GetHWND())));
}

// A page the engine lost is logged without its token and loaded again
// after a pause, a few times at most; the client's next order counts
// afresh.
TEST_F(EvhostDlgTest, ALostPageIsLoggedAndLoadedAgainAFewTimesUntilTheClientsNextOrder) {
  Open(host_.hwnd());
  Copy(EVHOST_COPYDATA_ACCOUNT, u"alice");
  Copy(EVHOST_COPYDATA_TOKEN, u"secret-token");
  Command(5, 1);
  const std::string page = "https://portal.vexor.example.com/#/EventCenter/Event?token=secret-token&username=alice&platform=pc";
  const std::string logged = "https://portal.vexor.example.com/#/EventCenter/Event?token=&username=alice&platform=pc";
  ASSERT_EQ(Loads(), std::vector<std::string>{page});

  engine_->Lose({PageTrouble::Kind::WebProcessEnded, "crashed"});
  PumpWhile([&] { return Loads().size() < 2; }, std::chrono::seconds(30));
  EXPECT_EQ(Loads(), (std::vector<std::string>{page, page})) << "the page on show loaded again";
  EXPECT_NE(LogText().find("[hallkeeper]the page's web process ended (crashed): " + logged +
                           "; loaded again in 2 s (try 1 of 5)\r\n"),
            std::string::npos)
      << LogText();

  // A trouble while a try is due adds none; the client's order drops it
  // and counts afresh.
  engine_->Lose({PageTrouble::Kind::LoadFailed, "Could not connect"});
  // The second trouble comes while the 4 s try is pending: it gets its own log line but does not
  // raise the count.
  engine_->Lose({PageTrouble::Kind::LoadFailed, "Could not connect"});
  vexwin32::headless::PumpUntilIdle();
  std::string log = LogText();
  EXPECT_NE(log.find("[hallkeeper]the page did not load (Could not connect): " + logged +
                     "; loaded again in 4 s (try 2 of 5)\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[hallkeeper]the page did not load (Could not connect): " + logged +
                     "; it is loaded again as due\r\n"),
            std::string::npos)
      << log;
  Command(5, 1);
  ASSERT_EQ(Loads().size(), 3u);
  engine_->Lose({PageTrouble::Kind::LoadFailed, "Could not connect"});
  vexwin32::headless::PumpUntilIdle();
  // The search starts where the earlier log ended, as the first trouble already wrote a "2 s (try
  // 1 of 5)" line that would match.
  EXPECT_NE(LogText().find("; loaded again in 2 s (try 1 of 5)\r\n", log.size()), std::string::npos)
      << "the client's order counts afresh";
  PumpWhile([&] { return Loads().size() < 4; }, std::chrono::seconds(30));
  EXPECT_EQ(Loads().size(), 4u) << "the try the order left due";
  EXPECT_EQ(LogText().find("secret-token"), std::string::npos);
}

TEST_F(EvhostDlgTest, WithoutAHostWindowTheWindowClosesItself) {
  Open(VexHandleFromValue(0x7ffffff0));
  // The handle is kept now because the dialog is not to be asked for it once its window has
  // closed.
  const HWND own = dialog_->GetHWND();
  vexwin32::headless::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(own));
  EXPECT_TRUE(host_.commands.empty()) << "nothing was announced";
  dialog_ = nullptr;
}

}  // namespace
