// The live page's cells to play in: the cell a device opened from a list
// plays in, selection, the first free cell, the controller's open lists,
// resuming the plays a split change hid and the cells kept while parked.
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include "base/stores/poll_store.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"

// Picks the cell for a newly opened device from the states alone, without touching the page. A
// negative index means refusal, and only then is the second member a text key. A free selected
// cell wins; otherwise the search starts just after it and wraps round. With 4 cells, 2 selected,
// 2 and 3 busy and 0 free, it looks at 3, then 0, and returns 0.
CellChoice ChooseCellForDevice(int splitCells, int selected, const std::vector<int>& states) {
  const auto stateOf = [&](int index) { return index >= 0 && index < static_cast<int>(states.size()) ? states[index] : 0; };
  // A single cell has no alternative, so whatever plays there is replaced, except a group tour,
  // which is refused.
  if (splitCells == 1) {
    if (stateOf(selected) == em_GroupTour) return {-1, "STRING_SEL_GROUP_POLL_TIP_VEP"};
    return {selected, nullptr};
  }
  // Grids of other sizes are not searched; the selected cell is taken as it is, busy or not.
  if (splitCells != 4 && splitCells != 9 && splitCells != 16 && splitCells != 25) return {selected, nullptr};
  const int count = splitCells;
  // The selection may lie outside a smaller grid: cell 7 selected in a grid of 4 falls back to
  // cell 0.
  if (selected < 0 || selected >= count) selected = 0;
  if (stateOf(selected) == em_NoPlay) return {selected, nullptr};
  for (int k = 0; k < count; ++k) {
    const int index = (selected + 1 + k) % count;
    if (stateOf(index) == em_NoPlay) return {index, nullptr};
  }
  // No free cell: while any cell shows live video the selected cell is
  // replaced, whatever it shows.
  for (int k = 0; k < count; ++k) {
    if (stateOf(k) == em_RVC) return {selected, nullptr};
  }
  return {-1, count <= 9 ? "STRING_SWITCH_WND_VEP" : "STRING_NO_VAIL_WND_VEP"};
}

namespace {

// Names the cell after the camera asked for, before the player has any
// record of the play: a play that waits for its token (the service down)
// says which camera waits, not the one the cell showed before or none.
void NameAskedCamera(CVideoWndUI* cell, const SdkChannelInfo& channel) {
  // An empty alias leaves the shown name alone, so a camera without one does not blank the cell.
  const std::string alias = vexbase::FieldText(channel.achAlias);
  if (cell && !alias.empty()) cell->shownAlias = vexbase::Utf8ToWide(alias);
}

// Looks the channel up by serial and names the cell only if the device module knows it; a nonzero
// result means found.
void NameAskedCamera(CVideoWndUI* cell, const char* serial) {
  HubletDevice* device = GetDevicePtr();
  SdkChannelInfo channel{};
  if (device && serial && device->GetDeviceInfoBySn(serial, &channel) != 0) NameAskedCamera(cell, channel);
}

}  // namespace

// Keeps the cell's own mark, the page's two fields and the controller's window in step. The page's
// buttons act on the controller's window, so selection has to go through here. The old cell's
// speaker is switched off at once; for the new one only a delayed timer is started.
void CVideoPage::SelectCell(CVideoWndUI* cell) {
  if (!cell) return;
  HubletQzSdk* player = GetQzSdkPtr();
  if (selected_ && selected_ != cell) {
    selected_->SetSelected(false);
    if (player) player->NotifySpeakerState(selected_->GetHWND(), 0);
  }
  cell->SetSelected(true);
  selected_ = cell;
  selectedIndex_ = cell->gridIndex;
  VideoPlayController::GetInstance()->SetSelectedWnd(cell->GetHWND());
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerSpeaker, kSpeakerDelayMs);
}

void CVideoPage::PlayInCell(const char* deviceSn, int index) {
  CVideoWndUI* cell = Cell(index);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player || !deviceSn) return;
  SelectCell(cell);
  // Loading and name come before the play request, so the cell already shows what it waits for if
  // the player is slow to answer.
  cell->StartLoading();
  NameAskedCamera(cell, deviceSn);
  player->StartPlayWindow(deviceSn, cell->GetHWND(), em_RVC, 0, 0);
}

// Walks the cells with a cursor that outlives the call, so a list gets a new cell each time even
// if the previous play has not registered yet. With 0 and 1 busy and 2 free it returns 2 and
// continues at 3. When no free cell is left, the last cell is selected although busy, so the
// caller has to check its state.
HWND CVideoPage::SelectFreeCell(bool continueScan) {
  if (!continueScan) freeScan_ = 0;
  if (freeScan_ >= kCells) return nullptr;
  CVideoWndUI* taken = nullptr;
  while (freeScan_ < kCells) {
    CVideoWndUI* cell = Cell(freeScan_++);
    taken = cell;
    if (cell && CellState(cell) == em_NoPlay) break;
  }
  if (!taken) return nullptr;
  SelectCell(taken);
  return taken->GetHWND();
}

LRESULT CVideoPage::OnPlayRequest(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* record = reinterpret_cast<const SdkChannelInfo*>(wParam);
  if (!record) return 0;
  handled = true;
  // lParam is optional: without it, or pointing to 0, the device plays in the selected cell and
  // replaces what is there. A nonzero value asks for the search.
  const bool searchCell = lParam && *reinterpret_cast<const int32_t*>(lParam) != 0;
  int index = selected_ ? selected_->gridIndex : 0;
  if (searchCell) {
    std::vector<int> states;
    for (int i = 0; i < kCells; ++i) states.push_back(CellState(Cell(i)));
    // An expanded cell is treated as a grid of one, so the device opens in the cell the user sees
    // and not in a hidden free one.
    const CellChoice choice = ChooseCellForDevice(expanded_ ? 1 : CurrentSplitCells(), index, states);
    if (choice.index < 0) {
      ShowPageNotice(choice.refusal);
      return 0;
    }
    index = choice.index;
  }
  CVideoWndUI* cell = Cell(index);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!cell || !player) return 0;
  SelectCell(cell);
  VideoPlayController::GetInstance()->ChooseRateType(record->achSerial, 0);
  cell->StartLoading();
  NameAskedCamera(cell, record->achSerial);
  player->StartPlayWindow(record->achSerial, cell->GetHWND(), em_RVC, 0, 0);
  return 0;
}

LRESULT CVideoPage::OnOpenList(WPARAM, LPARAM lParam, bool& handled) {
  const auto* request = reinterpret_cast<const OpenListRequest*>(lParam);
  if (!request) return 0;
  handled = true;
  // A list is refused as a whole while this tour type is set, before any cell is selected.
  if (PollGroupStore::GetInstance()->tourType == 2) {
    ShowPageNotice("STRING_GROUP_POLL_TIP_VCP");
    return 0;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player) return 0;
  // Counted before the loop, as the plays started below would otherwise be counted twice in the
  // grid size at the end.
  const int playingBefore = player->GetPlayWndCount();
  const int entries = static_cast<int>(request->serials.size());
  VideoPlayController* controller = VideoPlayController::GetInstance();
  for (int i = 0; i < entries; ++i) {
    const std::string& serial = request->serials[i];
    controller->ChooseRateType(serial.c_str(), entries);
    // Only the first entry restarts the scan; later ones go on from the cursor.
    HWND window = SelectFreeCell(i > 0);
    // The list stops where the grid has no free cell left: a busy cell's
    // video is never replaced by a list.
    if (!window || CellState(selected_) != em_NoPlay) break;
    if (selected_) selected_->StartLoading();
    SdkChannelInfo record{};
    const bool known = device && device->GetDeviceInfoBySn(serial.c_str(), &record) != 0;
    if (known) NameAskedCamera(selected_, record);
    player->StartPlayWindow(serial.c_str(), window, em_RVC, 0, 0);
    // Position bindings are requested only for short lists: 9 entries ask for them, 10 do not.
    if (entries < 10 && known) device->RequestPosBind(record.nStoreId);
  }
  // The grid only grows here: with 4 cells, 3 already playing and 3 entries, 6 are needed and the
  // layout is refitted; with 1 playing, 4 fit and it stays.
  if (controller->gridRows * controller->gridColumns < entries + playingBefore) FitLayout(entries + playingBefore);
  return 0;
}

void CVideoPage::ResumePlays() {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  if (m_pPaintManager && layout_) m_pPaintManager->SetTimer(layout_, kTimerPark, kParkDelayMs);
  // Parking is held off while plays are being brought back; MarkVisibleCells allows it again.
  controller->SetParkAllowed(false);
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player || !device) return;
  std::vector<PlayWndInfo> resume;
  player->GetResumeWndList(&resume);
  const int visible = controller->gridRows * controller->gridColumns;
  for (int i = 0; i < visible && i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    if (!cell || !cell->IsVisible() || CellState(cell) != em_NoPlay) continue;
    for (const PlayWndInfo& entry : resume) {
      // A play returns only to the very cell it was hidden from, matched by window handle, and
      // only if it was live video.
      if (entry.emState != em_RVC || VexHandleFromValue(entry.hWnd) != cell->GetHWND()) continue;
      if (!device->IsDeviceOnlineBySn(entry.achDeviceSn)) continue;
      PlayWndInfo shown{};
      player->GetChannelPlayState(entry.nStoreId, entry.nDeviceAutoId, entry.nChannelIndex, &shown);
      // Skips a channel that already plays in some window, so the same camera is not opened twice.
      if (shown.emState != em_NoPlay) continue;
      const HWND window = cell->GetHWND();
      // Taken off the player's list before the play starts, so a later resume does not start it
      // again. The loop runs over a local copy, which this removal does not change.
      player->RemoveResumeWnd(&window);
      PlayInCell(entry.achDeviceSn, i);
      break;
    }
  }
}

void CVideoPage::MarkVisibleCells() {
  VideoPlayController* controller = VideoPlayController::GetInstance();
  std::vector<int32_t> marks;
  for (int i = 0; i < kCells; ++i) {
    CVideoWndUI* cell = Cell(i);
    marks.push_back(cell && cell->IsVisible() ? 1 : 0);
  }
  // The marks are stored before parking is allowed and the command is pushed, so whoever handles
  // the command finds the current ones. There is one mark per cell, in cell order, with missing
  // cells marked 0.
  controller->keepMarks = marks;
  controller->SetParkAllowed(true);
  controller->PushCommand({kVideoCmdParkIdle, nullptr, 0});
}
