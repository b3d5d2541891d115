// The download page's commands and its handling of the task notifications.
#include <hublet/hublet.h>
#include <hublet/hublet_avstream.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/list.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <sys/stat.h>

#include <vector>

#include "playback/downloads/download_page.h"
#include "playback/downloads/download_record_init.h"
#include "playback/downloads/download_texts.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int kRightRecordDownload = 16;
// The extension the client gives the files it downloads.
constexpr const char* kDownloadFileExtension = ".mp4";

// Answers no when no login module is there, so starting a download and retrying a failed one are
// both refused until a user with the right is present.
bool UserMayDownload() {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(kRightRecordDownload) != 0;
}

// True only for a regular file that stat can reach; a folder, a missing file or an empty path
// gives false.
bool DownloadedFileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DownloadFolderExists(const std::string& path) { return IsDirectory(vexbase::Utf8ToWide(path)); }

HWND DownloadPageMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// The WPARAM carries the record's address. Nothing is copied here and null comes back as null, so
// a handler tests the pointer first and then takes its own copy.
template <class Record>
const Record* RecordOfMessage(WPARAM wParam) {
  return reinterpret_cast<const Record*>(wParam);
}

}  // namespace

void CDownLoadPage::Notice(const char* key) const { ShowNotifyMsg(LangText(key), DownloadPageMainWindow()); }

// Blocks until the box is answered. Callers go on only with answer 1 and take any other value as a
// refusal.
int CDownLoadPage::Confirm(const char* key) const {
  return ShowModalNotifyMsg(DownloadPageMainWindow(), LangText("STRING_TIP"), LangText(key), 1);
}

// The selection is tested before the right, so a user without a selected row is told to select one
// first. No row is touched here: the lists follow from the notifications handled further down.
void CDownLoadPage::OnBtnDLStart(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  if (key.empty()) return Notice("STRING_FIRST_SEL_DOWNLOAD_DEP");
  if (!UserMayDownload()) return Notice("STRING_DOWNLOAD_RIGHT_TIP_DEP");
  if (GetSelectedKind() == 1) {
    if (HubletAVStream* stream = GetStreamPtr()) stream->StartDownloadRecord(DownloadKeyUtf8(key).c_str(), false);
    return;
  }
  SdkDownloadUrlRecord task = UrlTaskWithKey(key);
  if (HubletMain* main = GetMainPtr()) main->UpdateDownFile(&task, kDownloadActionStart);
}

void CDownLoadPage::OnBtnDLPause(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  if (key.empty()) return Notice("STRING_FIRST_SEL_PAUSE_DEP");
  if (GetSelectedKind() == 1) {
    if (HubletAVStream* stream = GetStreamPtr()) stream->PauseDownloadRecord(DownloadKeyUtf8(key).c_str());
    return;
  }
  SdkDownloadUrlRecord task = UrlTaskWithKey(key);
  if (HubletMain* main = GetMainPtr()) main->UpdateDownFile(&task, kDownloadActionRequeue);
}

void CDownLoadPage::OnBtnDLReduction(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  if (key.empty()) return Notice("STRING_FIRST_SEL_RESTORE_DEP");
  if (GetSelectedKind() == 1) {
    if (HubletAVStream* stream = GetStreamPtr()) stream->ReductionDownloadRecord(DownloadKeyUtf8(key).c_str());
    return;
  }
  SdkDownloadUrlRecord task = UrlTaskWithKey(key);
  if (HubletMain* main = GetMainPtr()) main->UpdateDownFile(&task, kDownloadActionRequeue);
}

// Nothing leaves the dustbin unless the question is answered with its
// first button: a box closed by its frame answers neither.
void CDownLoadPage::OnBtnDLClear(DirectUICore::TNotifyUI&) {
  DirectUICore::CListUI* list = List(View::kDustbin);
  if (!list || list->GetCount() < 1) return Notice("STRING_FILE_LIST_NULL_DEP");
  if (Confirm("STRING_FREE_DRAFT_BOX_DEP") != 1) return;
  // The keys are gathered before the first removal. A removal can be reported back to this page
  // and take its row out of the same list, which would shift the indexes of a loop still reading
  // it.
  std::vector<std::pair<std::wstring, bool>> rows;
  // URL rows stand first, so the index tells the kind. With 5 rows and a URL count of 2, rows 0
  // and 1 are URL tasks and rows 2 to 4 are record tasks.
  for (int i = 0; i < list->GetCount(); ++i)
    rows.emplace_back(list->GetItemAt(i)->GetUserData(), i < UrlRowCount(View::kDustbin));
  HubletAVStream* stream = GetStreamPtr();
  HubletMain* main = GetMainPtr();
  for (const auto& [key, url] : rows) {
    if (url) {
      SdkDownloadUrlRecord task = UrlTaskWithKey(key);
      if (main) main->UpdateDownFile(&task, kDownloadActionRemove);
    } else if (stream) {
      stream->RemoveDownloadRecord(DownloadKeyUtf8(key).c_str());
    }
  }
}

// Key, kind and view are all read before the question opens, so the answer applies to the row that
// was selected when the button was pressed, even if the selection changes meanwhile.
void CDownLoadPage::OnBtnDLDel(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  const int kind = GetSelectedKind();
  if (key.empty()) return Notice("STRING_FIRST_SEL_DEL_DEP");
  const bool dustbin = DustbinShown();
  if (kind == 1) {
    HubletAVStream* stream = GetStreamPtr();
    const std::string utf8 = DownloadKeyUtf8(key);
    // Looks for a listed task with this group key in state 4. Once one is found the flag stays
    // set, whatever the later tasks say.
    bool finished = false;
    for (const RecordTaskView& task : ListRecordTasks())
      finished = finished || (task.groupKey == utf8 && task.state == 4);
    // A record task that is finished, or already in the dustbin, is removed for good; any other
    // one moves to the dustbin. Each path asks its own question, and a missing stream module makes
    // a confirmed answer do nothing.
    if (dustbin || finished) {
      if (Confirm("STRING_DEL_DOWNLOAD_TIP_DEP") == 1 && stream) stream->RemoveDownloadRecord(utf8.c_str());
    } else if (Confirm("STRING_IN_DRAFT_BOX_DEP") == 1 && stream) {
      stream->DustbinDownloadRecord(utf8.c_str());
    }
    return;
  }
  // For a URL task the shown view alone decides both question and action. Unlike a record task, a
  // finished one gets the dustbin question when deleted from the finished list.
  const char* question = dustbin ? "STRING_DEL_DOWNLOAD_TIP_DEP" : "STRING_IN_DRAFT_BOX_DEP";
  if (Confirm(question) != 1) return;
  SdkDownloadUrlRecord task = UrlTaskWithKey(key);
  if (HubletMain* main = GetMainPtr())
    main->UpdateDownFile(&task, dustbin ? kDownloadActionRemove : kDownloadActionDeleteFile);
}

// Tries the given folder first and then the configured record folder. If neither exists, nothing
// opens and no message is shown.
void CDownLoadPage::OpenFolderOrRecordFolder(const std::string& folder) {
  if (!folder.empty() && DownloadFolderExists(folder)) {
    vexshell::OpenFolder(folder);
    return;
  }
  HubletCfg* config = GetConfigPtr();
  const std::string fallback = config ? config->GetRecordSavePath() : std::string();
  if (!fallback.empty() && DownloadFolderExists(fallback)) vexshell::OpenFolder(fallback);
}

// An empty selection is no error here: the kind is then 0, `folder` stays empty and the record
// folder opens instead. The same happens when the task can't be found.
void CDownLoadPage::OnBtnDLLookFile(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  std::string folder;
  if (GetSelectedKind() == 1) {
    RecordTaskView task;
    if (FindRecordTask(key, &task)) folder = task.folder;
  } else if (GetSelectedKind() == 2) {
    SdkDownloadUrlRecord task = UrlTaskWithKey(key);
    HubletMain* main = GetMainPtr();
    // The task starts with nothing but its key, so its folder has a meaning only after
    // HaveDownFile has answered non-zero.
    if (main && main->HaveDownFile(&task) != 0) folder = vexbase::FieldText(task.achFolder);
  }
  OpenFolderOrRecordFolder(folder);
}

// A finished download opens in the desktop's player. Its name came from the
// service, so it is opened only as the client's own MP4 inside the user's
// download folder; anything else starts nothing.
void CDownLoadPage::OnBtnDLLookVideo(DirectUICore::TNotifyUI&) {
  const std::wstring key = GetSelectedKey();
  if (key.empty()) return Notice("STRING_FIRST_SEL_PLAY_DEP");
  std::string path;
  if (GetSelectedKind() == 1) {
    RecordTaskView task;
    if (!FindRecordTask(key, &task) || task.state != 4) return Notice("STRING_DOWNLOAD_FILE_PLAY_DEP");
    // Joined without a separator because the folder keeps its closing slash: "D:/rec/" and "a.mp4"
    // give "D:/rec/a.mp4".
    path = task.folder + task.showName;
  } else {
    SdkDownloadUrlRecord task = UrlTaskWithKey(key);
    HubletMain* main = GetMainPtr();
    // The order of the tests matters: HaveDownFile must succeed before nState is read, since the
    // state of a freshly keyed task is zero.
    if (!main || main->HaveDownFile(&task) == 0 || task.nState != 4) return Notice("STRING_DOWNLOAD_FILE_PLAY_DEP");
    path = vexbase::FieldText(task.achFolder) + vexbase::FieldText(task.achFileName);
  }
  if (!DownloadedFileExists(path)) return Notice("STRING_PLAY_FILE_EXIST_DEP");
  HubletCfg* config = GetConfigPtr();
  vexshell::OpenOwnFile(path, config ? config->GetRecordSavePath() : std::string(), {kDownloadFileExtension});
}

// The row is added before it is updated, so the update has a row to fill. SendMessageW returns
// only after the main window has handled the request, by which time the new row is in the list.
LRESULT CDownLoadPage::OnDownloadAdded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  AddDownloadingRow(copy);
  UpdateDownloadingRow(copy, false);
  if (HWND main = DownloadPageMainWindow()) SendMessageW(main, WM_UI_SHOW_DOWNLOAD_TAB, 1, 0);
  return 0;
}

// The task may come from either the downloading or the finished list, so it is taken out of both
// before its dustbin row is added.
LRESULT CDownLoadPage::OnDownloadTrashed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  RemoveDownloadingRow(RecordKey(copy, KeyUse::kRecordId));
  RemoveFinishedRow(copy);
  AddDustbinRow(copy);
  return 0;
}

// A restored task goes back to the downloading list. Unlike a newly added one, it doesn't ask the
// main window to show the download tab.
LRESULT CDownLoadPage::OnDownloadRestored(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  RemoveDustbinRow(copy);
  AddDownloadingRow(copy);
  return 0;
}

LRESULT CDownLoadPage::OnDownloadRemoved(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  if (copy.kind == 1 && copy.state == 4) RemoveFinishedRow(copy);
  RemoveDustbinRow(copy);
  return 0;
}

LRESULT CDownLoadPage::OnDownloadProgress(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  SetDownloadingRowImage(copy);
  UpdateDownloadingRow(copy, false);
  UpdateButtons(false);
  return 0;
}

LRESULT CDownLoadPage::OnDownloadPaused(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam))
    UpdateDownloadingRow(ReadRecordTask(*record), false);
  return 0;
}

LRESULT CDownLoadPage::OnDownloadFinished(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  const RecordTaskView copy = ReadRecordTask(*record);
  // A plain record task moves to the finished list at once. Entries of a custom download share one
  // row, which moves only with the last part: with a partCount of 3, parts 1 and 2 change nothing
  // here and part 3 moves it. The two kinds are also removed by different keys.
  if (copy.kind == 0) {
    RemoveDownloadingRow(RecordKey(copy, KeyUse::kRecordId));
    AddFinishedRow(copy);
  } else if (copy.kind == 1 && copy.partIndex == copy.partCount) {
    RemoveDownloadingRow(RecordKey(copy, KeyUse::kAddOrFinish));
    AddFinishedRow(copy);
  }
  return 0;
}

// Reports on the step after the download, hence the watermark flag in the update. State 7
// additionally offers a retry, but only to a user who may download; for others the row is just
// refreshed.
LRESULT CDownLoadPage::OnDownloadComposed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const DownloadRecord* record = RecordOfMessage<DownloadRecord>(wParam);
  if (!record) return 0;
  // The copy is still read after the modal question below, when the sender's record can no longer
  // be relied on.
  const RecordTaskView copy = ReadRecordTask(*record);
  SetDownloadingRowImage(copy);
  DirectUICore::CControlUI* cell = UpdateDownloadingRow(copy, true);
  UpdateButtons(false);
  if (copy.state != 7 || !UserMayDownload()) return 0;
  const std::wstring text = TextWithValue(LangText("STRING_COMPOSE_FAILD_TIP"), vexbase::Utf8ToWide(copy.showName));
  // Answer 1 starts the task again through the same call as the start button; any other answer
  // leaves it in its failed state.
  if (ShowModalNotifyMsg(DownloadPageMainWindow(), LangText("STRING_COMPOSE_FAILD_TITLE"), text, 3) != 1) return 0;
  if (cell) cell->SetTag(2);
  if (HubletAVStream* stream = GetStreamPtr())
    stream->StartDownloadRecord(DownloadKeyUtf8(RecordKey(copy, KeyUse::kAddOrFinish)).c_str(), false);
  return 0;
}

// Rebuilds all three lists and ignores the message's parameters. It leaves `handled` as it came,
// where the other handlers set it to true.
LRESULT CDownLoadPage::OnPageRefresh(WPARAM, LPARAM, bool&) {
  RefreshDownloadingTab();
  RefreshFinishedTab();
  RefreshDustbinTab();
  return 0;
}

// The row function takes its record by value, so the call itself makes the copy. The tab is
// requested after the row exists, as for a record task.
LRESULT CDownLoadPage::OnDownloadCreated(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = RecordOfMessage<SdkDownloadUrlRecord>(wParam);
  if (!record) return 0;
  AddUrlDownloadingRow(*record);
  if (HWND main = DownloadPageMainWindow()) SendMessageW(main, WM_UI_SHOW_DOWNLOAD_TAB, 1, 0);
  return 0;
}

// The new state of a URL task decides which list holds its row: 1 to 3 downloading, 4 finished, 5
// dustbin. Other values change nothing.
LRESULT CDownLoadPage::OnDownloadStateChanged(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* record = RecordOfMessage<SdkDownloadUrlRecord>(wParam);
  if (!record) return 0;
  const SdkDownloadUrlRecord copy = *record;
  switch (copy.nState) {
    // State 1 can follow a restore or a restart, so old rows in the other two lists go first.
    // Updating before adding keeps a repeated report from producing a second row.
    case 1:
      RemoveUrlFinishedRow(copy);
      RemoveUrlDustbinRow(copy);
      if (!UpdateUrlDownloadingRow(copy)) AddUrlDownloadingRow(copy);
      break;
    case 2:
    // A task without a downloading row stays without one: the result of the update is not used to
    // add it.
    case 3: UpdateUrlDownloadingRow(copy); break;
    case 4:
      RemoveUrlDownloadingRow(copy);
      AddUrlFinishedRow(copy);
      break;
    case 5:
      RemoveUrlDownloadingRow(copy);
      RemoveUrlFinishedRow(copy);
      AddUrlDustbinRow(copy);
      break;
    default: break;
  }
  return 0;
}

// Takes a single URL task out of the dustbin list; the other lists are left alone and nothing is
// reloaded.
LRESULT CDownLoadPage::OnDownloadListRefresh(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (const auto* record = RecordOfMessage<SdkDownloadUrlRecord>(wParam)) RemoveUrlDustbinRow(*record);
  return 0;
}
