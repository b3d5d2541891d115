/*
 * Checks the UI driver against a live window: typing, clicks, recorded messages and notifications,
 * timers, scripted modal answers and pixels. The fixture shows a 300 by 300 window and has the
 * driver watch its paint manager; the tests then act through the driver and read its records.
 * Driver and fixture share one manual clock, so a control's timer falls due when a test advances
 * it.
 */
#include "vexor/uidriver/ui_driver.h"

#include "ui_driver.h"
#include "vexor/directui/control.h"
#include "vexor/testsupport/temp_dir.h"

namespace directui_test {
namespace {

// A modal box whose buttons close it with 1 or 2. It deletes itself with its window, so RunBox
// keeps no hold on it.
class Box : public CAppWindow {
 public:
  Box() : CAppWindow(L"layout_msgbox.xml", 255, true) {}
  bool Notify(TNotifyUI& msg) override {
    if (msg.type == L"click" && msg.sender->GetName() == L"OK") Close(1);
    if (msg.type == L"click" && msg.sender->GetName() == L"Cancel") Close(2);
    return CAppWindow::Notify(msg);
  }
};

class UiDriverTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    main_ = new RecordingWindow(L"driver_main.xml");
    ASSERT_NE(main_->Create(nullptr, L"main", WS_POPUP, 0, 0, 0, 300, 300), nullptr);
    main_->ShowWindow(true);
    Pump();
    driver_.Watch(main_->GetPaintManager());
  }
  void TearDown() override {
    if (IsWindow(main_->GetHWND())) DestroyWindow(main_->GetHWND());
    UiTest::TearDown();
  }
  UINT RunBox() {
    auto* box = new Box;
    // 0 stands for a failed creation and differs from every answer the tests expect (1, 7 and 2).
    if (!box->Create(main_->GetHWND(), L"box", WS_POPUP, 0)) return 0;
    return box->ShowModal();
  }

  RecordingWindow* main_ = nullptr;
  vexuidriver::UiDriver driver_{&clock_};
};

TEST_F(UiDriverTest, TypesKeysAndReadsState) {
  // Ten characters are typed and the limit keeps eight; the backspace below then leaves seven.
  ASSERT_TRUE(driver_.Type(L"EditName", L"abcdefghij"));
  EXPECT_EQ(driver_.Text(L"EditName"), L"abcdefgh") << "the edit's limit applies to typed text";
  ASSERT_TRUE(driver_.Key(VK_BACK));
  EXPECT_EQ(driver_.Text(L"EditName"), L"abcdefg");
  EXPECT_TRUE(driver_.SawNotify("textchanged", "EditName"));
  EXPECT_TRUE(driver_.SawNotify("setfocus", "EditName"));

  EXPECT_FALSE(driver_.Selected(L"OptA"));
  ASSERT_TRUE(driver_.Click(L"OptA"));
  EXPECT_TRUE(driver_.Selected(L"OptA"));
  const std::vector<std::string> log = driver_.NotifyLog();
  const auto changed = std::find(log.begin(), log.end(), "selectchanged:OptA");
  const auto click = std::find(log.begin(), log.end(), "click:OptA");
  ASSERT_NE(changed, log.end());
  ASSERT_NE(click, log.end());
  // Both iterators point into the same copy of the log, so comparing them compares the order of
  // the entries.
  EXPECT_LT(changed, click) << "the state changes before the click";

  main_->FindControl(L"OptA")->SetEnabled(false);
  EXPECT_FALSE(driver_.Enabled(L"OptA"));
  main_->FindControl(L"Status")->SetTagAt(2, 99);
  EXPECT_EQ(driver_.Tag(L"Status", 2), 99u);
  EXPECT_FALSE(driver_.Click(L"NoSuchControl"));
  EXPECT_EQ(driver_.Text(L"NoSuchControl"), L"");
}

TEST_F(UiDriverTest, RecordsMouseMessagesAndTheMenuNotification) {
  ASSERT_TRUE(driver_.RightClick(L"Status"));
  ASSERT_TRUE(driver_.Wheel(L"List", -120));
  ASSERT_TRUE(driver_.DoubleClick(L"BtnMenu"));
  EXPECT_TRUE(driver_.SawNotify("menu", "Status"));
  EXPECT_TRUE(driver_.SawMessage(WM_RBUTTONUP));
  EXPECT_TRUE(driver_.SawMessage(WM_LBUTTONDBLCLK));
  bool wheel = false;
  for (const auto& m : driver_.Messages()) {
    // The delta is the signed high word: without the cast, -120 would read as 65416.
    if (m.msg == WM_MOUSEWHEEL) wheel = static_cast<int16_t>(HIWORD(m.wParam)) == -120;
  }
  EXPECT_TRUE(wheel) << "the wheel delta reaches the window";
  driver_.ClearRecords();
  EXPECT_TRUE(driver_.Notifications().empty());
}

TEST_F(UiDriverTest, AdvancingTheClockFiresControlTimersWhenDue) {
  CControlUI* status = main_->FindControl(L"Status");
  ASSERT_TRUE(main_->GetPaintManager().SetTimer(status, 3, 500));
  // The timer is set for 500 ms, so 499 must not fire it and one more must.
  driver_.Advance(499);
  EXPECT_FALSE(driver_.SawNotify("timer", "Status"));
  driver_.Advance(1);
  EXPECT_TRUE(driver_.SawNotify("timer", "Status"));
  main_->GetPaintManager().KillTimer(status, 3);
}

TEST_F(UiDriverTest, AnswersModalWindowsByScriptInOrder) {
  driver_.AnswerModalByClick(L"OK");
  driver_.AnswerModal(7u);
  driver_.AnswerModalByClick(L"Cancel");
  EXPECT_EQ(RunBox(), 1u);
  EXPECT_EQ(RunBox(), 7u);
  EXPECT_EQ(RunBox(), 2u);
  // The three scripted answers are used up by now; this fourth box still counts in ModalCount.
  EXPECT_EQ(RunBox(), 2u) << "an unanswered modal window closes with 2";
  EXPECT_EQ(driver_.ModalCount(), 4);
  EXPECT_TRUE(IsWindowEnabled(main_->GetHWND()));
}

TEST_F(UiDriverTest, RendersTheWindowToPngAndReadsPixels) {
  EXPECT_EQ(driver_.Pixel(main_->GetHWND(), 5, 5), 0xFF0000FFu) << "the button's background";
  EXPECT_EQ(driver_.Pixel(main_->GetHWND(), 5, 295), 0xFFFFFFFFu) << "the root's background";
  // Columns run from 0 to 299, so x = 300 is the first one outside.
  EXPECT_EQ(driver_.Pixel(main_->GetHWND(), 300, 5), 0u) << "outside";
  vextest::TempDir dir;
  const std::string path = dir.File("/main.png");
  ASSERT_TRUE(driver_.SavePng(main_->GetHWND(), path));
  const std::string png = vextest::ReadFile(path);
  ASSERT_GT(png.size(), 8u);
  // A PNG file starts with the byte 0x89, followed by these three letters.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace directui_test
