// Windows: event tables and their base chain, message filter order,
// modal results, scaling, rendering and the language-change notice.
#include <gtest/gtest.h>

#include <thread>

#include "ui_driver.h"
#include "vexor/base/text.h"
#include "vexor/directui/combo.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/edit.h"
#include "vexor/gfx/image_codec.h"
#include "vexor/langsel/language_table.h"
#include "vexor/testsupport/temp_dir.h"
#include "vexor/win32/headless.h"

namespace directui_test {
namespace {

// The data message has entries in the tables of BaseDialog, DerivedDialog and Page and is also
// seen by Filter, which makes it the one that tests precedence. Its number appears in expected
// traces such as "derived:msg5105:1", so a new value here means changing those strings too.
constexpr UINT kDataMessage = 5105;
constexpr UINT kBaseMessage = 5106;
constexpr UINT kPingMessage = WM_USER + 77;

// One log shared by all handlers below; the tests compare its whole content, so the order of the
// calls counts as much as the calls themselves. It outlives a single test.
std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

class BaseDialog : public CAppWindow {
 public:
  // The last argument is false, where Box passes true: these dialogs live on the stack and must
  // not delete themselves with their window.
  explicit BaseDialog(const UIString& layout) : CAppWindow(layout, 255, false) {}
  void OnBaseClick(TNotifyUI&) { Trace().push_back("base:click"); }
  void OnBaseCancel(TNotifyUI&) { Trace().push_back("base:cancel"); }
  LRESULT OnBaseMessage(WPARAM wParam, LPARAM, bool& handled) {
    Trace().push_back("base:msg" + std::to_string(wParam));
    handled = true;
    // Each handler of the data message returns its own number: 7 here, 3 in DerivedDialog, 11 in
    // Filter and 9 in Page. The result of SendMessageW thus tells who answered.
    return 7;
  }
  UI_DECLARE_EVENT_TABLE(BaseDialog)
};

// The data message is listed here as well as in the derived table, so that a test can show that
// this entry is not reached once the derived one has matched.
UI_BEGIN_EVENT_TABLE(BaseDialog, CAppWindow)
  UI_ON_NOTIFY(L"click", L"OK", OnBaseClick)
  UI_ON_NOTIFY(L"click", L"Cancel", OnBaseCancel)
  UI_ON_MESSAGE(kBaseMessage, OnBaseMessage)
  UI_ON_MESSAGE(kDataMessage, OnBaseMessage)
UI_END_EVENT_TABLE()

class DerivedDialog : public BaseDialog {
 public:
  explicit DerivedDialog(const UIString& layout) : BaseDialog(layout) {}
  void OnOk(TNotifyUI&) { Trace().push_back("derived:ok"); }
  void OnAnyClick(TNotifyUI& msg) { Trace().push_back("derived:any:" + vexbase::WideToUtf8(msg.sender->GetName())); }
  LRESULT OnData(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
    Trace().push_back("derived:msg" + std::to_string(msg) + ":" + std::to_string(wParam));
    // With wParam 0 the handler runs but leaves the message unhandled. Its result 3 is then
    // dropped and the message goes on to the filters.
    handled = wParam != 0;
    return 3;
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Logged before the message is passed on, so the trace shows that this override runs ahead of
    // the event table.
    if (msg == kDataMessage) Trace().push_back("handlemessage");
    return BaseDialog::HandleMessage(msg, wParam, lParam);
  }
  UI_DECLARE_EVENT_TABLE(DerivedDialog)
};

// The order of the entries matters: an empty control name matches any sender and the first match
// wins. Were the second entry to stand first, it would take the click on "OK" as well.
UI_BEGIN_EVENT_TABLE(DerivedDialog, BaseDialog)
  UI_ON_NOTIFY(L"click", L"OK", OnOk)
  UI_ON_NOTIFY(L"click", L"", OnAnyClick)
  UI_ON_FULL_MESSAGE(kDataMessage, OnData)
UI_END_EVENT_TABLE()

class Filter : public IMessageFilterUI {
 public:
  Filter(std::string name, bool handles) : name_(std::move(name)), handles_(handles) {}
  // Other messages leave `handled` as it came, so a filter does not disturb the window's normal
  // traffic. The returned 11 counts only when `handled` is set.
  LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool& handled) override {
    if (msg == kDataMessage) {
      Trace().push_back("filter:" + name_);
      handled = handles_;
    }
    return 11;
  }

 private:
  std::string name_;
  bool handles_;
};

// A hosted page: its own table serves as notifier and as message filter.
class Page : public CNotifyUIImpl {
 public:
  void OnOk(TNotifyUI&) { Trace().push_back("page:ok"); }
  LRESULT OnData(WPARAM wParam, LPARAM, bool& handled) {
    Trace().push_back("page:msg" + std::to_string(wParam));
    // Only wParam 2 is handled, so one handler can show both outcomes: 2 gives the sender 9, while
    // 1 falls through to the default result 0.
    handled = wParam == 2;
    return 9;
  }
  UI_DECLARE_EVENT_TABLE(Page)
};

UI_BEGIN_EVENT_TABLE(Page, CNotifyUIImpl)
  UI_ON_NOTIFY(L"click", L"OK", OnOk)
  UI_ON_MESSAGE(kDataMessage, OnData)
UI_END_EVENT_TABLE()

class DirectUIWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The log is static and would otherwise still hold the entries of the test before.
    Trace().clear();
  }
};

TEST_F(DirectUIWindowTest, EventTableOwnEntriesFirstThenBaseChainFirstMatchWins) {
  DerivedDialog dialog(L"layout_basic.xml");
  ASSERT_NE(dialog.Create(nullptr, L"dlg", WS_POPUP, 0), nullptr);
  dialog.ShowWindow();
  Pump();
  ASSERT_TRUE(Click(dialog.GetPaintManager(), L"OK"));
  ASSERT_TRUE(Click(dialog.GetPaintManager(), L"Cancel"));
  // "OK" matches the derived class's own entry; "Cancel" the any-control
  // entry, which stands before the base's "Cancel" entry.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"derived:ok", "derived:any:Cancel"}));
  Trace().clear();
  // A message only the base table knows runs the base handler.
  EXPECT_EQ(SendMessageW(dialog.GetHWND(), kBaseMessage, 4, 0), 7);
  EXPECT_EQ(Trace(), std::vector<std::string>{"base:msg4"});
}

TEST_F(DirectUIWindowTest, HostedPageHearsNotificationsAfterTheWindowAndFiltersMessages) {
  BaseDialog dialog(L"layout_basic.xml");
  ASSERT_NE(dialog.Create(nullptr, L"dlg", WS_POPUP, 0), nullptr);
  dialog.ShowWindow();
  Page page;
  dialog.GetPaintManager().AddNotifier(&page);
  dialog.GetPaintManager().AddMessageFilter(&page);
  Pump();
  ASSERT_TRUE(Click(dialog.GetPaintManager(), L"OK"));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"base:click", "page:ok"}));
  Trace().clear();
  // The base dialog's own entry for the id handles it first.
  EXPECT_EQ(SendMessageW(dialog.GetHWND(), kDataMessage, 2, 0), 7);
  EXPECT_EQ(Trace(), std::vector<std::string>{"base:msg2"});
  // The page is declared after the dialog and so destroyed before it. It has to be taken out here,
  // or the dialog would be left with pointers to a dead object.
  dialog.GetPaintManager().RemoveNotifier(&page);
  dialog.GetPaintManager().RemoveMessageFilter(&page);

  // In a window without an entry for it, the page's filter sees the message.
  RecordingWindow plain(L"layout_msgbox.xml");
  ASSERT_NE(plain.CreateShown(), nullptr);
  plain.GetPaintManager().AddMessageFilter(&page);
  Trace().clear();
  EXPECT_EQ(SendMessageW(plain.GetHWND(), kDataMessage, 2, 0), 9);
  EXPECT_EQ(SendMessageW(plain.GetHWND(), kDataMessage, 1, 0), 0) << "left unhandled: default result";
  EXPECT_EQ(Trace(), (std::vector<std::string>{"page:msg2", "page:msg1"}));
  plain.GetPaintManager().RemoveMessageFilter(&page);
}

TEST_F(DirectUIWindowTest, MessageOrderHandleMessageTableFiltersThenDefault) {
  DerivedDialog dialog(L"layout_basic.xml");
  ASSERT_NE(dialog.Create(nullptr, L"dlg", WS_POPUP, 0), nullptr);
  // Only the second and third filters handle the message. The third must stay out of the trace,
  // because the second ends the search.
  Filter first("first", false), second("second", true), third("third", true);
  CPaintManagerUI& pm = dialog.GetPaintManager();
  pm.AddMessageFilter(&first);
  pm.AddMessageFilter(&second);
  pm.AddMessageFilter(&third);
  // Handled by the table: filters do not see it.
  EXPECT_EQ(SendMessageW(dialog.GetHWND(), kDataMessage, 1, 0), 3);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"handlemessage", "derived:msg5105:1"}));
  Trace().clear();
  // Left unhandled by the table (the base's entry for the id is not
  // reached: the first match decides): filters in order until one handles.
  EXPECT_EQ(SendMessageW(dialog.GetHWND(), kDataMessage, 0, 0), 11);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"handlemessage", "derived:msg5105:0", "filter:first",
                                               "filter:second"}));
  // The filters are destroyed before the dialog, so they are removed while both still exist. The
  // same message is then sent again with nobody left to handle it, and the default result 0 comes
  // back.
  pm.RemoveMessageFilter(&first);
  pm.RemoveMessageFilter(&second);
  pm.RemoveMessageFilter(&third);
  Trace().clear();
  EXPECT_EQ(SendMessageW(dialog.GetHWND(), kDataMessage, 0, 0), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"handlemessage", "derived:msg5105:0"}));
}

// A modal box that deletes itself with its window. `alive` counts the instances, so a test can
// tell that the object is gone without touching its pointer.
class Box : public CAppWindow {
 public:
  Box() : CAppWindow(L"layout_msgbox.xml", 255, true) { ++alive; }
  ~Box() override { --alive; }
  void OnOk(TNotifyUI&) { Close(1); }
  void OnCancel(TNotifyUI&) { Close(2); }
  // The answer is derived from the argument (41 gives 42), which proves that the value made the
  // way to the window and back.
  LRESULT OnPing(WPARAM wParam, LPARAM, bool& handled) {
    handled = true;
    return static_cast<LRESULT>(wParam) + 1;
  }
  static int alive;
  UI_DECLARE_EVENT_TABLE(Box)
};
int Box::alive = 0;

UI_BEGIN_EVENT_TABLE(Box, CAppWindow)
  UI_ON_NOTIFY(L"click", L"OK", OnOk)
  UI_ON_NOTIFY(L"click", L"Cancel", OnCancel)
  UI_ON_MESSAGE(kPingMessage, OnPing)
UI_END_EVENT_TABLE()

TEST_F(DirectUIWindowTest, ModalResultsFromScriptedAnswers) {
  RecordingWindow owner(L"layout_basic.xml");
  ASSERT_NE(owner.CreateShown(), nullptr);
  struct Case {
    const wchar_t* answer;  // button to click, or null to close the window
    UINT expected;
  };
  for (const Case& c : {Case{L"OK", 1}, Case{L"Cancel", 2}, Case{nullptr, 2}}) {
    Box* box = new Box;
    ASSERT_NE(box->Create(owner.GetHWND(), L"box", WS_POPUP, 0), nullptr);
    box->CenterWindow();
    bool ownerDisabled = false;
    // The hook is called with the modal window while ShowModal runs, so it is the place to act as
    // the user. It captures locals of this loop by reference and is therefore cleared again before
    // they go.
    CWindowWnd::SetModalHook([&](CWindowWnd& w) {
      // Read inside the hook, since the owner is disabled only while the box is modal; after
      // ShowModal it must be enabled again.
      ownerDisabled = !IsWindowEnabled(owner.GetHWND());
      auto& app = static_cast<Box&>(w);
      if (c.answer) {
        // The click is only queued, without pumping; the modal loop itself takes the messages from
        // the queue.
        Click(app.GetPaintManager(), c.answer, 0, false);
      } else {
        // Closing the window without a button counts as 2, the same as "Cancel".
        PostMessageW(app.GetHWND(), WM_CLOSE, 0, 0);
      }
    });
    EXPECT_EQ(box->ShowModal(), c.expected);
    CWindowWnd::SetModalHook(nullptr);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
    EXPECT_EQ(Box::alive, 0) << "the self-deleting box went with its window";
  }
}

// The face shop's VIP form (640 x 700) centred over its 490-px window low
// on a screen: it stays on the screen, its buttons at the bottom in reach.
TEST_F(DirectUIWindowTest, AWindowCentredOverASmallerOwnerStaysInsideTheWorkArea) {
  RecordingWindow owner(L"layout_basic.xml");
  ASSERT_NE(owner.Create(nullptr, L"owner", WS_POPUP, 0), nullptr);
  // The owner's centre is at x = 340 + 300 = 640 and y = 500 + 245 = 745. The 200 x 100 box
  // therefore lands at 540, 695. The 700-pixel form would reach from 395 to 1095, past the bottom
  // of the work area, so it is moved up until its lower edge meets that bottom.
  SetWindowPos(owner.GetHWND(), nullptr, 340, 500, 600, 490, SWP_NOZORDER);
  owner.ShowWindow(true);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(owner.GetHWND(), MONITOR_DEFAULTTONEAREST), &info);
  struct Case {
    int width, height;
    RECT expected;
  };
  for (const Case& c : {Case{640, 700, RECT{340, info.rcWork.bottom - 700, 980, info.rcWork.bottom}},
                        Case{200, 100, RECT{540, 695, 740, 795}}}) {
    SCOPED_TRACE(c.height);
    Box* box = new Box;
    ASSERT_NE(box->Create(owner.GetHWND(), L"box", WS_POPUP, 0), nullptr);
    // The size is set before centring, because the position is worked out from it.
    SetWindowPos(box->GetHWND(), nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    box->CenterWindow();
    RECT placed{};
    GetWindowRect(box->GetHWND(), &placed);
    EXPECT_EQ(placed.left, c.expected.left);
    EXPECT_EQ(placed.top, c.expected.top);
    EXPECT_EQ(placed.right, c.expected.right);
    EXPECT_EQ(placed.bottom, c.expected.bottom);
    DestroyWindow(box->GetHWND());
  }
}

// A window without an owner opens over the program's home monitor (a video
// wall's client on the monitor it was put on), else over the primary.
TEST_F(DirectUIWindowTest, AWindowWithoutOwnerIsCentredOnTheHomeMonitor) {
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0,1280x1024+1920+0"));
  struct Case {
    std::wstring home;
    RECT expected;
  };
  // The primary's work area is 1920 x 1040 (its bar), the secondary's whole.
  for (const Case& c : {Case{L"", RECT{860, 470, 1060, 570}}, Case{L"\\\\.\\DISPLAY2", RECT{2460, 462, 2660, 562}},
                        Case{L"\\\\.\\DISPLAY9", RECT{860, 470, 1060, 570}}}) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.home));
    // An empty name and one that no monitor bears, such as DISPLAY9 here, both fall back to the
    // primary monitor.
    CWindowWnd::SetHomeMonitor(c.home);
    Box* box = new Box;
    ASSERT_NE(box->Create(nullptr, L"box", WS_POPUP, 0), nullptr);
    SetWindowPos(box->GetHWND(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    // On the primary, (1920 - 200) / 2 = 860 and (1040 - 100) / 2 = 470. On the second monitor,
    // which starts at x = 1920, it is 1920 + (1280 - 200) / 2 = 2460 and (1024 - 100) / 2 = 462.
    box->CenterWindow();
    RECT placed{};
    GetWindowRect(box->GetHWND(), &placed);
    EXPECT_EQ(placed.left, c.expected.left);
    EXPECT_EQ(placed.top, c.expected.top);
    EXPECT_EQ(placed.right, c.expected.right);
    EXPECT_EQ(placed.bottom, c.expected.bottom);
    DestroyWindow(box->GetHWND());
  }
  // The home monitor is shared by all windows, and UiTest::SetUp does not reset it as it does the
  // monitors, so it is cleared here for the tests that follow.
  CWindowWnd::SetHomeMonitor(L"");
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

TEST_F(DirectUIWindowTest, WindowWithoutItsLayoutFailsCreationAndStaysWithTheCaller) {
  class Broken : public CAppWindow {
   public:
    Broken() : CAppWindow(L"no_such_layout.xml", 255, true) {}
  };
  auto* broken = new Broken;
  EXPECT_EQ(broken->Create(nullptr, L"broken", WS_POPUP, 0), nullptr);
  EXPECT_EQ(broken->GetHWND(), nullptr);
  // Without a window there is nothing to wait for: ShowModal returns at once, with the same 2 as a
  // closed box.
  EXPECT_EQ(broken->ShowModal(), 2u);
  // The class asks for self-deletion, but that comes with the end of a window and none was made,
  // so the object still belongs to the caller.
  delete broken;
}

TEST_F(DirectUIWindowTest, ModalLoopServesMessagesSentFromOtherThreads) {
  Box* box = new Box;
  ASSERT_NE(box->Create(nullptr, L"box", WS_POPUP, 0), nullptr);
  std::thread other;
  LRESULT answer = 0;
  CWindowWnd::SetModalHook([&](CWindowWnd& w) {
    // The handle is taken on the window's own thread; the other thread works with this copy and
    // does not touch the box, which deletes itself when it closes.
    const HWND hwnd = w.GetHWND();
    other = std::thread([hwnd, &answer] {
      // SendMessageW blocks the other thread until the modal loop has answered. The close is
      // posted after that, so the box cannot end before the ping is served.
      answer = SendMessageW(hwnd, kPingMessage, 41, 0);
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(box->ShowModal(), 2u);
  CWindowWnd::SetModalHook(nullptr);
  // Joining comes before `answer` is read, so the other thread's write is complete and visible
  // here.
  other.join();
  EXPECT_EQ(answer, 42);
}

TEST_F(DirectUIWindowTest, ScalingOnlyFromA2560PixelWorkArea) {
  struct Case {
    const char* monitors;
    bool adapt;
    int width;  // of the 100-pixel label
  };
  // One pixel of width decides: at 2560 the scale is 125 percent, which turns the label's 100 into
  // 125 and the window's 300 into 375; at 2559 both keep their size.
  for (const Case& c : {Case{"2560x1440+0+0", true, 125}, Case{"2559x1440+0+0", false, 100}}) {
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(c.monitors));
    DpiManager& dpi = *DpiManager::GetInstance();
    EXPECT_EQ(dpi.SetAdaptDPI(), c.adapt) << c.monitors;
    // The scale must be set before the window is created, as its layout is expected to come out
    // scaled from the start.
    dpi.SetScale(dpi.GetMainMonitorDPI());
    RecordingWindow window(L"layout_basic.xml");
    ASSERT_NE(window.CreateShown(), nullptr);
    CControlUI* left = window.FindControl(L"left");
    EXPECT_EQ(left->GetWidth(), c.width) << c.monitors;
    EXPECT_EQ(window.GetPaintManager().GetClientSize().cx, c.adapt ? 375 : 300);
    // The manager is a single shared instance, so the scale of this case would otherwise carry
    // over into the next one.
    dpi.Reset();
  }
}

TEST_F(DirectUIWindowTest, WindowRendersToPngWithItsColoursAndOpacity) {
  vextest::TempDir dir;
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  const std::string path = dir.path() + "window.png";
  ASSERT_TRUE(vexwin32::headless::SaveWindowPng(window.GetHWND(), path));
  auto image = vexgfx::LoadImageFile(path);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->Width(), 300);
  EXPECT_EQ(image->GetPixel(150, 5), 0xFFFF0000u) << "red title";
  EXPECT_EQ(image->GetPixel(150, 100), 0xFFFFFFFFu) << "white root";

  RecordingWindow translucent(L"layout_msgbox.xml", 175);
  ASSERT_NE(translucent.CreateShown(), nullptr);
  VexPixelBuffer buffer{};
  ASSERT_TRUE(VexGetWindowPixels(translucent.GetHWND(), &buffer));
  // Pixels are stored row by row, so this is x = 100, y = 50.
  const uint32_t pixel = buffer.pixels[50 * buffer.width + 100];
  EXPECT_EQ(pixel >> 24, 175u);
  // Colours are stored multiplied by their opacity: full green, 255, at opacity 175 is kept as 255
  // * 175 / 255 = 175.
  EXPECT_EQ((pixel >> 8) & 0xFF, 175u) << "premultiplied green";
}

TEST_F(DirectUIWindowTest, DroppedImageIsReadAgainFromItsFile) {
  vextest::TempDir dir;
  const std::string file = dir.path() + "pic.png";
  // Writes a picture of one colour over the same file. The lambda returns nothing, which
  // ASSERT_TRUE needs inside it.
  auto save = [&](vexgfx::Argb color) {
    vexgfx::Surface s(8, 4);
    s.Clear(color);
    ASSERT_TRUE(vexgfx::SavePng(s, file));
  };
  save(0xFF00FF00);
  RecordingWindow window(L"layout_msgbox.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  CPaintManagerUI& pm = window.GetPaintManager();
  int w = 0, h = 0;
  ASSERT_TRUE(pm.GetImageSize(vexbase::Utf8ToWide(file), &w, &h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  CControlUI* note = window.FindControl(L"note");
  note->SetBkImage(vexbase::Utf8ToWide(file));
  Pump();
  VexPixelBuffer buffer{};
  auto pixelAtNote = [&] {
    EXPECT_TRUE(VexGetWindowPixels(window.GetHWND(), &buffer));
    const RECT rc = note->GetPos();
    // Two pixels in from the note's corner. The buffer is fetched anew at each call, after the
    // repaint.
    return buffer.pixels[(rc.top + 2) * buffer.width + rc.left + 2];
  };
  EXPECT_EQ(pixelAtNote(), 0xFF00FF00u);
  // The file changes under the same name. A repaint alone does not read it again; only dropping
  // the picture with RemoveImage does.
  save(0xFF0000FF);
  note->Invalidate();
  Pump();
  EXPECT_EQ(pixelAtNote(), 0xFF00FF00u) << "still the cached picture";
  EXPECT_TRUE(pm.RemoveImage(vexbase::Utf8ToWide(file)));
  note->Invalidate();
  Pump();
  EXPECT_EQ(pixelAtNote(), 0xFF0000FFu);
}

TEST_F(DirectUIWindowTest, LanguageChangeReachesEveryWindowAndKeyedTexts) {
  vextest::TempDir dir;
  // Both files define the same keys, which the layout uses for its title and for the hint of its
  // empty edit box.
  vextest::WriteFile(dir.path() + "English.lang", "STRING_TITLE=Title\nSTRING_HINT=Type here\n");
  vextest::WriteFile(dir.path() + "chinese.lang", "STRING_TITLE=标题\nSTRING_HINT=请输入\n");
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "English"));
  RecordingWindow one(L"layout_basic.xml"), two(L"layout_basic.xml");
  ASSERT_NE(one.CreateShown(), nullptr);
  ASSERT_NE(two.CreateShown(), nullptr);
  EXPECT_EQ(one.FindControl(L"title")->GetText(), L"Title");
  auto* edit = static_cast<CEditUI*>(two.FindControl(L"edit"));
  EXPECT_EQ(edit->GetEmptyText(), L"Type here");

  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "chinese"));
  Pump();
  EXPECT_EQ(one.FindControl(L"title")->GetText(), L"标题");
  EXPECT_EQ(two.FindControl(L"title")->GetText(), L"标题");
  EXPECT_EQ(edit->GetEmptyText(), L"请输入");
  // A text set plainly afterwards no longer follows the language.
  one.FindControl(L"title")->SetText(L"fixed");
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "English"));
  Pump();
  // Only this window's title was set by hand; the same control in the other window still follows
  // its key.
  EXPECT_EQ(one.FindControl(L"title")->GetText(), L"fixed");
  EXPECT_EQ(two.FindControl(L"title")->GetText(), L"Title");
}

// An editable combo (a list with a box to type a search in) that shows its
// selected item's text shows it in the new language; one holding a text of
// its own keeps that text while its items turn.
TEST_F(DirectUIWindowTest, AnEditableComboShowingItsItemFollowsTheLanguageAndItsOwnTextStays) {
  vextest::TempDir dir;
  vextest::WriteFile(dir.path() + "English.lang", "STRING_TITLE=All\n");
  vextest::WriteFile(dir.path() + "chinese.lang", "STRING_TITLE=全部\n");
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "English"));
  RecordingWindow window(L"layout_basic.xml");
  ASSERT_NE(window.CreateShown(), nullptr);
  auto* root = static_cast<CContainerUI*>(window.FindControl(L"root"));
  ASSERT_NE(root, nullptr);
  auto* shown = new CComboUI;
  auto* own = new CComboUI;
  for (CComboUI* combo : {shown, own}) {
    ASSERT_TRUE(root->Add(combo));
    combo->SetEditable(true);
    combo->AddItem(L"STRING_TITLE");
    combo->AddItem(L"Template 1");
    // Selecting the first item makes the editable combo show that item's text, which comes from a
    // language key.
    combo->SelectItem(0, false, false);
  }
  // This text replaces the shown item's text in one combo only. Its items keep their keys, which
  // is why item 0 is checked separately below.
  own->SetText(L"Temp");
  ASSERT_EQ(shown->GetText(), L"All");

  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "chinese"));
  Pump();
  EXPECT_EQ(shown->GetText(), L"全部");
  EXPECT_EQ(own->GetText(), L"Temp");
  EXPECT_EQ(own->GetItemAt(0)->GetText(), L"全部");
  // Going back shows that the combo still follows its item after the first change.
  ASSERT_TRUE(langsel::CurrentLanguage().Load(dir.path(), "English"));
  Pump();
  EXPECT_EQ(shown->GetText(), L"All");
}

}  // namespace
}  // namespace directui_test
