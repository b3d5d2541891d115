/*
 * Runs the single dialog that creates an alarm plan for one or more stores or edits an existing
 * plan. With editId_ below 1 a save goes store by store through PostSettingForStore, otherwise as
 * one request through UpdateSetting. The chosen cameras in devices_ determine the stores and,
 * through StoreSummary, singleStore_, which decides whether receivers_ or chosenIds_ names the
 * receivers. Cameras, users and managers are asked for first, and the pickers open when the
 * answers arrive as window messages. NewSetting or EditSetting must run before each showing,
 * because the instance is reused.
 */
#include "alarms/human_alarms/human_alarm_set_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "alarms/human_alarms/human_batch_set_dlg.h"
#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "inspection/records/record_texts.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_manager_dlgs.h"
#include "ui/pickers/store_sel_dlg.h"
#include "base/helpers/text_convert.h"

namespace {

// Set by CreateInstance once the window exists, cleared by DestroyInstance or the destructor.
CHumanAlarmSetDlg* g_humanSetDlg = nullptr;

// The receiver summary breaks off with dots after this many entries.
constexpr int kHumanSetReceiverNames = 22;

// Stops at the first zero or at the capacity, so a field filled to its end without a zero is still
// read within its bounds.
std::wstring HumanSetWide(const char16_t* text, size_t capacity) {
  std::wstring out;
  for (size_t i = 0; i < capacity && text[i]; ++i) out += static_cast<wchar_t>(text[i]);
  return out;
}

// Cuts the text to capacity - 1 characters and closes it with a zero, so a field of 64 holds 63.
// The capacity must be at least 1.
void HumanSetCopyWide(const std::wstring& text, char16_t* out, size_t capacity) {
  size_t i = 0;
  for (; i + 1 < capacity && i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
  out[i] = 0;
}

// The store id travels as decimal text in storeKey; a key without a number gives 0.
int HumanSetStoreOf(const MyListChannel& device) {
  return static_cast<int>(std::wcstol(HumanSetWide(device.storeKey, 32).c_str(), nullptr, 10));
}

// Looks the camera up by its store and serial number. Callers test the result for null and leave
// such a camera out.
CDeviceItem* HumanSetDeviceOf(const MyListChannel& device) {
  return OrgTreeCache::GetInstance()->FindDeviceBySn(HumanSetStoreOf(device), HumanSetWide(device.serial, 128));
}

}  // namespace

// The buttons of rows 2 to 5 share one handler that tells them apart by tag. The button of row 1
// adds a row instead, and it also owns the timer that clears the error marks.
UI_BEGIN_EVENT_TABLE(CHumanAlarmSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnHumanClose", OnHide)
UI_ON_NOTIFY(L"click", L"BtnHumanCancel", OnHide)
UI_ON_NOTIFY(L"click", L"BtnHumanSave", OnSave)
UI_ON_NOTIFY(L"click", L"btnHumanStores", OnStores)
UI_ON_NOTIFY(L"click", L"btnHumanUsers", OnUsers)
UI_ON_NOTIFY(L"click", L"BtnHumanSetTime1", OnAddRow)
UI_ON_NOTIFY(L"click", L"BtnHumanSetTime2", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnHumanSetTime3", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnHumanSetTime4", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnHumanSetTime5", OnDeleteRow)
UI_ON_NOTIFY(L"timer", L"BtnHumanSetTime1", OnErrorTimer)
UI_ON_NOTIFY(L"click", L"BtnHumanMessage", OnNotifyKinds)
UI_ON_NOTIFY(L"click", L"BtnHumanTelephone", OnNotifyKinds)
UI_ON_NOTIFY(L"click", L"BtnHumanViewStorers", OnManagers)
UI_ON_MESSAGE(WM_UI_USER_LIST, OnUserList)
UI_ON_MESSAGE(WM_UI_WIDGET_CHANNEL_LIST, OnChannelList)
UI_ON_MESSAGE(WM_UI_HUMAN_STORE_MANAGERS_EDIT, OnManagersAnswer)
UI_ON_MESSAGE(WM_UI_HUMAN_STORE_MANAGERS, OnManagerListAnswer)
UI_END_EVENT_TABLE()

CHumanAlarmSetDlg::CHumanAlarmSetDlg()
    : CAppWindow(kLayout, 255, false), periods_(L"htHumanSetTime", L"BtnHumanSetTime", L"LbHumanSetTime") {
  Reset();
}

CHumanAlarmSetDlg::~CHumanAlarmSetDlg() {
  Reset();
  AppContext* context = GetAppContext();
  // The shared handle is cleared only while it still names this window, so the handle of another
  // one is not wiped.
  if (context && context->hHumanAlarmSetDlg == GetHWND()) context->hHumanAlarmSetDlg = nullptr;
  if (g_humanSetDlg == this) g_humanSetDlg = nullptr;
}

// An existing dialog is handed back as it is, with its old contents, and the parent is then not
// used. The global is set only after Create succeeded, so a failed window leaves nothing behind.
CHumanAlarmSetDlg* CHumanAlarmSetDlg::CreateInstance(HWND parent) {
  if (g_humanSetDlg) return g_humanSetDlg;
  auto* dialog = new CHumanAlarmSetDlg();
  if (!dialog->Create(parent, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_WINDOWEDGE)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  g_humanSetDlg = dialog;
  return dialog;
}

CHumanAlarmSetDlg* CHumanAlarmSetDlg::GetInstance() { return g_humanSetDlg; }

void CHumanAlarmSetDlg::DestroyInstance() {
  CHumanAlarmSetDlg* dialog = g_humanSetDlg;
  // Cleared first, so that code running while the window is destroyed already gets null from
  // GetInstance.
  g_humanSetDlg = nullptr;
  if (!dialog) return;
  // Windows destroys owned windows together with their owner, so the window may be gone while the
  // object still exists.
  if (::IsWindow(dialog->GetHWND())) ::DestroyWindow(dialog->GetHWND());
  delete dialog;
}

LRESULT CHumanAlarmSetDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // Closing keeps the one instance for the next use.
  handled = true;
  ShowWindow(false, false);
  return 0;
}

void CHumanAlarmSetDlg::Init() {
  if (AppContext* context = GetAppContext()) context->hHumanAlarmSetDlg = GetHWND();
  periods_.Attach(&pm_);
}

// Clears the data only and touches no control, which lets the constructor and destructor use it
// too; ClearTexts does the controls. The -1 in editId_ and singleStore_ means that no plan and no
// store is set.
void CHumanAlarmSetDlg::Reset() {
  editId_ = -1;
  roleGroups_.clear();
  receivers_.clear();
  chosenIds_.clear();
  devices_.clear();
  singleStore_ = -1;
  addResults_.clear();
  excluded_.clear();
}

void CHumanAlarmSetDlg::ClearTexts() {
  for (const wchar_t* name : {L"lbHumanUsers", L"lbHumanStores"})
    if (DirectUICore::CControlUI* label = FindControl(name)) label->SetText(L"");
  if (auto* keep = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnKeepState"))) keep->Selected(false, false);
  for (const wchar_t* name : {L"BtnHumanMessage", L"BtnHumanTelephone"})
    if (auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(name))) box->SetCheck(false, false);
  for (const wchar_t* name : {L"lbHumanMessage", L"lbHumanTelephone"})
    if (DirectUICore::CControlUI* label = FindControl(name)) label->SetVisible(false);
  // The telephone values describe the cameras chosen last, so they go together with the texts.
  telephoneDevices_ = 0;
  accountTelephone_ = false;
  telephoneShown_ = false;
}

// Must follow each change in the number of rows, because the height of the block and of the window
// are both worked out from it.
void CHumanAlarmSetDlg::FitRows() {
  const int rows = std::max(1, periods_.VisibleRows());
  // A row takes 34, less a gap of 10 after the last: three rows give a block of 92 and a window
  // height of 506.
  if (DirectUICore::CControlUI* block = FindControl(L"vtHumanSetTime")) block->SetFixedHeight(rows * 34 - 10);
  ::SetWindowPos(GetHWND(), nullptr, 0, 0, kWidth, rows * 34 + 404, SWP_NOMOVE | SWP_NOZORDER);
}

void CHumanAlarmSetDlg::NewSetting(const std::vector<int>& excludedStores) {
  Reset();
  ClearTexts();
  SetControlsEnabled(true);
  // Kept until the camera list arrives, where OnChannelList drops the cameras of these stores.
  excluded_ = excludedStores;
  periods_.ShowFirstOnly(L"0");
  // The height without the tip line, the same 58 that UpdateNotifyTips uses when no kind is
  // checked.
  if (DirectUICore::CControlUI* notify = FindControl(L"vtHumanSetNotify")) notify->SetFixedHeight(58);
  FitRows();
}

void CHumanAlarmSetDlg::EditSetting(const SdkHumanAlarmSet& plan) {
  Reset();
  ClearTexts();
  SetControlsEnabled(true);
  // Set after Reset, which would put both ids back to -1. From here on the save is an update, and
  // ReceiverSummary names the users in receivers_.
  editId_ = plan.id;
  singleStore_ = plan.store_id;
  HubletMain* main = GetMainPtr();
  std::vector<SdkUserInfo> users;
  std::vector<SdkHumanAlarmSetDevice> cameras;
  if (main) {
    main->GetHumanSetUsers(&users);
    main->GetHumanSetDevices(&cameras);
  }
  // user_first and user_last are 1-based and inclusive positions in a shared list: 4 to 6 takes
  // users[3] to users[5]. A first position of 0 ends the loop at once.
  for (int k = plan.user_first; k >= 1 && k <= plan.user_last && k <= static_cast<int>(users.size()); ++k)
    receivers_.push_back(users[static_cast<size_t>(k - 1)]);
  if (DirectUICore::CControlUI* label = FindControl(L"lbHumanUsers")) {
    const std::wstring summary = ReceiverSummary();
    label->SetText(summary);
    label->SetToolTip(summary);
  }
  for (int k = plan.device_first; k >= 1 && k <= plan.device_last && k <= static_cast<int>(cameras.size()); ++k) {
    const SdkHumanAlarmSetDevice& camera = cameras[static_cast<size_t>(k - 1)];
    CGroup* store = nullptr;
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindDevice(camera.nDeviceAutoId, camera.nChannelId, &store);
    // A camera the tree does not know has no names to show and is left out.
    if (!device || !store) continue;
    MyListChannel entry{};
    HumanSetCopyWide(store->name, entry.storeName, 64);
    HumanSetCopyWide(device->name, entry.deviceName, 376);
    HumanSetCopyWide(device->serial, entry.serial, 128);
    // The store id is stored as text, the form HumanSetStoreOf reads back.
    HumanSetCopyWide(std::to_wstring(store->id), entry.storeKey, 32);
    devices_.push_back(entry);
  }
  if (DirectUICore::CControlUI* label = FindControl(L"lbHumanStores")) {
    const std::wstring summary = StoreSummary();
    label->SetText(summary);
    label->SetToolTip(summary);
  }
  // Held to the size of the times array, whatever count the record carries.
  const int periods = std::max(0, std::min(plan.time_count, kHumanAlarmMaxTimes));
  if (periods > 0) {
    periods_.SetRowCount(periods);
    for (int k = 0; k < periods; ++k) periods_.SetRow(k, plan.times[k]);
  } else {
    periods_.ShowFirstOnly(L"");
  }
  FitRows();
  const std::string notice = vexbase::FieldText(plan.sms_phone_notice, sizeof(plan.sms_phone_notice));
  if (auto* sms = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanMessage")))
    sms->SetCheck(notice.find('1') != std::string::npos, false);
  if (auto* phone = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanTelephone")))
    phone->SetCheck(notice.find('2') != std::string::npos, false);
  if (auto* keep = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnKeepState"))) keep->Selected(plan.plan_status != 0, false);
  UpdateNotifyTips(true, true);
}

// Also counts the cameras with a telephone mark. UpdateNotifyTips allows the telephone notice only
// by that count, so it has to be called after this.
void CHumanAlarmSetDlg::SetSelectedDevices(std::vector<MyListChannel> devices) {
  devices_ = std::move(devices);
  telephoneDevices_ = 0;
  for (const MyListChannel& device : devices_) telephoneDevices_ += device.telephoneMark != 0 ? 1 : 0;
  if (DirectUICore::CControlUI* label = FindControl(L"lbHumanStores")) {
    const std::wstring summary = StoreSummary();
    label->SetText(summary);
    label->SetToolTip(summary);
  }
}

// Not only a text: it also sets singleStore_, to the store's id if all cameras belong to one store
// and to 0 if they span several. Without cameras it returns early and leaves singleStore_ as it
// was.
std::wstring CHumanAlarmSetDlg::StoreSummary() {
  if (devices_.empty()) return std::wstring();
  std::vector<int> stores;
  for (const MyListChannel& device : devices_) {
    const int id = HumanSetStoreOf(device);
    if (std::find(stores.begin(), stores.end(), id) == stores.end()) stores.push_back(id);
  }
  singleStore_ = stores.size() == 1 ? stores.front() : 0;
  // The values go in the order first store's name, number of stores, first camera's name, number
  // of cameras.
  return inspection::FillPlaceholders(
      LangText("STRING_HUMAN_SET_SUMMARY"),
      {HumanSetWide(devices_.front().storeName, 64), std::to_wstring(stores.size()),
       HumanSetWide(devices_.front().deviceName, 376), std::to_wstring(devices_.size())});
}

// For a single store the names come straight from receivers_. Otherwise chosenIds_ gives the
// selection and its order, and receivers_ serves only to find the names.
std::wstring CHumanAlarmSetDlg::ReceiverSummary() const {
  std::wstring summary;
  int names = 0;
  if (singleStore_ > 0) {
    for (const SdkUserInfo& user : receivers_) {
      // The count is compared before it is raised, so 22 names are listed and the 23rd user ends
      // the text with dots.
      if (names++ == kHumanSetReceiverNames) return summary + L" ...";
      summary += (summary.empty() ? L"" : L" ") + HumanReceiverName(user);
    }
    return summary;
  }
  for (int32_t id : chosenIds_) {
    if (names++ == kHumanSetReceiverNames) return summary + L"...";
    // An id without a matching user adds no name but still counts towards the limit.
    for (const SdkUserInfo& user : receivers_)
      if (user.dwUserId == id) summary += HumanReceiverName(user) + L" ";
  }
  return summary;
}

// Falls back from the tree to the name kept with a chosen camera and then to the bare id, so a
// store gone from the tree can still be named in a message.
std::wstring CHumanAlarmSetDlg::StoreNameOf(int storeId) const {
  CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId);
  if (store) return store->name;
  for (const MyListChannel& device : devices_)
    if (HumanSetStoreOf(device) == storeId) return HumanSetWide(device.storeName, 64);
  return std::to_wstring(storeId);
}

// Locks the input while a save is under way. A save refused on the spot is unlocked by OnSave;
// after that the page's answer handlers, or the next NewSetting or EditSetting, turn the controls
// on again.
void CHumanAlarmSetDlg::SetControlsEnabled(bool on) {
  periods_.SetEnabled(on);
  for (const wchar_t* name : {L"BtnKeepState", L"btnHumanStores", L"btnHumanUsers", L"BtnHumanSave", L"BtnHumanCancel"})
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetEnabled(on);
}

// Gives each store once, in the order of its first camera in devices_, counting only cameras found
// in the tree. PostSettingForStore and OnStoreAdded use positions in this list and build it anew
// on each call, so devices_ must not change while the stores are being saved one by one.
std::vector<int> CHumanAlarmSetDlg::GetSelectedStoreIds() const {
  std::vector<int> stores;
  for (const MyListChannel& device : devices_) {
    const int id = HumanSetStoreOf(device);
    if (!HumanSetDeviceOf(device)) continue;
    if (std::find(stores.begin(), stores.end(), id) == stores.end()) stores.push_back(id);
  }
  return stores;
}

// Cameras are asked for before receivers, since the users offered depend on the chosen stores.
// Either receiver list is enough, as one store and several stores use different ones.
bool CHumanAlarmSetDlg::CheckSelection() {
  const char* problem = devices_.empty() ? "STRING_DEVICESTORE_TIP_DTL"
                        : receivers_.empty() && chosenIds_.empty() ? "STRING_ALARMUSERS_TIP_DTL"
                                                                 : nullptr;
  if (!problem) return true;
  ShowNotifyMsg(LangText(problem), GetHWND());
  return false;
}

void CHumanAlarmSetDlg::FillNotice(SdkHumanAlarmSet* plan, bool forNewPlan, int storeId) const {
  auto* keep = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnKeepState"));
  plan->plan_status = keep && keep->IsSelected() ? 1 : 0;
  auto* smsBox = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanMessage"));
  auto* phoneBox = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanTelephone"));
  const bool sms = smsBox && smsBox->GetCheck();
  bool phone = phoneBox && phoneBox->GetCheck();
  // One selection can cover stores with and without telephone cameras. If stores 5 and 8 are
  // chosen and only 5 has a marked camera, both boxes checked give "1,2" for store 5 and "1" for
  // store 8. An edited plan keeps the box as it is.
  if (forNewPlan && phone) {
    bool storeHasPhone = false;
    for (const MyListChannel& device : devices_)
      storeHasPhone = storeHasPhone || (HumanSetStoreOf(device) == storeId && device.telephoneMark != 0);
    phone = storeHasPhone;
  }
  const char* notice = sms && phone ? "1,2" : sms ? "1" : phone ? "2" : "";
  std::snprintf(plan->sms_phone_notice, sizeof(plan->sms_phone_notice), "%s", notice);
}

// Sends the new plan for one store. Negative means refused: -1 for a missing selection, -2 for
// periods that do not pass. 0 means there is no store at this index, which OnStoreAdded takes as
// the end; otherwise the result is the number of stores.
int CHumanAlarmSetDlg::PostSettingForStore(int index) {
  // Checked for the first store only, as the later ones reuse the same selection while the
  // controls are locked.
  if (index == 0 && !CheckSelection()) return -1;
  const std::vector<int> stores = GetSelectedStoreIds();
  if (index < 0 || index >= static_cast<int>(stores.size())) return 0;
  const int storeId = stores[static_cast<size_t>(index)];
  SdkHumanAlarmSet plan{};
  // For a new plan this field carries the store's position and not a plan id.
  plan.id = index;
  plan.store_id = storeId;
  FillNotice(&plan, true, storeId);
  std::vector<SdkHumanAlarmTime> periods;
  if (!periods_.Validate(&periods)) return -2;
  plan.time_count = static_cast<int32_t>(periods.size());
  for (size_t k = 0; k < periods.size(); ++k) plan.times[k] = periods[k];
  std::vector<SdkHumanAlarmSetDevice> cameras;
  for (const MyListChannel& device : devices_) {
    // Each store's plan gets only its own cameras out of the common selection.
    if (HumanSetStoreOf(device) != storeId) continue;
    if (CDeviceItem* item = HumanSetDeviceOf(device))
      cameras.push_back(SdkHumanAlarmSetDevice{item->deviceId, item->channelId});
  }
  std::vector<SdkUserInfo> users = receivers_;
  // With several stores the receivers are the chosen ids, and only dwUserId is filled in each
  // record.
  if (singleStore_ <= 0) {
    users.clear();
    for (int32_t id : chosenIds_) {
      SdkUserInfo user{};
      user.dwUserId = id;
      users.push_back(user);
    }
  }
  if (HubletMain* main = GetMainPtr()) {
    main->AddHumanAlarmSet(&plan, &cameras, &users);
    main->ReportLogOperation(1013, 1002);
  }
  return static_cast<int>(stores.size());
}

// Keeps the chain going: with three stores, the answers for 0 and 1 send stores 1 and 2 and return
// false, while the answer for 2 finds no index 3 and returns true.
bool CHumanAlarmSetDlg::OnStoreAdded(int index, bool success) {
  const std::vector<int> stores = GetSelectedStoreIds();
  // Results are kept by store id, so that GetFailedStoresText can name the store later.
  if (index >= 0 && index < static_cast<int>(stores.size())) addResults_[stores[static_cast<size_t>(index)]] = success;
  return PostSettingForStore(index + 1) == 0;
}

// True means that no store failed, and the text is then left untouched.
bool CHumanAlarmSetDlg::GetFailedStoresText(std::wstring* text) const {
  int failed = 0;
  int first = 0;
  for (const auto& [store, ok] : addResults_) {
    if (ok) continue;
    if (failed++ == 0) first = store;
  }
  if (failed == 0) return true;
  // The store name goes in as written, never as a format.
  std::wstring out = LangFormatText("STRING_SAVE_HUMANSET_TIPEX_DTL", StoreNameOf(first));
  const size_t count = out.find(L"%d");
  // With three failed stores the marker becomes 3; a text without the marker stays as it is.
  if (count != std::wstring::npos) out.replace(count, 2, std::to_wstring(failed));
  if (text) *text = out;
  return false;
}

// Sends all cameras and receivers in one request, as an edited plan has a single store. Negative
// results mean the same as in PostSettingForStore, and then nothing was sent.
int CHumanAlarmSetDlg::UpdateSetting() {
  if (editId_ < 1 || !CheckSelection()) return -1;
  SdkHumanAlarmSet plan{};
  plan.id = editId_;
  plan.store_id = singleStore_;
  FillNotice(&plan, false, singleStore_);
  std::vector<SdkHumanAlarmTime> periods;
  if (!periods_.Validate(&periods)) return -2;
  plan.time_count = static_cast<int32_t>(periods.size());
  for (size_t k = 0; k < periods.size(); ++k) plan.times[k] = periods[k];
  std::vector<SdkHumanAlarmSetDevice> cameras;
  for (const MyListChannel& device : devices_)
    if (CDeviceItem* item = HumanSetDeviceOf(device))
      cameras.push_back(SdkHumanAlarmSetDevice{item->deviceId, item->channelId});
  if (HubletMain* main = GetMainPtr()) {
    main->UpdateHumanAlarmSet(&plan, &cameras, &receivers_);
    main->ReportLogOperation(1013, 1005);
  }
  return 0;
}

void CHumanAlarmSetDlg::OnSave(DirectUICore::TNotifyUI&) {
  // Locked before the checks, so a second click cannot send the setting twice. The refusals below
  // unlock it again.
  SetControlsEnabled(false);
  if (editId_ >= 1) {
    if (UpdateSetting() < 0) SetControlsEnabled(true);
    return;
  }
  // The chosen cameras may all be missing from the tree. PostSettingForStore would then return 0,
  // which is not negative, and the dialog would stay locked.
  if (!CheckSelection() || GetSelectedStoreIds().empty()) {
    SetControlsEnabled(true);
    return;
  }
  if (PostSettingForStore(0) < 0) SetControlsEnabled(true);
}

void CHumanAlarmSetDlg::OnStores(DirectUICore::TNotifyUI&) {
  SdkWidgetChannelListParam request{};
  // An edit asks for the cameras of its own store, because the plan stays with that store; a new
  // plan passes 0. The window is disabled until OnChannelList answers.
  request.nStoreId = editId_ >= 1 ? singleStore_ : 0;
  ::EnableWindow(GetHWND(), FALSE);
  if (HubletDevice* device = GetDevicePtr()) device->GetWidgetChannelList(&request);
}

LRESULT CHumanAlarmSetDlg::OnChannelList(WPARAM wParam, LPARAM, bool& handled) {
  // OnStores disabled the window, so it is enabled ahead of every return below.
  handled = true;
  ::EnableWindow(GetHWND(), TRUE);
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_WIDGET_CHANNEL_FAIL"), GetHWND());
    return 0;
  }
  std::vector<SdkChannelInfo> channels;
  bool more = false;
  if (HubletDevice* device = GetDevicePtr()) device->GetChannelList(&channels, &more, true);
  const bool creating = editId_ < 1;
  channels.erase(std::remove_if(channels.begin(), channels.end(),
                                [&](const SdkChannelInfo& c) {
                                  // Channels of excluded stores drop out, and for a new plan also
                                  // those whose status is not 1. An edit keeps them, so cameras
                                  // already in the plan can still be offered.
                                  return std::find(excluded_.begin(), excluded_.end(), c.nStoreId) != excluded_.end() ||
                                         (creating && c.nChannelStatus != 1);
                                }),
                 channels.end());
  if (channels.empty()) {
    ShowNotifyMsg(LangText("STRING_WIDGET_CHANNEL_NONE"), GetHWND());
    return 0;
  }
  CStoreSelDlg picker;
  if (!picker.Create(GetHWND(), L"", WS_POPUP, 0)) return 0;
  // Receivers were picked for the earlier stores. A new plan loses them once the picker window
  // exists, even if the picker is then cancelled.
  if (creating) {
    singleStore_ = 0;
    receivers_.clear();
    roleGroups_.clear();
    chosenIds_.clear();
    if (DirectUICore::CControlUI* users = FindControl(L"lbHumanUsers")) users->SetText(L"");
  }
  picker.selectionMode = 1;
  picker.telephoneMarkShown = true;
  // The picker works on a copy, so a cancel leaves devices_ unchanged.
  std::vector<MyListChannel> preselected = devices_;
  picker.AddStores(preselected);
  picker.SetStores(channels);
  picker.CenterWindow();
  if (picker.ShowModal() == 1) {
    // This must come before UpdateNotifyTips, which reads the telephone count set here.
    SetSelectedDevices(picker.chosen);
    accountTelephone_ = picker.telephoneMarkOption;
    UpdateNotifyTips(false, false);
  }
  // Needed after a cancel too: singleStore_ was set to 0 above for a new plan, and StoreSummary
  // works it out again from the unchanged cameras.
  if (DirectUICore::CControlUI* label = FindControl(L"lbHumanStores")) {
    const std::wstring summary = StoreSummary();
    label->SetText(summary);
    label->SetToolTip(summary);
  }
  return 0;
}

void CHumanAlarmSetDlg::OnUsers(DirectUICore::TNotifyUI&) {
  if (devices_.empty()) {
    ShowNotifyMsg(LangText("STRING_DEVICESTORE_TIP_DTL"), GetHWND());
    return;
  }
  HubletLogin* login = GetLoginPtr();
  if (!login) return;
  // One store has its own user list. If the cameras span several stores singleStore_ is 0, and the
  // other list is asked for.
  if (singleStore_ > 0) login->GetUserList(singleStore_, 2);
  else login->GetUserListEx();
}

LRESULT CHumanAlarmSetDlg::OnUserList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (wParam != 0) return 0;
  // The picker changes the three lists through their pointers. If it returns false, the label
  // keeps its text.
  if (!PickHumanReceivers(GetHWND(), lParam == 1, lParam == 1, &roleGroups_, &receivers_, &chosenIds_)) return 0;
  if (DirectUICore::CControlUI* users = FindControl(L"lbHumanUsers")) {
    const std::wstring summary = ReceiverSummary();
    users->SetText(summary);
    users->SetToolTip(summary);
  }
  return 0;
}

void CHumanAlarmSetDlg::OnAddRow(DirectUICore::TNotifyUI&) {
  // The window is resized only if a row was really added.
  if (periods_.AddRow()) FitRows();
}

void CHumanAlarmSetDlg::OnDeleteRow(DirectUICore::TNotifyUI& msg) {
  // The tag on the clicked button tells which row goes.
  if (periods_.DeleteRow(static_cast<int>(msg.sender->GetTag()))) FitRows();
}

void CHumanAlarmSetDlg::OnErrorTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != HumanPeriodRows::kErrorTimer) return;
  // A window timer keeps firing until it is stopped, so the first tick ends it and then clears the
  // marks.
  pm_.KillTimer(msg.sender, HumanPeriodRows::kErrorTimer);
  periods_.ClearErrors();
}

// Both boxes end here. Comparing the telephone box with telephoneShown_, its state after the last
// update, tells whether it was the one clicked, so a click on the message box does not count as a
// telephone change.
void CHumanAlarmSetDlg::OnNotifyKinds(DirectUICore::TNotifyUI&) {
  auto* phone = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanTelephone"));
  UpdateNotifyTips(phone && phone->GetCheck() != telephoneShown_, false);
}

// `changed` says that the telephone choice is new and may need an explanation; `silent` holds back
// the message box but still updates the controls.
void CHumanAlarmSetDlg::UpdateNotifyTips(bool changed, bool silent) {
  auto* sms = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanMessage"));
  auto* phone = dynamic_cast<DirectUICore::CCheckBoxUI*>(FindControl(L"BtnHumanTelephone"));
  DirectUICore::CControlUI* phoneTip = FindControl(L"lbHumanTelephone");
  if (DirectUICore::CControlUI* smsTip = FindControl(L"lbHumanMessage")) smsTip->SetVisible(sms && sms->GetCheck());
  const char* message = nullptr;
  if (telephoneDevices_ > 0) {
    if (phoneTip) {
      phoneTip->SetText(LangFormat("STRING_ACTIVE_THIS_TIP2", telephoneDevices_));
      phoneTip->SetVisible(phone && phone->GetCheck());
    }
  } else {
    // Without a camera that has the telephone mark the check is taken back, and the reason is
    // given as a message or as the tip beside the box.
    if (phone) phone->SetCheck(false, false);
    if (phoneTip) phoneTip->SetVisible(false);
    if (devices_.empty()) {
      message = "STRING_DEVICESTORE_TIP_DTL";
    } else if (accountTelephone_ && changed) {
      message = "STRING_ACTIVE_THIS_TIP6";
    } else if (phoneTip) {
      phoneTip->SetText(LangText("STRING_ACTIVE_THIS_TIP1"));
      phoneTip->SetVisible(changed);
    }
  }
  // Read only now, because the telephone box may just have been unchecked above. The tip, the
  // managers button and the height of the block must match what is left.
  const bool any = (sms && sms->GetCheck()) || (phone && phone->GetCheck());
  for (const wchar_t* name : {L"LbHumanNotifyTip", L"BtnHumanViewStorers"})
    if (DirectUICore::CControlUI* control = FindControl(name)) control->SetVisible(any);
  if (DirectUICore::CControlUI* block = FindControl(L"vtHumanSetNotify")) block->SetFixedHeight(any ? 98 : 58);
  if (message && !silent) ShowNotifyMsg(LangText(message), GetHWND());
  // Remembered last, as the state the next click is compared with in OnNotifyKinds.
  telephoneShown_ = phone && phone->GetCheck();
}

void CHumanAlarmSetDlg::OnManagers(DirectUICore::TNotifyUI&) {
  if (devices_.empty()) {
    ShowNotifyMsg(LangText("STRING_DEVICESTORE_TIP_DTL"), GetHWND());
    return;
  }
  HubletMain* main = GetMainPtr();
  if (!main) return;
  std::vector<int32_t> stores;
  for (int id : GetSelectedStoreIds()) stores.push_back(id);
  // The dialog waits for the managers of these stores; their answer opens
  // the editor on them.
  EnableWindow(GetHWND(), FALSE);
  // Window handles have only 32 significant bits, also in a 64-bit process, so the int loses
  // nothing.
  main->GetHumanStoreManager2(HumanIdsText(stores).c_str(), static_cast<int>(VexHandleValue(GetHWND())));
}

LRESULT CHumanAlarmSetDlg::OnManagersAnswer(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_ERR_DESC_GNP_297"), GetHWND());
    // OnManagers disabled the window, so it has to be enabled on this path as well as on the good
    // one.
    EnableWindow(GetHWND(), TRUE);
    return 0;
  }
  EnableWindow(GetHWND(), TRUE);
  CStoreManagerEditDlg editor;
  if (!editor.Create(GetHWND(), L"", WS_POPUP, 0)) return 0;
  editor.CenterWindow();
  // A cancelled editor changed nothing, so no list is asked for.
  if (editor.ShowModal() != 1) return 0;
  // Saved: the managers the notifications now reach are asked for again
  // and shown, read-only, on their answer.
  std::vector<int32_t> stores;
  for (int id : GetSelectedStoreIds()) stores.push_back(id);
  if (HubletMain* main = GetMainPtr())
    main->GetHumanStoreManager(HumanIdsText(stores).c_str(), static_cast<int>(VexHandleValue(GetHWND())));
  return 0;
}

// The request for this answer left the window enabled, so unlike OnManagersAnswer there is nothing
// to turn on again.
LRESULT CHumanAlarmSetDlg::OnManagerListAnswer(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_ERR_DESC_GNP_297"), GetHWND());
    return 0;
  }
  CStoreManagerDlg list;
  if (!list.Create(GetHWND(), L"", WS_POPUP, 0)) return 0;
  // Filled before ShowModal, which returns only after the list has been closed.
  list.FillManagers();
  list.CenterWindow();
  list.ShowModal();
  return 0;
}
