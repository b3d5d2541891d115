// Snapshots of a video window for the snapshot dialog: the player writes
// the picture in pieces, so the window's timer waits for a complete JPEG
// before the store and camera name are stamped on it and the dialog shows
// it.
#include <apigate/human_alarm_records.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <filesystem>

#include "base/app_context.h"
#include "video/snapshots/snap_shot_dlg_openers.h"
#include "base/cash_case.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/notify_boxes.h"
#include "playback/page/video_replay_page.h"
#include "inspection/online_check/collection_dlg.h"
#include "video/snapshots/report_event_dlg.h"
#include "video/snapshots/multi_snap_shot_dlg.h"
#include "ui/disk_full_notice.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_helpers.h"
#include "base/helpers/text_convert.h"
#include "inspection/records/dlg_oc_details.h"

namespace {

// PlayingWindowWithRight asks for this right on behalf of OnSnapshot and OnCreateEvent;
// OnReportEvent goes through PlayingWindow and does not need it.
constexpr int kRightSnapshot = 17;
// Limit of a picture path in UTF-8 bytes with its terminating null: 519 bytes pass, 520 are
// refused. The length is taken after the conversion, so a character outside ASCII counts as two
// bytes or more.
constexpr size_t kSnapshotPathBytes = 520;

// Virtual devices give no pictures; the player module carries the flag.
bool IsVirtualDevice(const PlayWndInfo& info) { return info.nShareFlag != 0; }

// The error_code overload makes a missing or unreadable path answer false instead of throwing out
// of a message handler. A directory of that name answers false as well.
bool PictureFileExists(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error);
}

// Without a login no names are stamped. PictureWait asks again when the picture is complete, so
// the answer at that moment decides.
bool StampsNames() {
  HubletLogin* login = GetLoginPtr();
  return login && login->GetCompanyKind() == 1;
}

}  // namespace

// A zero hWnd in the record means that nothing plays there, so callers pass a zeroed record. True
// also proves that the player exists: the snapshot handlers use GetQzSdkPtr() afterwards without
// another check.
bool CMainWnd::PlayingWindow(HWND window, PlayWndInfo* info) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) player->GetHwndPlayState(window, info);
  if (player && info->hWnd != 0) return true;
  ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
  return false;
}

// The play state is checked before the right, so a refusal brings up one box, and for an idle
// window it is the no-video one. True also proves that a login exists, which OnSnapshot relies on
// when it asks for the user list.
bool CMainWnd::PlayingWindowWithRight(HWND window, PlayWndInfo* info) {
  if (!PlayingWindow(window, info)) return false;
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kRightSnapshot)) {
    ShowNotifyMsg(LangText("STRING_SNAP_RIGHT_TIP_MDP"), GetHWND());
    return false;
  }
  return true;
}

bool CMainWnd::RealDevice(const PlayWndInfo& info, const char* suffixKey) {
  if (!IsVirtualDevice(info)) return true;
  std::wstring text =
      LangFormatText("STRING_DEV_NO_SUP_SNAP_MDP", Utf8ToCString(vexbase::FieldText(info.achAlias).c_str()));
  if (suffixKey) text += LangText(suffixKey);
  ShowNotifyMsg(text, GetHWND());
  return false;
}

// A missing configuration, an empty path and a path that is no directory all end in the same box.
// Callers test for an empty result and return without a message of their own.
std::wstring CMainWnd::SnapshotFolder() {
  HubletCfg* config = GetConfigPtr();
  const std::wstring folder = config ? Utf8ToCString(config->GetSnapshotPath().c_str()) : std::wstring();
  if (!folder.empty() && IsDirectory(folder)) return folder;
  ShowNotifyMsg(LangText("STRING_SNAPSHOT_TIP"), GetHWND());
  return std::wstring();
}

// Takes one picture of the window in wParam; a nonzero lParam asks for the dialog with an event.
// The handler ends once the player has been asked and the timer runs; PictureWait finishes the job
// on a later tick.
LRESULT CMainWnd::OnSnapshot(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  // OnCreateEvent shares the timer, the path and the wait with this handler. The target tells
  // PictureWait which dialog the finished picture belongs to.
  snapshotTarget_ = 0;
  HWND window = reinterpret_cast<HWND>(wParam);
  PlayWndInfo info{};
  if (!PlayingWindowWithRight(window, &info)) return 0;
  if (!RealDevice(info, lParam != 0 ? "STRING_CREATE_EVENT_FAIL_MDP" : nullptr)) return 0;
  // A new request replaces a pending one: the old wait ends before snapshotPath_ changes, and no
  // timer is left running if a return below is taken.
  StopTimer(kSnapshotTimer);
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  GetLoginPtr()->GetUserList(info.nStoreId, 0);
  snapshotPath_ = SnapshotDialogPrepare(info, lParam != 0, folder);
  const bool stamp = StampsNames();
  // The player writes the file later, so the window is remembered under the path; PictureWait
  // finds it there to build the title it stamps.
  if (stamp) stamper_.SetName(snapshotPath_, reinterpret_cast<intptr_t>(window));
  const std::string path = vexbase::WideToUtf8(snapshotPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  player->GetScreenShot(window, path.c_str(), !stamp);
  snapshotWait_.Restart();
  StartTimer(kSnapshotTimer, kSnapshotLookMs);
  return 0;
}

// Serves both snapshot timers. The timer id selects the path, the wait and the name table, so a
// report picture and a dialog picture can be awaited at the same time without disturbing each
// other.
void CMainWnd::PictureWait(UINT timer) {
  const bool report = timer == kReportSnapshotTimer;
  std::wstring& path = report ? reportPath_ : snapshotPath_;
  SnapshotWait& wait = report ? reportWait_ : snapshotWait_;
  const SnapshotWait::Tick tick = wait.OnTick(IsCompleteJpeg(path));
  // The timer goes on ticking while the picture is incomplete; every other outcome stops it below,
  // before a box or dialog appears.
  if (tick == SnapshotWait::Tick::kWaiting) return;
  StopTimer(timer);
  if (tick == SnapshotWait::Tick::kIdle) return;
  if (tick == SnapshotWait::Tick::kGiveUp) {
    ShowNotifyMsg(SnapshotFailureText(path), GetHWND());
    return;
  }
  // The collection dialog gets its picture without a stamped name, as OnCreateEvent registers
  // none. If the dialog is gone by now, the picture is dropped without a message.
  if (!report && snapshotTarget_ == 1) {
    if (CCollectionDlg* picker = CCollectionDlg::GetInstance()) {
      picker->RefreshPicture();
      if (!IsWindowVisible(picker->GetHWND())) picker->ShowWindow(true);
    }
    return;
  }
  AddNameForPic& names = report ? reportNames_ : stamper_;
  // A zero window means there is nothing to take a title from. Stamping comes before the refresh
  // below, so that the dialog loads the finished picture.
  if (const intptr_t window = names.FindName(path); window != 0 && StampsNames()) {
    names.StampName(path, GetWindowDeviceTitle(reinterpret_cast<HWND>(window)));
    names.RemoveName(path);
  }
  if (report) {
    if (ReportEventDlg* dialog = ReportEventDlg::Get()) {
      dialog->RefreshPicture();
      dialog->ClearFields();
      if (!IsWindowVisible(dialog->GetHWND())) dialog->ShowWindow(true);
    }
  } else {
    SnapshotDialogRefresh(path);
  }
}

LRESULT CMainWnd::OnUserList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  SnapshotDialogsReloadUsers();
  // The inspection details in event mode wait for the users to tick items.
  if (inspection::CDlgOCDetails* details = inspection::CDlgOCDetails::CurrentEventDialog()) details->EnableCreateEvent();
  return 0;
}

// Differs from OnSnapshot in that the collection dialog chooses the path itself, so neither the
// snapshot folder nor the name table takes part.
LRESULT CMainWnd::OnCreateEvent(WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  snapshotTarget_ = 1;
  HWND window = reinterpret_cast<HWND>(wParam);
  PlayWndInfo info{};
  if (!PlayingWindowWithRight(window, &info)) return 0;
  if (!RealDevice(info, nullptr)) return 0;
  StopTimer(kSnapshotTimer);
  CCollectionDlg* picker = CCollectionDlg::GetInstance();
  if (!picker) return 0;
  picker->FillList();
  snapshotPath_ = picker->PicturePath();
  const std::string path = vexbase::WideToUtf8(snapshotPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  GetQzSdkPtr()->GetScreenShot(window, path.c_str(), true);
  snapshotWait_.Restart();
  StartTimer(kSnapshotTimer, kSnapshotLookMs);
  return 0;
}

// Opens the dialog for several snapshots at once, with the cells of the live page when the current
// tab is 1 and those of the playback page otherwise. It starts no timer.
LRESULT CMainWnd::OnVideoPageShown(WPARAM, LPARAM, bool& handled) {
  handled = false;
  std::vector<HWND> cells;
  const AppContext* context = GetAppContext();
  if (context && context->nCurTab == 1) {
    if (videoPage_) videoPage_->GetCellWindows(&cells);
  } else if (replayPage_) {
    replayPage_->GetCellWindows(&cells);
  }
  // Called for its check and its box; the folder itself is not needed here.
  if (SnapshotFolder().empty()) return 0;
  CMultiSnapShotDlg* dialog = CMultiSnapShotDlg::Show();
  if (!dialog) return 0;
  dialog->Reset();
  HubletQzSdk* player = GetQzSdkPtr();
  std::vector<HWND> kept;
  std::vector<std::wstring> paths;
  for (HWND cell : cells) {
    // A window without a player keeps the zeroed record.
    PlayWndInfo info{};
    if (player) player->GetHwndPlayState(cell, &info);
    // Skipped cells leave no gap in the numbering, because the index is the count of kept cells:
    // with a virtual device in the second of three cells, the first gets 0 and the third gets 1.
    // `kept` and `paths` grow together and stay parallel for SetWindows.
    if (IsVirtualDevice(info)) continue;
    std::wstring path;
    dialog->MakeFileName(info, static_cast<int>(kept.size()), &path);
    kept.push_back(cell);
    paths.push_back(path);
  }
  if (kept.empty()) {
    ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
    return 0;
  }
  dialog->SetWindows(paths, kept);
  dialog->ShowCentered();
  return 0;
}

// Uses its own timer, path, wait and name table, so it does not cancel a picture awaited for the
// snapshot dialog.
LRESULT CMainWnd::OnReportEvent(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  HWND window = reinterpret_cast<HWND>(wParam);
  PlayWndInfo info{};
  if (!PlayingWindow(window, &info) || !RealDevice(info, "STRING_REPORT_EVENT_FAIL_MDP")) return 0;
  StopTimer(kReportSnapshotTimer);
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) return 0;
  ReportEventDlg* dialog = ReportEventDlg::Show();
  if (!dialog) return 0;
  // A dialog still open from an earlier report is emptied and hidden; PictureWait shows it again
  // once the new picture is complete.
  if (IsWindowVisible(dialog->GetHWND())) dialog->HideAndClear();
  dialog->SetEventInfo(info);
  dialog->InitPictures();
  reportPath_ = dialog->CurrentPath();
  reportNames_.SetName(reportPath_, reinterpret_cast<intptr_t>(window));
  const std::string path = vexbase::WideToUtf8(reportPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  GetQzSdkPtr()->GetScreenShot(window, path.c_str(), false);
  reportWait_.Restart();
  StartTimer(kReportSnapshotTimer, kSnapshotLookMs);
  return 0;
}

// --- pictures that exist apart from a video window

void CMainWnd::OpenSnapshotDialogForPicture(int32_t storeId, int32_t deviceId, int32_t channel) {
  // Without a login just the two requests are left out; the dialog opens all the same.
  if (HubletLogin* login = GetLoginPtr()) {
    login->GetUserList(storeId, 0);
    login->GetRecentCreate(storeId);
  }
  SnapshotDialogOpenForPicture(storeId, deviceId, channel);
}

// The dialog is told whether the file exists at this moment. A picture OnHumanAlarmSnapshot has
// just asked for may not be there yet.
void CMainWnd::ShowSnapshotDialogPicture(const std::wstring& picture) {
  SnapshotDialogShowPicture(picture, PictureFileExists(picture));
}

LRESULT CMainWnd::OnCashSnapshot(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const CashCase*>(wParam);
  if (!sent) return 0;
  // Copied before the boxes and dialogs below, so the rest does not depend on the sender's record.
  const CashCase cashCase = *sent;
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) {
    handled = false;
    return 0;
  }
  OpenSnapshotDialogForPicture(cashCase.nStoreId, cashCase.nDeviceId, cashCase.nChannel);
  // The trade id comes from the service: it names a file only as one safe
  // path component.
  const std::string tradeId = vexbase::FieldText(cashCase.achTradeId);
  // Store 12 with the trade id A7 gives 12_A7.jpg. The dialog's event gets the id unchanged; just
  // the file name uses the cleaned form.
  const std::string name = std::to_string(cashCase.nStoreId) + "_" + vexbase::MakeSafeComponent(tradeId) + ".jpg";
  const std::wstring picture = folder + Utf8ToCString(name.c_str());
  SnapshotDialogSetSnapshotEvent(picture, static_cast<int>(lParam), tradeId);
  ShowSnapshotDialogPicture(picture);
  return 0;
}

LRESULT CMainWnd::OnHumanAlarmSnapshot(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sentAlarm = reinterpret_cast<const SdkHumanAlarmInfo*>(wParam);
  const auto* sentDeal = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  if (!sentAlarm || !sentDeal) return 0;
  const SdkHumanAlarmInfo alarm = *sentAlarm;
  const SdkHumanAlarmDeal deal = *sentDeal;
  OpenSnapshotDialogForPicture(alarm.store_id, alarm.device_auto_id, alarm.channel_id);
  HubletCfg* config = GetConfigPtr();
  const std::wstring folder = config ? Utf8ToCString(config->GetHumanPicPath().c_str()) : std::wstring();
  // Tried in order, for alarm 57: 57_1.jpg, then 57.jpg, and if neither exists 57.jpg is
  // downloaded. The later steps run only when the _1 picture is missing.
  const std::wstring marked = folder + std::to_wstring(alarm.id) + L"_1.jpg";
  std::wstring picture = marked;
  if (!PictureFileExists(marked)) {
    picture = folder + std::to_wstring(alarm.id) + L".jpg";
    HubletMain* main = GetMainPtr();
    if (!PictureFileExists(picture) && main) {
      main->DownloadPic(vexbase::FieldText(alarm.pic).c_str(), vexbase::WideToUtf8(picture).c_str());
    }
  }
  SnapshotDialogSetHumanAlarmEvent(picture, deal);
  ShowSnapshotDialogPicture(picture);
  return 0;
}

LRESULT CMainWnd::OnEventCreatedMain(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const SdkHumanAlarmDeal*>(lParam);
  HubletMain* main = GetMainPtr();
  if (!sent || !main) return 0;
  // The call below gets the address of this copy, which is valid until the handler returns.
  const SdkHumanAlarmDeal deal = *sent;
  main->DealHumanAlarm(std::to_string(deal.alarm_id).c_str(), &deal);
  return 0;
}
