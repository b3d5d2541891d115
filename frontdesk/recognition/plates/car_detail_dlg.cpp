/*
 * Shows one plate record and plays the recording around its pass time. The order of events is a
 * chain: ShowCarDetail asks for the bound device, OnCarPlay resolves it and asks for its token,
 * OnDeviceToken asks for the record lists and starts a timer, and the timer or a play request
 * triggers FirstSeek once, guarded by firstSeek_. From then on the player's messages drive the
 * look of the video cell and, through FollowPlayback, the timeline's device. Messages about other
 * windows are dropped by IsOwnWindow. Closing stops the player and clears the handles shared
 * through AppContext.
 */
#include "recognition/plates/car_detail_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cwchar>

#include "ui/controls/cash_scale_ui.h"
#include "base/stores/org_tree_cache.h"
#include "playback/scale_time_tip_dlg.h"
#include "recognition/plates/car_detail_ui.h"
#include "recognition/plates/car_license_rows.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr DWORD kCarDetailStyle = 0x80CC0000;
constexpr int kCarDetailZoom = 4;
constexpr uint32_t kCarDetailDeviceLookBack = 43200;
constexpr int kCarDetailCloudSpan = 86400;
constexpr int kCarDetailSourceAll = 1;
constexpr UINT kCarDetailSeekMs = 3000;
// Serials are cut to this many bytes of UTF-8 both when the device is found and when playback
// reports one, so the two stay comparable.
constexpr size_t kCarDetailSerialBytes = 63;

CCarDetailDlg* g_openCarDetail = nullptr;

}  // namespace

UI_BEGIN_EVENT_TABLE(CCarDetailDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnClose)
UI_ON_NOTIFY(L"timer", L"videoWnd", OnSeekTimer)
UI_ON_MESSAGE(WM_UI_CAR_PLAY, OnCarPlay)
UI_ON_MESSAGE(WM_UI_DEVICE_TOKEN, OnDeviceToken)
UI_ON_MESSAGE(WM_UI_PLAY_REQUEST, OnPlayRequest)
UI_ON_MESSAGE(WM_UI_PLAY_STARTED, OnPlayStarted)
UI_ON_MESSAGE(WM_UI_PLAY_START_RESULT, OnPlayStartResult)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADING, OnPlayerLoading)
UI_ON_MESSAGE(WM_UI_NETWORK_DATA_FAILED, OnNetworkDataFailed)
UI_ON_MESSAGE(WM_UI_PLAYER_LOADED, OnPlayerLoaded)
UI_ON_MESSAGE(WM_UI_PLAY_FAILED, OnPlayFailed)
UI_END_EVENT_TABLE()

CCarDetailDlg::CCarDetailDlg(const SdkCheliuRecordInfo& record) : CAppWindow(kLayout), record_(record) {}

// The dialog owns the time tip: its window is destroyed first, then the object.
CCarDetailDlg::~CCarDetailDlg() {
  if (timeTip_) {
    if (::IsWindow(timeTip_->GetHWND())) ::DestroyWindow(timeTip_->GetHWND());
    delete timeTip_;
  }
  if (g_openCarDetail == this) g_openCarDetail = nullptr;
}

CCarDetailDlg* CCarDetailDlg::Open() { return g_openCarDetail; }

CCarDetailDlg* CCarDetailDlg::ShowCarDetail(HWND parent, const SdkCheliuRecordInfo& record) {
  if (CCarDetailDlg* open = g_openCarDetail) {
    g_openCarDetail = nullptr;
    // SendMessageW returns only after the old dialog has handled WM_CLOSE. That order matters,
    // since its StopPlay clears hCarDetailFore without a test and would otherwise wipe the handle
    // the new dialog's Init stores.
    if (::IsWindow(open->GetHWND())) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
  }
  auto* dialog = new CCarDetailDlg(record);
  // The pointer goes to the dialog's own copy of the record, not to the caller's.
  if (HubletMain* main = GetMainPtr()) main->GetCheliuPlay(&dialog->record_);
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), kCarDetailStyle, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  g_openCarDetail = dialog;
  return dialog;
}

DirectUICore::CControlUI* CCarDetailDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (std::wcscmp(className, L"CarVideoWnd") == 0) return new CCarWndUI();
  if (std::wcscmp(className, L"CarScale") == 0) return new CCarScaleUI();
  if (std::wcscmp(className, L"DownLoadPic") == 0) return new CDownLoadPicUI();
  return nullptr;
}

void CCarDetailDlg::Init() {
  scale_ = dynamic_cast<CCarScaleUI*>(FindControl(L"scaleCar"));
  // The timeline draws its window number in the box at its left.
  if (scale_) scale_->SetWindowNumber(1);
  video_ = dynamic_cast<CCarWndUI*>(FindControl(L"videoWnd"));
  // The cell passes its record-list answers to the timeline through this link; without it they
  // would be dropped.
  if (video_) video_->linkedScale = scale_;
  timeTip_ = new CScaleTimeTipDlg();
  // The tip is optional: if its window can't be created the pointer returns to null and the dialog
  // carries on without it.
  if (!timeTip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete timeTip_;
    timeTip_ = nullptr;
  }
  if (AppContext* context = GetAppContext()) {
    context->hCarDetailDlg = GetHWND();
    context->hCarDetailFore = video_ ? video_->GetHWND() : nullptr;
  }
  // Runs last because it positions the timeline, which must already be in scale_.
  ShowDetail();
}

// The timeline's time tip follows the mouse, a little above and right of it.
bool CCarDetailDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (FollowScaleTimeTip(msg, GetHWND(), timeTip_)) return true;
  return CAppWindow::Notify(msg);
}

void CCarDetailDlg::ShowDetail() {
  if (auto* picture = dynamic_cast<CDownLoadPicUI*>(FindControl(L"carPic"))) {
    const std::string url = vexbase::FieldText(record_.imgurl);
    if (!url.empty()) picture->SetUrl(url);
    if (HubletCfg* config = GetConfigPtr()) picture->SetLocalFile(carlicense::PictureFile(config->GetCarLicensePicPath(), record_));
  }
  auto show = [this](const wchar_t* name, const std::wstring& text, bool tooltip) {
    DirectUICore::CControlUI* label = FindControl(name);
    if (!label) return;
    label->SetText(text);
    if (tooltip) label->SetToolTip(text);
  };
  show(L"lbCarNum", carlicense::RecordText(record_.szCarPlate), false);
  show(L"lbPassTime", carlicense::RecordText(record_.szPassTime), false);
  show(L"lbStore", LangText("STRING_STORE") + L"-" + carlicense::RecordText(record_.group_name), true);
  show(L"lbIpc", carlicense::PlaceText("STRING_DEVICE", carlicense::RecordText(record_.alias)), true);
  show(L"lbPark", carlicense::PlaceText("STRING_CARPORT", carlicense::RecordText(record_.parking_alias)), true);
  passTime_ = CashLocalTextSeconds(vexbase::FieldText(record_.szPassTime));
  // A pass time of 15 or less, including an unreadable one that gives 0, leaves the timeline
  // alone; subtracting the lead would otherwise wrap the unsigned value.
  if (!scale_ || passTime_ <= kLeadSeconds) return;
  scale_->SetZoomLevel(kCarDetailZoom);
  scale_->SetDayTime(passTime_ - kLeadSeconds);
  scale_->ResetDC();
  scale_->Invalidate();
}

LRESULT CCarDetailDlg::OnCarPlay(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const char* binding = reinterpret_cast<const char*>(lParam);
  // A failure code, a null pointer and an empty string are treated alike: the user is told and the
  // chain ends here.
  if (wParam != 0 || !binding || !*binding) {
    ShowNotifyMsg(LangText("STRING_GET_CAR_PLAY_FAIL"), GetHWND());
    return 0;
  }
  const std::string text(binding);
  const size_t comma = text.find(',');
  // The binding is "device,channel": "120,2" gives device 120 and channel 2, while "120" alone
  // gives channel 0, as substr with npos takes the whole text.
  const int deviceId = std::atoi(text.substr(0, comma).c_str());
  const int channelId = comma == std::string::npos ? 0 : std::atoi(text.substr(comma + 1).c_str());
  CGroup* store = nullptr;
  CDeviceItem* device = OrgTreeCache::GetInstance()->FindDevice(deviceId, channelId, &store);
  if (!device) {
    ShowNotifyMsg(LangText("STRING_ERR_DESC_GNP_309"), GetHWND());
    return 0;
  }
  // Kept twice on purpose: serial_ is what FirstSeek plays, the timeline's copy is the key
  // QueryRecords searches with and may later follow the player.
  serial_ = vexbase::WideToUtf8(device->serial).substr(0, kCarDetailSerialBytes);
  if (scale_) scale_->SetDeviceSn(serial_);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetDeviceToken(serial_.c_str(), GetHWND(), false, nullptr);
  return 0;
}

// Device records from half a day before t, cloud records of a day from t.
void CCarDetailDlg::QueryRecords(uint32_t t) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !scale_ || !video_) return;
  const std::string key = scale_->GetDeviceSn();
  // With t = 1700000000 the device search starts at 1699956800, while the cloud search starts at t
  // itself. The cloud request also carries the video window's value as an int.
  player->QueryLocalHistory(key, static_cast<int>(t - kCarDetailDeviceLookBack), 0);
  player->GetCloudStorageContent(key, static_cast<int>(VexHandleValue(video_->GetHWND())), static_cast<int>(t),
                                 kCarDetailCloudSpan);
}

LRESULT CCarDetailDlg::OnDeviceToken(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (!scale_) return 0;
  QueryRecords(scale_->GetCentreTime());
  // The record lists arrive later, so the first seek waits for this timer unless a play request
  // comes sooner. The timer needs the video control as its owner.
  if (video_) pm_.SetTimer(video_, kSeekTimer, kCarDetailSeekMs);
  return 0;
}

void CCarDetailDlg::FirstSeek() {
  if (!scale_) return;
  // Any result but 0 means the centre time has no recording, so the user is told and nothing is
  // played.
  if (scale_->CheckRecordAt() != 0) {
    ShowNotifyMsg(LangText("STRING_NO_REPLAY_LIST_MRP"), GetHWND());
    return;
  }
  const uint32_t t = scale_->GetCentreTime();
  // The time just read is set back as the timeline's day time, so the timeline and the player
  // start from the same second.
  scale_->SetDayTime(t);
  scale_->Invalidate();
  HubletLogin* login = GetLoginPtr();
  HubletQzSdk* player = GetQzSdkPtr();
  // Without a login, right 15, the player or the cell the method ends silently, with the timeline
  // already moved.
  if (!login || login->HasRight(15) == 0 || !player || !video_) return;
  // The clock counts milliseconds and the timeline seconds, hence the division; a time still in
  // the future is not played.
  if (static_cast<int64_t>(t) > vexbase::Clock().WallTimeMs() / 1000) return;
  player->SeekAndPlayInSource(serial_, video_->GetHWND(), static_cast<int64_t>(t), kCarDetailSourceAll, 0);
}

void CCarDetailDlg::OnSeekTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kSeekTimer || !firstSeek_) return;
  // Cleared before seeking, so the timer and OnPlayRequest can't both start the first playback;
  // whichever comes first wins. The timer would repeat, so it is killed as well.
  firstSeek_ = false;
  if (video_) pm_.KillTimer(video_, kSeekTimer);
  FirstSeek();
}

LRESULT CCarDetailDlg::OnPlayRequest(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // A play request seeks at once when the first seek is still due; later requests are claimed but
  // do nothing.
  if (!firstSeek_) return 0;
  firstSeek_ = false;
  FirstSeek();
  if (video_) pm_.KillTimer(video_, kSeekTimer);
  return 0;
}

void CCarDetailDlg::StopPlay() {
  HubletQzSdk* player = GetQzSdkPtr();
  // The player has to let go of the window while its handle is still valid, so this runs from
  // WM_CLOSE and not from the destructor.
  if (player && video_ && video_->GetHWND()) player->StopPlayerWindow(video_->GetHWND(), 0);
  if (AppContext* context = GetAppContext()) {
    if (context->hCarDetailDlg == GetHWND()) context->hCarDetailDlg = nullptr;
    context->hCarDetailFore = nullptr;
  }
}

LRESULT CCarDetailDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  StopPlay();
  if (g_openCarDetail == this) g_openCarDetail = nullptr;
  // Left unhandled so that WM_CLOSE goes on to the default processing, which destroys the window.
  handled = false;
  return 0;
}

bool CCarDetailDlg::IsOwnWindow(uint32_t window) const {
  // Messages carry the window as a 32-bit value, which is turned back into a handle to compare.
  // The test for 0 rejects a zeroed PlayWndInfo, as when no player filled it.
  return video_ && video_->GetHWND() && window != 0 && VexHandleFromValue(window) == video_->GetHWND();
}

// The playing device becomes the timeline's; unless the first seek is
// still to come, the records around the timeline's time are asked again.
void CCarDetailDlg::FollowPlayback(const char* serial, size_t size) {
  if (scale_) {
    const std::string text = vexbase::FieldText(serial, size);
    // An empty serial keeps the device the timeline already has.
    if (!text.empty()) scale_->SetDeviceSn(text.substr(0, kCarDetailSerialBytes));
    if (!firstSeek_) QueryRecords(scale_->GetCentreTime());
  }
  // Cleared after the test above, so the first playback does not repeat the search of
  // OnDeviceToken, and a timer tick still to come finds nothing to do.
  firstSeek_ = false;
}

LRESULT CCarDetailDlg::OnPlayStarted(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->GetHwndPlayState(VexHandleFromValue(static_cast<uint32_t>(wParam)), &record);
  if (!IsOwnWindow(record.hWnd)) return 0;
  video_->ShowPlayState(record, kCellLoading);
  // Here the timeline jumps to the current time; OnPlayStartResult leaves it where it is. It must
  // move before FollowPlayback, which searches around the centre time.
  if (scale_) scale_->SetDayTime(static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000));
  FollowPlayback(record.achDeviceSn, sizeof(record.achDeviceSn));
  return 0;
}

LRESULT CCarDetailDlg::OnPlayStartResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!record || !IsOwnWindow(record->hWnd)) return 0;
  video_->ShowPlayState(*record, kCellReplayLoading);
  FollowPlayback(record->achDeviceSn, sizeof(record->achDeviceSn));
  return 0;
}

LRESULT CCarDetailDlg::OnPlayerLoading(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // wParam is the window value itself here, not a PlayWndInfo pointer as in OnPlayStartResult, so
  // the state is fetched from the player.
  if (!IsOwnWindow(static_cast<uint32_t>(wParam))) return 0;
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(video_->GetHWND(), &record);
  video_->ShowPlayState(record, kCellStreamStarting);
  return 0;
}

// The player's data stalled: the cell shows the player's information.
LRESULT CCarDetailDlg::OnNetworkDataFailed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!record || !IsOwnWindow(record->hWnd)) return 0;
  video_->ShowPlayState(*record, kCellPlayInfo);
  return 0;
}

// The player has loaded: the cell leaves its loading look.
LRESULT CCarDetailDlg::OnPlayerLoaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!IsOwnWindow(static_cast<uint32_t>(wParam))) return 0;
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(video_->GetHWND(), &record);
  video_->ShowPlayState(record, kCellStreamShown);
  return 0;
}

LRESULT CCarDetailDlg::OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  if (!record || !IsOwnWindow(record->hWnd)) return 0;
  const int code = PlayFailureState(lParam);
  video_->ShowPlayState(*record, code);
  // After a timeout or a close the timeline also drops its segment states and is redrawn; other
  // failures change only the cell.
  if ((code == kCellTimedOut || code == kCellClosed) && scale_) {
    scale_->ResetSegmentStates();
    scale_->ResetDC();
    scale_->Invalidate();
  }
  return 0;
}
