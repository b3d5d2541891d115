// The playback dialog's trade chain: the store and its camera tiles, the
// trade query of the current camera, playing a trade's clip, the next
// trade, the order search and the play, loop and camera buttons.
#include <apigate/pos_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cash/overlay/cash_camera_tags.h"
#include "cash/overlay/cash_over_play_dlg.h"
#include "cash/overlay/cash_pic_ui.h"
#include "ui/controls/cash_scale_ui.h"
#include "cash/overlay/cash_wnd_ui.h"
#include "video/overlays/dlg_cash_info.h"
#include "video/cells/video_wnd_imp.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/helpers/local_date.h"
#include "base/helpers/local_now.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr uint32_t kPlayDaySeconds = 86400;
// Half a day: a scale centred on 12:00 asks for records from 00:00 on.
constexpr uint32_t kPlayRecordLookBack = 43200;
constexpr size_t kPlayTimelineKeyBytes = 63;
constexpr size_t kPlayPictureKeyBytes = 127;
constexpr size_t kPlaySearchBytes = 31;
constexpr size_t kPlayDeviceIdsChars = 255;

// The limit counts bytes after the conversion, not characters of the wide text.
std::string PlayAnsiKey(const std::wstring& text, size_t limit) {
  std::string key;
  CStringToAnsiString(text, key);
  if (key.size() > limit) key.resize(limit);
  return key;
}

// The text is more than a label: OnPlayClick and OnLoopClick read it back to learn which state the
// button is in, so a state change has to go through here.
void SetPlayButtonLook(DirectUICore::CControlUI* control, const char* textKey, const wchar_t* image) {
  if (!control) return;
  control->SetText(LangKey(textKey));
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(control)) button->SetNormalImage(image);
}


}  // namespace

void CCashOverPlayDlg::ShowTradeLabels() {
  if (DeviceDayMode()) return;
  const std::wstring number = Utf8ToCString(vexbase::FieldText(current_->achTradeNo).c_str());
  if (orderLabel_) {
    orderLabel_->SetText(number);
    orderLabel_->SetToolTip(number);
  }
  if (timeLabel_) timeLabel_->SetText(Utf8ToCString(vexbase::FieldText(current_->achTradeTime).c_str()));
}

void CCashOverPlayDlg::ShowStoreAndCameras() {
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(query_.nStoreId);
  // The query's caller values name the current camera, so OnCameraClick must change them before it
  // calls this method.
  CDeviceItem* device = store ? OrgTreeCache::GetInstance()->FindStoreDevice(query_.nStoreId, QueryDeviceId(query_),
                                                                            QueryChannelId(query_))
                              : nullptr;
  std::wstring storeAndCamera;
  if (device) {
    // From here on the scale's serial is the current camera for the whole chain: the record query,
    // the clip request, the picture name and the mark on the tiles all read it from the scale.
    if (scale_) scale_->SetDeviceSn(PlayAnsiKey(device->serial, kPlayTimelineKeyBytes));
    storeAndCamera = store->name + L" - " + device->name;
  }
  ShowTitle(storeAndCamera);
  if (store) {
    if (DirectUICore::CControlUI* label = FindControl(L"LbStoreName")) label->SetText(store->name);
  }
  if (DeviceDayMode()) {
    if (DirectUICore::CControlUI* count = FindControl(L"LbCashNum")) count->SetText(std::to_wstring(query_.nCallerValue));
    // This method runs again on each camera switch, and without the clearing the tiles would pile
    // up.
    if (cameraRow_) cameraRow_->RemoveAll();
    std::vector<std::pair<int, int>> cameras;
    if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachineIds(query_.nStoreId, &cameras, 0);
    if (cameras.empty()) return;  // the scale keeps its time
    for (const auto& [deviceId, channelId] : cameras) {
      // A camera that the organisation cache does not hold gets no tile.
      if (CDeviceItem* camera = OrgTreeCache::GetInstance()->FindStoreDevice(query_.nStoreId, deviceId, channelId))
        AddCameraTile(*camera);
    }
  }
  // 0 gives today's midnight.
  if (scale_) scale_->SetDayTime(static_cast<uint32_t>(QueryTime(query_)));
}

// The button carries store, device id and channel, never the entry: the
// entry is looked up again on a click, so a device-list reload in between
// leaves nothing dangling.
void CCashOverPlayDlg::AddCameraTile(const CDeviceItem& device) {
  if (!cameraRow_) return;
  // The tile layout is read by name until a tile has been made from it; later tiles reuse what the
  // builder holds. The flag is set only after a success, so a failed first read is tried again for
  // the next tile.
  DirectUICore::CControlUI* tile = tileLayoutRead_ ? tileBuilder_.Create(this, &pm_, cameraRow_)
                                                   : tileBuilder_.Create(kCameraTileLayout, this, &pm_, cameraRow_);
  if (!tile) return;
  tileLayoutRead_ = true;
  if (auto* picture = dynamic_cast<CCashPicUI*>(pm_.FindSubControlByName(tile, L"CashPlayPic")))
    picture->SetPicture(PlayAnsiKey(device.serial, kPlayPictureKeyBytes));
  if (DirectUICore::CControlUI* name = pm_.FindSubControlByName(tile, L"LbCashPlayDevice")) {
    name->SetText(device.name);
    name->SetToolTip(device.name);
  }
  if (DirectUICore::CControlUI* button = pm_.FindSubControlByName(tile, L"LookCashVideo")) {
    SetCashCameraTags(button, device.storeId, device.deviceId, device.channelId);
  }
}

void CCashOverPlayDlg::EnableQueryControls(bool on) {
  for (DirectUICore::CControlUI* control : {searchEdit_, searchButton_, playButton_, loopButton_})
    if (control) control->SetEnabled(on);
}

// Asks for the first page of trades in the 24 hours from the scale's centre time, for the POS
// machines bound to the current camera. The answer comes back through OnTradesReady. `keep` is 0
// for a fresh list, at opening and on a camera switch, and 1 when the scale was moved or the chain
// ran out of trades and the new range is added.
void CCashOverPlayDlg::QueryTrades(int keep) {
  // The controls stay off while the answer is awaited; OnTradesReady turns them on again.
  EnableQueryControls(false);
  const uint32_t t = scale_ ? scale_->GetCentreTime() : 0;
  const LocalSystemTime from = LocalTimeAt(t);
  const LocalSystemTime to = LocalTimeAt(t + kPlayDaySeconds);
  vexbase::CopyToField(LocalDayTimeText(from, from.wHour, from.wMinute, from.wSecond), query_.achStartTime,
                       sizeof(query_.achStartTime));
  vexbase::CopyToField(LocalDayTimeText(to, to.wHour, to.wMinute, to.wSecond), query_.achEndTime,
                       sizeof(query_.achEndTime));
  // The cell's window is the key of the query, and the trades are later fetched by that same
  // window.
  query_.nKey = static_cast<int32_t>(VexHandleValue(cell_ ? cell_->GetHWND() : nullptr));
  query_.nMode = 2;
  query_.nPage = 1;
  query_.nCount = kTradePageSize;
  query_.anCallerValues[3] = keep;
  std::vector<PosBindInfo> bindings;
  if (HubletDevice* devices = GetDevicePtr()) devices->GetPosMachines(query_.nStoreId, &bindings, 0, false);
  std::vector<int32_t> machines;
  for (const PosBindInfo& binding : bindings) {
    if (binding.nCameraDeviceId != QueryDeviceId(query_) || binding.nChannelId != QueryChannelId(query_)) continue;
    // One POS machine can appear in several bindings, and its id is to be sent once.
    if (std::find(machines.begin(), machines.end(), binding.nPosDeviceId) == machines.end())
      machines.push_back(binding.nPosDeviceId);
  }
  // With no machine bound there is nothing to query: the user is told, the store's bindings are
  // requested, and no trade query is sent.
  if (machines.empty()) {
    AppContext* context = GetAppContext();
    ShowNotifyMsg(LangText("STRING_NO_BIND_DEV_MRP"), context ? context->hMainWnd : nullptr, 0, 0);
    if (HubletDevice* devices = GetDevicePtr()) devices->RequestPosBind(query_.nStoreId);
    return;
  }
  std::string joined;
  for (const int32_t id : machines) {
    const std::string next = (joined.empty() ? "" : ",") + std::to_string(id);
    // The comma counts towards the limit. With ids of 7 digits the first takes 7 characters and
    // each later one 8, so 32 ids fill exactly 255 and the 33rd ends the loop.
    if (joined.size() + next.size() > kPlayDeviceIdsChars) break;  // a whole number or none
    joined += next;
  }
  vexbase::CopyToField(joined, query_.achDeviceIds, sizeof(query_.achDeviceIds));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetTradeList(&query_, nullptr);
}

void CCashOverPlayDlg::QueryDeviceRecords(uint32_t t) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !scale_) return;
  player->QueryLocalHistory(scale_->GetDeviceSn(), static_cast<int>(t - kPlayRecordLookBack), 0);
}

// Plays the clip of a trade made at `s`: with an advance of 10, a trade at 1000 starts at 990 and
// runs for displaySeconds_. The subtraction is done on signed values.
void CCashOverPlayDlg::PlayTradeAt(uint32_t s) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !scale_ || !cell_) return;
  player->SendPosTradePlayLimit(scale_->GetDeviceSn().c_str(), cell_->GetHWND(), static_cast<int>(s) - advanceSeconds_,
                                displaySeconds_);
}

// A start of 0 gives today's midnight.
void CCashOverPlayDlg::MoveScaleTo(uint32_t s) {
  if (!scale_) return;
  // This keeps the rule the chain counts on: the scale stands the advance before the trade being
  // played, so adding the advance to its centre time gives that trade's time again.
  scale_->SetDayTime(s - static_cast<uint32_t>(advanceSeconds_));
  // Read back from the scale rather than computed, so the selection matches the time the scale
  // really took.
  scale_->selectedTradeStart = scale_->GetCentreTime();
  scale_->ResetDC();
}

// Takes the outcome of a trade query: 1 starts playing from the list, 0 only turns the controls
// on, and 2 or more only takes the playing mark off the camera tiles.
void CCashOverPlayDlg::OnTradesReady(WPARAM wParam) {
  if (wParam >= 2) {
    MarkCameraButtons(false);
    return;
  }
  EnableQueryControls(true);
  if (wParam != 1) return;
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr(); player && cell_) player->GetWindowTrades(cell_->GetHWND(), &trades);
  if (trades.empty()) return;
  const uint32_t scaleTime = scale_ ? scale_->GetCentreTime() : 0;
  // In device-day mode the advance is added back, which gives the time of the trade last played;
  // in trade mode the search starts from the scale's time itself.
  const uint32_t target = DeviceDayMode() ? scaleTime + static_cast<uint32_t>(advanceSeconds_) : scaleTime;
  uint32_t s = target;
  // Picks the first listed trade later than the target, which is the next one only while the list
  // is in time order. With target 1000 and trades at 990, 1000 and 1030, the one at 1000 is noted,
  // then 1030 replaces it and s becomes 1030. Without the last, the trade at 1000 stays and s
  // remains 1000. If none fits, current_ is left as it was and the clip starts from the target.
  for (const TradeInfo& trade : trades) {
    const uint32_t t = CashTradeSeconds(trade);
    if (t == target) *current_ = trade;
    if (t <= target) continue;
    *current_ = trade;
    s = t;
    break;
  }
  ShowTradeLabels();
  PlayTradeAt(s);
  MoveScaleTo(s);
  MarkCameraButtons(true);
}

// Moves the chain on by one clip, from the trades already fetched if one is left, else by a new
// query whose answer restarts the chain in OnTradesReady.
void CCashOverPlayDlg::PlayNextTrade() {
  std::vector<TradeInfo> trades;
  if (HubletQzSdk* player = GetQzSdkPtr(); player && cell_) player->GetWindowTrades(cell_->GetHWND(), &trades);
  const uint32_t scaleTime = scale_ ? scale_->GetCentreTime() : 0;
  // With the scale where MoveScaleTo left it, a trade at 1000 with an advance of 10 has it at 990.
  // Looping makes the target 1000, so the same trade is found again; otherwise it is 1001 and that
  // trade is passed over.
  const uint32_t target = scaleTime + static_cast<uint32_t>(advanceSeconds_) + (Looping() ? 0 : 1);
  for (const TradeInfo& trade : trades) {
    const uint32_t t = CashTradeSeconds(trade);
    if (t < target) continue;
    *current_ = trade;
    ShowTradeLabels();
    PlayTradeAt(t);
    MoveScaleTo(t);
    MarkCameraButtons(true);
    return;
  }
  // The new range starts at the scale's present time, and 1 asks for its trades to be added to the
  // list.
  QueryTrades(1);
  QueryDeviceRecords(scaleTime);
}

void CCashOverPlayDlg::OnPlayStopped(const PlayWndInfo& record, int kind) {
  // Kind 1 counts as the end of a clip, whatever the record holds. Kinds 2 and 3 change only what
  // the cell shows, and any other kind also clears the scale's play state.
  if (kind == 1) {
    PlayNextTrade();
  } else if (kind == 2 || kind == 3) {
    if (IsCellRecord(record)) cell_->ShowPlayState(record, kind == 2 ? kCellClosedQuiet : kCellViewLimit);
  } else if (IsCellRecord(record)) {
    cell_->ShowPlayState(record, kCellClosed);
    if (scale_) {
      scale_->SetCloudState(playback::CReplayScaleUI::kUnknown);
      scale_->SetDeviceState(playback::CReplayScaleUI::kUnknown);
      scale_->tradeWindow = nullptr;
      scale_->ResetDC();
    }
    cell_->Invalidate();
  }
  if (!DeviceDayMode() || !playButton_) return;
  // The button goes back to its pause look, so the next click on it pauses.
  SetPlayButtonLook(playButton_, "STRING_PAUSE_MD", L"file='CASH_DISABLE.png'");
}

void CCashOverPlayDlg::OnClipEnd() {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletCfg* config = GetConfigPtr();
  if (player && config && cell_ && scale_) {
    const std::string path = config->GetPlayPicPath() + CCashPicUI::PictureFileName(scale_->GetDeviceSn());
    // The picture has to be taken before PlayNextTrade, which may put another clip into the same
    // cell.
    player->GetScreenShot(cell_->GetHWND(), path.c_str(), true);
  }
  PlayNextTrade();
}

// Resets every tile's button first and then marks the one of the camera on the scale, so a single
// call also clears the mark of the camera played before.
void CCashOverPlayDlg::MarkCameraButtons(bool playing) {
  if (!cameraRow_) return;
  const std::string playingKey = scale_ ? scale_->GetDeviceSn() : std::string();
  for (int i = 0; i < cameraRow_->GetCount(); ++i) {
    auto* tile = dynamic_cast<DirectUICore::CContainerUI*>(cameraRow_->GetItemAt(i));
    // The button is found by position, as the tile's third child, so the tile layout must keep the
    // order picture, name, button.
    if (!tile || tile->GetCount() < 3) continue;
    DirectUICore::CControlUI* button = tile->GetItemAt(2);
    button->SetText(LangText("STRING_OVERLAY_LOOK_VIDEO_SY"));
    button->SetEnabled(true);
    if (!playing) continue;
    const CDeviceItem* device = CashCameraOfTags(button);
    // The serial on the scale was cut to 63 bytes, so this one is cut the same way; a longer
    // serial left whole would never match.
    if (!device || PlayAnsiKey(device->serial, kPlayTimelineKeyBytes) != playingKey) continue;
    button->SetEnabled(false);
    button->SetText(LangText("STRING_OVERLAY_PLAYING_SY"));
  }
}

void CCashOverPlayDlg::OnCameraClick(DirectUICore::TNotifyUI& msg) {
  const CDeviceItem* device = CashCameraOfTags(msg.sender);
  if (!device) return;
  if (scale_) scale_->SetDeviceSn(PlayAnsiKey(device->serial, kPlayTimelineKeyBytes));
  query_.anCallerValues[0] = device->deviceId;
  query_.anCallerValues[1] = device->channelId;
  // Also puts the scale back to the query's start time when the store has cameras to show, so the
  // new camera starts from there.
  ShowStoreAndCameras();
  QueryTrades(0);
  QueryDeviceRecords(scale_ ? scale_->GetCentreTime() : 0);
}

void CCashOverPlayDlg::OnPosSearch(DirectUICore::TNotifyUI&) {
  if (!searchEdit_ || !scale_) return;
  const std::wstring text = TrimmedText(searchEdit_);
  // The hint is ordinary text in the edit, so it has to be told apart from something typed.
  if (text.empty() || text == LangText("STRING_CASH_SEARCH_TIP")) return;
  const std::string number = PlayAnsiKey(text, kPlaySearchBytes);
  // FindTrade returns 0 when it finds the order and writes the trade into current_, whose time is
  // then used for the clip and the scale.
  if (scale_->FindTrade(number.c_str(), current_.get()) != 0) {
    ShowNotifyMsg(LangText("STRING_NONE_PLAY_ORDER_VEP"), GetHWND(), 0, 0);
    return;
  }
  const uint32_t t = CashTradeSeconds(*current_);
  PlayTradeAt(t);
  MoveScaleTo(t);
}

void CCashOverPlayDlg::OnSearchFocus(DirectUICore::TNotifyUI&) {
  // Only the hint is cleared; a number typed earlier stays when the edit gets the focus again.
  if (searchEdit_ && TrimmedText(searchEdit_) == LangText("STRING_CASH_SEARCH_TIP")) searchEdit_->SetText(L"");
}

void CCashOverPlayDlg::OnSearchBlur(DirectUICore::TNotifyUI&) {
  if (searchEdit_ && TrimmedText(searchEdit_).empty()) searchEdit_->SetText(LangKey("STRING_CASH_SEARCH_TIP"));
}

void CCashOverPlayDlg::OnPlayClick(DirectUICore::TNotifyUI&) {
  if (!playButton_ || !cell_) return;
  HubletQzSdk* player = GetQzSdkPtr();
  CDlgCashInfo* receipt = cell_->ReceiptWindow();
  // The button names what a click will do, so the pause text means that the video is running.
  if (playButton_->GetText() == LangText("STRING_PAUSE_MD")) {
    // Stops the receipt's scrolling along with the video.
    if (receipt && receipt->HasReceipt())
      receipt->GetPaintManager().KillTimer(receipt->FindControl(L"InfoExpend"), CDlgCashInfo::kScrollTimer);
    if (player) player->SetPausePlay(cell_->GetHWND(), true, 0);
    SetPlayButtonLook(playButton_, "STRING_PLAY_BTD", L"file='CASH_ENABLE.png'");
    return;
  }
  if (receipt) receipt->SetExpend(true);
  if (player) player->SetPausePlay(cell_->GetHWND(), false, 0);
  SetPlayButtonLook(playButton_, "STRING_PAUSE_MD", L"file='CASH_DISABLE.png'");
}

void CCashOverPlayDlg::OnLoopClick(DirectUICore::TNotifyUI&) {
  if (!loopButton_) return;
  // The loop text means that looping is off. The change takes effect when PlayNextTrade next runs;
  // the clip now playing goes on.
  if (loopButton_->GetText() == LangText("STRING_OVERLAY_LOOP_SY")) {
    loop_ = 1;
    SetPlayButtonLook(loopButton_, "STRING_OVERLAY_NOLOOP_SY", L"file='CASH_DISABLE.png'");
  } else {
    loop_ = 0;
    SetPlayButtonLook(loopButton_, "STRING_OVERLAY_LOOP_SY", L"file='CASH_ENABLE.png'");
  }
}
