// Snapshots of a video window for the snapshot dialog: the player writes
// the picture in pieces, so the window's timer waits for a complete JPEG
// before the store and camera name are stamped on it and the dialog shows
// it.
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include "shell/app_context.h"
#include "shell/main_wnd.h"
#include "shell/notify_boxes.h"
#include "standins/main_pages.h"
#include "standins/main_services.h"
#include "ui/lang_text.h"
#include "ui/picture_helpers.h"
#include "ui/text_convert.h"

namespace {

constexpr int kRightSnapshot = 17;
constexpr UINT kSnapshotWaitMs = 50;
// PictureWait tests the file on 14 expiries and gives up on the fifteenth, so a picture that never
// completes is reported after about 15 x 50 = 750 ms.
constexpr int kSnapshotWaitExpiries = 14;
// Paths of this size or longer are refused, so the longest one handed to the player has 519 UTF-8
// bytes and fills 520 with its terminating zero.
constexpr size_t kSnapshotPathBytes = 520;

bool StampsNames() {
  HubletLogin* login = GetLoginPtr();
  return login && login->GetCompanyKind() == 1;
}

}  // namespace

// The caller passes a zeroed `info`, because a zero hWnd is read as nothing playing. A true result
// also means that the player and login objects exist, which is why the callers then use those
// pointers untested.
bool CMainWnd::PlayingWindowWithRight(HWND window, PlayWndInfo* info) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletLogin* login = GetLoginPtr();
  if (player) player->GetHwndPlayState(window, info);
  if (!player || info->hWnd == 0) {
    ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
    return false;
  }
  if (!login || !login->HasRight(kRightSnapshot)) {
    ShowNotifyMsg(LangText("STRING_SNAP_RIGHT_TIP_MDP"), GetHWND());
    return false;
  }
  return true;
}

// An empty result means the user has already been told, so callers just return. A missing
// configuration, an empty setting and a path that is no directory all end this way.
std::wstring CMainWnd::SnapshotFolder() {
  HubletCfg* config = GetConfigPtr();
  const std::wstring folder = config ? Utf8ToCString(config->GetSnapshotPath().c_str()) : std::wstring();
  if (!folder.empty() && IsDirectory(folder)) return folder;
  ShowNotifyMsg(LangText("STRING_SNAPSHOT_TIP"), GetHWND());
  return std::wstring();
}

LRESULT CMainWnd::OnSnapshot(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  snapshotTarget_ = 0;
  HWND window = reinterpret_cast<HWND>(wParam);
  PlayWndInfo info{};
  if (!PlayingWindowWithRight(window, &info)) return 0;
  // Stopped before snapshotPath_ changes, so an early return below cannot leave the previous wait
  // polling the new path.
  StopTimer(kSnapshotTimer);
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) return 0;
  HubletQzSdk* player = GetQzSdkPtr();
  GetLoginPtr()->GetUserList(info.nStoreId, 0);
  snapshotPath_ = standins::SnapshotDialogPrepare(info, lParam != 0, folder);
  const bool stamp = StampsNames();
  // Recorded under the picture's path, because PictureWait runs later from the timer and finds the
  // window to name by that path alone.
  if (stamp) stamper_.SetName(snapshotPath_, reinterpret_cast<intptr_t>(window));
  const std::string path = vexbase::WideToUtf8(snapshotPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  player->GetScreenShot(window, path.c_str(), !stamp);
  snapshotWaits_ = 0;
  StartTimer(kSnapshotTimer, kSnapshotWaitMs);
  return 0;
}

// One expiry of either wait. The timer id picks the path, the counter and the name list, so a
// report picture and a snapshot can be pending together without mixing their state.
void CMainWnd::PictureWait(UINT timer) {
  const bool report = timer == kReportSnapshotTimer;
  std::wstring& path = report ? reportPath_ : snapshotPath_;
  int& waits = report ? reportWaits_ : snapshotWaits_;
  // The old count is compared: values 0 to 13 go on to the file check, 14 stops the timer and
  // shows the failure.
  if (waits++ >= kSnapshotWaitExpiries) {
    StopTimer(timer);
    ShowNotifyMsg(LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"), GetHWND());
    return;
  }
  if (!IsCompleteJpeg(path)) return;
  // Stopped before the stamping and the dialog calls, so that a finished picture is handled once.
  StopTimer(timer);
  // A collection picture leaves before the name lookup, as OnCreateEvent records no window for its
  // path.
  if (!report && snapshotTarget_ == 1) {
    standins::CollectionDialogRefresh(path);
    return;
  }
  AddNameForPic& names = report ? reportNames_ : stamper_;
  if (const intptr_t window = names.FindName(path); window != 0 && StampsNames()) {
    names.StampName(path, GetWindowDeviceTitle(reinterpret_cast<HWND>(window)));
    names.RemoveName(path);
  }
  if (report) {
    standins::ReportEventDialogRefresh(path);
  } else {
    standins::SnapshotDialogRefresh(path);
  }
}

LRESULT CMainWnd::OnUserList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  standins::SnapshotDialogsReloadUsers();
  return 0;
}

// Shares the timer, path and counter with OnSnapshot, so a request of either kind that gets this
// far replaces the pending one. The configured folder is passed on without the check that
// SnapshotFolder makes.
LRESULT CMainWnd::OnCreateEvent(WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  snapshotTarget_ = 1;
  HWND window = reinterpret_cast<HWND>(wParam);
  PlayWndInfo info{};
  if (!PlayingWindowWithRight(window, &info)) return 0;
  StopTimer(kSnapshotTimer);
  HubletCfg* config = GetConfigPtr();
  const std::wstring folder = config ? Utf8ToCString(config->GetSnapshotPath().c_str()) : std::wstring();
  snapshotPath_ = standins::CollectionDialogPrepare(folder);
  const std::string path = vexbase::WideToUtf8(snapshotPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  GetQzSdkPtr()->GetScreenShot(window, path.c_str(), true);
  snapshotWaits_ = 0;
  StartTimer(kSnapshotTimer, kSnapshotWaitMs);
  return 0;
}

LRESULT CMainWnd::OnVideoPageShown(WPARAM, LPARAM, bool& handled) {
  handled = false;
  std::vector<HWND> cells;
  const AppContext* context = GetAppContext();
  if (context && context->nCurTab == 1) {
    if (videoPage_) videoPage_->GetCellWindows(&cells);
  } else if (replayPage_) {
    replayPage_->GetCellWindows(&cells);
  }
  if (SnapshotFolder().empty()) return 0;
  standins::MultiSnapshotReset();
  HubletQzSdk* player = GetQzSdkPtr();
  // Each cell gets a file name, playing or not, so the names match the count passed on below: four
  // cells give four names and a count of 4.
  for (HWND cell : cells) {
    // A window without a player keeps the zeroed record.
    PlayWndInfo info{};
    if (player) player->GetHwndPlayState(cell, &info);
    standins::MultiSnapshotFileName(info);
  }
  if (cells.empty()) {
    ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
    return 0;
  }
  standins::MultiSnapshotShow(cells.size());
  return 0;
}

// Needs a playing window but, unlike OnSnapshot, no snapshot right. Its timer, path and counter
// are its own, so a snapshot request does not disturb it.
LRESULT CMainWnd::OnReportEvent(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  HWND window = reinterpret_cast<HWND>(wParam);
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo info{};
  if (player) player->GetHwndPlayState(window, &info);
  if (!player || info.hWnd == 0) {
    ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
    return 0;
  }
  StopTimer(kReportSnapshotTimer);
  const std::wstring folder = SnapshotFolder();
  if (folder.empty()) return 0;
  reportPath_ = standins::ReportEventDialogPrepare(info, folder);
  reportNames_.SetName(reportPath_, reinterpret_cast<intptr_t>(window));
  const std::string path = vexbase::WideToUtf8(reportPath_);
  if (path.size() >= kSnapshotPathBytes) return 0;
  player->GetScreenShot(window, path.c_str(), false);
  reportWaits_ = 0;
  StartTimer(kReportSnapshotTimer, kSnapshotWaitMs);
  return 0;
}
