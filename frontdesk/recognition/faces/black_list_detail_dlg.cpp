/*
 * Shows one face arrival with its picture and plays the recording around it on a timeline. The
 * device to play is either found in the organisation tree or asked for through GetFacePlay; both
 * ways lead to StartDetailPlay, which queries records and starts a timer. The first seek is made
 * by that timer or by WM_UI_PLAY_REQUEST, whichever comes first, unless a play state has already
 * cleared firstSeekPending_. Player messages are acted on only when they name this dialog's video
 * cell, and closing stops the player before the window goes.
 */
#include "recognition/faces/black_list_detail_dlg.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ui/controls/cash_scale_ui.h"
#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "playback/detail_playback.h"
#include "playback/scale_time_tip_dlg.h"
#include "recognition/faces/black_scale_ui.h"
#include "recognition/faces/black_wnd_ui.h"
#include "recognition/faces/face_list_rows.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {

constexpr DWORD kBlackDetailStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr size_t kBlackDetailSerialBytes = 63;
constexpr int kBlackDetailZoom = 4;
constexpr int kBlackDetailSourceAll = 1;
constexpr int kBlackDetailPlaybackRight = 15;
constexpr const wchar_t* kBlackDetailSavedImage = L"file='Facelist/Btn_BlackPic_Change.png' source='24,0,48,24'";
constexpr const wchar_t* kBlackDetailArrivedImage = L"file='Facelist/Btn_BlackPic_Change.png' source='0,0,24,24'";

CBlackListDetailDlg* g_openBlackDetail = nullptr;

// Cuts the serial to the same length as OnPlayState does, so the timeline holds the same form
// whether the serial comes from the tree or from the player. The cut counts UTF-8 bytes, not
// characters.
std::string BlackDetailSerial(const CDeviceItem& device) {
  return vexbase::WideToUtf8(device.serial).substr(0, kBlackDetailSerialBytes);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CBlackListDetailDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnBlackPic", OnPicSwitch)
UI_ON_NOTIFY(L"timer", L"videoWnd", OnFirstSeekTimer)
UI_END_EVENT_TABLE()

CBlackListDetailDlg::CBlackListDetailDlg() : CAppWindow(kLayout) {}

CBlackListDetailDlg::~CBlackListDetailDlg() {
  if (timeTip_) {
    // The tip was created with this dialog as its owner, so its window may already be gone with
    // it; the object still has to be deleted here.
    if (::IsWindow(timeTip_->GetHWND())) ::DestroyWindow(timeTip_->GetHWND());
    delete timeTip_;
  }
  if (g_openBlackDetail == this) g_openBlackDetail = nullptr;
}

CBlackListDetailDlg* CBlackListDetailDlg::Open() { return g_openBlackDetail; }

HWND CBlackListDetailDlg::OpenBlackDetail(HWND owner, const SdkFaceListItem& item) {
  if (CBlackListDetailDlg* previous = g_openBlackDetail) {
    g_openBlackDetail = nullptr;
    // SendMessageW returns only after the old dialog has handled WM_CLOSE, so its playback is
    // stopped before the new dialog starts its own.
    if (::IsWindow(previous->GetHWND())) ::SendMessageW(previous->GetHWND(), WM_CLOSE, 0, 0);
  }
  auto* dialog = new CBlackListDetailDlg();
  // Set before Create, so any setup that runs during creation already finds the arrival.
  dialog->item_ = item;
  if (!dialog->Create(owner, LangText("STRING_TIP").c_str(), kBlackDetailStyle, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  g_openBlackDetail = dialog;
  return dialog->GetHWND();
}

DirectUICore::CControlUI* CBlackListDetailDlg::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (std::wcscmp(className, L"BlackVideoWnd") == 0) return new CBlackWndUI();
  if (std::wcscmp(className, L"BlackScale") == 0) return new CBlackScaleUI();
  if (std::wcscmp(className, L"BlackPic") == 0) return new CBlackPicUI();
  return nullptr;
}

// Looks up the controls first, because FillDetail at the end uses them and may start the playback
// chain at once. Controls missing from the layout stay null, and the other methods test for that.
void CBlackListDetailDlg::Prepare() {
  scale_ = dynamic_cast<CBlackScaleUI*>(FindControl(L"scaleBlack"));
  if (scale_) scale_->detailWindow = true;
  videoWnd_ = dynamic_cast<CBlackWndUI*>(FindControl(L"videoWnd"));
  if (videoWnd_) videoWnd_->linkedScale = scale_;
  picture_ = dynamic_cast<CBlackPicUI*>(FindControl(L"blackPic"));
  picSwitch_ = FindControl(L"BtnBlackPic");
  timeTip_ = new CScaleTimeTipDlg();
  if (!timeTip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    // The dialog works without the tip; timeTip_ is then passed on as null.
    delete timeTip_;
    timeTip_ = nullptr;
  }
  if (AppContext* context = GetAppContext()) {
    context->hBlackDetailDlg = GetHWND();
    context->hBlackDetailFore = VideoHwnd();
  }
  FillDetail();
}

HWND CBlackListDetailDlg::VideoHwnd() const { return videoWnd_ ? videoWnd_->GetHWND() : nullptr; }

// The test for null matters when there is no video cell: VideoHwnd() is null then, and a null
// window would otherwise match it.
bool CBlackListDetailDlg::Names(HWND window) const { return window && window == VideoHwnd(); }

// The record stays zeroed when there is no player or no window.
PlayWndInfo CBlackListDetailDlg::VideoRecord(HWND window) const {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && window) player->GetHwndPlayState(window, &record);
  return record;
}

void CBlackListDetailDlg::FillDetail() {
  auto setText = [this](const wchar_t* name, const std::wstring& text) {
    if (DirectUICore::CControlUI* label = FindControl(name)) label->SetText(text);
  };
  setText(L"lbMark", FaceArrivalField(item_.mark, sizeof(item_.mark)));
  setText(L"lbArriveCount", FaceArrivalCountText(item_.arrive_num));
  setText(L"lbArriveTime", FaceArrivalField(item_.arrive_time, sizeof(item_.arrive_time)));
  setText(L"lbStore", FaceArrivalField(item_.group_name, sizeof(item_.group_name)));
  setText(L"lbIpc", FaceArrivalField(item_.alias, sizeof(item_.alias)));
  ShowArrivalPicture();
  // "YYYY-MM-DD hh:mm:ss" in local time; 0 when it does not read as one.
  const uint32_t t = CashLocalTextSeconds(vexbase::FieldText(item_.arrive_time, sizeof(item_.arrive_time)));
  // Covers the 0 of an unreadable time and keeps the unsigned subtraction from wrapping. The
  // timeline is placed here first because StartDetailPlay queries records around its centre.
  if (scale_ && t > kLeadSeconds) {
    scale_->SetZoomLevel(kBlackDetailZoom);
    RedrawTimeline(t - kLeadSeconds);
  }
  CGroup* store = nullptr;
  // A device missing from the tree is asked for by its ids; the answer arrives as WM_UI_FACE_PLAY
  // and continues in OnFacePlay.
  if (OrgTreeCache::GetInstance()->FindDevice(item_.device_auto_id, item_.channel_id, &store)) {
    StartDetailPlay();
    return;
  }
  if (HubletMain* main = GetMainPtr())
    main->GetFacePlay(vexbase::FieldText(item_.device_id, sizeof(item_.device_id)).c_str(), item_.channel_id,
                      item_.device_auto_id);
}

void CBlackListDetailDlg::ShowArrivalPicture() {
  if (picture_) {
    picture_->SetUrl(vexbase::FieldText(item_.arrive_imgurl, sizeof(item_.arrive_imgurl)));
    picture_->SetPictureId(vexbase::FieldText(item_.id, sizeof(item_.id)));
    picture_->QueueDownload();
  }
  if (!picSwitch_) return;
  picSwitch_->SetToolTip(LangText("STRING_BLACK_SAVE_PIC_FL"));
  picSwitch_->SetBkImage(kBlackDetailSavedImage);
  // Tag 0 means the arrival picture is on show and a click asks for the saved one; tag 1 means a
  // click comes back here. The button's image and tip describe what the next click brings.
  picSwitch_->SetTag(0);
  picSwitch_->SetEnabled(true);
}

void CBlackListDetailDlg::OnFacePlay(int code, const char* text) {
  if (code == 0 && text) {
    // "12,3" gives device 12 and channel 3, as atoi stops at the comma; "12" alone gives channel
    // 0. After an error the ids stay as they were, and StartDetailPlay falls back to the arrival's
    // own if the device is still 0.
    const char* comma = std::strchr(text, ',');
    playDeviceId_ = std::atoi(text);
    playChannel_ = comma ? std::atoi(comma + 1) : 0;
  }
  StartDetailPlay();
}

void CBlackListDetailDlg::StartDetailPlay() {
  if (playDeviceId_ == 0) {
    playDeviceId_ = item_.device_auto_id;
    // Channel 0 in the arrival is played as channel 1. This fallback applies only when no device
    // id came from OnFacePlay.
    playChannel_ = item_.channel_id == 0 ? 1 : item_.channel_id;
  }
  CGroup* store = nullptr;
  CDeviceItem* device = OrgTreeCache::GetInstance()->FindDevice(playDeviceId_, playChannel_, &store);
  // The serial has to be set before QueryRecords, which reads it back from the timeline. With no
  // device found, the timeline keeps the serial it had.
  if (device && scale_) scale_->SetDeviceSn(BlackDetailSerial(*device));
  if (scale_) QueryRecords(scale_->GetCentreTime());
  // FirstSeekTime looks at the records on the timeline, so the delay gives the answers to the
  // query above time to arrive.
  if (videoWnd_) pm_.SetTimer(videoWnd_, kFirstSeekTimer, kFirstSeekMs);
}

// Device records from half a day before t and the cloud records of the
// day around it.
void CBlackListDetailDlg::QueryRecords(uint32_t t) {
  if (scale_) playback::QueryDetailRecords(scale_->GetDeviceSn(), VideoHwnd(), t);
}

uint32_t CBlackListDetailDlg::FirstSeekTime() const {
  if (!scale_) return 0;
  const int32_t end = scale_->CheckRecordAt(1);
  // The comparison is signed, so negative results and values up to kLeadSeconds fall through to
  // the centre time and the subtraction can't wrap.
  if (end > static_cast<int32_t>(kLeadSeconds)) return static_cast<uint32_t>(end) - kLeadSeconds;
  return scale_->GetCentreTime();
}

void CBlackListDetailDlg::FirstSeek() {
  // Cleared before seeking, so the timer and WM_UI_PLAY_REQUEST can't both make the first seek.
  firstSeekPending_ = false;
  if (videoWnd_) pm_.KillTimer(videoWnd_, kFirstSeekTimer);
  SeekDetail(FirstSeekTime());
}

void CBlackListDetailDlg::OnFirstSeekTimer(DirectUICore::TNotifyUI& msg) {
  // A tick may still come after OnPlayState has cleared the flag; it is then ignored.
  if (msg.wParam == kFirstSeekTimer && firstSeekPending_) FirstSeek();
}

void CBlackListDetailDlg::RedrawTimeline(uint32_t t) {
  if (!scale_) return;
  scale_->SetDayTime(t);
  scale_->ResetDC();
  scale_->Invalidate();
}

void CBlackListDetailDlg::SeekDetail(uint32_t t) {
  // The timeline moves before the checks, so it shows the chosen time even when playback is
  // refused for lack of the right or a time in the future.
  RedrawTimeline(t);
  HubletLogin* login = GetLoginPtr();
  if (!login || login->HasRight(kBlackDetailPlaybackRight) == 0) {
    ShowNotifyMsg(LangText("STRING_PLAYBACK_RIGHT_TIP_VEP"), GetHWND());
    return;
  }
  // Compared in signed 64 bits and whole seconds: at 1700000000999 ms the limit is 1700000000, so
  // that second may be played and 1700000001 is refused.
  if (static_cast<int64_t>(t) > vexbase::Clock().WallTimeMs() / 1000) {
    ShowNotifyMsg(LangText("STRING_LARGE_PLAYBACK_TIME"), GetHWND());
    return;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && scale_)
    player->SeekAndPlayInSource(scale_->GetDeviceSn(), VideoHwnd(), static_cast<int64_t>(t), kBlackDetailSourceAll, 0);
}

void CBlackListDetailDlg::ResetDetailTimeline() {
  if (scale_) {
    scale_->ResetSegmentStates();
    scale_->ResetDC();
    scale_->Invalidate();
  }
  if (videoWnd_) videoWnd_->Invalidate();
}

void CBlackListDetailDlg::OnPicSwitch(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  // Going back to the arrival picture needs no request, since its url is still in item_.
  if (msg.sender->GetTag() == 1) {
    ShowArrivalPicture();
    return;
  }
  SdkFaceUserParam request{};
  // Copies as many bytes as the request's field holds, so item_.user_id must be at least that
  // long. The last byte is then forced to NUL because the source may fill the field completely.
  std::memcpy(request.user_id, item_.user_id, sizeof(request.user_id));
  request.user_id[sizeof(request.user_id) - 1] = '\0';
  request.mode = 1;
  msg.sender->SetTag(1);
  // The disabled button doubles as the mark of a waiting request, which OnSavedPicture tests. The
  // tag is already 1, so after a failed answer the next click restores the arrival view and the
  // one after that asks again.
  msg.sender->SetEnabled(false);
  if (HubletMain* main = GetMainPtr()) main->HaveFaceUser(&request);
}

// Any registered-picture answer reaches the open detail window; only the
// one for this arrival's person while its own request waits is taken.
void CBlackListDetailDlg::OnSavedPicture(int code, const SdkFaceUserInfo* info) {
  if (!picSwitch_ || picSwitch_->IsEnabled()) return;
  picSwitch_->SetEnabled(true);
  if (code != 0 || !info) return;
  const std::string user = vexbase::FieldText(item_.user_id, sizeof(item_.user_id));
  if (vexbase::FieldText(info->user_id, sizeof(info->user_id)) != user) return;
  HubletCfg* config = GetConfigPtr();
  const std::string id = vexbase::FieldText(item_.id, sizeof(item_.id));
  if (picture_ && config) {
    picture_->SetUrl(vexbase::FieldText(info->imgurl, sizeof(info->imgurl)));
    // The name joins the arrival's and the person's ids: 7 and 42 give "blacktip_7_42.jpg" before
    // MakeSafeComponent. No separator is added, so the configured path has to end in one.
    picture_->SetLocalFile(config->GetBlackPicPath() + vexbase::MakeSafeComponent("blacktip_" + id + "_" + user + ".jpg"));
    picture_->QueueDownload();
  }
  picSwitch_->SetToolTip(LangText("STRING_BLACK_ARRIVE_PIC_FL"));
  picSwitch_->SetBkImage(kBlackDetailArrivedImage);
}

bool CBlackListDetailDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // The timeline's notifications are tried first and seek through SeekDetail; the rest reach the
  // event table through the base class.
  if (playback::HandleDetailScaleNotify(msg, GetHWND(), timeTip_, [this](uint32_t t) { SeekDetail(t); })) return true;
  return CAppWindow::Notify(msg);
}

void CBlackListDetailDlg::StopDetail() {
  if (videoWnd_) pm_.KillTimer(videoWnd_, kFirstSeekTimer);
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && VideoHwnd()) player->StopPlayerWindow(VideoHwnd(), 0);
  if (AppContext* context = GetAppContext()) {
    // Both context handles are cleared only if they are still this dialog's, so a newer detail
    // window keeps its own.
    if (context->hBlackDetailDlg == GetHWND()) context->hBlackDetailDlg = nullptr;
    if (context->hBlackDetailFore == VideoHwnd()) context->hBlackDetailFore = nullptr;
  }
  if (g_openBlackDetail == this) g_openBlackDetail = nullptr;
}

// Every way out (the close button, WM_CLOSE from a newer detail or the
// system) stops the player.
LRESULT CBlackListDetailDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Must run before the base handler, because it needs the video window and the members, which
  // closing may take away.
  StopDetail();
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

// `state` 3 (started) and 6 (start result) of this dialog's cell: the
// cell shows it, the timeline takes the played serial, and once the first
// seek is behind, the records are asked again around the timeline's time.
void CBlackListDetailDlg::OnPlayState(HWND window, const PlayWndInfo* given, int state) {
  // State 3 comes with only a window and its record is fetched from the player; state 6 brings its
  // own record. Either way the record's hWnd decides whether the message concerns this dialog.
  const PlayWndInfo record = given ? *given : VideoRecord(window);
  if (!Names(VexHandleFromValue(record.hWnd))) return;
  if (videoWnd_) videoWnd_->ShowPlayState(record, state);
  if (scale_) {
    const std::string serial = vexbase::FieldText(record.achDeviceSn, sizeof(record.achDeviceSn));
    // An empty serial in the record leaves the timeline's serial alone.
    if (!serial.empty()) scale_->SetDeviceSn(serial.substr(0, kBlackDetailSerialBytes));
    if (state == 3) scale_->SetDayTime(static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000));
    // Tested before the flag is cleared below, so the play state that ends the wait does not
    // query, while later ones do.
    if (!firstSeekPending_) QueryRecords(scale_->GetCentreTime());
  }
  firstSeekPending_ = false;
}

void CBlackListDetailDlg::OnPlayFailed(const PlayWndInfo* record, LPARAM kind) {
  if (!record || !Names(VexHandleFromValue(record->hWnd))) return;
  const int code = PlayFailureState(kind);
  if (videoWnd_) videoWnd_->ShowPlayState(*record, code);
  // Only a timeout or a closed cell resets the timeline; other failures are just shown in the
  // cell.
  if (code == kCellTimedOut || code == kCellClosed) ResetDetailTimeline();
}

bool CBlackListDetailDlg::HandleUiMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // wParam is a record pointer for some messages and a window value for others. Both readings are
  // prepared here, and each case must use only the one its message carries.
  const auto* record = reinterpret_cast<const PlayWndInfo*>(wParam);
  const HWND window = VexHandleFromValue(static_cast<uint32_t>(wParam));
  switch (msg) {
    case WM_UI_PLAY_STARTED: OnPlayState(window, nullptr, 3); return true;
    case WM_UI_PLAY_START_RESULT:
      if (record) OnPlayState(nullptr, record, 6);
      return true;
    case WM_UI_PLAYER_LOADING:
    case WM_UI_PLAYER_LOADED:
      // A message about another window still returns true, so it is consumed here and does not
      // reach the base class.
      if (Names(window) && videoWnd_) videoWnd_->ShowPlayState(VideoRecord(window), msg == WM_UI_PLAYER_LOADING ? kCellStreamStarting : kCellStreamShown);
      return true;
    case WM_UI_NETWORK_DATA_FAILED:
      if (record && Names(VexHandleFromValue(record->hWnd)) && videoWnd_) videoWnd_->ShowPlayState(*record, kCellPlayInfo);
      return true;
    case WM_UI_PLAY_FAILED: OnPlayFailed(record, lParam); return true;
    case WM_UI_FACE_USER:
      OnSavedPicture(static_cast<int>(wParam), reinterpret_cast<const SdkFaceUserInfo*>(lParam));
      return true;
    case WM_UI_FACE_PLAY: OnFacePlay(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam)); return true;
    case WM_UI_PLAY_REQUEST:
      // Makes the first seek without waiting for the timer; once it is done, further requests do
      // nothing.
      if (firstSeekPending_) FirstSeek();
      return true;
    default: return false;
  }
}

LRESULT CBlackListDetailDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HandleUiMessage(msg, wParam, lParam)) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}
