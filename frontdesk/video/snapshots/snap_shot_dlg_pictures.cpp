// The snapshot and event dialog's pictures (layout L"SNAP_SHOT_DLG.xml"):
// file names, the three slots and their navigation, the capture poll, the
// marking of a picture and the saving of a plain snapshot by renaming it.
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/pictures/download_pic_ui.h"
#include "ui/disk_full_notice.h"
#include "ui/lang_text.h"
#include "video/snapshots/pic_mark_dlg.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/snapshots/snap_shot_rules.h"
#include "video/snapshots/snapshot_folder.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

constexpr int kLiveTab = 1;
constexpr int kPlaybackTab = 2;
constexpr int kActivitySnapshot = 6;

std::tm SnapshotLocalTime() {
  const std::time_t now = static_cast<std::time_t>(vexbase::Clock().WallTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

bool PictureFileThere(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error);
}

// The play window the "add" button captures: the selected cell of the
// current tab.
HWND SelectedCaptureWindow() {
  const AppContext* context = GetAppContext();
  if (!context) return nullptr;
  if (context->nCurTab == kLiveTab) return VideoPlayController::GetInstance()->GetSelectedWnd();
  if (context->nCurTab == kPlaybackTab) return ReplayWndList::GetInstance()->current;
  return nullptr;
}

}  // namespace

void CSnapShotDlg::MakeSnapshotFileName() {
  SdkStoreInfo store{};
  if (HubletMain* main = GetMainPtr()) main->GetStoreInfo(storeId_, &store);
  const std::tm local = SnapshotLocalTime();
  // Store and camera names come from the service: each is made one safe
  // file-name component before it names the file.
  const std::string storeName = vexbase::MakeSafeComponent(vexbase::FieldText(store.achStoreName));
  const std::string camera = vexbase::MakeSafeComponent(vexbase::FieldText(playWindow_.achAlias));
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "%4d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const std::wstring name = vexbase::Utf8ToWide(storeName + "-" + camera + "-" + stamp);
  SetText(L"EditFilePath", name);
  currentPath_ = EventSnapshotFolder() + name + L".jpg";
}

void CSnapShotDlg::MakeEventPictureName(bool keepSlots) {
  static int counter = 0;
  const std::tm local = SnapshotLocalTime();
  char name[64];
  std::snprintf(name, sizeof(name), "%4d%02d%02d%02d%02d%02d%4d.jpg", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, counter++);
  currentPath_ = EventSnapshotFolder() + vexbase::Utf8ToWide(name);
  if (keepSlots) return;
  // The first picture is stored once it has arrived, into the first empty
  // slot: a path named here is not yet a picture.
  ClearSlots();
  currentSlot_ = 0;
}

void CSnapShotDlg::StorePicture() {
  if (currentSlot_ < 0 || currentSlot_ >= kSlots) return;
  EventPicture& slot = slots_[currentSlot_];
  slot.nDeviceId = playWindow_.nDeviceAutoId;
  slot.nChannel = playWindow_.nChannelIndex;
  const int32_t second = playWindow_.nPlaybackDeviceAutoId;
  if (sourceKind_ == kSourceVideo && second != 0 && playWindow_.nDeviceAutoId != second) slot.nChannel = 1;
  slot.nCaptureTime = vexbase::Clock().WallTimeMs() / 1000;
  vexbase::CopyToField(vexbase::WideToUtf8(currentPath_), slot.achPath, sizeof(slot.achPath));
}

void CSnapShotDlg::ClearSlots() { slots_.fill(EventPicture{}); }

void CSnapShotDlg::UpdateNavButtons() {
  const snapshot_rules::NavButtons buttons = snapshot_rules::NavButtonStates(slots_, currentSlot_);
  const std::pair<const wchar_t*, bool> states[] = {
      {L"BtnPre", buttons.previous}, {L"BtnNext", buttons.next}, {L"BtnDelete", buttons.remove}, {L"BtnAdd", buttons.add}};
  for (const auto& [name, enabled] : states) {
    if (auto* button = FindControl(name)) button->SetEnabled(enabled);
  }
}

void CSnapShotDlg::MoveTo(int slot) {
  if (!snapshot_rules::SlotFilled(slots_[slot])) return;
  currentSlot_ = slot;
  currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[slot].achPath));
  UpdateNavButtons();
  if (PictureFileThere(currentPath_)) ShowPicture(currentPath_);
}

void CSnapShotDlg::OnDelete(DirectUICore::TNotifyUI&) {
  if (currentSlot_ >= kSlots || !snapshot_rules::SlotFilled(slots_[currentSlot_])) return;
  slots_[currentSlot_] = EventPicture{};
  const int previous = (currentSlot_ + 2) % kSlots;
  const int next = (currentSlot_ + 1) % kSlots;
  const int moved = snapshot_rules::SlotFilled(slots_[previous]) ? previous
                    : snapshot_rules::SlotFilled(slots_[next])   ? next
                                                                 : currentSlot_;
  currentSlot_ = moved;
  if (snapshot_rules::SlotFilled(slots_[moved])) currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[moved].achPath));
  UpdateNavButtons();
  RefreshPicture();
}

void CSnapShotDlg::ShowPicture(const std::wstring& path) {
  auto* area = FindControl(L"SnapShot");
  if (!area) return;
  pm_.RemoveImage(path);
  area->SetBkImage(path);
}

void CSnapShotDlg::ClearPictureArea() {
  auto* area = FindControl(L"SnapShot");
  if (!area) return;
  if (!area->GetBkImage().empty()) pm_.RemoveImage(area->GetBkImage());
  area->SetBkImage(L"");
}

void CSnapShotDlg::RefreshPicture() {
  if (!PictureFileThere(currentPath_)) return;
  ShowPicture(currentPath_);
}

// --- capture

void CSnapShotDlg::OnAdd(DirectUICore::TNotifyUI&) {
  const HWND window = SelectedCaptureWindow();
  PlayWndInfo info{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (window && player) player->GetHwndPlayState(window, &info);
  if (!window || !player || info.hWnd == 0) return NoticeHere("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO");
  if (info.nStoreId != storeId_) return NoticeHere("STRING_SNAPSHOT_FAILED_FOR_STORE");
  MakeEventPictureName(true);
  const std::string path = vexbase::WideToUtf8(currentPath_);
  if (path.size() >= kScreenShotPathBytes) return NoticeHere("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO");
  player->GetScreenShot(window, path.c_str(), true);
  playWindow_ = info;
  StartCapturePoll();
  if (auto* add = FindControl(L"BtnAdd")) add->SetEnabled(false);
}

void CSnapShotDlg::StartCapturePoll() {
  captureWait_.Restart();
  if (auto* container = FindControl(L"EventContainer")) pm_.SetTimer(container, kCaptureTimer, kCapturePeriodMs);
}

bool CSnapShotDlg::CapturePolling() {
  auto* container = FindControl(L"EventContainer");
  return container && pm_.HasTimer(container, kCaptureTimer);
}

void CSnapShotDlg::EndCapture() {
  if (auto* container = FindControl(L"EventContainer")) pm_.KillTimer(container, kCaptureTimer);
  if (auto* add = FindControl(L"BtnAdd")) add->SetEnabled(true);
}

void CSnapShotDlg::OnCaptureTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kCaptureTimer) return;
  // The player writes the picture in pieces: only a complete JPEG counts.
  const SnapshotWait::Tick tick = captureWait_.OnTick(IsCompleteJpeg(currentPath_));
  if (tick == SnapshotWait::Tick::kWaiting) return;
  if (tick == SnapshotWait::Tick::kTake) return TakeCapturedPicture();
  EndCapture();
  if (tick == SnapshotWait::Tick::kGiveUp) ShowNotifyMsg(SnapshotFailureText(currentPath_), GetHWND());
}

void CSnapShotDlg::TakeCapturedPicture() {
  EndCapture();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (snapshot_rules::SlotFilled(slots_[slot])) continue;
    currentSlot_ = slot;
    StorePicture();
    break;
  }
  UpdateNavButtons();
  ShowPicture(currentPath_);
}

// --- marking and saving

void CSnapShotDlg::OnMark(DirectUICore::TNotifyUI&) {
  if (MarkPictureModal(GetHWND(), currentPath_) != 1) return;
  ClearPictureArea();
  if (!PictureFileThere(currentPath_) && currentSlot_ < kSlots) {
    currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[currentSlot_].achPath));
  }
  ShowPicture(currentPath_);
  if (sourceKind_ == kSourceStoredPicture && tile_) tile_->ReloadImage();
}

void CSnapShotDlg::OnSave(DirectUICore::TNotifyUI&) {
  saved_ = true;
  if (noPicture_ || forEvent_) return SubmitEvent();
  SaveSnapshot();
}

void CSnapShotDlg::SaveSnapshot() {
  auto* edit = FindControl(L"EditFilePath");
  const std::wstring target = EventSnapshotFolder() + (edit ? edit->GetText() : std::wstring()) + L".jpg";
  if (target != currentPath_) {
    if (PictureFileThere(target)) return NoticeHere("STRING_FILE_EXIST_SGP");
    std::error_code error;
    std::filesystem::rename(vexbase::WideToUtf8(currentPath_), vexbase::WideToUtf8(target), error);
    if (error) return NoticeHere("STRING_FILE_SAVE_FAIL_SGP");
    currentPath_ = target;
  }
  ShowRecordSusDlg(1, currentPath_);
  CloseDialog();
}

void CSnapShotDlg::ReportSnapshotActivity() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  player->ReportAct(VexHandleFromValue(playWindow_.hWnd), kActivitySnapshot,
                    saved_ ? 1 : 2);
}
