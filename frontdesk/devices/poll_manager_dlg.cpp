/*
 * Runs the tour group form as two linked halves: the organisation tree on offer and the list of
 * picked channels, which channels_ mirrors. SetMode needs the window created first, because Init
 * looks up the controls it fills. Single picks and whole-store picks both end in AddChannel, which
 * drops duplicates. Saving is asynchronous: OnSave validates, sends the request and keeps the sent
 * values, and a later window message brings the result to OnResult, which closes the dialog and on
 * success updates the store from those values.
 */
#include "devices/poll_manager_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "devices/poll_list.h"
#include "devices/tour_dialog_slot.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

constexpr const wchar_t* kManagerOnlineIcon = L"file='ON_LINE.png' dest='3,4,18,19'";
constexpr const wchar_t* kManagerOfflineIcon = L"file='OFF_LINE.png' dest='3,4,18,19'";

struct ManagerEditLimit {
  const wchar_t* name;
  uint64_t maximum;
};
constexpr ManagerEditLimit kManagerEditLimits[] = {
    {L"EditPlayInterM", 59}, {L"EditPlayInterS", 59}, {L"EditStartHour", 23}, {L"EditEndHour", 23},
    {L"EditStartMin", 59},   {L"EditStartSec", 59},   {L"EditEndMin", 59},    {L"EditEndSec", 59}};

DirectUICore::CControlUI* ManagerSub(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

bool ManagerOptionOn(DirectUICore::CControlUI* control) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(control);
  return option && option->IsSelected();
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPollManagerDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnAdd", OnAdd)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnDelDevice", OnDeleteDevice)
UI_ON_NOTIFY(L"click", L"BtnDelStore", OnDeleteStore)
UI_ON_NOTIFY(L"click", L"BtnAddGroup", OnAddGroup)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"BtnClear", OnClear)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"textchanged", L"EditSearch", OnSearchChanged)
UI_ON_NOTIFY(L"textchanged", L"EditPollSub", OnNameChanged)
UI_ON_NOTIFY(L"mouseenter", L"GroupItem", OnGroupEnter)
UI_ON_NOTIFY(L"mouseleave", L"GroupItem", OnGroupLeave)
UI_ON_NOTIFY(L"click", L"chkAutoClose", OnAutoSwitch)
UI_ON_NOTIFY(L"click", L"chkAutoOpen", OnAutoSwitch)
UI_END_EVENT_TABLE()

CPollManagerDlg::CPollManagerDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, true) {}

DirectUICore::CControlUI* CPollManagerDlg::CreateControl(LPCWSTR className) {
  if (DirectUICore::CControlUI* list = CreatePollListControl(className)) return list;
  return CreateRefListControl(className);
}

void CPollManagerDlg::Init() {
  RegisterTourDialog(TourDialogSlot::kEditing, GetHWND());
  // These lookups must come before SetMode: with tourList_ still null, AddChannel would drop each
  // channel of the group being edited, and without a tree FillDeviceTree returns at once.
  picker_.Find(*this);
  tourList_ = dynamic_cast<CPollList*>(FindControl(L"PollList"));
  for (const ManagerEditLimit& limit : kManagerEditLimits) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(FindControl(limit.name))) edit->SetMaxValue(limit.maximum);
  }
  // The starting values span the whole day, 0 to 86399 seconds, so switching the daily period on
  // gives a range that passes the length check.
  const std::pair<const wchar_t*, int> period[] = {{L"EditStartHour", 0}, {L"EditStartMin", 0}, {L"EditStartSec", 0},
                                                   {L"EditEndHour", 23},  {L"EditEndMin", 59},  {L"EditEndSec", 59}};
  for (const auto& [name, value] : period) SetEditNumber(name, value);
}

// The service's answer arrives as a window message with the error code in wParam and the task id
// in lParam, and returning 1 consumes it. WM_DESTROY gives up the dialog slot taken in Init and
// still goes on to the base class.
LRESULT CPollManagerDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_UI_POLL_GROUP_ADDED || msg == WM_UI_POLL_GROUP_MODIFIED) {
    OnResult(msg == WM_UI_POLL_GROUP_MODIFIED, static_cast<int>(wParam), static_cast<int>(lParam));
    return 1;
  }
  if (msg == WM_DESTROY) ReleaseTourDialog(TourDialogSlot::kEditing, GetHWND());
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

bool CPollManagerDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (picker_.OnTreeRow(msg, [this](DirectUICore::CControlUI* row) { AddTreeRow(row); })) return true;
  if (msg.sender && msg.type == L"itemclick" && tourList_) {
    DirectUICore::TreeListNode* node = tourList_->FindNode(msg.sender);
    if (node && !node->children.empty()) {
      tourList_->SetChildVisible(node, !node->expanded);
      return true;
    }
  }
  return CAppWindow::Notify(msg);
}

// Base 10 is given explicitly so that "08" reads as 8; automatic base detection would take the
// leading zero as octal. Empty or non-numeric text and a missing control give 0.
int CPollManagerDlg::EditNumber(const wchar_t* name) const {
  DirectUICore::CControlUI* edit = FindControl(name);
  return edit ? static_cast<int>(std::wcstol(edit->GetText().c_str(), nullptr, 10)) : 0;
}

void CPollManagerDlg::SetEditNumber(const wchar_t* name, int value) {
  if (DirectUICore::CControlUI* edit = FindControl(name)) edit->SetText(std::to_wstring(value));
}

bool CPollManagerDlg::AutoOn() const { return ManagerOptionOn(FindControl(L"chkAutoOpen")); }

int CPollManagerDlg::PeriodSeconds(bool end) const {
  if (end) return EditNumber(L"EditEndHour") * 3600 + EditNumber(L"EditEndMin") * 60 + EditNumber(L"EditEndSec");
  return EditNumber(L"EditStartHour") * 3600 + EditNumber(L"EditStartMin") * 60 + EditNumber(L"EditStartSec");
}

// mode_ and editedName_ must be set before the tree is filled, as FillDeviceTree uses them to keep
// the edited group's own devices selectable. A null group in mode 1 leaves the input fields as
// they are.
void CPollManagerDlg::SetMode(int mode, const PollGroup* group) {
  mode_ = mode;
  if (DirectUICore::CControlUI* title = FindControl(L"lbTitle")) {
    title->SetText(LangText(mode == 1 ? "STRING_MODIFY_POLL" : "STRING_ADD_POLL"));
  }
  if (mode == 1 && group) {
    editedName_ = GroupNameOf(*group);
    if (DirectUICore::CControlUI* name = FindControl(L"EditPollSub")) name->SetText(editedName_);
    SetEditNumber(L"EditPlayInterM", group->interval / 60);
    SetEditNumber(L"EditPlayInterS", group->interval % 60);
    // Both times at 0 mean that the group has no daily period. The time row is shown here directly
    // because OnAutoSwitch is bound to clicks.
    if (group->autoStart != 0 || group->autoEnd != 0) {
      if (auto* open = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"chkAutoOpen"))) open->Selected(true, false);
      if (auto* off = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"chkAutoClose"))) off->Selected(false, false);
      if (DirectUICore::CControlUI* row = FindControl(L"htAutoPollTime")) row->SetVisible(true);
      // Splits seconds since midnight into fields: 30660 gives 30660 / 3600 = 8 hours, 511 % 60 =
      // 31 minutes and 30660 % 60 = 0 seconds.
      const std::pair<const wchar_t*, int> period[] = {
          {L"EditStartHour", group->autoStart / 3600}, {L"EditStartMin", group->autoStart / 60 % 60},
          {L"EditStartSec", group->autoStart % 60},    {L"EditEndHour", group->autoEnd / 3600},
          {L"EditEndMin", group->autoEnd / 60 % 60},   {L"EditEndSec", group->autoEnd % 60}};
      for (const auto& [name, value] : period) SetEditNumber(name, value);
    }
    for (const PollChannel& channel : group->channels) AddChannel(channel);
  }
  FillDeviceTree();
}

// Adds a group node, then its subgroups by recursion, then its own devices. If the node cannot be
// made, the whole branch is left out.
void CPollManagerDlg::AddTreeGroup(RefNode* parent, const CGroup& group) {
  RefNode* node = picker_.tree->AddGroupNode(parent, RefGroupEntry{group.id, group.name, true, true});
  if (!node) return;
  for (const CGroup* child : group.children) AddTreeGroup(node, *child);
  HubletDevice* module = GetDevicePtr();
  PollGroupStore* store = PollGroupStore::GetInstance();
  for (const CDeviceItem* device : group.devices) {
    if (device->shared) continue;
    const bool online =
        module && module->IsDeviceOnline(device->storeId, device->deviceId, device->channelId) != 0;
    // The tour group that already holds this device. The row is disabled unless that is the group
    // being edited; Addable applies the same rule, so the two must change together.
    const std::wstring holder = store->GetGroupNameOfDevice(device->serial);
    const bool enabled = holder.empty() || (mode_ == 1 && holder == editedName_);
    picker_.tree->AddDeviceNode(node, enabled,
                                RefDeviceEntry{online ? kManagerOnlineIcon : kManagerOfflineIcon, device->name, holder,
                                               device->serial, static_cast<uint64_t>(static_cast<uint32_t>(device->storeId)),
                                               online});
  }
}

void CPollManagerDlg::FillDeviceTree() {
  if (!picker_.tree) return;
  picker_.tree->RemoveAll();
  // Starts from the groups directly below the root. AddTreeGroup reaches the deeper ones itself,
  // and taking them here too would list them twice.
  for (const CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
    if (node->parentId == OrgTreeCache::kRootId) AddTreeGroup(nullptr, *node);
  }
  picker_.ShowTree(picker_.tree->HasRows(), "STRING_ORG_DEV_NULL_PGP");
}

// OnAddGroup works on records rather than rows, so it asks the store here, where AddTreeRow can
// rely on the row's enabled state.
bool CPollManagerDlg::Addable(const std::wstring& serial) const {
  const std::wstring holder = PollGroupStore::GetInstance()->GetGroupNameOfDevice(serial);
  return holder.empty() || (mode_ == 1 && holder == editedName_);
}

// Keeps channels_ and the visible list in step: a serial already held is ignored, and a channel is
// recorded only once the list has accepted it.
void CPollManagerDlg::AddChannel(const PollChannel& channel) {
  const std::wstring serial = FieldToWide(channel.serial);
  for (const PollChannel& held : channels_) {
    if (FieldToWide(held.serial) == serial) return;
  }
  if (tourList_ && tourList_->AddChannel(channel)) channels_.push_back(channel);
}

void CPollManagerDlg::AddTreeRow(DirectUICore::CControlUI* row) {
  RefNode* node = picker_.tree ? picker_.tree->NodeOfRow(row) : nullptr;
  if (!node || node->group || !node->row->IsEnabled()) return;
  DirectUICore::CControlUI* label = ManagerSub(node->row, L"employee");
  DirectUICore::CControlUI* store = node->parent ? ManagerSub(node->parent->row, L"GroupName") : nullptr;
  if (!label || !store) return;
  // The record is rebuilt from the row: the node key is the serial, the label's text the device
  // name, its user data "1" when online and its tag the store id. The store name comes from the
  // parent row, so a node without a parent was refused above.
  PollChannel channel{};
  WideToField(node->key, channel.serial);
  WideToField(label->GetText(), channel.deviceName);
  WideToField(store->GetText(), channel.storeName);
  channel.online = label->GetUserData() == L"1" ? 1 : 0;
  channel.storeId = static_cast<int32_t>(label->GetTag());
  AddChannel(channel);
}

void CPollManagerDlg::OnAdd(DirectUICore::TNotifyUI&) {
  if (!picker_.tree) return;
  const int selected = picker_.tree->GetCurSel();
  if (selected >= 0) AddTreeRow(picker_.tree->GetItemAt(selected));
}

void CPollManagerDlg::OnAddGroup(DirectUICore::TNotifyUI& msg) {
  RefNode* node = picker_.GroupNodeOf(msg.sender);
  if (!node) return;
  HubletDevice* module = GetDevicePtr();
  // Each record is taken by value because its online flag is replaced before it is added. A device
  // the cache cannot find, or a missing device module, counts as offline.
  for (PollChannel channel : picker_.tree->CollectStoreRecords(node)) {
    const std::wstring serial = FieldToWide(channel.serial);
    if (!Addable(serial)) continue;
    // The collected record marks every row online; the device module knows.
    const CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(channel.storeId, serial);
    channel.online =
        device && module && module->IsDeviceOnline(device->storeId, device->deviceId, device->channelId) != 0 ? 1 : 0;
    AddChannel(channel);
  }
}

// The button's tag carries the list node. The channel leaves channels_ by its serial and the list
// by its node, so both lose the same entry.
void CPollManagerDlg::OnDeleteDevice(DirectUICore::TNotifyUI& msg) {
  auto* node = reinterpret_cast<DirectUICore::TreeListNode*>(static_cast<uintptr_t>(msg.sender->GetTag()));
  if (!tourList_ || !node || tourList_->FindNode(node->row) != node) return;
  const std::wstring serial = node->key;
  auto held = std::find_if(channels_.begin(), channels_.end(),
                           [&](const PollChannel& channel) { return FieldToWide(channel.serial) == serial; });
  if (held != channels_.end()) channels_.erase(held);
  DirectUICore::TreeListNode* store = node->parent;
  // When this is the last channel below its store, the store node is removed with it, so that no
  // empty heading stays behind.
  if (store && store != tourList_->GetRootNode() && store->children.size() < 2) {
    tourList_->RemoveNode(store);
  } else {
    tourList_->RemoveNode(node);
  }
}

void CPollManagerDlg::RemoveChannelsOf(int32_t storeId) {
  channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                 [&](const PollChannel& channel) { return channel.storeId == storeId; }),
                  channels_.end());
}

void CPollManagerDlg::OnDeleteStore(DirectUICore::TNotifyUI& msg) {
  auto* node = reinterpret_cast<DirectUICore::TreeListNode*>(static_cast<uintptr_t>(msg.sender->GetTag()));
  if (!tourList_ || !node || tourList_->FindNode(node->row) != node) return;
  // A store node's key is the store id as decimal text, which selects the channels to drop from
  // channels_.
  RemoveChannelsOf(static_cast<int32_t>(std::wcstol(node->key.c_str(), nullptr, 10)));
  tourList_->RemoveNode(node);
}

void CPollManagerDlg::OnClear(DirectUICore::TNotifyUI&) {
  channels_.clear();
  if (tourList_) tourList_->RemoveAll();
}

void CPollManagerDlg::OnSearchChanged(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender->GetText().empty() || !picker_.tree) return;
  picker_.tree->FilterAll(false);
  if (picker_.tree->HasRows()) {
    picker_.ShowTree(true);
    picker_.tree->UpdateGroupIcons(picker_.tree->GetRoot()->children.front());
  } else {
    picker_.ShowTree(false, "STRING_ORG_DEV_NULL_PGP");
  }
}

void CPollManagerDlg::OnNameChanged(DirectUICore::TNotifyUI& msg) {
  std::wstring text = msg.sender->GetText();
  // Returning early also ends the cycle if SetText raises textchanged again: "A&B" becomes "AB",
  // and the second pass stops here.
  if (text.find(L'&') == std::wstring::npos) return;
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  msg.sender->SetText(text);
}


// Both switches land here and the sender's name decides. Hiding the row keeps its numbers, but
// CheckForm does not read them while the period is off.
void CPollManagerDlg::OnAutoSwitch(DirectUICore::TNotifyUI& msg) {
  if (DirectUICore::CControlUI* row = FindControl(L"htAutoPollTime")) row->SetVisible(msg.sender->GetName() == L"chkAutoOpen");
}

// Stops at the first failed check. The request and the sent values are written after the last one,
// so a refused form leaves them untouched. The result "-" means that the message has already been
// shown, and OnSave then shows no second one.
std::wstring CPollManagerDlg::CheckForm(PollGroupInfo* request) {
  DirectUICore::CControlUI* nameEdit = FindControl(L"EditPollSub");
  const std::wstring name = nameEdit ? nameEdit->GetText() : std::wstring();
  if (name.empty()) return LangText("STRING_POLL_EMPTY_TIP");
  // Keeping the old name while modifying is allowed. In add mode editedName_ is empty, so the
  // duplicate test applies to whatever name is typed.
  if (name != editedName_ && PollGroupStore::GetInstance()->HasGroup(name)) return LangText("STRING_POLL_NAME_EXIST_PGP");
  if (channels_.size() < static_cast<size_t>(kMinChannels)) return LangText("STRING_MIN_DEV_POLL_PGP");
  if (channels_.size() > static_cast<size_t>(kMaxChannels)) return LangText("STRING_POLL_DEVICE_LIMIT_TIP");
  const int interval = EditNumber(L"EditPlayInterM") * 60 + EditNumber(L"EditPlayInterS");
  if (interval < kMinInterval || interval > kMaxInterval) return LangText("STRING_PLAY_INTER_LIM");
  HubletDevice* module = GetDevicePtr();
  const std::vector<PollGroupInfo>* service = module ? module->GetPollGroupList() : nullptr;
  int groupId = 0;
  // A modify request needs the service's own group id, looked up by the old name in UTF-8. An id
  // of 0 stands for not found and refuses the form.
  if (mode_ == 1) {
    const std::string edited = vexbase::WideToUtf8(editedName_);
    if (service) {
      for (const PollGroupInfo& info : *service) {
        if (edited == info.group_name) {
          groupId = info.group_id;
          break;
        }
      }
    }
    if (groupId == 0) return LangText("STRING_POLL_EMPTY_TIP");
  }
  int start = 0;
  int end = 0;
  if (AutoOn()) {
    start = PeriodSeconds(false);
    end = PeriodSeconds(true);
    // The end must lie at least kMinPeriod seconds after the start: from 0, an end of 119 gives -1
    // < 0 and is refused, while 120 passes. This also rules out periods that cross midnight.
    if (end - kMinPeriod < start) return LangText("STRING_POLLTIME_ERR_TIP");
    std::wstring overlapping;
    // Without a service list the loop runs over an empty vector. The group being modified is
    // skipped, or it could clash with its own old period, and so are groups without a period.
    for (const PollGroupInfo& info : service ? *service : std::vector<PollGroupInfo>{}) {
      if ((mode_ == 1 && info.group_id == groupId) || (info.auto_start_time == 0 && info.auto_end_time == 0)) continue;
      // Periods overlap when the later start comes before the earlier end. 3600 to 7200 against
      // 7200 to 9000 gives 7200 >= 7200, so touching periods are accepted.
      const int later = std::max(start, static_cast<int>(info.auto_start_time));
      const int earlier = std::min(end, static_cast<int>(info.auto_end_time));
      if (later >= earlier) continue;
      if (!overlapping.empty()) overlapping += L",";
      overlapping += L"\"" + vexbase::Utf8ToWide(info.group_name) + L"\"";
    }
    if (!overlapping.empty()) {
      ShowNotifyMsgWithDetail(NotifyWithDetail{LangFormatText("STRING_POLLTIME_FORMAT_TIP", overlapping),
                                               LangText("STRING_I_KNOW"), GetHWND()});
      return L"-";
    }
  }
  *request = PollGroupInfo{};
  vexbase::CopyToField(vexbase::WideToUtf8(name), request->group_name, sizeof(request->group_name));
  request->group_id = groupId;
  request->time_interval = interval;
  request->auto_start_time = static_cast<uint32_t>(start);
  request->auto_end_time = static_cast<uint32_t>(end);
  // OnResult reads these copies, because the input fields may change while the answer is pending.
  sentName_ = name;
  sentInterval_ = interval;
  sentStart_ = start;
  sentEnd_ = end;
  return {};
}

void CPollManagerDlg::OnSave(DirectUICore::TNotifyUI&) {
  PollGroupInfo request{};
  const std::wstring refusal = CheckForm(&request);
  if (refusal == L"-") return;
  if (!refusal.empty()) {
    ShowNotifyMsg(refusal, GetHWND());
    return;
  }
  HubletDevice* module = GetDevicePtr();
  if (!module) return;
  // Brings the channels of one store together; the stable sort keeps the picked order within each
  // store.
  std::stable_sort(channels_.begin(), channels_.end(),
                   [](const PollChannel& a, const PollChannel& b) { return a.storeId < b.storeId; });
  // The group keeps exactly the channels that went to the service.
  std::vector<PollChannel> sent;
  leftOut_.clear();
  for (const PollChannel& channel : channels_) {
    SdkChannelInfo device{};
    if (module->GetDeviceInfoBySn(vexbase::WideToUtf8(FieldToWide(channel.serial)).c_str(), &device) == 0) {
      leftOut_.push_back(FieldToWide(channel.deviceName));
      continue;
    }
    request.channels.push_back(SdkPollChannel{device.nDeviceAutoId, device.nChannelId, device.nStoreId});
    PollChannel kept = channel;
    kept.online = device.nChannelStatus != 0 ? 1 : 0;
    kept.storeId = device.nStoreId;
    sent.push_back(kept);
  }
  // Counted again because channels may have been left out above. channels_ is replaced only after
  // this test, so a refusal keeps the user's picks.
  if (sent.size() < static_cast<size_t>(kMinChannels)) {
    ShowNotifyMsg(LangText("STRING_MIN_DEV_POLL_PGP"), GetHWND());
    return;
  }
  channels_ = std::move(sent);
  if (mode_ == 1) {
    module->ModifyPollGroup(&request);
  } else {
    module->AddPollGroup(&request);
  }
  // Blocks a second request while the first is pending. OnResult closes the dialog on success and
  // on failure, so the button is not enabled again.
  if (DirectUICore::CControlUI* save = FindControl(L"BtnSave")) save->SetEnabled(false);
}

void CPollManagerDlg::OnResult(bool modified, int error, int taskId) {
  if (error != 0) {
    ShowNotifyMsg(LangText(modified ? "STRING_MD_POLL_LIST_FAIL_PGP" : "STRING_POLL_LIST_FAIL_PGP"));
    Close(2);
    return;
  }
  PollGroup group;
  WideToField(sentName_, group.name);
  group.interval = sentInterval_;
  group.autoStart = sentStart_;
  group.autoEnd = sentEnd_;
  // Stamps a copy of each channel with the new group name and counts the online ones, using the
  // status OnSave got from the device module.
  for (PollChannel channel : channels_) {
    WideToField(sentName_, channel.groupName);
    if (channel.online == 1) ++group.onlineCount;
    group.channels.push_back(channel);
  }
  PollGroupStore* store = PollGroupStore::GetInstance();
  if (modified) {
    // The store is addressed by the old name, since the group may have been renamed.
    store->ModifyGroup(editedName_, group);
  } else {
    store->groups.push_back(group);
    if (store->observer) store->observer->OnGroupAdded(group);
    store->SaveGroups();
  }
  if (store->observer) store->observer->OnGroupPending(taskId, sentName_, 1);
  if (!leftOut_.empty()) {
    std::wstring names;
    // The separator is chosen before the append, so the first name gets no leading comma.
    for (const std::wstring& name : leftOut_) names += (names.empty() ? L"" : L",") + name;
    ShowNotifyMsg(LangFormatText("STRING_POLL_CHANNELS_LEFT_OUT_TIP", names));
  }
  Close(1);
}
