// The playback cell's floating windows (receipt, today's flow, heat areas)
// and its answers to record-list queries, which tell the timeline which
// record sources have records now.
#include <apigate/cash_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>


#include "ui/controls/replay_scale_ui.h"
#include "ui/controls/cash_scale_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "video/cells/cell_receipt.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_cell_tools.h"

namespace {

constexpr int kDefaultAdvanceSeconds = 10;

// The timeline's record-list state of source 2 (cloud), 3 (device) or 4
// (the third list).
int ReplaySourceState(const playback::CReplayScaleUI& timeline, int source) {
  // Only 2 to 4 have a state here; any other source reads as kUnknown, and SetReplaySourceState
  // ignores it.
  switch (source) {
    case 2: return timeline.GetCloudState();
    case 3: return timeline.GetDeviceState();
    case 4: return timeline.GetThirdState();
    default: return playback::CReplayScaleUI::kUnknown;
  }
}

void SetReplaySourceState(playback::CReplayScaleUI& timeline, int source, int state) {
  switch (source) {
    case 2: timeline.SetCloudState(state); break;
    case 3: timeline.SetDeviceState(state); break;
    case 4: timeline.SetThirdState(state); break;
    default: break;
  }
}

// The default is filled in before the call, so 10 seconds still holds when GetMainPtr() gives
// nothing.
int ReplayAdvanceSeconds() {
  SdkCashOverlaySetting setting{};
  setting.nAdvanceTime = kDefaultAdvanceSeconds;
  if (HubletMain* main = GetMainPtr()) main->GetCashOverlaySetting(&setting);
  return setting.nAdvanceTime;
}

}  // namespace

// A replacing item empties the queue and sets replaceMode_. Until ReceiptStep shows a receipt or
// StopToEmpty clears the mode, appended items are dropped here and in OnPosData. An open heat area
// refuses both kinds.
void CReplayWndUI::SetOverlayItems(const TradeInfo& item, bool replace) {
  if (HotAreaOpen()) return;
  if (replace) overlayItems_.clear();
  if (!replace && replaceMode_) return;
  replaceMode_ = replace;
  overlayItems_.push_back(std::make_unique<TradeInfo>(item));
}

// Queues a copy, so the caller's record need not outlive the call.
void CReplayWndUI::OnPosData(const TradeInfo* trade) {
  if (!trade || HotAreaOpen() || replaceMode_) return;
  replaceMode_ = false;
  overlayItems_.push_back(std::make_unique<TradeInfo>(*trade));
}

// Runs on the receipt timer and shows at most one queued receipt a step, once the timeline's
// centre time has reached it.
void CReplayWndUI::ReceiptStep() {
  if (HotAreaOpen() || overlayItems_.empty()) return;
  if (!receiptWnd_) {
    receiptWnd_ = std::make_unique<CDlgCashInfo>();
    receiptWnd_->CreatePopup(GetHWND());
  }
  const int64_t playTime = timeline_ ? int64_t(timeline_->GetCentreTime()) : 0;
  // Zero means no due time has been worked out yet; it is then taken from the front item and kept
  // over the following steps.
  if (receiptDueTime_ == 0) receiptDueTime_ = CashTradeSeconds(*overlayItems_.front());
  const int advance = ReplayAdvanceSeconds();
  if (playTime < receiptDueTime_) return;
  // A negative advance delays a replacing item: due at 1000 with an advance of -5, it is held back
  // until the play time is 1005.
  if (replaceMode_ && advance < 0 && playTime < receiptDueTime_ - advance) return;
  replaceMode_ = false;
  receiptShown_ = true;
  receiptDueTime_ = 0;
  receiptWnd_->ShowCashInfo(*overlayItems_.front());
  ShowCashInfo();
  // Erased last, since the receipt window is filled from this item; the next step works out a due
  // time for the new front.
  overlayItems_.erase(overlayItems_.begin());
}

void CReplayWndUI::PauseReceipt(bool paused) {
  if (receiptWnd_) receiptWnd_->PauseScroll(paused);
}

// Also called when the cell moves or is resized, so the floating windows are placed again even if
// no receipt is showing.
void CReplayWndUI::ShowCashInfo() {
  if (!HotAreaOpen() && receiptWnd_)
    receiptWnd_->ShowNoActivate(IsWindowVisible(GetHWND()) && receiptShown_ && receiptWnd_->HasReceipt());
  PlaceFloatingWindows();
}

void CReplayWndUI::PlaceFloatingWindows() {
  RECT cell{};
  GetWindowRect(GetHWND(), &cell);
  if (HotAreaOpen()) {
    // One pixel is left free on each side, so the cell's border stays visible: a cell from 100,100
    // to 500,400 gives 101,101 to 499,399.
    hotAreaDlg_->Place(RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
    ShowCellTool(closeWnd_, false);
    return;
  }
  if (receiptWnd_) PlaceReceiptOverCell(*receiptWnd_, GetHWND());
  CDlgTodayFlow::Place(flowWnd_.get(), GetHWND());
}

// The cell owns the result, and the next call destroys it together with its overlay window. No
// overlay exists yet: Show and Place only store the state and rectangle that SaveAreaPicture uses
// once the first picture arrives.
ReplayHotAreaDialog* CReplayWndUI::OpenHotArea() {
  if (hotAreaDlg_) hotAreaDlg_->Show(false);
  hotAreaDlg_ = std::make_unique<ReplayHotAreaDialog>();
  hotAreaDlg_->open = true;
  hotAreaDlg_->Show(true);
  PlaceFloatingWindows();
  return hotAreaDlg_.get();
}

// The record must be an SdkKeliuDailyInfo, as the cast does not check it.
void CReplayWndUI::OnDrawArea(const void* flowRecord) {
  if (!flowRecord) return;
  if (!CDlgTodayFlow::Ensure(flowWnd_, GetHWND())) return;
  CDlgTodayFlow::SetStoreCount(*static_cast<const SdkKeliuDailyInfo*>(flowRecord), flowWnd_.get());
  const bool progressing = PlayRecord().nPosition != 0;
  if (!HotAreaOpen()) CDlgTodayFlow::Show(flowWnd_.get(), progressing && IsWindowVisible(GetHWND()));
  // Kept even while the cell is hidden or a heat area covers it, so that WM_SHOWWINDOW can bring
  // the flow window back later.
  flowShown_ = progressing;
  if (flowShown_) PlaceFloatingWindows();
}

void CReplayWndUI::SetScaleDeviceSn(const std::string& serial) {
  if (timeline_) timeline_->SetDeviceSn(serial);
}

std::string CReplayWndUI::GetScaleDeviceSn() const { return timeline_ ? timeline_->GetDeviceSn() : std::string(); }

std::string CReplayWndUI::GetPrevScaleDeviceSn() const {
  return timeline_ ? timeline_->GetPrevDeviceSn() : std::string();
}

void CReplayWndUI::SetPrevScaleDeviceSn(const std::string& serial) {
  if (timeline_) timeline_->SetPrevDeviceSn(serial);
}

void CReplayWndUI::OnAudioList(WPARAM wParam) {
  using Scale = playback::CReplayScaleUI;
  // The timeline must exist here; OnRecordList tests it before it calls.
  timeline_->SetAudioState(wParam != 0 ? Scale::kNoRecords : Scale::kHasRecords);
  timeline_->ResetDC();
  // The page takes up a clip the cell plays without.
  if (HWND main = CellMainWindow()) PostMessageW(main, WM_UI_REPLAY_RECORDS_KNOWN, VexHandleValue(GetHWND()), 0);
}

void CReplayWndUI::OnRecordList(WPARAM wParam, int kind) {
  using Scale = playback::CReplayScaleUI;
  if (!timeline_) return;
  if (kind == 0) {
    OnAudioList(wParam);
    return;
  }
  AppContext* context = GetAppContext();
  if (context && context->nReplaySource == 1) {
    // With all sources selected, an answer for 3 counts only if 2 and 4 are both known to be
    // empty. One still unanswered source is enough to keep the no-record notice away.
    bool othersEmpty = true;
    for (int source = 2; source <= 4; ++source) {
      if (source != kind && ReplaySourceState(*timeline_, source) != Scale::kNoRecords) othersEmpty = false;
    }
    const int selected = timeline_->GetSourceMode();
    const bool counts = selected == kind || (selected == Scale::kSourceAll && othersEmpty);
    // A cell that already has a player keeps its look; the ready and no-record pictures are for
    // idle cells.
    const bool noPlayer = PlayRecord().hWnd == 0;
    if (wParam != 0 && counts) {
      if (noPlayer) ShowPlayState(PlayWndInfo{}, kReplayReady);
    } else if (wParam == 0 && counts) {
      timeline_->ResetSegmentStates();
      if (noPlayer) ShowPlayState(PlayWndInfo{}, kReplayNoRecord);
    }
  }
  // The segments decide, not wParam: has[0] to has[2] stand for sources 2 to 4. A source with
  // segments is marked whichever list was answered, but only the answered one may be marked empty,
  // as the others may still be loading.
  bool has[3] = {};
  timeline_->GetSegmentInfo(&has[0], &has[1], &has[2]);
  for (int source = 2; source <= 4; ++source) {
    if (has[source - 2]) {
      SetReplaySourceState(*timeline_, source, Scale::kHasRecords);
    } else if (source == kind) {
      SetReplaySourceState(*timeline_, source, Scale::kNoRecords);
    }
  }
  timeline_->ResetDC();
  // The page stops a player sent to a time the lists do not hold.
  if (HWND main = CellMainWindow()) PostMessageW(main, WM_UI_REPLAY_RECORDS_KNOWN, VexHandleValue(GetHWND()), kind);
}
