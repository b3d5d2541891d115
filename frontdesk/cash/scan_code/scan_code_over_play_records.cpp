// The scan-code playback dialog's records: the goods list and the devices
// handed over by the page, the record a cell plays and the one after it,
// the player's notifications for the cells, and seeks on a timeline.
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>

#include <algorithm>
#include <string>

#include "cash/scan_code/scan_code_over_play_dlg.h"
#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "cash/scan_code/scan_wnd_ui.h"
#include "base/helpers/local_now.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Text colours for a device's button: MarkDeviceButton sets the first while that device plays in a
// cell and the second once it has closed.
constexpr DWORD kScanDevicePlayingColour = 0xFFF5912F;
constexpr DWORD kScanDeviceIdleColour = 0xFF525252;
// Half a day in seconds. UpdateCell starts its local history query this far before the timeline's
// centre, so a centre of 1700000000 queries from 1699956800.
constexpr int64_t kScanRecordQueryBack = 43200;
// One day in seconds, the length of the range OnScanDetail asks for, counted from the scan itself
// and not from midnight.
constexpr int64_t kScanListSpan = 86400;
constexpr int kScanListCount = 500;

uint32_t ScanPlayNow() { return static_cast<uint32_t>(ClockNowSeconds()); }

const PlayWndInfo* ScanPlayRecordOf(WPARAM wParam) { return reinterpret_cast<const PlayWndInfo*>(wParam); }

// The player's record of a window named by its key.
PlayWndInfo ScanPlayStateOf(WPARAM key) {
  // Zeroed first, so that without a player the callers still get a defined record.
  PlayWndInfo record{};
  const HWND window = VexHandleFromValue(static_cast<uint32_t>(key));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  // Written after the query, so the record names the asked window whatever the player filled in;
  // UpdateCell finds its cell by this value.
  record.hWnd = VexHandleValue(window);
  return record;
}

}  // namespace

// Returns -1 for a null cell. Without that check a null argument would match a slot of cells_ that
// has not been filled.
int CScanCodeOverPlayDlg::IndexOf(const CScanWndUI* cell) const {
  for (int i = 0; i < kScanPlayCellCount; ++i) {
    if (cell && cells_[static_cast<size_t>(i)] == cell) return i;
  }
  return -1;
}

// Common path for starting a goods record on a cell, used for the first record, a device button
// and the move to the next record. A null or foreign cell is ignored, so callers may pass
// ChooseCell's result unchecked.
void CScanCodeOverPlayDlg::StartRecordOnCell(CScanWndUI* cell, const ScanCodeRecord& record, int deviceAutoId,
                                             int channelId) {
  const int index = IndexOf(cell);
  if (index < 0) return;
  // Playback begins ahead of the scan: one made at second 1000 starts at 990. PlayNextRecord adds
  // the same lead back to recognise the record, so both must use the same constant.
  const int64_t from = scancode::ScanCreateSeconds(record) - kScanPlayLeadSeconds;
  if (CScanScaleUI* scale = cell->scale) {
    scale->BindVideoWindow(cell->GetHWND());
    // The timeline shares the list and does not copy it, so records_ must not be edited in place
    // while a timeline may still read it.
    scale->SetGoodsList(records_);
  }
  if (HubletQzSdk* player = GetQzSdkPtr())
    player->StartPlayBack_ScanCode(scancode::LeadingNumber(record.store_id), deviceAutoId, channelId, cell->GetHWND(),
                                   from);
  cellRecords_[static_cast<size_t>(index)] = record;
  cell->SetTipsEnabled(overlayInfo_ != 0);
  if (CScanScaleUI* scale = cell->scale) {
    // A record whose scan time is 10 or less gives a start of zero or below, which would wrap to a
    // huge unsigned value; the timeline shows the current time instead.
    scale->SetDayTime(from > 0 ? static_cast<uint32_t>(from) : ScanPlayNow());
    scale->Invalidate();
  }
}

// Takes over a new day. The cells are stopped before the list is replaced, and a fresh vector is
// made, so a timeline still holding the previous list keeps a valid one.
void CScanCodeOverPlayDlg::SetScanData(const std::vector<ScanCodeRecord>& records, const SdkScanStoreItem& store) {
  StopAll();
  records_ = std::make_shared<std::vector<ScanCodeRecord>>(records);
  // The service lists the day newest first; the dialog plays from the scan
  // the range starts at and moves on in time.
  std::stable_sort(records_->begin(), records_->end(), [](const ScanCodeRecord& a, const ScanCodeRecord& b) {
    // Ascending by scan second. The sort is stable, so scans of the same second keep the order
    // they were handed over in.
    return scancode::ScanCreateSeconds(a) < scancode::ScanCreateSeconds(b);
  });
  storeName_ = Utf8ToCString(store.store_name.c_str());
  ShowTitle();
  if (DirectUICore::CControlUI* label = FindControl(L"LbStoreName")) label->SetText(storeName_);
  if (DirectUICore::CControlUI* count = FindControl(L"LbOverlayNum")) count->SetText(Utf8ToCString(store.count.c_str()));
  // Goods and devices may arrive in either order. Goods first: devicesFresh_ is false, so the
  // start waits for FillDevices. Devices first: it is true, so playback starts below. Clearing the
  // flag makes each device list serve one goods list only.
  startPending_ = !devicesFresh_;
  devicesFresh_ = false;
  if (!startPending_) StartFirstRecord();
}

void CScanCodeOverPlayDlg::ShowTitle() {
  if (DirectUICore::CControlUI* title = FindControl(L"lbTitleName"))
    title->SetText(storeName_ + L"-" + LangText("STRING_CASH_OVERLAY_VIDEO"));
}

void CScanCodeOverPlayDlg::OnLanguageChange() {
  DirectUICore::CAppWindow::OnLanguageChange();
  // Until a store has been set there is no name to show, and the title would begin with a bare
  // dash.
  if (!storeName_.empty()) ShowTitle();
}

// Starts the day's earliest scan on the store's cameras. A single device gets the one-cell screen;
// any other number, including none, gets four cells, with the first four devices all playing that
// same scan from different cameras. With six devices, the last two wait for their buttons to be
// clicked.
void CScanCodeOverPlayDlg::StartFirstRecord() {
  const auto deviceNumber = [](const OptionItem& device, bool channel) {
    return scancode::LeadingNumber(channel ? device.channel_id : device.device_auto_id);
  };
  if (devices_.size() == 1) {
    OneScreen();
    if (records_->empty()) return;
    StartRecordOnCell(ChooseCell(), records_->front(), deviceNumber(devices_[0], false), deviceNumber(devices_[0], true));
    return;
  }
  FourScreen();
  for (size_t i = 0; i < devices_.size() && i < static_cast<size_t>(kScanPlayCellCount); ++i) {
    if (records_->empty()) return;
    CScanWndUI* cell = cells_[i];
    // A cell that already has a playback is left alone, and the device at that position is then
    // not started here.
    if (!cell || HasPlayRecord(cell)) continue;
    SelectCell(static_cast<int>(i));
    StartRecordOnCell(cell, records_->front(), deviceNumber(devices_[i], false), deviceNumber(devices_[i], true));
  }
}

// Replaces the device list and its buttons together, since each button refers to its device by
// position. Without a container the list is still stored and a waiting goods list still starts.
void CScanCodeOverPlayDlg::FillDevices(const std::vector<OptionItem>& devices) {
  devices_ = devices;
  if (deviceContainer_) {
    deviceContainer_->RemoveAll();
    auto* tiles = new DirectUICore::CTileLayoutUI();
    // MarkDeviceButton looks the tiles up by this name.
    tiles->SetName(L"DeviceLayout");
    tiles->ApplyAttributeList(
        L"columns=\"6\" childpadding=\"15\" padding=\"15,0,0,0\" bkcolor=\"#FFFFFFFF\" vscrollbar=\"true\"");
    for (size_t i = 0; i < devices_.size(); ++i) {
      auto* button = new DirectUICore::CButtonUI();
      button->ApplyAttributeList(L"width=\"125\" height=\"60\" align=\"center\" bordersize=\"1\" "
                                 L"bordercolor=\"#FFF3F3F3\" bkcolor=\"#FFF8F7F7\" endellipsis=\"true\"");
      const std::wstring name = Utf8ToCString(devices_[i].device_name.c_str());
      button->SetText(name);
      button->SetToolTip(name);
      button->SetUserData(L"DeviceName");
      // The tag is the index into devices_, read back by OnDeviceButton and MarkDeviceButton.
      button->SetTag(i);
      tiles->Add(button);
    }
    deviceContainer_->Add(tiles);
  }
  // Comes after the buttons are built, so they exist by the time the player's notifications
  // recolour them.
  if (startPending_) {
    startPending_ = false;
    StartFirstRecord();
  } else {
    devicesFresh_ = true;
  }
}

void CScanCodeOverPlayDlg::OnDeviceButton(DirectUICore::CControlUI* button) {
  const size_t index = static_cast<size_t>(button->GetTag());
  // The store id and the scan to play both come from the first record, so a click does nothing
  // while the goods list is empty.
  if (records_->empty() || index >= devices_.size()) return;
  const ScanCodeRecord& first = records_->front();
  const int deviceAutoId = scancode::LeadingNumber(devices_[index].device_auto_id);
  const int channelId = scancode::LeadingNumber(devices_[index].channel_id);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // A second click on a device that plays back stops it.
  PlayWndInfo playing{};
  player->GetChannelPlayState(scancode::LeadingNumber(first.store_id), deviceAutoId, channelId, &playing);
  if (playing.emState == em_Playback && playing.hWnd != 0) {
    player->StopAlartPlayer(VexHandleFromValue(playing.hWnd));
    return;
  }
  // The cell is chosen only now, because ChooseCell changes the current cell and a click that
  // merely stops a playback should not.
  StartRecordOnCell(ChooseCell(), first, deviceAutoId, channelId);
}

// The timeline that was dragged names its cell by its window number; the
// current cell plays when the number is none of theirs.
void CScanCodeOverPlayDlg::OnSeek(uint32_t t, LPARAM windowNumber) {
  // Valid numbers are 0 to 3; -1 or 4, for example, falls back to the current cell.
  const bool named = windowNumber >= 0 && windowNumber < kScanPlayCellCount;
  CScanWndUI* cell = cells_[static_cast<size_t>(named ? windowNumber : currentIndex_)];
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* devices = GetDevicePtr();
  if (!cell || !cell->scale || !cell->GetHWND() || records_->empty() || !player || !devices) return;
  SdkChannelInfo channel{};
  // The camera is found through the serial UpdateCell stored in the timeline when the playback was
  // loading. A result of 0 ends the seek.
  if (devices->GetDeviceInfoBySn(cell->scale->GetDeviceSn().c_str(), &channel) == 0) return;
  // Plays from exactly the chosen time, without the lead used for records, and leaves the cell's
  // entry in cellRecords_ as it was.
  player->StartPlayBack_ScanCode(scancode::LeadingNumber(records_->front().store_id), channel.nDeviceAutoId,
                                 channel.nChannelId, cell->GetHWND(), t);
}

// Detaches a cell from its finished playback. The timeline object stays with the cell, and
// StartRecordOnCell binds it to the window again.
void CScanCodeOverPlayDlg::ResetCell(CScanWndUI* cell) {
  cell->UpdateTip(false, true);
  if (CScanScaleUI* scale = cell->scale) {
    scale->SetCloudState(-1);
    scale->SetDeviceState(-1);
    scale->BindVideoWindow(nullptr);
    scale->ResetDC();
  }
  SetSerialOfWindow(cell->GetHWND(), std::string());
  cell->Invalidate();
}

void CScanCodeOverPlayDlg::MarkDeviceButton(const PlayWndInfo& record, bool playing) {
  auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"DeviceLayout"));
  if (!tiles) return;
  for (int i = 0; i < tiles->GetCount(); ++i) {
    auto* button = dynamic_cast<DirectUICore::CButtonUI*>(tiles->GetItemAt(i));
    // An item that is not a button gets an index past the end, so the next check skips it.
    const size_t index = button ? static_cast<size_t>(button->GetTag()) : devices_.size();
    if (index >= devices_.size()) continue;
    // Both numbers must match, so that another channel of the same device is not coloured too.
    if (scancode::LeadingNumber(devices_[index].device_auto_id) != record.nDeviceAutoId ||
        scancode::LeadingNumber(devices_[index].channel_id) != record.nChannelIndex)
      continue;
    button->SetTextColor(playing ? kScanDevicePlayingColour : kScanDeviceIdleColour);
  }
}

// Every player notification that changes a cell's state passes through here, with `kind` naming
// the new state. Records for windows that are not among the cells are ignored. A quiet close
// recolours the device button but does not reset the cell.
void CScanCodeOverPlayDlg::UpdateCell(const PlayWndInfo& record, int kind) {
  CScanWndUI* cell = CellOf(VexHandleFromValue(record.hWnd));
  if (!cell) return;
  cell->ShowPlayState(record, kind);
  if (kind == kCellClosed || kind == kCellTimedOut) ResetCell(cell);
  if ((kind == kCellReplayLoading || kind == kCellLoading) && cell->scale) {
    const std::string serial = vexbase::FieldText(record.achDeviceSn);
    cell->scale->SetDeviceSn(serial);
    SetSerialOfWindow(cell->GetHWND(), serial);
    // Only kCellLoading moves the timeline to the present; a replay keeps the time
    // StartRecordOnCell gave it. This precedes reading the centre, which the history query is
    // based on.
    if (kind == kCellLoading) cell->scale->SetDayTime(ScanPlayNow());
    const int64_t t = cell->scale->GetCentreTime();
    if (HubletQzSdk* player = GetQzSdkPtr())
      player->QueryLocalHistory(serial, static_cast<int>(t - kScanRecordQueryBack), 0);
  }
  if (kind == kCellStreamStarting) cell->SetTipRecords(*records_);
  if (kind == kCellStreamStarting || kind == kCellClosed || kind == kCellClosedQuiet)
    MarkDeviceButton(record, kind == kCellStreamStarting);
}

// Finds the finished record by time: a centre of 990 looks for a scan at exactly 1000. If no
// record has that second, nothing further is started.
void CScanCodeOverPlayDlg::PlayNextRecord(const PlayWndInfo& record) {
  CScanWndUI* cell = CellOf(VexHandleFromValue(record.hWnd));
  if (!cell || !cell->scale || records_->empty()) return;
  const int64_t t = int64_t(cell->scale->GetCentreTime()) + kScanPlayLeadSeconds;
  const std::vector<ScanCodeRecord>& records = *records_;
  for (size_t k = 0; k < records.size(); ++k) {
    if (scancode::ScanCreateSeconds(records[k]) != t) continue;
    // Wraps around: after the last of three records (k = 2) comes index 0, and a list of one
    // repeats itself.
    const ScanCodeRecord& next = records[(k + 1) % records.size()];
    // The next record stays on the same cell, device and channel.
    StartRecordOnCell(cell, next, record.nDeviceAutoId, record.nChannelIndex);
    return;
  }
}

LRESULT CScanCodeOverPlayDlg::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (const PlayWndInfo* record = ScanPlayRecordOf(wParam)) UpdateCell(PlayWndInfo(*record), kCellReplayLoading);
  return 0;
}

LRESULT CScanCodeOverPlayDlg::OnOverlayPicture(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

// lParam: 1 the record played to its end, 2 closed quietly, 3 the store's
// viewing limit, else closed.
LRESULT CScanCodeOverPlayDlg::OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const PlayWndInfo* given = ScanPlayRecordOf(wParam);
  if (!given) return 0;
  // Copied, so the work below does not depend on the sender's pointer.
  const PlayWndInfo record = *given;
  // A record that played to its end skips UpdateCell, so the cell is not reset between one record
  // and the next.
  if (lParam == 1) PlayNextRecord(record);
  else UpdateCell(record, PlayFailureState(lParam));
  return 0;
}

// A goods search's answer: that store's goods of the day from the scan,
// and its devices, come back through the page.
LRESULT CScanCodeOverPlayDlg::OnScanDetail(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* record = reinterpret_cast<const ScanCodeRecord*>(lParam);
  HubletMain* main = GetMainPtr();
  if (!result || result->nCode != 0 || !record || !main) return 0;
  const int64_t t = scancode::ScanCreateSeconds(*record);
  const int storeId = scancode::LeadingNumber(record->store_id);
  const std::string start = scancode::LocalScanTime(t);
  const std::string end = scancode::LocalScanTime(t + kScanListSpan);
  // Two separate requests; startPending_ and devicesFresh_ pair their answers, whichever comes
  // first.
  main->ScanGetCommodityList(1, 1, kScanListCount, 0, storeId, start.c_str(), end.c_str(), 0);
  main->ScanCodeGetDeviceList(storeId);
  return 0;
}

LRESULT CScanCodeOverPlayDlg::OnPlayerLoading(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Here wParam is a window key, not a record pointer, so the state is fetched from the player.
  const PlayWndInfo record = ScanPlayStateOf(wParam);
  UpdateCell(record, kCellStreamStarting);
  // Follows UpdateCell, which has just given the cell its tip records.
  if (CScanWndUI* cell = CellOf(VexHandleFromValue(record.hWnd))) cell->UpdateTip(true, false);
  // The pause button reflects the current cell, which need not be the one that began to stream.
  if (CScanWndUI* current = cells_[static_cast<size_t>(currentIndex_)]) UpdatePauseButton(current->GetHWND());
  return 0;
}

LRESULT CScanCodeOverPlayDlg::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (const PlayWndInfo* record = ScanPlayRecordOf(wParam)) UpdateCell(PlayWndInfo(*record), kCellPlayInfo);
  return 0;
}

LRESULT CScanCodeOverPlayDlg::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  UpdateCell(ScanPlayStateOf(wParam), kCellStreamShown);
  return 0;
}

LRESULT CScanCodeOverPlayDlg::OnPauseState(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  UpdatePauseButton(VexHandleFromValue(static_cast<uint32_t>(wParam)));
  return 0;
}
