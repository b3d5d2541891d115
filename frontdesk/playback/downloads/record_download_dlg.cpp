/*
 * Runs a dialog that asks for the recordings or audio clips of one device within a time span,
 * shows them as tickable rows and hands the chosen ones on as download tasks.
 * OpenRecordDownloadDlg stores the request, creates the window and then sets the day, which arms a
 * timer for the first query. StartListQuery sends a query, and the answer comes back later as a
 * window message whose handler calls TakeAnswer before it touches the rows. rows_ and the list
 * control are filled and emptied together, since a row's tag is its index in rows_. The download
 * button builds the target folder first and then starts either the ticked rows or one custom span.
 */
#include "playback/downloads/record_download_dlg.h"
#include "ui/calendar_day.h"

#include <apigate/download_records.h>
#include <apigate/sdk_result.h>
#include <apigate/tymbr_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_avstream.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/shell/shell.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <optional>
#include <set>
#include <tuple>
#include <ctime>

#include "playback/downloads/download_record_init.h"
#include "playback/downloads/download_texts.h"
#include "playback/time_dlg.h"
#include "playback/tymbr_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "base/helpers/text_convert.h"
#include "video/video_command.h"
#include "video/video_play_controller.h"

namespace {

// GetItemText answers columns 0 to 6 and gives an empty text beyond them, so a new column needs a
// case there and a label in FileListHeader to take its width from.
constexpr int kFileListColumns = 7;
// The list is the dialog's own class, made by its builder callback (a
// layout built without the callback leaves it out).
constexpr const wchar_t* kFileListControl = L"FileList";
// A custom download's entry: its record id and its span.
using CustomPieceKey = std::tuple<std::string, int32_t, int32_t>;
// InitCustomDownloadRecord: a download of the span's name exists.
constexpr int kCustomNameTaken = 2;

int64_t DialogNowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }

std::wstring ClockText(const LocalSystemTime& time) {
  return DownloadFormat(L"%.2d:%.2d:%.2d", time.wHour, time.wMinute, time.wSecond);
}

std::string Utf8Of(const std::wstring& text) { return vexbase::WideToUtf8(text); }

// The language key of why a folder could not be made, as the system said.
const char* FolderFailureKey(const std::error_code& failure) {
  // Causes that a user can act on get their own text, and the rest share the general one: EROFS
  // reads as a missing right, EDQUOT as a full disk, while ENAMETOOLONG falls to the default.
  switch (failure.value()) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "STRING_DOWNLOAD_FOLDER_NO_RIGHT";
    case EEXIST:
    case ENOTDIR:
      return "STRING_DOWNLOAD_FOLDER_FILE_IN_WAY";
    case ENOSPC:
    case EDQUOT:
      return "STRING_DOWNLOAD_FOLDER_DISK_FULL";
    default:
      return "STRING_DOWNLOAD_FOLDER_NOT_MADE";
  }
}

// The target folder and the folders above it that do not exist yet, as a
// user who typed a new folder expects; what stands in the way, in the
// client's language, when they cannot be made.
std::optional<std::wstring> MakeFolderOrSayWhy(const std::wstring& folder) {
  const std::filesystem::path path(Utf8Of(folder));
  std::error_code failure;
  // The error code is only kept for the message. Whether the folder can be used is decided by the
  // is_directory test below, so a folder that already exists counts as success.
  std::filesystem::create_directories(path, failure);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return std::nullopt;
  // Without an error code there would be no reason to show. The code set here has the value
  // ENOTDIR, which FolderFailureKey turns into the text about a file in the way.
  if (!failure) failure = std::make_error_code(std::errc::not_a_directory);
  return LangFormatText(FolderFailureKey(failure), folder);
}

std::wstring WithClosingSlash(std::wstring path) {
  // An empty path stays empty, because adding a slash would turn it into the root of the file
  // system. A closing backslash counts as a slash too, so "/data/rec" becomes "/data/rec/" while
  // "rec\" is left as it is.
  if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
  return path;
}

void SetControlText(DirectUICore::CControlUI* control, const std::wstring& text) {
  if (control) control->SetText(text);
}

// A custom download's entry of its span: its record and the span.
CustomPieceKey CustomPieceKeyOf(const RecordTaskView& task) {
  // The record id alone does not tell two custom downloads apart: pieces of one record from 100 to
  // 200 and from 300 to 400 share the id and differ only in their span.
  return CustomPieceKey{task.recordId, task.partStart, task.partEnd};
}

// StartCustomDownload takes this set before it makes a new piece and later looks for an entry that
// is not in it. Tasks of another kind than 1 are left out.
std::set<CustomPieceKey> ListedCustomPieces() {
  std::set<CustomPieceKey> listed;
  for (const RecordTaskView& task : ListRecordTasks()) {
    if (task.kind == 1) listed.insert(CustomPieceKeyOf(task));
  }
  return listed;
}

}  // namespace

// Lets the dynamic lookup by name reach this class; other names are answered by the tree list.
void* CFileList::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"FileList") == 0) return this;
  return CTreeListUI::GetInterface(name);
}

// Ties control names of the layout to handlers, so renaming a control there silently cuts its
// handler off. The timer entry names CurDate because SetTimerOn sets the timer on that control.
// The close and cancel buttons share one handler.
UI_BEGIN_EVENT_TABLE(CDownLoadDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnBtnClose)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnBtnClose)
UI_ON_NOTIFY(L"click", L"BtnBrowse", OnBtnBrowse)
UI_ON_NOTIFY(L"click", L"BtnDownFile", OnBtnDownFile)
UI_ON_NOTIFY(L"click", L"CBoxCustomTimer", OnCustomTimer)
UI_ON_NOTIFY(L"itemselect", L"BtnChooseTime", OnChooseTime)
UI_ON_NOTIFY(L"click", L"BtnChooseTimeBegin", OnTimeButton)
UI_ON_NOTIFY(L"click", L"BtnChooseTimeEnd", OnTimeButton)
UI_ON_NOTIFY(L"timer", L"CurDate", OnListTimer)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_RECORD_LIST, OnRecordList)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_REQUEST_FAILED, OnRequestFailed)
UI_ON_MESSAGE(WM_UI_DOWNLOAD_TIME_SET, OnTimeSet)
UI_ON_MESSAGE(WM_UI_AUDIO_LIST, OnAudioList)
UI_END_EVENT_TABLE()

void CDownLoadDlg::SetNames(const std::wstring& deviceName, const std::wstring& storeName) {
  deviceName_ = deviceName;
  storeName_ = storeName;
}

// The layout's FileList element becomes a CFileList here, whatever the case of its letters. Init
// finds it again by control name and type; if either does not match, list_ stays null and the
// methods that use it skip the list.
DirectUICore::CControlUI* CDownLoadDlg::CreateControl(LPCWSTR className) {
  if (className && wcscasecmp(className, L"FileList") == 0) return new CFileList();
  return CAppWindow::CreateControl(className);
}

// Looks up the controls and sets the state before the first answer: the whole day as span, the
// body hidden and the request tip shown. It reads audioMode_, so the mode has to be set before the
// window is created. The control pointers may be null when the layout lacks a control, which is
// why later uses test them.
void CDownLoadDlg::Init() {
  list_ = dynamic_cast<CFileList*>(FindControl(kFileListControl));
  tip_ = FindControl(L"LbTip");
  body_ = FindControl(L"MainBody");
  curDate_ = FindControl(L"CurDate");
  savePath_ = FindControl(L"EditSavePath");
  if (audioMode_) {
    SetControlText(FindControl(L"LbTitle"), LangText("STRING_AUDIO_DOWNLOAD"));
    SetControlText(FindControl(L"LbDownloadName"), LangText("STRING_DOWNLOAD_AUDIO"));
    // Listening clips are single files: no custom span.
    if (DirectUICore::CControlUI* custom = FindControl(L"CustomTimerRow")) custom->SetVisible(false);
  }
  ShowRequestTip();
  // The span runs from 00:00:00 to 23:59:59. The date parts are still zero here and are filled by
  // SetDate, so spanStart and spanEnd mean nothing before that call.
  begin_.wHour = begin_.wMinute = begin_.wSecond = 0;
  end_.wHour = 23;
  end_.wMinute = end_.wSecond = 59;
  SetControlText(FindControl(L"BtnChooseTimeBegin"), ClockText(begin_));
  SetControlText(FindControl(L"BtnChooseTimeEnd"), ClockText(end_));
  const struct {
    const wchar_t* name;
    int limit;
  } edits[] = {{L"EditStartHour", 23}, {L"EditStartMin", 59}, {L"EditStartSec", 59},
               {L"EditEndHour", 23},   {L"EditEndMin", 59},   {L"EditEndSec", 59}};
  for (const auto& edit : edits) {
    if (auto* field = dynamic_cast<DirectUICore::CEditUI*>(FindControl(edit.name))) field->SetMaxChar(edit.limit);
  }
  if (body_) body_->SetVisible(false);
  if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"CBoxCustomTimer"))) box->SetCheck(false, false);
  // Without a configuration the field keeps the layout's text. TargetFolder asks the configuration
  // again if the field is empty when the download starts.
  if (HubletCfg* config = GetConfigPtr()) SetControlText(savePath_, vexbase::Utf8ToWide(config->GetRecordSavePath()));
  // OnClose and OnFinalMessage take this handle back.
  if (AppContext* context = GetAppContext()) context->hDownloadDlg = GetHWND();
}

// Both ends of the span get the same day and keep their clock times, so a span does not cross
// midnight. It needs curDate_ from Init: without that control no timer starts and no list is
// asked.
void CDownLoadDlg::SetDate(const std::wstring& dateText, const LocalSystemTime& date) {
  SetControlText(curDate_, dateText);
  for (LocalSystemTime* end : {&begin_, &end_}) {
    end->wYear = date.wYear;
    end->wMonth = date.wMonth;
    end->wDay = date.wDay;
  }
  ShowDayInField(date);
  SetTimerOn(kFirstRequestMs);
}

void CDownLoadDlg::SetTimerOn(UINT ms) {
  if (curDate_) pm_.SetTimer(curDate_, kListTimer, ms);
}

// Called wherever a query is sent directly or the dialog ends, so that a pending timer does not
// ask for the same list a second time.
void CDownLoadDlg::StopTimer() {
  if (curDate_) pm_.KillTimer(curDate_, kListTimer);
}

int64_t CDownLoadDlg::spanStart() const { return static_cast<int64_t>(LocalTimeToUnixTime(begin_)); }
int64_t CDownLoadDlg::spanEnd() const { return static_cast<int64_t>(LocalTimeToUnixTime(end_)); }

void CDownLoadDlg::OnListTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kListTimer) return;
  // The timer serves as a single shot: it is stopped on its first tick, and a later retry sets it
  // anew.
  StopTimer();
  int year = 0, month = 0, day = 0;
  // The day is read back from the shown text, which has to keep the form 2024-03-05. If the three
  // numbers cannot be read, both ends keep the day they have.
  if (curDate_ && std::swscanf(curDate_->GetText().c_str(), L"%4d-%2d-%2d", &year, &month, &day) == 3) {
    for (LocalSystemTime* end : {&begin_, &end_}) {
      end->wYear = static_cast<uint16_t>(year);
      end->wMonth = static_cast<uint16_t>(month);
      end->wDay = static_cast<uint16_t>(day);
    }
  }
  StartListQuery(spanStart(), spanEnd());
  // Counts requests sent by the timer, and OnRequestFailed retries only while the count is zero.
  // The request after SetDate comes from the timer, so its failure is shown at once; one after a
  // date pick is sent directly with a count of zero and gets one retry.
  ++retries_;
}

// One request is out at a time: a span changed meanwhile is asked when the
// answer comes, and that answer (of the earlier span) is dropped.
void CDownLoadDlg::StartListQuery(int64_t start, int64_t end) {
  if (outstanding_) {
    // The new span itself is not stored, since TakeAnswer reads begin_ and end_ when the answer
    // comes. Changing the start to 09:00 and then to 09:30 during one request therefore leads to
    // one further request, with 09:30.
    askAgain_ = true;
    return;
  }
  outstanding_ = true;
  // Video queries go through the play controller's command queue, and their handlers have to end
  // its wait. Audio queries go straight to the main interface and do not touch that queue.
  if (!audioMode_) {
    const RecordQueryBytes query = RecordListQuery(header_, start, end);
    VideoPlayController::GetInstance()->QueueCommand({kVideoCmdRecordQuery, &query, 0});
    return;
  }
  const RecordQueryDevice device = QueryDeviceOf(header_);
  SdkTymbrAudioListParam query{};
  vexbase::CopyToField(device.serial, query.achQueryKey, sizeof(query.achQueryKey));
  vexbase::CopyToField(device.boundSerial, query.bind_sn, sizeof(query.bind_sn));
  query.channel_id = static_cast<int32_t>(device.channel);
  query.start_time = static_cast<int32_t>(start);
  query.end_time = static_cast<int32_t>(end);
  query.query_time = static_cast<int32_t>(DialogNowSeconds());
  query.window = static_cast<int32_t>(VexHandleValue(GetHWND()));
  if (HubletMain* main = GetMainPtr()) main->TymbrAudioList(&query);
}

bool CDownLoadDlg::TakeAnswer() {
  // Has to be cleared before StartListQuery is called below. Otherwise that call would see a
  // request still out, set askAgain_ again and send nothing.
  outstanding_ = false;
  if (!askAgain_) return true;
  askAgain_ = false;
  StartListQuery(spanStart(), spanEnd());
  return false;
}

void CDownLoadDlg::ShowRequestTip() {
  SetControlText(tip_, LangText("STRING_DOWNLOAD_REQ_TIP_DGP"));
  if (tip_) tip_->SetVisible(true);
}

// Both are emptied together, because a row left in the list would carry a tag that points at a
// missing or different entry of rows_.
void CDownLoadDlg::ClearList() {
  rows_.clear();
  if (list_) list_->RemoveAll();
}

// Starts afresh for a new day: the old rows, the custom span tick and the retry count go, while
// the clock times of the span stay. The query is sent at once rather than by the timer.
void CDownLoadDlg::OnDatePicked(const LocalSystemTime& picked) {
  ShowRequestTip();
  if (list_) list_->SetVisible(false);
  ClearList();
  if (body_) body_->SetVisible(false);
  if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"CBoxCustomTimer"))) box->SetCheck(false, false);
  StopTimer();
  retries_ = 0;
  LocalSystemTime day = picked;
  day.wHour = day.wMinute = day.wSecond = 0;
  const int64_t now = DialogNowSeconds();
  // The picked day is compared by its midnight. Today's midnight is not after now and passes,
  // tomorrow's is and is replaced by today. The replacement also brings the current clock time
  // into day, but only its year, month and day are copied on.
  if (static_cast<int64_t>(LocalTimeToUnixTime(day)) > now) UnixTimeToLocalTime(now, &day);
  for (LocalSystemTime* end : {&begin_, &end_}) {
    end->wYear = day.wYear;
    end->wMonth = day.wMonth;
    end->wDay = day.wDay;
  }
  // Keep this form: OnListTimer parses the text for its next request and TargetFolder puts it into
  // the folder name.
  SetControlText(curDate_, DownloadFormat(L"%.4d-%.2d-%.2d", day.wYear, day.wMonth, day.wDay));
  // Shows the day really used, which differs from the picked one when a future day was replaced by
  // today.
  ShowDayInField(day);
  StartListQuery(spanStart(), spanEnd());
}

void CDownLoadDlg::OnChooseTime(DirectUICore::TNotifyUI&) {
  const auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(FindControl(L"BtnChooseTime"));
  if (!field) return;
  OnDatePicked(CalendarDay(field->GetSelectedDate()));
}

void CDownLoadDlg::ShowDayInField(const LocalSystemTime& day) {
  if (auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(FindControl(L"BtnChooseTime")))
    field->SetSelectedDate(DirectUICore::UIDate{day.wYear, day.wMonth, day.wDay});
}

void CDownLoadDlg::OnTimeButton(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const bool begin = msg.sender->GetName() == L"BtnChooseTimeBegin";
  // The dialog is deleted here only when its window could not be created.
  auto* dialog = new CTimeDlg();
  if (!dialog->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return;
  }
  dialog->SetMode(begin ? CTimeDlg::kModeSpanStart : CTimeDlg::kModeSpanEnd);
  // The other end is the limit: with a span from 08:00 to 10:00, the start button passes 10:00 and
  // the end button 08:00.
  dialog->SetLimitTime(begin ? end_ : begin_);
  const LocalSystemTime& edited = begin ? begin_ : end_;
  dialog->ShowTime(edited.wHour, edited.wMinute, edited.wSecond);
  const RECT& button = msg.sender->GetPos();
  POINT corner{button.left, button.bottom};
  // The button's position is relative to this window, while the pop-up is placed in screen
  // coordinates, with its top left corner at the button's bottom left.
  ClientToScreen(GetHWND(), &corner);
  SetWindowPos(dialog->GetHWND(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog->ShowWindow(true, true);
}

// wParam points to the chosen time and lParam to a number, 1 for the start and 2 for the end;
// other numbers and null pointers are ignored. Both pointers are read during the call and not
// kept. Only the clock time is taken over, so the day stays the one shown.
LRESULT CDownLoadDlg::OnTimeSet(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* time = reinterpret_cast<const LocalSystemTime*>(wParam);
  const auto* which = reinterpret_cast<const int32_t*>(lParam);
  if (!time || !which || (*which != 1 && *which != 2)) return 0;
  ShowRequestTip();
  if (list_) list_->SetVisible(false);
  ClearList();
  StopTimer();
  LocalSystemTime& end = *which == 1 ? begin_ : end_;
  end.wHour = time->wHour;
  end.wMinute = time->wMinute;
  end.wSecond = time->wSecond;
  SetControlText(FindControl(*which == 1 ? L"BtnChooseTimeBegin" : L"BtnChooseTimeEnd"), ClockText(end));
  StartListQuery(spanStart(), spanEnd());
  return 0;
}

LRESULT CDownLoadDlg::OnRequestFailed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Comes before TakeAnswer, which may queue the next query at the controller, and is also needed
  // when this answer is dropped.
  VideoPlayController::GetInstance()->EndRecordQueryWait();
  if (!TakeAnswer()) return 0;
  // With a count of zero the failure stays unseen: the request tip remains and the timer asks
  // again after 3 s. That request raises the count to 1, so a second failure reaches the text
  // below.
  if (retries_ <= 0) {
    SetTimerOn(kRetryMs);
    return 0;
  }
  // The most exact text wins: first the client's own wording for the error code, then the message
  // sent with the result, and the general text when both are empty or there is no result.
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  std::wstring text = LangText("STRING_FILE_REQ_FAIL2_DGP");
  if (result) {
    const std::wstring reason = GetNetErrorText(result->nCode);
    const std::wstring message = vexbase::Utf8ToWide(vexbase::FieldText(result->achReserved));
    if (!reason.empty()) {
      text = TextWithValue(LangText("STRING_FILE_REQ_FAIL3_DGP"), reason);
    } else if (!message.empty()) {
      text = TextWithValue(LangText("STRING_FILE_REQ_FAIL1_DGP"), message);
    }
  }
  SetControlText(tip_, text);
  if (tip_) tip_->SetVisible(true);
  return 0;
}

// Runs last after an answer, when the rows are in place. Held rows are disabled after the list is
// enabled, so that they end up disabled.
void CDownLoadDlg::ShowListed() {
  if (list_) list_->Invalidate();
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"CBoxCustomTimer"));
  // With the box ticked the span is one file: the rows of its list stay
  // disabled, as when the box was ticked.
  if (list_ && box && box->GetCheck()) list_->SetEnabled(false);
  if (list_ && !(box && box->GetCheck())) {
    list_->SetEnabled(true);
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].held && list_->GetItemAt(static_cast<int>(i))) list_->GetItemAt(static_cast<int>(i))->SetEnabled(false);
    }
  }
  // The span's choice as one file stays: an answer after a new start or
  // end is the list of the span the user is setting up (only a new day
  // starts afresh).
  if (body_) body_->SetVisible(true);
}

// The entry has to be in rows_ already: the cell texts, the key and the held mark are all taken
// from or written to rows_[index]. Rows are added in the order of rows_, which lets ToggleRow and
// ShowListed use one index for both.
void CDownLoadDlg::AddListElement(int index, bool disabled) {
  if (!list_) return;
  auto* row = new DirectUICore::CListContainerElementUI();
  // Notify reads this tag back to find the entry of a clicked row.
  row->SetTag(static_cast<uint64_t>(index));
  row->SetUserData(rows_[index].key);
  // Each cell is as wide as its column's header label (the recorders'
  // file names need more room than the other columns).
  auto* header = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"FileListHeader"));
  for (int column = 0; column < kFileListColumns; ++column) {
    auto* cell = new DirectUICore::CLabelUI();
    if (DirectUICore::CControlUI* title = header ? header->GetItemAt(column) : nullptr) {
      cell->SetFixedWidth(title->GetFixedWidth());
    }
    if (column == 0) {
      // The tick box is an image of the strip, drawn from the cell's
      // HTML-lite text.
      cell->SetFixedWidth(kTickColumnWidth);
      cell->SetShowHtml(true);
    }
    cell->SetText(GetItemText(index, column));
    row->Add(cell);
  }
  list_->AddNode(row, nullptr, false, rows_[index].key);
  rows_[index].held = disabled;
  if (disabled) row->SetEnabled(false);
}

// Adds the segments that overlap the span, are large enough and are not listed yet. It expects
// rows_ to be empty at the start, as the test for doubles also looks at rows that are already
// there.
void CDownLoadDlg::AddVideoRows(const std::vector<RecordSegmentView>& segments) {
  HubletAVStream* stream = GetStreamPtr();
  const int64_t start = spanStart();
  const int64_t end = spanEnd();
  for (const RecordSegmentView& segment : segments) {
    // Segments that only touch the span are left out: for 09:00 to 10:00, one from 08:30 to 09:00
    // fails because 09:00 is not before 09:00. One from 08:50 to 09:10 is listed whole, with its
    // own times.
    if (!(segment.start < end && start < segment.end)) continue;
    // A segment of 1048575 bytes is dropped, one of 1048576 is kept.
    if (segment.size < kMinFileBytes) continue;
    DownloadListRow row;
    row.key = vexbase::Utf8ToWide(segment.recordId);
    bool listed = false;
    for (const DownloadListRow& other : rows_) listed = listed || other.key == row.key;
    if (listed) continue;
    row.name = vexbase::Utf8ToWide(segment.name);
    row.place = deviceName_;
    row.store = storeName_;
    row.start = DownloadTimeText(segment.start, false);
    row.end = DownloadTimeText(segment.end, false);
    row.sizeText = FormatFileSize(segment.size);
    const int state = stream ? stream->GetRecordDownloadState(segment.recordId.c_str()) : 0;
    // Pushed before the row is built, as AddListElement works on the stored copy and not on the
    // local row.
    rows_.push_back(row);
    AddListElement(static_cast<int>(rows_.size()) - 1, state == 1 || state == 2 || state == 4);
  }
}

// Replaces the shown rows with the segments of the answer. TakeAnswer comes before any change to
// the controls, so an answer for an earlier span leaves the request tip standing. A list that
// arrives sets the retry count back to zero, which gives the next request its one retry.
LRESULT CDownLoadDlg::OnRecordList(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // The list is read: the play controller's next command may go.
  VideoPlayController::GetInstance()->EndRecordQueryWait();
  if (!TakeAnswer()) return 0;
  retries_ = 0;
  const std::vector<RecordSegmentView> segments = ListedRecordSegments();
  const bool empty = segments.empty();
  if (empty) SetControlText(tip_, LangText("STRING_DOWNLOAD_NO_FILE_DGP"));
  if (tip_) tip_->SetVisible(empty);
  if (list_) list_->SetVisible(!empty);
  ClearList();
  AddVideoRows(segments);
  ShowListed();
  return 0;
}

// Builds one row per clip. Unlike video rows these keep the address and the size in bytes, because
// StartAudioTasks makes the task from the row alone.
void CDownLoadDlg::AddAudioRows(const std::vector<SdkTymbrAudioItem>& clips) {
  HubletMain* main = GetMainPtr();
  for (const SdkTymbrAudioItem& clip : clips) {
    DownloadListRow row;
    row.key = vexbase::Utf8ToWide(vexbase::FieldText(clip.id));
    const std::wstring alias = vexbase::Utf8ToWide(vexbase::FieldText(clip.alias));
    LocalSystemTime local{};
    UnixTimeToLocalTime(clip.start_time, &local);
    // A clip that began on 5 March 2024 at 14:07:09 gets a name starting with 20240305140709. The
    // store name and the alias are part of it, so the whole is made into one safe file name
    // component below.
    const std::wstring name = DownloadFormat(L"%d%02d%02d%02d%02d%02d-%ls-%ls.ogg", local.wYear, local.wMonth, local.wDay,
                                         local.wHour, local.wMinute, local.wSecond, storeName_.c_str(), alias.c_str());
    row.name = vexbase::Utf8ToWide(vexbase::MakeSafeComponent(Utf8Of(name)));
    row.place = alias;
    row.store = storeName_;
    // These texts are more than display: StartAudioTasks turns them back into times with
    // StringToTime, so their form has to stay one it can read.
    row.start = DownloadTimeText(clip.start_time, true);
    row.end = DownloadTimeText(clip.end_time, true);
    row.size = clip.file_size;
    row.sizeText = FormatFileSize(static_cast<uint32_t>(clip.file_size));
    row.url = vexbase::Utf8ToWide(vexbase::FieldText(clip.url));
    SdkDownloadUrlRecord known = UrlTaskWithKey(row.key);
    // The state counts only if HaveDownFile knows the task; the order of the tests keeps nState
    // from being read before that call.
    const bool held = main && main->HaveDownFile(&known) != 0 && (known.nState == 2 || known.nState == 4);
    rows_.push_back(row);
    AddListElement(static_cast<int>(rows_.size()) - 1, held);
  }
}

// A wParam other than zero or a missing query counts as failure, which is shown at once without
// the timed retry of video mode. The clips are not in the message: they are taken from the shared
// cache by the key and the times of the answered query.
LRESULT CDownLoadDlg::OnAudioList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (!TakeAnswer()) return 0;
  const auto* query = reinterpret_cast<const SdkTymbrAudioListParam*>(lParam);
  if (wParam != 0 || !query) {
    SetControlText(tip_, LangText("STRING_FILE_REQ_FAIL2_DGP"));
    if (tip_) tip_->SetVisible(true);
    return 0;
  }
  std::vector<SdkTymbrAudioItem> clips;
  GetTymbrCache().GetAudioInRange(vexbase::FieldText(query->achQueryKey), clips,
                                  static_cast<uint32_t>(query->start_time), static_cast<uint32_t>(query->end_time));
  if (clips.empty()) SetControlText(tip_, LangText("STRING_DOWNLOAD_NO_FILE_DGP"));
  if (tip_) tip_->SetVisible(clips.empty());
  if (list_) list_->SetVisible(!clips.empty());
  ClearList();
  AddAudioRows(clips);
  ShowListed();
  return 0;
}

// The list is enabled exactly when the box is not ticked, since a custom span takes the place of
// single rows. An empty list is left alone.
void CDownLoadDlg::OnCustomTimer(DirectUICore::TNotifyUI&) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"CBoxCustomTimer"));
  if (list_ && box && list_->GetCount() > 0) list_->SetEnabled(!box->GetCheck());
}

std::wstring CDownLoadDlg::GetItemText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return std::wstring();
  const DownloadListRow& r = rows_[row];
  switch (column) {
    // The last number is ticked, 0 or 1, so a changed tick shows once this text is set on the cell
    // again.
    case 0: return DownloadFormat(L"<i RADIO_BUTTON_BOX.png 6 %d>", r.ticked);
    case 1: return r.name;
    case 2: return r.place;
    case 3: return r.store;
    case 4: return r.start;
    case 5: return r.end;
    case 6: return r.sizeText;
    default: return std::wstring();
  }
}

// Changes the entry first and then renews the text of the tick cell alone, so the rest of the row
// is not rebuilt.
void CDownLoadDlg::ToggleRow(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  rows_[index].ticked = rows_[index].ticked ? 0 : 1;
  if (!list_) return;
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list_->GetItemAt(index));
  if (row && row->GetItemAt(0)) row->GetItemAt(0)->SetText(GetItemText(index, 0));
}

bool CDownLoadDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"itemclick" && list_ && msg.sender && msg.sender->GetParent() == list_->GetList()) {
    const RECT& pos = msg.sender->GetPos();
    // Only the first 60 units of a row react: with its left edge at 100, a click at 159 toggles
    // the tick and one at 160 does not. The message goes on to the base class in both cases.
    if (msg.mouse.x >= pos.left && msg.mouse.x < pos.left + kTickColumnWidth)
      ToggleRow(static_cast<int>(msg.sender->GetTag()));
  }
  return CAppWindow::Notify(msg);
}

void CDownLoadDlg::OnBtnBrowse(DirectUICore::TNotifyUI&) {
  if (!PickersReady()) return;
  const std::string start = savePath_ ? Utf8Of(savePath_->GetText()) : std::string();
  const std::optional<std::string> chosen =
      vexshell::BrowseForFolder(Utf8Of(LangText("STRING_SELECT_DOWNLOADPATH_DGP")), start);
  // When nothing was chosen, the field keeps its path.
  if (chosen && !chosen->empty()) SetControlText(savePath_, WithClosingSlash(vexbase::Utf8ToWide(*chosen)));
}

std::wstring CDownLoadDlg::TargetFolder() const {
  std::wstring root = savePath_ ? savePath_->GetText() : std::wstring();
  if (root.empty()) {
    if (HubletCfg* config = GetConfigPtr()) root = vexbase::Utf8ToWide(config->GetRecordSavePath());
  }
  const std::wstring day = curDate_ ? curDate_->GetText() : std::wstring();
  // Day and device name are joined before they are made safe, so a slash in the name cannot add a
  // folder level. With the root "/data/rec", the day 2024-03-05 and the device Lobby, the result
  // is "/data/rec/2024-03-05-Lobby/".
  const std::string component = vexbase::MakeSafeComponent(Utf8Of(day + L"-" + deviceName_));
  return WithClosingSlash(root) + vexbase::Utf8ToWide(component) + L"/";
}

void CDownLoadDlg::StartAudioTasks(const std::wstring& folder) {
  HubletMain* main = GetMainPtr();
  for (const DownloadListRow& row : rows_) {
    if (!row.ticked) continue;
    // Each task starts from the record for the row's key, the same one AddAudioRows used to look
    // up its state. nBeginTime and nEndTime are the clip's own times, while nStartTime is the
    // moment of the download.
    SdkDownloadUrlRecord task = UrlTaskWithKey(row.key);
    task.nBeginTime = StringToTime(Utf8Of(row.start).c_str());
    task.nEndTime = StringToTime(Utf8Of(row.end).c_str());
    task.nStartTime = static_cast<int32_t>(DialogNowSeconds());
    task.llFileSize = row.size;
    CStringToAnsi(row.name, task.achFileName, sizeof(task.achFileName));
    CStringToUtf8(row.url, task.achUrl, sizeof(task.achUrl));
    CStringToAnsi(folder, task.achFolder, sizeof(task.achFolder));
    if (main) main->UpdateDownFile(&task, 1);
  }
}

// One file of the records that span the chosen times (the row's box
// ticked): the record-stream module cuts it from the listed records, and
// it starts at once, as ticked files do; the download stands in the list
// as its entry of the chosen span, under its group's key.
bool CDownLoadDlg::StartCustomDownload(const std::wstring& folder) {
  HubletAVStream* stream = GetStreamPtr();
  if (!stream) return false;
  const int32_t from = static_cast<int32_t>(spanStart());
  const int32_t to = static_cast<int32_t>(spanEnd());
  // Has to be read before InitCustomDownloadRecord adds its entry; taken afterwards, the new piece
  // would count as old and would not be started.
  const std::set<CustomPieceKey> listedBefore = ListedCustomPieces();
  const int result = stream->InitCustomDownloadRecord(0, Utf8Of(folder), from, to);
  if (result != 0) {
    ShowNotifyMsg(LangText(result == kCustomNameTaken ? "STRING_FILE_EXIST_SGP" : "STRING_DOWNLOAD_NO_FILE_DGP"),
                  GetHWND());
    return false;
  }
  // The module may move the span (a start in a record's last two minutes
  // begins with the next record), so the download it made is told by
  // being new, not by the times typed: matched by those, a moved span
  // waited in the list for ever.
  for (const RecordTaskView& task : ListRecordTasks()) {
    if (task.kind != 1 || task.partStart == 0 || task.state != 1) continue;
    if (listedBefore.count(CustomPieceKeyOf(task)) != 0) continue;
    // A piece without a group key is started under its record id.
    const std::string& key = task.groupKey.empty() ? task.recordId : task.groupKey;
    stream->StartDownloadRecord(key.c_str(), false);
    // One call makes one download, so the search ends at the first new entry.
    break;
  }
  return true;
}

// Returns true when the dialog may close. The folder comes first because both ways of downloading
// need it, and a failure is explained before anything is started.
bool CDownLoadDlg::StartDownloads() {
  const std::wstring folder = TargetFolder();
  if (const std::optional<std::wstring> problem = MakeFolderOrSayWhy(folder)) {
    ShowNotifyMsg(*problem, GetHWND());
    return false;
  }
  auto* custom = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"CBoxCustomTimer"));
  // A ticked custom box wins over ticked rows. Audio mode ignores the box, whose row Init hides.
  if (!audioMode_ && custom && custom->GetCheck()) return StartCustomDownload(folder);
  bool anyTicked = false;
  for (const DownloadListRow& row : rows_) anyTicked = anyTicked || row.ticked;
  if (!anyTicked) {
    ShowNotifyMsg(LangText("STRING_SEL_DOWNLOAD_FILE_DGP"), GetHWND());
    return false;
  }
  if (audioMode_) {
    StartAudioTasks(folder);
  } else {
    std::vector<std::wstring> keys;
    for (const DownloadListRow& row : rows_) {
      if (row.ticked) keys.push_back(row.key);
    }
    AddRecordDownloadTasks(keys, folder);
  }
  return true;
}

void CDownLoadDlg::OnBtnDownFile(DirectUICore::TNotifyUI&) {
  // Ends with 1 after a start, while the close and cancel buttons end with 2.
  if (StartDownloads()) Close(1);
}

void CDownLoadDlg::ShowOverDisabledOwner() {
  const HWND owner = GetWindow(GetHWND(), GW_OWNER);
  CenterWindow();
  ShowWindow(true);
  // An owner that is already disabled is not remembered, so closing this dialog does not enable a
  // window that something else has locked.
  if (!owner || !IsWindowEnabled(owner)) return;
  EnableWindow(owner, FALSE);
  disabledOwner_ = owner;
}

// Before the dialog's window goes, so that the owner is the window that
// takes the input back.
void CDownLoadDlg::EnableOwnerAgain() {
  if (disabledOwner_ && IsWindow(disabledOwner_)) EnableWindow(disabledOwner_, TRUE);
  disabledOwner_ = nullptr;
}

LRESULT CDownLoadDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  StopTimer();
  EnableOwnerAgain();
  AppContext* context = GetAppContext();
  // The handle is cleared only if it is still this window's, so a dialog opened later keeps its
  // entry.
  if (context && context->hDownloadDlg == GetHWND()) context->hDownloadDlg = nullptr;
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

// Repeats the clean-up for a window that is destroyed without passing through OnClose. It compares
// with the handle it is given, and nothing of the dialog is touched after the base call.
void CDownLoadDlg::OnFinalMessage(HWND hwnd) {
  EnableOwnerAgain();
  AppContext* context = GetAppContext();
  if (context && context->hDownloadDlg == hwnd) context->hDownloadDlg = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

// The order matters: header, names and mode go in before Create because the window's set-up reads
// them, and SetDate follows because it needs the controls found by Init. Returns null when the
// window cannot be created, with the dialog already deleted.
CDownLoadDlg* OpenRecordDownloadDlg(HWND owner, const RecordDownloadRequest& request) {
  auto* dialog = new CDownLoadDlg();
  dialog->SetQueryHeader(request.header);
  dialog->SetNames(request.deviceName, request.storeName);
  dialog->SetAudioMode(request.audioMode);
  if (!dialog->Create(owner, L"CDownLoadDlg", WS_POPUP, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  const LocalSystemTime& day = request.day;
  dialog->SetDate(DownloadFormat(L"%.4d-%.2d-%.2d", day.wYear, day.wMonth, day.wDay), day);
  dialog->ShowOverDisabledOwner();
  return dialog;
}
