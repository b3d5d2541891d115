/*
 * Lets the user tick store events linked to a check item and turns their scores into one average.
 * FillEvents rebuilds the cards and remembers the item's key and score type; a tick on a card
 * recomputes the shown average, and OK passes it to the registered score taker. The scores are not
 * stored apart from the cards: SumTicked reads them back from the card labels, so the list control
 * is the single source for both the display and the result. FillEvents has to run before the
 * window is used for another item, since key and type stay from the last call.
 */
#include "inspection/records/dlg_check_relate_event.h"

#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "inspection/check_list/check_texts.h"
#include "inspection/records/event_card.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace inspection {

namespace {

constexpr DWORD kCardColour = 0xFFFFFFFF;
constexpr DWORD kGapColour = 0xFFF3F4F6;
// Longest score text that is parsed, in bytes of UTF-8.
constexpr size_t kScoreTextChars = 11;

std::unique_ptr<CDlgCheckRelateEvent>& RelateWindowSlot() {
  static std::unique_ptr<CDlgCheckRelateEvent> window;
  return window;
}

// Kept outside the dialog object, so a taker can be set before the instance exists and survives
// DestroyInstance.
CDlgCheckRelateEvent::ScoreTaker& RelateScoreTaker() {
  static CDlgCheckRelateEvent::ScoreTaker taker;
  return taker;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCheckRelateEvent, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnOk", OnOk)
UI_ON_NOTIFY(L"click", L"CbAsCheckItem", OnPickChanged)
UI_END_EVENT_TABLE()

CDlgCheckRelateEvent::CDlgCheckRelateEvent() : CAppWindow(L"OnlineCheck/CHECK_RELATION_EVENT_DLG.xml", 255, false) {}

CDlgCheckRelateEvent* CDlgCheckRelateEvent::GetInstance() {
  std::unique_ptr<CDlgCheckRelateEvent>& slot = RelateWindowSlot();
  if (!slot) slot.reset(new CDlgCheckRelateEvent());
  return slot.get();
}

void CDlgCheckRelateEvent::DestroyInstance() {
  std::unique_ptr<CDlgCheckRelateEvent>& slot = RelateWindowSlot();
  // WM_DESTROY is sent during this call, so the object must not be freed before it.
  if (slot && ::IsWindow(slot->GetHWND())) ::DestroyWindow(slot->GetHWND());
  slot.reset();
}

void CDlgCheckRelateEvent::SetScoreTaker(ScoreTaker taker) { RelateScoreTaker() = std::move(taker); }

DirectUICore::CControlUI* CDlgCheckRelateEvent::CreateControl(LPCWSTR className) { return CreatePictureTile(className); }

void CDlgCheckRelateEvent::FillEvents(const std::vector<SdkExamEventItem>& events, int itemKey, int itemScoreType) {
  itemKey_ = itemKey;
  // Any value other than kJudged is taken as scored, so the rest of the class has two cases to
  // handle.
  scoreType_ = itemScoreType == kJudged ? kJudged : kScored;
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"));
  if (!list) return;
  list->RemoveAll();
  for (const SdkExamEventItem& event : events) {
    EventCardInfo card;
    card.eventId = static_cast<int32_t>(event.event_id);
    card.pictureId[0] = static_cast<int32_t>(event.pic_id);
    // Upper half of the 64-bit picture id; the line before keeps the lower 32 bits.
    card.pictureId[1] = static_cast<int32_t>(event.pic_id >> 32);
    card.pictureUrl = vexbase::FieldText(event.pic_url);
    card.pictureFileName = vexbase::FieldText(event.pic_name);
    card.scoreText = vexbase::FieldText(event.score);
    card.storeName = vexbase::FieldText(event.store_name);
    card.status = event.event_status;
    card.timeText = vexbase::FieldText(event.create_time);
    card.scoreType = event.score_type;
    card.title = vexbase::FieldText(event.event_type_name);
    // The look of a card follows the event's own score type, while the labels below follow the
    // item's. A scored item can therefore hold a judged card.
    DirectUICore::CContainerUI* row =
        BuildEventCard(cardBuilder_, kCardLayout, this, &GetPaintManager(), card, card.scoreType == kJudged);
    // An event whose card cannot be built is left out, and the others are still added.
    if (!row) continue;
    row->SetBkColor(kCardColour);
    if (auto* picture = dynamic_cast<CKeepPicUI*>(row->FindSubControl(L"EventPic"))) {
      picture->SetPicture(card.pictureFileName.c_str(), card.pictureUrl.c_str());
    }
    if (DirectUICore::CControlUI* gap = row->FindSubControl(L"HLGapColor")) gap->SetBkColor(kGapColour);
    list->Add(row);
  }
  // A judged item has a verdict, a scored one its average in points.
  if (DirectUICore::CControlUI* result = FindControl(L"LbCheckResult")) {
    result->SetText(LangText(scoreType_ == kJudged ? "STRING_EXAM_RESULT" : "STRING_RELATE_EVENT_SCORE_OC"));
  }
  if (DirectUICore::CControlUI* points = FindControl(L"LbScore")) points->SetVisible(scoreType_ != kJudged);
  // Comes after the rows are in place, because the average is read from them.
  ShowScore();
}

int CDlgCheckRelateEvent::CardCount() const {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"));
  return list ? list->GetCount() : 0;
}

// Walks the rows and adds up the ticked ones. Ticked labels "8.5" and "6" give sum 14.5 and count
// 2. Both outputs are reset first, so a missing list yields 0 and 0, and callers must test the
// count before dividing.
void CDlgCheckRelateEvent::SumTicked(float* sum, int* count) const {
  *sum = 0;
  *count = 0;
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"));
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    auto* pick = row ? dynamic_cast<DirectUICore::COptionUI*>(row->FindSubControl(L"CbAsCheckItem")) : nullptr;
    // Rows without a tick box are skipped like unticked ones.
    if (!pick || !pick->IsSelected()) continue;
    DirectUICore::CControlUI* score = row->FindSubControl(L"LbEventScore");
    std::string text = score ? vexbase::WideToUtf8(score->GetText()) : std::string();
    // Limits what strtod sees: "12345678.125" is cut to "12345678.12". Text that does not begin
    // with a number adds 0 but still raises the count.
    if (text.size() > kScoreTextChars) text.resize(kScoreTextChars);
    *sum += static_cast<float>(std::strtod(text.c_str(), nullptr));
    ++*count;
  }
}

void CDlgCheckRelateEvent::ShowScore() {
  DirectUICore::CControlUI* shown = FindControl(L"LblCheckScore");
  if (!shown) return;
  // A judged item shows a fixed verdict text, whatever is ticked.
  if (scoreType_ == kJudged) {
    shown->SetText(LangText("STRING_OC_INELIGIBLE"));
    return;
  }
  float sum = 0;
  int count = 0;
  SumTicked(&sum, &count);
  // Sum 14.5 over 2 cards shows 7.25; with nothing ticked the division is avoided and "0.00" is
  // shown.
  shown->SetText(count > 0 ? TwoDecimals(sum / count) : std::wstring(L"0.00"));
}

void CDlgCheckRelateEvent::OnPickChanged(DirectUICore::TNotifyUI&) { ShowScore(); }

// Sums again instead of reading the shown text, so the taker gets the unrounded average: scores 8,
// 7 and 7 give about 7.3333 where the label has two decimals. With nothing ticked, or no taker
// set, the item's score is not reported and the window just hides.
void CDlgCheckRelateEvent::OnOk(DirectUICore::TNotifyUI&) {
  float sum = 0;
  int count = 0;
  SumTicked(&sum, &count);
  if (count > 0 && RelateScoreTaker()) RelateScoreTaker()(scoreType_, itemKey_, sum / static_cast<float>(count));
  ShowWindow(false, false);
}

LRESULT CDlgCheckRelateEvent::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Marks WM_CLOSE as dealt with, so default handling does not destroy the window and its cards
  // stay.
  handled = true;
  ShowWindow(false, false);
  return 0;
}

}  // namespace inspection
