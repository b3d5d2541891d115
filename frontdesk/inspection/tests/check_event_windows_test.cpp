// The event result and related-events windows on the fake: cards, counts,
// titles and emptying; the related events' average, the item's own score
// kind and the score handed back; their event tables walked.
#include <gtest/gtest.h>
#include <apigate/event_records.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "inspection/records/dlg_check_exam_result.h"
#include "inspection/records/dlg_check_relate_event.h"
#include "testkit/fake_fixture.h"
#include "inspection/tests/event_table_walk.h"
#include "ui/lang_text.h"

namespace {

using inspection::CDlgCheckExamResult;
using inspection::CDlgCheckRelateEvent;

// Both windows are reached through static instances, so a test starts with fresh ones because
// TearDown destroys them. Cards repeat the same control names, which is why the helpers search
// inside one card and not in the whole window.
class FrontdeskCheckEventWindowsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    SdkStoreInfo store{};
    store.nStoreId = 301;
    std::strcpy(store.achStoreName, "North One");
    // CreatedEvent carries only the store id 301, so the name "North One" expected on a card has
    // to come from this entry.
    hub().main().stores[301] = store;
  }
  void TearDown() override {
    CDlgCheckExamResult::DestroyInstance();
    CDlgCheckRelateEvent::DestroyInstance();
    // The score taker is static and the average test's lambda captures a local vector by
    // reference, so it has to be dropped before the next test. The windows go before the base
    // fixture is torn down.
    CDlgCheckRelateEvent::SetScoreTaker(nullptr);
    FrontdeskUiTest::TearDown();
  }
  static DirectUICore::CContainerUI* Card(DirectUICore::CAppWindow& window, int index) {
    auto* list = dynamic_cast<DirectUICore::CContainerUI*>(window.FindControl(L"CkExamEventList"));
    return list ? dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(index)) : nullptr;
  }
  static std::wstring CardText(DirectUICore::CContainerUI* card, const wchar_t* name) {
    DirectUICore::CControlUI* control = card ? card->FindSubControl(name) : nullptr;
    return control ? std::wstring(control->GetText()) : L"<none>";
  }
  // False covers both a hidden control and one that is not in the card; only true proves that the
  // control exists.
  static bool CardShows(DirectUICore::CContainerUI* card, const wchar_t* name) {
    DirectUICore::CControlUI* control = card ? card->FindSubControl(name) : nullptr;
    return control && control->IsVisible();
  }
};

// The score is a number here, while RelatedEvent takes it as text. The picture's path is only a
// label for the record: the test checks the card's texts and visibility, not the image.
SdkStoreEventInfo CreatedEvent(const char* remark, float score, int mode, int kind, bool withPicture) {
  SdkStoreEventInfo event;
  event.store_id = 301;
  event.got_score = score;
  event.score_mode = mode;
  event.event_kind = kind;
  std::strcpy(event.description, remark);
  std::strcpy(event.created_at, "2026-01-01 08:00:00");
  if (withPicture) {
    ExamPicture picture;
    picture.nPicId = 77;
    std::strcpy(picture.achLocalPath, "/nowhere/77.jpg");
    event.pictures.push_back(picture);
  }
  return event;
}

TEST_F(FrontdeskCheckEventWindowsTest, CreatedEventsCollectAsCardsUntilTheCloseButtonEmptiesThem) {
  // A call without an event sets the two titles but adds no card: three calls are made in this
  // test and the count ends at 2.
  CDlgCheckExamResult::OnStoreEventFinished(true, nullptr);
  CDlgCheckExamResult& window = *CDlgCheckExamResult::GetInstance();
  EXPECT_EQ(window.FindControl(L"lbTitle")->GetText(), LangText("STRING_ECS_SUC"));
  EXPECT_EQ(window.FindControl(L"lbElavSuc")->GetText(), LangText("STRING_ECS_SUC_MRP"));
  // Score 4 in mode 0 is shown as "4.00". The second event has mode 1, kind 6 and score 0, which
  // reads as ineligible.
  const SdkStoreEventInfo scored = CreatedEvent("dusty shelf", 4, 0, 1, true);
  const SdkStoreEventInfo judged = CreatedEvent("blocked exit", 0, 1, 6, false);
  CDlgCheckExamResult::OnStoreEventFinished(false, &scored);
  CDlgCheckExamResult::OnStoreEventFinished(false, &judged);
  EXPECT_TRUE(::IsWindowVisible(window.GetHWND()));
  EXPECT_EQ(window.FindControl(L"lbTitle")->GetText(), LangText("STRING_ELAV_SUC"));
  ASSERT_EQ(window.CardCount(), 2);
  EXPECT_EQ(window.FindControl(L"LblEventCount")->GetText(), L"2");
  // Cards stand in the order the events were reported, so index 0 is the scored one.
  DirectUICore::CContainerUI* first = Card(window, 0);
  EXPECT_EQ(CardText(first, L"LbEventTitle"), L"dusty shelf");
  EXPECT_EQ(CardText(first, L"LbEventScore"), L"4.00");
  EXPECT_EQ(CardText(first, L"LbEventStore"), L"North One");
  EXPECT_EQ(CardText(first, L"BtnEventStatus"), LangText("STRING_STATUS_PENDING"));
  EXPECT_EQ(CardText(first, L"LbEventTime"), L"2026-01-01 08:00:00");
  EXPECT_TRUE(CardShows(first, L"HLScore"));
  EXPECT_FALSE(CardShows(first, L"CbAsCheckItem"));
  // A judged event (or item type 6) shows its verdict, and one without
  // pictures still counts.
  DirectUICore::CContainerUI* second = Card(window, 1);
  EXPECT_FALSE(CardShows(second, L"HLScore"));
  EXPECT_TRUE(CardShows(second, L"HLNoScore"));
  EXPECT_EQ(CardText(second, L"LbEligible"), LangText("STRING_OC_INELIGIBLE"));

  // The frame's close only hides; the button also empties.
  ::SendMessageW(window.GetHWND(), WM_CLOSE, 0, 0);
  // SendMessageW returns after the message has been handled, so the state can be checked without
  // pumping.
  EXPECT_TRUE(::IsWindow(window.GetHWND()));
  EXPECT_FALSE(::IsWindowVisible(window.GetHWND()));
  EXPECT_EQ(window.CardCount(), 2);
  // The window was hidden by the close, so it is shown and pumped again before the click; the last
  // check then sees a real change from visible to hidden.
  window.ShowWindow(true);
  ui().Pump();
  ASSERT_TRUE(ui().Click(L"BtnClose"));
  EXPECT_EQ(window.CardCount(), 0);
  EXPECT_EQ(window.FindControl(L"LblEventCount")->GetText(), L"0");
  EXPECT_FALSE(::IsWindowVisible(window.GetHWND()));
}

// The record is zeroed first, so the fields not set below are 0 or empty text. Status 2 is the one
// the card shows as "to accept".
SdkExamEventItem RelatedEvent(int64_t id, const char* score, int scoreType) {
  SdkExamEventItem event;
  std::memset(&event, 0, sizeof(event));
  event.event_id = id;
  std::strcpy(event.score, score);
  event.score_type = scoreType;
  std::strcpy(event.store_name, "North One");
  event.event_status = 2;
  std::strcpy(event.event_type_name, "Shelf");
  return event;
}

TEST_F(FrontdeskCheckEventWindowsTest, TheTickedEventsAverageIsTheItemsScoreAndItsKindIsTheItemsOwn) {
  CDlgCheckRelateEvent& window = *CDlgCheckRelateEvent::GetInstance();
  ASSERT_NE(window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 640, 600), nullptr);
  window.ShowWindow(true);
  std::vector<std::pair<int, float>> taken;
  // The key is checked inside the callback, so the vector keeps only the score type and the
  // average.
  CDlgCheckRelateEvent::SetScoreTaker([&](int type, int key, float average) {
    taken.emplace_back(type, average);
    EXPECT_EQ(key, 5501);
  });
  // The last event is judged; the item is scored: the average stands.
  window.FillEvents({RelatedEvent(1, "4", 0), RelatedEvent(2, "8.5", 0), RelatedEvent(3, "", 1)}, 5501,
                    CDlgCheckRelateEvent::kScored);
  ui().Pump();
  ASSERT_EQ(window.CardCount(), 3);
  EXPECT_EQ(window.ScoreType(), CDlgCheckRelateEvent::kScored);
  EXPECT_EQ(window.FindControl(L"LblCheckScore")->GetText(), L"4.17");
  EXPECT_EQ(CardText(Card(window, 1), L"BtnEventStatus"), LangText("STRING_STATUS_TO_ACCEPT"));
  EXPECT_EQ(CardText(Card(window, 2), L"LbEligible"), LangText("STRING_OC_INELIGIBLE"));
  EXPECT_EQ(Card(window, 0)->GetBkColor(), 0xFFFFFFFFu);

  // Unticking every card shows 0.00, and OK hands nothing back.
  for (int i = 0; i < 3; ++i) {
    // Cards start ticked, so one click on each unticks it. After the third there is nothing left
    // to average, and the label must show 0.00 rather than the result of a division by zero.
    auto* pick = dynamic_cast<DirectUICore::COptionUI*>(Card(window, i)->FindSubControl(L"CbAsCheckItem"));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(pick->IsSelected());
    ASSERT_TRUE(ClickControl(pick));
    EXPECT_FALSE(pick->IsSelected());
  }
  EXPECT_EQ(window.FindControl(L"LblCheckScore")->GetText(), L"0.00");
  // OK still hides the window when nothing is ticked; only the call to the taker is left out.
  ASSERT_TRUE(ClickControl(window.FindControl(L"BtnOk")));
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(::IsWindowVisible(window.GetHWND()));

  // A judged item shows its verdict; a scored one filled after it gets its
  // score label and points back, and OK hands the average over.
  window.FillEvents({RelatedEvent(4, "", 1)}, 5501, CDlgCheckRelateEvent::kJudged);
  EXPECT_EQ(window.FindControl(L"LblCheckScore")->GetText(), LangText("STRING_OC_INELIGIBLE"));
  EXPECT_EQ(window.FindControl(L"LbCheckResult")->GetText(), LangText("STRING_EXAM_RESULT"));
  EXPECT_FALSE(window.FindControl(L"LbScore")->IsVisible());
  // Only the new events count: (6 + 3) / 2 = 4.5. A card left from an earlier fill would change
  // the average.
  window.FillEvents({RelatedEvent(5, "6", 0), RelatedEvent(6, "3", 0)}, 5501, CDlgCheckRelateEvent::kScored);
  // The earlier OK hid the window, so it is shown again before OK is clicked a second time.
  window.ShowWindow(true);
  EXPECT_EQ(window.FindControl(L"LbCheckResult")->GetText(), LangText("STRING_RELATE_EVENT_SCORE_OC"));
  EXPECT_TRUE(window.FindControl(L"LbScore")->IsVisible());
  EXPECT_EQ(window.FindControl(L"LblCheckScore")->GetText(), L"4.50");
  ASSERT_TRUE(ClickControl(window.FindControl(L"BtnOk")));
  // Exactly one entry, since the first OK added none and the second hands over one average.
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].first, CDlgCheckRelateEvent::kScored);
  EXPECT_FLOAT_EQ(taken[0].second, 4.5f);
}

TEST_F(FrontdeskCheckEventWindowsTest, TheirEventTablesWalkInOrder) {
  // The walk needs only the instances and their tables, so neither window is created on screen
  // here.
  ExpectEventTable(CDlgCheckExamResult::GetInstance()->GetMessageMap(), {{L"click", L"BtnClose"}});
  ExpectEventTable(CDlgCheckRelateEvent::GetInstance()->GetMessageMap(),
       {{L"click", L"BtnClose"}, {L"click", L"BtnOk"}, {L"click", L"CbAsCheckItem"}});
}

}  // namespace
