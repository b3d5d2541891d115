/*
 * Collects up to three captured pictures, a report type and a description, and sends them as one
 * record through the player module. slotIndex_ and currentPath_ are the shared state: they name
 * the picture on show, and a slot counts as taken when its nDeviceId is not 0. A capture and a
 * template request both finish later, the first by polling on a timer, the second by a window
 * message, and the button that started each stays disabled until then. For a new report
 * SetEventInfo has to run before InitPictures, because the first slot copies its device and
 * channel from playWindow_. Saving disables the whole dialog until the result message arrives.
 */
#include "video/snapshots/report_event_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "base/event_type_dialogs.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/error_texts.h"
#include "ui/disk_full_notice.h"
#include "ui/lang_text.h"
#include "video/snapshots/pic_mark_dlg.h"
#include "video/snapshots/snapshot_folder.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// FillReport copies the slots with one memcpy. This checks the size only, so a change to the order
// of the fields has to be made in both structs by hand.
static_assert(sizeof(EventPicture) == sizeof(SdkEventPicture), "the slots cross into the record as they are");

constexpr const wchar_t* kSaveGrey = L"file='RGN_GREY_BK.png' corner='15,0,15,0'";
constexpr const wchar_t* kSaveNormal = L"file='RGN_BK.png' corner='15,0,15,0'";
constexpr int kTypeLevels = 3;

// Null while no dialog exists. Show sets it only after the window was created; Destroy,
// OnFinalMessage and the destructor clear it.
ReportEventDlg*& ReportInstance() {
  static ReportEventDlg* instance = nullptr;
  return instance;
}

int& ReportPictureCounter() {
  static int counter = 0;
  return counter;
}

// The overload with an error code does not throw: an unreadable path counts as no file.
bool ReportFileExists(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error);
}

// The picture opens for shared reading once the player has let it go.
bool ReportFileOpens(const std::wstring& path) {
  if (!ReportFileExists(path)) return false;
  std::ifstream in(vexbase::WideToUtf8(path), std::ios::binary);
  return in.good();
}

std::wstring TemplateTitle(const EventTempleItem& item) { return vexbase::Utf8ToWide(vexbase::FieldText(item.achTitle)); }

// The item is zeroed first, so without a device module the caller gets nId 0, which
// TypeChainFromTop takes as the end of the chain.
EventTempleItem ReadTemplateItem(int templateId, int id) {
  EventTempleItem item;
  std::memset(&item, 0, sizeof(item));
  if (HubletDevice* device = GetDevicePtr()) device->GetEventTempleItem(templateId, id, &item);
  return item;
}

// 0 when nobody is signed in; OnSave puts the number into the upload names.
int32_t SignedInUserId() {
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  return user ? user->dwUserId : 0;
}

}  // namespace

// The capture timer is set on BtnAdd, so its ticks are matched under that control's name; renaming
// the button in the layout stops the polling as well as the click.
UI_BEGIN_EVENT_TABLE(ReportEventDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnPre", OnPrevious)
UI_ON_NOTIFY(L"click", L"BtnNext", OnNext)
UI_ON_NOTIFY(L"click", L"BtnDelete", OnDelete)
UI_ON_NOTIFY(L"click", L"BtnAdd", OnAdd)
UI_ON_NOTIFY(L"click", L"BtnMark", OnMark)
UI_ON_NOTIFY(L"click", L"BtnEventChoose", OnChooseType)
UI_ON_NOTIFY(L"timer", L"BtnAdd", OnCaptureTimer)
UI_ON_NOTIFY(L"textchanged", L"EditEventDes", OnDescriptionChanged)
UI_END_EVENT_TABLE()

ReportEventDlg::ReportEventDlg() : CAppWindow(L"REPORT_EVENT_DLG.xml", 255, true) {
  std::memset(&chosen_, 0, sizeof(chosen_));
}

ReportEventDlg::~ReportEventDlg() {
  if (ReportInstance() == this) ReportInstance() = nullptr;
}

// An instance that already exists is returned as it is, neither created again nor centred again.
// Null means that the window could not be created.
ReportEventDlg* ReportEventDlg::Show() {
  if (ReportInstance()) return ReportInstance();
  auto* dialog = new ReportEventDlg();
  if (!dialog->Create(nullptr, LangText("STRING_SNAPSHOT").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      WS_EX_WINDOWEDGE)) {
    delete dialog;
    return nullptr;
  }
  ReportInstance() = dialog;
  dialog->CenterWindow();
  return dialog;
}

ReportEventDlg* ReportEventDlg::Get() { return ReportInstance(); }

void ReportEventDlg::Destroy() {
  ReportEventDlg* dialog = ReportInstance();
  if (!dialog) return;
  // Cleared before the window goes down, so Get already returns null to code that runs during the
  // destruction.
  ReportInstance() = nullptr;
  if (dialog->GetHWND() && IsWindow(dialog->GetHWND())) {
    DestroyWindow(dialog->GetHWND());
  } else {
    delete dialog;
  }
}

void ReportEventDlg::Init() {
  if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditEventDes"))) edit->SetMaxChar(kDescriptionChars);
  // Save stays off until a report type has been picked; OnTemplates is the one place that turns it
  // on.
  EnableSave(false);
}

void ReportEventDlg::OnFinalMessage(HWND hwnd) {
  if (ReportInstance() == this) ReportInstance() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

// Both answers are taken before the base class sees them. For a finished report wParam is a
// pointer to the result, which is read during this call and not kept.
LRESULT ReportEventDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_EVENT_TEMPLATES) {
    OnTemplates(wParam);
    return 1;
  }
  if (msg == WM_UI_EVENT_REPORTED) {
    OnReported(reinterpret_cast<const SdkResult*>(wParam));
    return 1;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT ReportEventDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The window stays for the next report; closing hides it.
  handled = true;
  CloseDialog();
  return 0;
}

void ReportEventDlg::Enable(const wchar_t* name, bool enabled) {
  if (DirectUICore::CControlUI* control = FindControl(name)) control->SetEnabled(enabled);
}

void ReportEventDlg::EnableSave(bool enabled) {
  DirectUICore::CControlUI* save = FindControl(L"BtnSave");
  if (!save) return;
  save->SetEnabled(enabled);
  save->SetBkImage(enabled ? kSaveNormal : kSaveGrey);
}

void ReportEventDlg::HideAndClear() {
  ShowWindow(false, false);
  // The path is empty after CloseDialog; then there is no picture to drop and playWindow_ stays as
  // it was.
  if (currentPath_.empty()) return;
  std::error_code error;
  std::filesystem::remove(vexbase::WideToUtf8(currentPath_), error);
  currentPath_.clear();
  if (DirectUICore::CControlUI* picture = FindControl(L"SnapShot")) picture->SetBkImage(L"");
  playWindow_ = PlayWndInfo{};
}

void ReportEventDlg::SetEventInfo(const PlayWndInfo& info) {
  playWindow_ = info;
  EnableSave(false);
}

void ReportEventDlg::InitPictures() {
  MakeEventPictureName(false);
  UpdateNavButtons();
}

// Builds a new currentPath_ from the local time and a running number, which tells apart names made
// in the same second: 5 March 2024, 14:07:09 with the counter at 12 gives 202403051407090012.jpg.
// The modulo keeps the number at four digits, so it starts again at 0000 after 9999. With
// keepSlots false it also empties the slots and enters the path in slot 0, before the file exists.
void ReportEventDlg::MakeEventPictureName(bool keepSlots) {
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::snprintf(name, sizeof(name), "%4d%02d%02d%02d%02d%02d%04d.jpg", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ReportPictureCounter()++ % 10000);
  currentPath_ = EventSnapshotFolder() + vexbase::Utf8ToWide(name);
  if (keepSlots) return;
  for (EventPicture& slot : slots_) slot = EventPicture{};
  slotIndex_ = 0;
  StorePicture();
}

// Overwrites the slot at slotIndex_ from playWindow_ and currentPath_, so both must be set before
// the call. The capture time is the moment of this call, in seconds.
void ReportEventDlg::StorePicture() {
  if (slotIndex_ < 0 || slotIndex_ >= kSlots) return;
  EventPicture& slot = slots_[slotIndex_];
  slot = EventPicture{};
  slot.nDeviceId = playWindow_.nDeviceAutoId;
  slot.nChannel = playWindow_.nChannelIndex;
  slot.nCaptureTime = static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000);
  const std::string path = vexbase::WideToUtf8(currentPath_);
  // A path that does not fit is not cut into another file's name.
  if (path.size() < sizeof(slot.achPath)) vexbase::CopyToField(path, slot.achPath, sizeof(slot.achPath));
}

// The slots form a ring of three, so adding 2 steps back by one: from slot 0 the previous is slot
// 2 and the next is slot 1. With slots 0 and 1 taken and slot 0 on show, Next is enabled and
// Previous is not. Delete needs two taken slots, so the last picture cannot be removed. The 2
// depends on kSlots being 3.
void ReportEventDlg::UpdateNavButtons() {
  int filled = 0;
  for (const EventPicture& slot : slots_) filled += slot.nDeviceId != 0 ? 1 : 0;
  Enable(L"BtnDelete", filled > 1);
  Enable(L"BtnAdd", filled < kSlots);
  Enable(L"BtnPre", slots_[(slotIndex_ + 2) % kSlots].nDeviceId != 0);
  Enable(L"BtnNext", slots_[(slotIndex_ + 1) % kSlots].nDeviceId != 0);
}

void ReportEventDlg::ShowCurrentPicture() {
  DirectUICore::CControlUI* picture = FindControl(L"SnapShot");
  if (!picture) return;
  // Marking rewrites the file under the same path, so the image held for that path is dropped and
  // the background emptied before the file is set again; otherwise the old picture could stay on
  // show.
  pm_.RemoveImage(currentPath_);
  picture->SetBkImage(L"");
  if (ReportFileExists(currentPath_)) picture->SetBkImage(currentPath_);
}

void ReportEventDlg::RefreshPicture() {
  if (ReportFileExists(currentPath_)) ShowCurrentPicture();
}

void ReportEventDlg::MoveTo(int slot) {
  // An empty neighbour is ignored, so slotIndex_ and currentPath_ keep pointing at the same
  // picture.
  if (slots_[slot].nDeviceId == 0) return;
  slotIndex_ = slot;
  currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[slot].achPath));
  UpdateNavButtons();
  ShowCurrentPicture();
}

void ReportEventDlg::OnPrevious(DirectUICore::TNotifyUI&) { MoveTo((slotIndex_ + 2) % kSlots); }

void ReportEventDlg::OnNext(DirectUICore::TNotifyUI&) { MoveTo((slotIndex_ + 1) % kSlots); }

// Empties the slot without moving the others up, then shows the previous taken slot, or else the
// next. Deleting slot 1 of three shows slot 0 and leaves a gap at 1, which the next capture fills.
void ReportEventDlg::OnDelete(DirectUICore::TNotifyUI&) {
  if (slotIndex_ < 0 || slotIndex_ >= kSlots || slots_[slotIndex_].nDeviceId == 0) return;
  slots_[slotIndex_] = EventPicture{};
  const int previous = (slotIndex_ + 2) % kSlots;
  const int next = (slotIndex_ + 1) % kSlots;
  const int target = slots_[previous].nDeviceId != 0 ? previous : next;
  if (slots_[target].nDeviceId != 0) {
    slotIndex_ = target;
    currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[target].achPath));
  }
  UpdateNavButtons();
  RefreshPicture();
}

// Tab 1 gives the selected live window and tab 2 the current playback window; on another tab the
// result is null and OnAdd reports that there is no video.
HWND ReportEventDlg::SourceWindow() const {
  const AppContext* context = GetAppContext();
  if (!context) return nullptr;
  if (context->nCurTab == 1) return VideoPlayController::GetInstance()->GetSelectedWnd();
  if (context->nCurTab == 2) return ReplayWndList::GetInstance()->current;
  return nullptr;
}

void ReportEventDlg::OnAdd(DirectUICore::TNotifyUI&) {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND window = SourceWindow();
  PlayWndInfo info{};
  if (player && window) player->GetHwndPlayState(window, &info);
  if (!player || !window || info.hWnd == 0) {
    ShowNotifyMsg(LangText("STRING_SNAPSHOT_FAILED_FOR_NO_VIDEO"), GetHWND());
    return;
  }
  // The report carries a single store_id, so a further picture has to come from the same store as
  // the first.
  if (info.nStoreId != playWindow_.nStoreId) {
    ShowNotifyMsg(LangText("STRING_SNAPSHOT_FAILED_FOR_STORE"), GetHWND());
    return;
  }
  // True keeps the slots: the new picture takes one only when OnCaptureTimer finds the file
  // complete, so a failed capture leaves no entry behind.
  MakeEventPictureName(true);
  SetName(currentPath_, reinterpret_cast<intptr_t>(window));
  const std::string path = vexbase::WideToUtf8(currentPath_);
  if (path.size() >= kScreenShotPathBytes) return;
  player->GetScreenShot(window, path.c_str(), false);
  // StorePicture reads the device and channel from here when the capture is done, so each slot
  // records its own source although the dialog holds one playWindow_.
  playWindow_ = info;
  captureWait_.Restart();
  if (DirectUICore::CControlUI* add = FindControl(L"BtnAdd")) pm_.SetTimer(add, kCaptureTimer, kCaptureWaitMs);
  // Off until the timer handler finishes, so a second capture cannot be started while one is
  // awaited.
  Enable(L"BtnAdd", false);
}

// Runs on each tick until captureWait_ decides. Waiting leaves the timer running, giving up shows
// the reason, and another result short of kTake ends the wait without a notice. Only kTake goes on
// to fill a slot.
void ReportEventDlg::OnCaptureTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kCaptureTimer) return;
  DirectUICore::CControlUI* add = FindControl(L"BtnAdd");
  // The player writes the picture in pieces: only a complete JPEG counts.
  const SnapshotWait::Tick tick = captureWait_.OnTick(ReportFileOpens(currentPath_) && IsCompleteJpeg(currentPath_));
  if (tick == SnapshotWait::Tick::kWaiting) return;
  if (tick != SnapshotWait::Tick::kTake) {
    pm_.KillTimer(add, kCaptureTimer);
    if (tick == SnapshotWait::Tick::kGiveUp) ShowNotifyMsg(SnapshotFailureText(currentPath_), GetHWND());
    Enable(L"BtnAdd", true);
    return;
  }
  // OnAdd stored the source window under this path. The title goes on only after the file is
  // complete and before it is shown; removing the entry then keeps it from being applied twice.
  if (const intptr_t window = FindName(currentPath_); window != 0) {
    StampName(currentPath_, GetWindowDeviceTitle(reinterpret_cast<HWND>(window)));
    RemoveName(currentPath_);
  }
  pm_.KillTimer(add, kCaptureTimer);
  Enable(L"BtnAdd", true);
  // The first free slot is used, which may be a gap left by a deletion. slotIndex_ has to move
  // there before StorePicture, which writes to the current slot.
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slots_[slot].nDeviceId != 0) continue;
    slotIndex_ = slot;
    StorePicture();
    break;
  }
  UpdateNavButtons();
  ShowCurrentPicture();
}

void ReportEventDlg::OnMark(DirectUICore::TNotifyUI&) {
  // 1 means that the file was rewritten; otherwise the picture on show is still right and nothing
  // is reloaded.
  if (MarkPictureModal(GetHWND(), currentPath_) != 1) return;
  // currentPath_ may have been emptied by CloseDialog while the marking dialog ran; the slot still
  // holds its own copy of the path.
  if (!ReportFileExists(currentPath_) && slotIndex_ < kSlots) {
    currentPath_ = vexbase::Utf8ToWide(vexbase::FieldText(slots_[slotIndex_].achPath));
  }
  ShowCurrentPicture();
}

void ReportEventDlg::OnChooseType(DirectUICore::TNotifyUI&) {
  HubletDevice* device = GetDevicePtr();
  if (!device) return;
  // The window handle goes along as the address for the answer, which OnTemplates handles. Window
  // handles fit in 32 bits on 64-bit Windows too, so the cast to int keeps the value.
  device->GetReportEventTemple(static_cast<int>(VexHandleValue(GetHWND())));
  Enable(L"BtnEventChoose", false);
}

void ReportEventDlg::OnTemplates(WPARAM code) {
  if (code != 0) {
    ShowNotifyMsg(LangText("STRING_ERR_TEMPLE_SGP"), GetHWND());
  } else if (PickEventTemplateItem(GetHWND(), &chosen_, true) == 1) {
    EnableSave(true);
    ShowEventType();
  }
  // Enabled again after a failure or a cancelled choice too, so the user can ask once more.
  Enable(L"BtnEventChoose", true);
}

// Joins up to three titles from the top down, such as "Safety - Doors - Left open". Each lower
// title brings its own separator, so when nothing stands above it the text starts with " - ", and
// those three characters are cut at the end.
void ReportEventDlg::ShowEventType() {
  std::wstring text;
  if (chosen_.nParentId != 0) {
    const EventTempleItem parent = ReadTemplateItem(chosen_.nTemplateId, chosen_.nParentId);
    // An entry that names itself as its parent is already the top; reading further would show its
    // title twice.
    if (parent.nParentId != 0 && parent.nParentId != parent.nId) {
      text = TemplateTitle(ReadTemplateItem(chosen_.nTemplateId, parent.nParentId));
    }
    if (!TemplateTitle(parent).empty()) text += L" - " + TemplateTitle(parent);
  }
  if (!TemplateTitle(chosen_).empty()) text += L" - " + TemplateTitle(chosen_);
  if (text.rfind(L" - ", 0) == 0) text.erase(0, 3);
  if (DirectUICore::CControlUI* label = FindControl(L"LbEventChoose")) {
    label->SetText(text);
    label->SetToolTip(text);
  }
}

void ReportEventDlg::ClearFields() {
  std::memset(&chosen_, 0, sizeof(chosen_));
  ShowEventType();
  if (DirectUICore::CControlUI* edit = FindControl(L"EditEventDes")) edit->SetText(L"");
}

void ReportEventDlg::OnDescriptionChanged(DirectUICore::TNotifyUI& msg) {
  // The service's form cannot carry these two characters.
  if (!msg.sender) return;
  std::wstring text = msg.sender->GetText();
  const size_t before = text.size();
  std::erase_if(text, [](wchar_t c) { return c == L'^' || c == L'&'; });
  // Set only when something was removed, so the cursor is not disturbed by ordinary typing, and a
  // change notice caused by SetText finds nothing more to remove and ends there.
  if (text.size() != before) msg.sender->SetText(text);
}

// Climbs from the chosen item through the parent links and returns the entries reversed. Item 9
// under 4 under 1 is collected as 9, 4, 1 and returned as 1, 4, 9. The result is empty when
// nothing is chosen.
std::vector<EventTempleItem> ReportEventDlg::TypeChainFromTop() const {
  std::vector<EventTempleItem> chain;
  if (chosen_.nId == 0) return chain;
  chain.push_back(chosen_);
  std::set<std::pair<int32_t, int32_t>> visited{{chosen_.nId, chosen_.nParentId}};
  for (;;) {
    const EventTempleItem parent = ReadTemplateItem(chosen_.nTemplateId, chain.back().nParentId);
    if (parent.nId == 0) break;
    // A parent link that comes back to an entry already in the chain ends
    // it instead of reading round for ever.
    if (!visited.insert({parent.nId, parent.nParentId}).second) break;
    chain.push_back(parent);
  }
  return {chain.rbegin(), chain.rend()};
}

// Zeroes the record first, so levels the chain does not reach are sent with id 0 and an empty
// title.
void ReportEventDlg::FillReport(SdkReportEventInfo* report) const {
  std::memset(report, 0, sizeof(*report));
  report->store_id = static_cast<uint32_t>(playWindow_.nStoreId);
  report->device_auto_id = playWindow_.nDeviceAutoId;
  report->channel_id = static_cast<uint32_t>(playWindow_.nChannelIndex);
  std::memcpy(report->pictures, slots_, sizeof(report->pictures));
  const DirectUICore::CControlUI* edit = const_cast<ReportEventDlg*>(this)->FindControl(L"EditEventDes");
  const std::string description = edit ? vexbase::WideToUtf8(edit->GetText()) : std::string();
  vexbase::CopyToField(description, report->remarks, sizeof(report->remarks));
  const std::vector<EventTempleItem> chain = TypeChainFromTop();
  uint32_t* ids[kTypeLevels] = {&report->template_id, &report->category_id, &report->item_id};
  char* titles[kTypeLevels] = {report->template_title, report->category_title, report->item_title};
  // Levels fill from the top: the chain 1, 4, 9 gives template_id 1, category_id 4 and item_id 9.
  // A chain of two leaves item_id at 0, and entries past the third are not sent.
  for (size_t level = 0; level < chain.size() && level < kTypeLevels; ++level) {
    *ids[level] = static_cast<uint32_t>(chain[level].nId);
    vexbase::CopyToField(vexbase::FieldText(chain[level].achTitle), titles[level], sizeof(report->template_title));
  }
}

// Sizes are read here and not at capture time, because marking may have rewritten a file since.
// User 7 and capture time 1700000000 give the upload name pc_7_1700000000.jpg.
void ReportEventDlg::OnSave(DirectUICore::TNotifyUI&) {
  const int32_t userId = SignedInUserId();
  for (EventPicture& slot : slots_) {
    if (slot.nDeviceId == 0) continue;
    const std::string path = vexbase::FieldText(slot.achPath);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A file whose size cannot be read does not stop the report; its slot is sent without a new
    // size or upload name.
    if (error) continue;
    slot.nFileSize = static_cast<uint32_t>(size);
    std::snprintf(slot.achUploadName, sizeof(slot.achUploadName), "pc_%d_%d.jpg", userId,
                  static_cast<int32_t>(static_cast<uint32_t>(slot.nCaptureTime)));
  }
  SdkReportEventInfo report;
  FillReport(&report);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  player->CreateReportEvent(&report);
  // Blocks every control until OnReported, so the same report cannot be sent twice by another
  // click.
  if (DirectUICore::CControlUI* root = pm_.GetRoot()) root->SetEnabled(false);
}

void ReportEventDlg::OnReported(const SdkResult* result) {
  // A missing result counts as a failure with code 1.
  const int code = result ? result->nCode : 1;
  if (DirectUICore::CControlUI* root = pm_.GetRoot()) root->SetEnabled(true);
  if (code != 0) {
    const std::string message = result ? vexbase::FieldText(result->achReserved) : std::string();
    // The message that came with the result is preferred to the text for the code. The dialog
    // stays open with its contents, so the user can save again.
    ShowNotifyMsg(message.empty() ? GetErrorCodeText(code) : vexbase::Utf8ToWide(message), GetHWND());
    return;
  }
  CloseDialog();
  const AppContext* context = GetAppContext();
  // The dialog is hidden by now, so the notice goes over the main window.
  ShowNotifyMsg(LangText("STRING_REOPRT_EVENT_SUC_MRP"), context ? context->hMainWnd : nullptr);
}

// Hides the window but keeps the instance and the picture files: with the path emptied, a later
// HideAndClear returns before its delete.
void ReportEventDlg::CloseDialog() {
  ShowWindow(false, false);
  pm_.RemoveImage(currentPath_);
  currentPath_.clear();
  if (DirectUICore::CControlUI* picture = FindControl(L"SnapShot")) picture->SetBkImage(L"");
}
