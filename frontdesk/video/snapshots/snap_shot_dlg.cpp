// The snapshot and event dialog's life and uses (layout L"SNAP_SHOT_DLG.xml"):
// the single instance, the openers' entry points, the areas shown per use,
// and closing.
#include "video/snapshots/snap_shot_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"
#include "video/snapshots/snap_shot_rules.h"

namespace {

constexpr int kDialogWidth = 821;
constexpr int kOfflineHeight = 400;
constexpr int kSnapshotHeight = 660;
constexpr int kEventHeightCap = 900;

// Refused in the description and in the file name.
constexpr const wchar_t* kDescriptionRefused = L"^&";
// Holds the characters Windows forbids in a file name plus further symbols. The separators are
// among them, so the box yields a bare name and not a path.
constexpr const wchar_t* kFileNameRefused = L"\\/:*?\"<>|^&%$#@!~`'";

// The error_code overload turns a failed lookup into false instead of an exception. A folder also
// gives false, since only a regular file counts as a picture.
bool SnapshotPathExists(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error);
}

// Besides the refused characters this drops control characters, so tabs and line breaks vanish:
// "a", line break, "b" becomes "ab". The order of the kept characters does not change.
std::wstring WithoutCharacters(const std::wstring& text, const wchar_t* refused) {
  std::wstring kept;
  for (wchar_t ch : text) {
    if (!std::wcschr(refused, ch) && !(ch < 0x20)) kept += ch;
  }
  return kept;
}

}  // namespace

// May point at an object whose window is already gone, so code that needs a usable dialog goes
// through Get and not through this pointer.
CSnapShotDlg* CSnapShotDlg::instance_ = nullptr;

// Binds a notification and a control name to a handler. The names must match the layout exactly.
// The score box has two entries: one limits what is typed, the other formats it when focus leaves.
UI_BEGIN_EVENT_TABLE(CSnapShotDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnMark", OnMark)
UI_ON_NOTIFY(L"click", L"BtnChoose", OnChooseAssignees)
UI_ON_NOTIFY(L"click", L"BtnConcernChoose", OnChooseFollowers)
UI_ON_NOTIFY(L"click", L"BtnPre", OnPrevious)
UI_ON_NOTIFY(L"click", L"BtnNext", OnNext)
UI_ON_NOTIFY(L"click", L"BtnDelete", OnDelete)
UI_ON_NOTIFY(L"click", L"BtnAdd", OnAdd)
UI_ON_NOTIFY(L"click", L"BtnEventChoose", OnChooseEventType)
UI_ON_NOTIFY(L"click", L"btnShowDetail", OnShowDetail)
UI_ON_NOTIFY(L"textchanged", L"EditScore", OnScoreChanged)
UI_ON_NOTIFY(L"killfocus", L"EditScore", OnScoreLeft)
UI_ON_NOTIFY(L"textchanged", L"EditEventDes", OnDescriptionChanged)
UI_ON_NOTIFY(L"textchanged", L"EditFilePath", OnFileNameChanged)
UI_ON_NOTIFY(L"timer", L"EventContainer", OnCaptureTimer)
UI_END_EVENT_TABLE()

CSnapShotDlg::CSnapShotDlg() : CAppWindow(L"SNAP_SHOT_DLG.xml", 255, false) {}

// Openers may call this before every use, because a live window makes it return at once. When
// creation fails the instance is reset to null, so a following Get returns null and the opener can
// stop.
void CSnapShotDlg::Show(HWND parent) {
  if (Get()) return;
  // A window destroyed with its owner leaves an object without one.
  delete instance_;
  instance_ = new CSnapShotDlg();
  if (!instance_->Create(parent, LangText("STRING_SNAPSHOT").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                         WS_EX_WINDOWEDGE)) {
    delete instance_;
    instance_ = nullptr;
    return;
  }
  instance_->CenterWindow();
}

CSnapShotDlg* CSnapShotDlg::Get() {
  return instance_ && instance_->GetHWND() && IsWindow(instance_->GetHWND()) ? instance_ : nullptr;
}

void CSnapShotDlg::Destroy() {
  CSnapShotDlg* dialog = instance_;
  // Cleared before the window goes down, so code run by messages during destruction gets null from
  // Get. The object itself is deleted last, because those messages are still delivered to it.
  instance_ = nullptr;
  if (!dialog) return;
  if (HWND window = dialog->GetHWND(); window && IsWindow(window)) {
    DestroyWindow(window);
  }
  delete dialog;
}

void CSnapShotDlg::Init() {
  for (const wchar_t* name : {L"LbUserName", L"LbConcernName"}) {
    if (auto* label = FindControl(name)) label->SetAttribute(L"tooltipwidth", L"500");
  }
  if (auto* help = FindControl(L"BtnConcernDes")) help->SetAttribute(L"tooltipwidth", L"215");
}

// For the two event messages wParam carries a result code, with zero for success. The refresh
// message carries nothing that is used here and just rereads the recent creators of the current
// store.
LRESULT CSnapShotDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_UI_EVENT_CREATED:
      OnEventCreated(wParam);
      return 0;
    case WM_UI_EVENT_TEMPLATES:
      OnEventTemplates(wParam);
      return 0;
    case WM_UI_SNAPSHOT_REFRESH:
      ApplyRecentCreators();
      return 0;
    default:
      return CAppWindow::HandleMessage(msg, wParam, lParam);
  }
}

LRESULT CSnapShotDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The window stays for the next use; closing it only ends this one.
  handled = true;
  CloseDialog();
  return 0;
}

// --- entry points of the openers

void CSnapShotDlg::HideAndClear() {
  ShowWindow(false, false);
  if (currentPath_.empty()) return;
  // Must come before the path is cleared, since the path is what names the file to delete.
  DeleteOwnPicture();
  saved_ = false;
  currentPath_.clear();
  ClearPictureArea();
  SetText(L"EditEventDes", L"");
  playWindow_ = PlayWndInfo{};
}

// Sets the flags that InitTitle and UpdateButtons branch on, so it has to run before InitTitle.
// For an event it also requests the store's recent creators, which ApplyRecentCreators reads
// later.
void CSnapShotDlg::SetPlayWindow(bool forEvent, PlayWndInfo info) {
  if (forEvent) {
    if (HubletLogin* login = GetLoginPtr()) login->GetRecentCreate(info.nStoreId);
  }
  playWindow_ = info;
  storeId_ = info.nStoreId;
  forEvent_ = forEvent;
  noPicture_ = false;
  if (auto* detail = FindControl(L"btnShowDetail")) detail->SetVisible(false);
  UpdateButtons();
}

// Prepares an offline event, with a placeholder image in the first slot instead of a capture. It
// does not set the source kind; InitTitle does that afterwards, and its offline branch leaves the
// slot filled here intact.
void CSnapShotDlg::SetDeviceSource(int32_t storeId, int32_t deviceId, int32_t channel) {
  noPicture_ = true;
  forEvent_ = true;
  playWindow_ = PlayWndInfo{};
  storeId_ = storeId;
  ClearSlots();
  EventPicture& slot = slots_[0];
  slot.nDeviceId = deviceId;
  slot.nChannel = channel;
  // Milliseconds become whole seconds: 5999 gives 5.
  slot.nCaptureTime = vexbase::Clock().WallTimeMs() / 1000;
  const std::wstring placeholder = DirectUICore::CPaintManagerUI::GetResourcePath() + L"OfflineEvent.png";
  vexbase::CopyToField(vexbase::WideToUtf8(placeholder), slot.achPath, sizeof(slot.achPath));
  const SdkUserInfo* user = GetLoginPtr() ? GetLoginPtr()->GetUserInfo() : nullptr;
  // Upload name and file size are filled in here because SubmitEvent skips its slot loop when
  // there is no picture. A missing user counts as id 0.
  const std::string upload = snapshot_rules::UploadName(user ? user->dwUserId : 0, slot.nCaptureTime, 0, {});
  vexbase::CopyToField(upload, slot.achUploadName, sizeof(slot.achUploadName));
  slot.nFileSize = GetFileLength(placeholder);
  SetText(L"EditEventDes", L"");
  if (auto* detail = FindControl(L"btnShowDetail")) detail->SetVisible(false);
  UpdateButtons();
}

// Must not be followed by InitTitle, which would set the kind back to video and so make the stored
// file deletable by DeleteOwnPicture. A missing file leaves the path set but nothing new is shown.
void CSnapShotDlg::SetPictureSource(int32_t storeId, const std::wstring& path, CDownLoadPicUI* tile) {
  sourceKind_ = kSourceStoredPicture;
  forEvent_ = true;
  noPicture_ = false;
  storeId_ = storeId;
  currentPath_ = path;
  if (SnapshotPathExists(path)) ShowPicture(path);
  SetText(L"EditEventDes", L"");
  SetTitle(LangText("STRING_PIC_INFO_SGP"));
  tile_ = tile;
  ShowNavigation(false);
  UpdateButtons();
}

// Has to run after InitTitle if both are used, as InitTitle zeroes the source record and the kind.
// The record given here goes out with the event in SubmitEvent.
void CSnapShotDlg::SetHumanAlarmEvent(const std::string& pathUtf8, const SdkEventSource& source) {
  ClearSlots();
  currentPath_ = vexbase::Utf8ToWide(pathUtf8);
  currentSlot_ = 0;
  StorePicture();
  sourceKind_ = kSourceHumanAlarm;
  source_ = source;
  sourceText_.clear();
  // SubmitEvent recognises a human alarm by comparing the title with this very text, so both
  // places must build it alike.
  SetTitle(LangText("STRING_CREATE_EVENT") + L" - " + LangText("STRING_MSG_HUMAN_ALARM_MRG"));
  SetText(L"EditEventDes", L"");
  ShowNavigation(false);
}

// The source text ends up in the event's trade_id, which BuildEventParam fills for this kind
// alone. The alarm record is zeroed so that an earlier alarm's data does not go out with this
// event.
void CSnapShotDlg::SetSnapshotEvent(const std::string& pathUtf8, const std::string& sourceText) {
  ClearSlots();
  currentPath_ = vexbase::Utf8ToWide(pathUtf8);
  currentSlot_ = 0;
  StorePicture();
  sourceKind_ = kSourceHandedPicture;
  source_ = SdkEventSource{};
  sourceText_ = sourceText;
  SetTitle(LangText("STRING_CREATE_EVENT") + L" - " + LangText("STRING_SNAPSHOT_EX"));
  SetText(L"EditEventDes", L"");
  ShowNavigation(false);
}

// An offline use has both flags set, so the missing picture decides before the event flag does.
// The source fields are reset on every branch, which is why the setters for alarm and handed-over
// pictures must come later.
void CSnapShotDlg::InitTitle() {
  if (!noPicture_ && forEvent_) {
    ClearSlots();
    SetText(L"EditEventDes", L"");
    MakeEventPictureName(false);
    SetTitle(LangText("STRING_CREATE_EVENT") + L" - " + LangText("STRING_SNAPSHOT_EX"));
    ShowNavigation(true);
    UpdateNavButtons();
  } else if (!noPicture_) {
    MakeSnapshotFileName();
    SetTitle(LangText("STRING_SNAPSHOT_EX"));
    ShowNavigation(false);
  } else {
    SetTitle(LangText("STRING_CREATE_OFFLINE_EVENT"));
    ShowNavigation(false);
  }
  source_ = SdkEventSource{};
  sourceText_.clear();
  sourceKind_ = kSourceVideo;
}

// Shows the areas for the current flags and then sizes the window, so both flags must be set
// before the call.
void CSnapShotDlg::UpdateButtons() {
  for (const wchar_t* name : {L"CtrEvent", L"EventContainer"}) {
    if (auto* control = FindControl(name)) control->SetVisible(forEvent_);
  }
  if (auto* snapshot = FindControl(L"HLSnapshot")) snapshot->SetVisible(!forEvent_);
  if (auto* picture = FindControl(L"SnapShot")) picture->SetVisible(!noPicture_);
  int height = kSnapshotHeight;
  if (noPicture_) {
    height = kOfflineHeight;
  } else if (forEvent_) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    height = kEventHeightCap;
    if (GetMonitorInfoW(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTONEAREST), &info)) {
      // An event window takes the monitor's work area up to the cap: 728 pixels available gives
      // 728, while 1040 gives 900. If the monitor query fails, the cap itself is used.
      height = std::min<int>(info.rcWork.bottom - info.rcWork.top, kEventHeightCap);
    }
  }
  RECT rect{};
  GetWindowRect(GetHWND(), &rect);
  MoveWindow(GetHWND(), rect.left, rect.top, kDialogWidth, height, TRUE);
  CenterWindow();
}

// --- closing

void CSnapShotDlg::CloseDialog() {
  ShowWindow(false, false);
  if (!saved_) DeleteOwnPicture();
  if (!forEvent_) ReportSnapshotActivity();
  saved_ = false;
  ClearPictureArea();
  currentPath_.clear();
}

// Only a capture of a video window is the dialog's own temporary file; a
// stored, alarm or handed-over picture belongs to its opener and stays.
void CSnapShotDlg::DeleteOwnPicture() {
  // An empty path or a capture that has not been written yet fails the existence test, so no
  // deletion is attempted.
  if (sourceKind_ != kSourceVideo || !SnapshotPathExists(currentPath_)) return;
  ForceDeleteFile(vexbase::WideToUtf8(currentPath_), true);
}

// --- small helpers

void CSnapShotDlg::SetTitle(const std::wstring& title) { SetText(L"title", title); }

void CSnapShotDlg::ShowNavigation(bool shown) {
  for (const wchar_t* name : {L"BtnPre", L"BtnNext", L"BtnDelete", L"BtnAdd"}) {
    if (auto* button = FindControl(name)) button->SetVisible(shown);
  }
}

// A control absent from the layout is passed over silently, so callers need no test of their own.
void CSnapShotDlg::SetText(const wchar_t* control, const std::wstring& text) {
  if (auto* found = FindControl(control)) found->SetText(text);
}

void CSnapShotDlg::NoticeHere(const char* key) { ShowNotifyMsg(LangText(key), GetHWND()); }

void CSnapShotDlg::OnDescriptionChanged(DirectUICore::TNotifyUI& msg) {
  const std::wstring text = msg.sender->GetText();
  const std::wstring kept = WithoutCharacters(text, kDescriptionRefused);
  // Written back only if something was dropped. The cleaned text passes unchanged, so a further
  // change notification caused by this write ends here.
  if (kept != text) msg.sender->SetText(kept);
}

void CSnapShotDlg::OnFileNameChanged(DirectUICore::TNotifyUI& msg) {
  const std::wstring text = msg.sender->GetText();
  // For example, "cam:1/door" becomes "cam1door".
  const std::wstring kept = WithoutCharacters(text, kFileNameRefused);
  if (kept != text) msg.sender->SetText(kept);
}
