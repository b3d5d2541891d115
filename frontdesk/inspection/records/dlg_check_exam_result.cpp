/*
 * Shows finished store events as a growing list of cards in one shared window.
 * OnStoreEventFinished is the way in: it fetches the lazily made instance, creates its native
 * window if there is none, sets the titles, and lets SetResult turn the record into a card row.
 * The rows in the list control are the state that counts, and the count label is worked out from
 * them again after a change. Hiding the window keeps both the object and its native window, so the
 * next event reuses them. The card layout is borrowed from the related-events dialog.
 */
#include "inspection/records/dlg_check_exam_result.h"

#include <apigate/event_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "inspection/records/dlg_check_relate_event.h"
#include "inspection/records/event_card.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace inspection {

namespace {

// An event of this kind gets a judged card even when its score mode is not 1.
constexpr int kPassFailItemType = 6;

std::unique_ptr<CDlgCheckExamResult>& ResultWindowSlot() {
  static std::unique_ptr<CDlgCheckExamResult> window;
  return window;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCheckExamResult, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_END_EVENT_TABLE()

CDlgCheckExamResult::CDlgCheckExamResult() : CAppWindow(L"OnlineCheck/CHECK_EXAM_RESULT_DLG.xml", 255, false) {}

CDlgCheckExamResult* CDlgCheckExamResult::GetInstance() {
  std::unique_ptr<CDlgCheckExamResult>& slot = ResultWindowSlot();
  if (!slot) slot.reset(new CDlgCheckExamResult());
  return slot.get();
}

// The native window goes first, while the object that handles its messages still exists; a missing
// or already destroyed window is skipped. A later GetInstance starts again with a new object.
void CDlgCheckExamResult::DestroyInstance() {
  std::unique_ptr<CDlgCheckExamResult>& slot = ResultWindowSlot();
  if (slot && ::IsWindow(slot->GetHWND())) ::DestroyWindow(slot->GetHWND());
  slot.reset();
}

DirectUICore::CControlUI* CDlgCheckExamResult::CreateControl(LPCWSTR className) { return CreatePictureTile(className); }

void CDlgCheckExamResult::OnStoreEventFinished(bool eventsCreated, const SdkStoreEventInfo* event) {
  CDlgCheckExamResult* window = GetInstance();
  // A hidden window still passes IsWindow, so it is reused with the cards it holds. If creation
  // fails, the event gets no card.
  if (!::IsWindow(window->GetHWND()) && !window->Create(nullptr, L"", WS_POPUP, 0)) return;
  window->SetTitles(eventsCreated);
  // Without a record the window still opens with its new titles, and the cards stay as they were.
  if (event) window->SetResult(*event);
  window->CenterWindow();
  window->ShowWindow(true);
  ::SetWindowPos(window->GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CDlgCheckExamResult::SetTitles(bool eventsCreated) {
  if (DirectUICore::CControlUI* title = FindControl(L"lbTitle")) {
    title->SetText(LangText(eventsCreated ? "STRING_ECS_SUC" : "STRING_ELAV_SUC"));
  }
  if (DirectUICore::CControlUI* message = FindControl(L"lbElavSuc")) {
    message->SetText(LangText(eventsCreated ? "STRING_ECS_SUC_MRP" : "STRING_ELAV_SUC_MRP"));
  }
}

// Copies the record into an EventCardInfo, builds a row from it and appends that row. Earlier rows
// stay, so calling it twice with one event gives two cards.
void CDlgCheckExamResult::SetResult(const SdkStoreEventInfo& event) {
  EventCardInfo card;
  card.eventId = event.carried;
  card.title = vexbase::FieldText(event.description);
  if (!event.pictures.empty()) {
    // The 64-bit picture id is split into low and high halves: 0x0000000500000007 gives 7 in [0]
    // and 5 in [1]. The first picture alone is used.
    card.pictureId[0] = static_cast<int32_t>(event.pictures.front().nPicId);
    card.pictureId[1] = static_cast<int32_t>(event.pictures.front().nPicId >> 32);
    card.pictureLocalPath = vexbase::FieldText(event.pictures.front().achLocalPath);
  }
  SdkStoreInfo store{};
  // The record carries just the store id, so the name is looked up here; on any result but 1 the
  // card's store name is left unset.
  if (HubletMain* main = GetMainPtr(); main && main->GetStoreInfo(event.store_id, &store) == 1) {
    card.storeName = vexbase::FieldText(store.achStoreName);
  }
  char score[64] = {};
  // Two decimals always, so 7.5 becomes "7.50"; snprintf cuts off whatever would not fit the
  // buffer.
  std::snprintf(score, sizeof(score), "%.2f", event.got_score);
  card.scoreText = score;
  card.scoreType = event.score_mode;
  card.itemType = event.event_kind;
  card.timeText = vexbase::FieldText(event.created_at);
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"));
  if (!list) return;
  // The last argument asks for a judged card: score mode 0 with event kind 6 gives true, score
  // mode 0 with another kind gives false.
  DirectUICore::CContainerUI* row = BuildEventCard(cardBuilder_, CDlgCheckRelateEvent::kCardLayout, this, &GetPaintManager(), card,
                                                   card.scoreType == 1 || card.itemType == kPassFailItemType);
  if (!row) return;
  if (auto* picture = dynamic_cast<CDownLoadPicUI*>(row->FindSubControl(L"EventPic"))) {
    picture->SetLocalFile(card.pictureLocalPath);
  }
  // The shared card layout has a tick box for choosing events, which has no use in this window.
  if (DirectUICore::CControlUI* pick = row->FindSubControl(L"CbAsCheckItem")) pick->SetVisible(false);
  list->Add(row);
  ShowCount();
}

int CDlgCheckExamResult::CardCount() const {
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"));
  return list ? list->GetCount() : 0;
}

// Counts the rows afresh instead of keeping a counter, so it has to run after rows are added or
// removed.
void CDlgCheckExamResult::ShowCount() {
  if (DirectUICore::CControlUI* count = FindControl(L"LblEventCount")) count->SetText(std::to_wstring(CardCount()));
}

void CDlgCheckExamResult::OnCloseClick(DirectUICore::TNotifyUI&) {
  // Emptied before hiding, so the next event starts a new list with the count back at its first
  // card.
  if (auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"CkExamEventList"))) list->RemoveAll();
  ShowCount();
  ShowWindow(false, false);
}

LRESULT CDlgCheckExamResult::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The window stays for the next events; closing only hides it.
  handled = true;
  ShowWindow(false, false);
  return 0;
}

}  // namespace inspection
