// The time entry dialog: digits and limits of its fields, the spans it
// refuses, and the playback page seeking to the time it answers.
#include <vexor/directui/edit.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include "playback/time_dlg.h"
#include "base/app_context.h"
#include "ui/lang_text.h"
#include "playback/tests/video_replay_page_fixture.h"

namespace {

class FrontdeskReplayTimeDlgTest : public ReplayPageFixture {
 protected:
  void SetUp() override {
    ReplayPageFixture::SetUp();
    hub().Script("HubletLogin.HasRight", 1);
  }
  // Gives null when no such control is found, which is how the tests see that the dialog has
  // closed.
  DirectUICore::CEditUI* Edit(const wchar_t* name) { return dynamic_cast<DirectUICore::CEditUI*>(ui().Find(name)); }
  // Focus is kept per paint manager, so the manager is looked up through a control it owns; naming
  // a dialog field gives the dialog's focus, not the main window's.
  DirectUICore::CControlUI* FocusOf(const wchar_t* name) {
    DirectUICore::CPaintManagerUI* pm = ui().ManagerOf(name);
    return pm ? pm->GetFocus() : nullptr;
  }
};

TEST_F(FrontdeskReplayTimeDlgTest, TwoDigitsAdvanceToTheNextFieldAndValuesAboveTheFieldsLimitCannotBeTyped) {
  // Midnight and the expected seek time below are both worked out in UTC, so the zone is fixed
  // before the page is shown.
  ScopedReplayPageZone zone("UTC");
  ShownPage();
  Scale(1)->SetDeviceSn("sn-t");
  ASSERT_TRUE(ui().Click(L"BtnReplayTime"));
  ui().Pump();
  ASSERT_NE(Edit(L"EditHour"), nullptr) << "the dialog opened";
  EXPECT_EQ(Edit(L"EditHour")->GetText(), L"00") << "the timeline's centre, today at midnight";
  EXPECT_EQ(FocusOf(L"EditHour"), Edit(L"EditHour"));
  // Typing stops at the first character that would break the field: "24" keeps "2" because 24 is
  // no hour, "60" keeps "6", and the letter in "7a" is dropped.
  const struct {
    const wchar_t* field;
    const wchar_t* typed;
    const wchar_t* kept;
  } limits[] = {{L"EditHour", L"24", L"2"}, {L"EditMinute", L"60", L"6"}, {L"EditSecond", L"7a", L"7"}};
  for (const auto& c : limits) {
    SCOPED_TRACE(c.typed);
    Edit(c.field)->SetText(L"");
    ASSERT_TRUE(ui().Type(c.field, c.typed));
    EXPECT_EQ(Edit(c.field)->GetText(), c.kept);
  }
  Edit(L"EditHour")->SetText(L"");
  ASSERT_TRUE(ui().Type(L"EditHour", L"1"));
  EXPECT_EQ(FocusOf(L"EditHour"), Edit(L"EditHour")) << "one digit stays";
  ASSERT_TRUE(ui().Type(L"EditHour", L"2"));
  EXPECT_EQ(FocusOf(L"EditHour"), Edit(L"EditMinute")) << "the second digit moves on";
  Edit(L"EditMinute")->SetText(L"34");
  Edit(L"EditSecond")->SetText(L"05");
  ASSERT_TRUE(ui().Click(L"BtnSave"));
  ui().Pump();
  EXPECT_EQ(Edit(L"EditHour"), nullptr) << "saved and closed";
  EXPECT_EQ(ui().Text(L"BtnReplayTime"), L"12:34:05");
  const std::vector<FakeQzSdk::ReplayCall> seeks = hub().qzsdk().ReplayCallsOf("SeekAndPlayInSource");
  ASSERT_EQ(seeks.size(), 1u);
  // 2023-11-14 12:34:05 UTC, the manual clock's day.
  EXPECT_EQ(seeks.front().first, 1'699'965'245);
  // Midnight of that day is 1 699 920 000; 12:34:05 adds 45 245 seconds. The timeline moves to the
  // same time as the seek.
  EXPECT_EQ(Scale(1)->GetCentreTime(), 1'699'965'245u);
}

struct TimeSpanCase {
  int mode;
  int hour;
  bool refused;
};

// The limit is 10:00:00 and equality is refused on both sides: a start passes at 9 but not at 10,
// an end at 11 but not at 10.
TEST_F(FrontdeskReplayTimeDlgTest, ASpanStartMustLieBeforeItsEndAndAnEndAfterItsStart) {
  ShownPage();
  LocalSystemTime limit{};
  limit.wHour = 10;
  const TimeSpanCase cases[] = {{CTimeDlg::kModeSpanStart, 10, true}, {CTimeDlg::kModeSpanStart, 9, false},
                                {CTimeDlg::kModeSpanEnd, 10, true},   {CTimeDlg::kModeSpanEnd, 11, false}};
  for (const TimeSpanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.hour);
    auto* dialog = new CTimeDlg();
    ASSERT_TRUE(dialog->Create(Main(), L"", WS_POPUP, WS_EX_TOOLWINDOW));
    dialog->SetMode(c.mode);
    dialog->SetLimitTime(limit);
    dialog->ShowTime(c.hour, 0, 0);
    dialog->ShowWindow(true, true);
    // The handle is read before Save, because an accepted time closes the dialog and the pointer
    // must not be used after that.
    const HWND window = dialog->GetHWND();
    if (DirectUICore::CControlUI* note = ui().Find(L"note")) note->SetText(L"");
    dialog->Save();
    ui().Pump();
    EXPECT_EQ(IsWindow(window) != FALSE, c.refused);
    EXPECT_EQ(ui().Text(L"note") == LangText("STRING_ENDTIME_GREATER_THAN_BEGINTIME"), c.refused);
    // A refused dialog stays open; it is removed here so that the next row starts without it.
    if (IsWindow(window)) DestroyWindow(window);
    ui().Pump();
  }
}

}  // namespace
