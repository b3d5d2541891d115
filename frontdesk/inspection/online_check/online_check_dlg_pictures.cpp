// Adding pictures to the online check's items: a snapshot of the selected
// video cell, local image files and collection pictures all enter through
// AddPictureToRow (the upload queue); deleting a picture; the standard
// pictures, whose addresses are signed before the viewer shows them; and
// the tiles' videos, opened only as web addresses.
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_qzsdk.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/win32/windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "inspection/check_list/check_row_controls.h"
#include "inspection/online_check/online_check_dlg.h"
#include "inspection/standard_pics/standard_pic_wiew_dlg.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace inspection {

namespace {

constexpr int kCheckSnapshotRight = 17;
constexpr int kLiveTab = 1;
constexpr int kPlaybackTab = 2;
// The snapshot path goes to the player in a field of 520 bytes.
constexpr size_t kSnapshotPathLimit = 519;
constexpr int kNoTag = -1;

// The selected cell of the page on the main window's current tab.
HWND SnapshotSourceCell() {
  const AppContext* context = GetAppContext();
  if (!context) return nullptr;
  if (context->nCurTab == kLiveTab) return VideoPlayController::GetInstance()->GetSelectedWnd();
  if (context->nCurTab == kPlaybackTab) {
    const ReplayWndList* replay = VideoPlayController::GetReplayWndList();
    return replay ? replay->current : nullptr;
  }
  return nullptr;
}

// The folder of check snapshots, made when missing; empty without one.
std::wstring CheckSnapshotFolder() {
  HubletCfg* config = GetConfigPtr();
  const std::string folder = config ? config->GetKeepPicPath() : std::string();
  if (folder.empty()) return std::wstring();
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  if (!std::filesystem::is_directory(std::filesystem::path(folder), error)) return std::wstring();
  const std::wstring wide = vexbase::Utf8ToWide(folder);
  return wide.back() == L'/' || wide.back() == L'\\' ? wide : wide + L"/";
}

int SignedInUserId() {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  return user ? user->dwUserId : 0;
}

int TagOfSender(const DirectUICore::TNotifyUI& msg, int index) {
  return msg.sender ? static_cast<int>(msg.sender->GetTagAt(index)) : kNoTag;
}

std::wstring FileNamesJoined(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) {
    if (!names.empty()) names += L", ";
    names += vexbase::Utf8ToWide(std::filesystem::path(vexbase::WideToUtf8(path)).filename().string());
  }
  return names;
}

bool RowHoldsPictures(const CWidgetCheckItem& list, const DirectUICore::Node* row) {
  const std::vector<ExamItemPicture>* pictures = list.RowPictures(row);
  if (!pictures) return false;
  for (const ExamItemPicture& picture : *pictures) {
    if (picture.HasContent()) return true;
  }
  return false;
}

}  // namespace

void CDlgOnlineCheck::OnCaptureClicked(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !list_) return;
  if (uploads_.IsUploading()) return ShowNotifyMsg(LangText("STRING_PICTURE_UPLOAD_TIP"), GetHWND());
  if (snapshotWait_.Pending()) return ShowNotifyMsg(LangText("STRING_CAPTUREING_TIP"), GetHWND());
  HubletLogin* login = GetLoginPtr();
  if (!login || login->HasRight(kCheckSnapshotRight) != 1) {
    return ShowNotifyMsg(LangText("STRING_SNAP_RIGHT_TIP_MDP"), GetHWND());
  }
  HWND cell = SnapshotSourceCell();
  HubletQzSdk* player = GetQzSdkPtr();
  PlayWndInfo playing{};
  if (cell && player) player->GetHwndPlayState(cell, &playing);
  if (!cell || !player || playing.hWnd == 0) return ShowNotifyMsg(LangText("STRING_NO_VIDEO_WND_TIP_MDP"), GetHWND());
  if (playing.nShareFlag != 0) {
    return ShowNotifyMsg(
        LangFormatText("STRING_DEV_NO_SUP_SNAP_MDP", vexbase::Utf8ToWide(vexbase::FieldText(playing.achAlias))),
        GetHWND());
  }
  if (playing.nStoreId != storeId_) return ShowNotifyMsg(LangText("STRING_CAPTURE_STORE_TIP"), GetHWND());

  const std::wstring folder = CheckSnapshotFolder();
  const int64_t seconds = vexbase::Clock().WallTimeMs() / 1000;
  // A recorded frame is of its play time, a live one of now.
  const int64_t frameTime = playing.emState == em_Playback && playing.llPlayTime > 0 ? playing.llPlayTime : seconds;
  const std::wstring path = FreeSnapshotPath(folder, SignedInUserId(), seconds);
  const std::string bytes = vexbase::WideToUtf8(path);
  // A cut path would name another file: such a snapshot is not taken.
  if (folder.empty() || bytes.size() > kSnapshotPathLimit) {
    return ShowNotifyMsg(LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"), GetHWND());
  }
  pendingSnapshotRow_ = static_cast<int>(msg.sender->GetTag());
  pendingSnapshot_ = CheckPictureFile{path, playing.nDeviceAutoId, playing.nChannelIndex, 0, frameTime};
  player->GetScreenShot(cell, bytes.c_str(), true);
  snapshotWait_.Begin();
  GetPaintManager().SetTimer(list_, kSnapshotTimer, kSnapshotPeriodMs);
}

void CDlgOnlineCheck::OnSnapshotTick() {
  const SnapshotWait::Tick tick = snapshotWait_.OnTick(PictureFileSize(pendingSnapshot_.path) >= kMinPictureBytes);
  if (tick == SnapshotWait::Tick::kWaiting) return;
  if (list_) GetPaintManager().KillTimer(list_, kSnapshotTimer);
  if (tick == SnapshotWait::Tick::kGiveUp) {
    ShowNotifyMsg(LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"), GetHWND());
  } else if (tick == SnapshotWait::Tick::kTake && list_ && list_->FindRowByIndex(pendingSnapshotRow_)) {
    AddPictureToRow(pendingSnapshotRow_, pendingSnapshot_);
  }
}

void CDlgOnlineCheck::OnLocalImportClicked(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender || !list_) return;
  if (uploads_.IsUploading()) return ShowNotifyMsg(LangText("STRING_PICTURE_UPLOAD_TIP"), GetHWND());
  const int row = static_cast<int>(msg.sender->GetTag());
  const int count = TagOfSender(msg, 1);
  if (row == kNoTag || count == kNoTag) {
    modified_ = true;
    return;
  }
  if (!list_->FindRowByIndex(row)) return;
  std::vector<std::wstring> chosen;
  OpenImageFilesDialog(GetHWND(), GetUserDataPath(), LangText("STRING_SELECT_IMAGEPATH"), chosen);
  std::vector<std::wstring> refused;
  for (const ImportedPicture& file : ChooseImportedPictures(chosen, count, &refused)) {
    AddPictureToRow(row, CheckPictureFile{file.path, 0, 0, 0});
  }
  // Told after the queue's own notices, so the user reads what was left out.
  if (!refused.empty()) {
    ShowNotifyMsg(LangFormatText("STRING_PICTURE_FILES_REFUSED_TIP", FileNamesJoined(refused)), GetHWND());
  }
  modified_ = true;
}

void CDlgOnlineCheck::OnDeleteImageClicked(DirectUICore::TNotifyUI& msg) {
  const int row = msg.sender ? static_cast<int>(msg.sender->GetTag()) : kNoTag;
  const int slot = TagOfSender(msg, 1);
  if (list_ && row != kNoTag && slot != kNoTag) {
    list_->RemoveRowPicture(row, slot);
    UntickEventOfBareRow(row);
  }
  modified_ = true;
}

// An item marked for a store event needs a picture or video; once its last
// one is deleted the mark goes and the user is told.
void CDlgOnlineCheck::UntickEventOfBareRow(int row) {
  DirectUICore::Node* node = list_->FindRowByIndex(row);
  if (!node || RowHoldsPictures(*list_, node)) return;
  auto* box = RowControl<DirectUICore::COptionUI>(node, L"BtnCreateEvent");
  if (!box || !box->IsVisible() || !box->IsSelected()) return;
  box->Selected(false, false);
  list_->OnCreateEventChanged(static_cast<int>(box->GetTag()), -1);
  UpdateBatchAssignButtons();
  ShowNotifyMsg(LangText("STRING_UNIMAGE_UNCREATE_EVENT"), GetHWND());
}

// A failed item marked for a store event would get no event without a
// picture or video (its file may have gone since it was marked): before
// the check is sent the user is told which items those are.
bool CDlgOnlineCheck::EventItemsHavePictures() {
  StoreExamRecord counters{};
  ExamResultDetail result;
  list_->BuildExamResult(counters, result, IsByTemplate() ? templateHeader_.nValueType : GetCheckKind());
  std::wstring names;
  for (const ExamResultGroup& group : result.groups) {
    for (const ExamResultItem& item : group.items) {
      if (item.passed != 0 || item.createEvent != 1 || !item.pictures.empty()) continue;
      if (!names.empty()) names += L", ";
      names += vexbase::Utf8ToWide(vexbase::FieldText(item.itemName));
    }
  }
  if (names.empty()) return true;
  ShowNotifyMsg(LangFormatText("STRING_EVENT_ITEMS_WITHOUT_PICTURES_TIP", names), GetHWND());
  return false;
}

void CDlgOnlineCheck::OnCollectionSelected(CheckPictureFile picture, const std::wstring& groupKey,
                                           const std::wstring& itemKey) {
  if (!list_ || list_->ItemRows().empty()) return;
  if (uploads_.IsUploading()) return ShowNotifyMsg(LangText("STRING_PICTURE_UPLOAD_TIP"), GetHWND());
  if (PictureFileSize(picture.path) >= kMinPictureBytes) {
    DirectUICore::Node* row = list_->FindItemRow(groupKey, itemKey, picture.groupId);
    if (DirectUICore::CControlUI* add = row ? RowControl(row, L"BtnLocalImportImage") : nullptr) {
      AddPictureToRow(static_cast<int>(add->GetTag()), picture);
    }
  }
  modified_ = true;
}

void CDlgOnlineCheck::CloseCollectionDlg() {
  CloseCollection();
  CloseCheck();
}

void CDlgOnlineCheck::OnStandardPicturesClicked(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const uint64_t lengths[3] = {msg.sender->GetTagAt(1), msg.sender->GetTagAt(2), msg.sender->GetTagAt(3)};
  std::vector<std::string> addresses = StandardPictureAddresses(msg.sender->GetUserData(), lengths);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  player->BatchSignedUrl(&addresses, 1, 0);
  if (list_) list_->SetEnabled(false);
}

// The business layer answers with its result record, as it answers every
// request; a missing record or a code other than 0 is a failure.
LRESULT CDlgOnlineCheck::OnSignedPictureUrls(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (list_) list_->SetEnabled(true);
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  if (!result || result->nCode != 0) {
    ShowNotifyMsg(LangText("STRING_PICTURE_SIGNING_FAIL"), GetHWND());
    return 0;
  }
  std::vector<std::string> signedUrls;
  if (HubletQzSdk* player = GetQzSdkPtr()) player->BatchSignedUrl(&signedUrls, 0, 0);
  std::vector<std::wstring> addresses;
  for (const std::string& url : signedUrls) addresses.push_back(vexbase::Utf8ToWide(url));
  StandardPicWiewDlg::Show(GetHWND(), addresses, 0);
  return 0;
}

void CDlgOnlineCheck::OnVideoClicked(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  // A path the service names is never run as a local file.
  if (!OpenCheckVideo(msg.sender->GetUserData())) ShowNotifyMsg(LangText("STRING_VIDEO_NOT_OPENED_TIP"), GetHWND());
}

}  // namespace inspection
