/*
 * Lets the user put together a named group of channels and sends it to the service. Init finds the
 * controls and must run before InitGroup, which loads the old group when editing and fills the
 * tree. Picks from the tree collect in chosen_, which the list on the right mirrors row by row.
 * OnSave checks the input and sends a request, and the local store stays as it was until OnAnswer
 * reports success and StoreAnswer writes the group. Either answer closes the dialog.
 */
#include "ui/pickers/add_mylist_dlg.h"

#include <apigate/device_group_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// The tree's rows are L"GROUP_REF_ITEM.xml" (groups and stores, with their
// add button) and L"DEVICE_REF_ITEM.xml" (channels).
constexpr const wchar_t* kMyListOnlineIcon = L"file='ON_LINE.png' dest='3,4,18,19'";
constexpr const wchar_t* kMyListOfflineIcon = L"file='OFF_LINE.png' dest='3,4,18,19'";
constexpr DWORD kSearchTextColour = 3158064;

// A null row or one that is no container gives null, since dynamic_cast passes null through, so
// callers test the result alone.
DirectUICore::CControlUI* MyListDlgSub(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

// `bytes` is the size of the whole buffer and must be positive, because the result is read back as
// a C string. A name of 20 UTF-16 units needs at most 60 bytes, which fits the 64 used for names
// with its terminator.
std::string MyListDlgUtf8(const std::wstring& text, int bytes) {
  std::vector<char> field(static_cast<size_t>(bytes), '\0');
  WideToUtf8Buf(text.c_str(), field.data(), bytes);
  return field.data();
}

}  // namespace

// Both answers of the service share OnAnswer, which tells them apart by the message number.
UI_BEGIN_EVENT_TABLE(CAddMyListDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnClose)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnClose)
UI_ON_NOTIFY(L"click", L"BtnAdd", OnAdd)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnDelDevice", OnDelete)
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
UI_ON_FULL_MESSAGE(WM_UI_MYLIST_ADDED, OnAnswer)
UI_ON_FULL_MESSAGE(WM_UI_MYLIST_MODIFIED, OnAnswer)
UI_END_EVENT_TABLE()

CAddMyListDlg::CAddMyListDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, true) {}

CAddMyListDlg::~CAddMyListDlg() {
  AppContext* context = GetAppContext();
  // The handle is cleared only while it is this window's own; a newer dialog may have stored its
  // handle there. The null test keeps a window that is already gone from matching an empty entry.
  if (context && context->hAddMyListDlg && context->hAddMyListDlg == GetHWND()) context->hAddMyListDlg = nullptr;
}

DirectUICore::CControlUI* CAddMyListDlg::CreateControl(LPCWSTR className) { return CreateRefListControl(className); }

void CAddMyListDlg::Init() {
  // Registers this window as the one the service's answer is relayed to.
  if (AppContext* context = GetAppContext()) context->hAddMyListDlg = GetHWND();
  owner_ = ::GetWindow(GetHWND(), GW_OWNER);
  picker_.Find(*this);
  chosenList_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"PollList"));
  title_ = FindControl(L"lbTitle");
  nameBox_ = FindControl(L"EditPollSub");
  saveButton_ = FindControl(L"BtnSave");
  if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(nameBox_)) edit->SetMaxChar(kNameLimit);
}

// Reached from the two close buttons and from OnAnswer. It withdraws the registered handle before
// closing, so a late answer finds no entry for this window.
void CAddMyListDlg::OnClose(DirectUICore::TNotifyUI&) {
  AppContext* context = GetAppContext();
  if (context && context->hAddMyListDlg == GetHWND()) context->hAddMyListDlg = nullptr;
  Close(2);
}

LRESULT CAddMyListDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The owner may have been destroyed while this modeless dialog was open, hence the IsWindow
  // test.
  if (owner_ && ::IsWindow(owner_)) ::EnableWindow(owner_, TRUE);
  AppContext* context = GetAppContext();
  if (context && context->hAddMyListDlg == GetHWND()) context->hAddMyListDlg = nullptr;
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

bool CAddMyListDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // The tree sees a notification first. A row it reports through the callback goes to the chosen
  // list, and what it has handled does not reach the base class.
  if (picker_.OnTreeRow(msg, [this](DirectUICore::CControlUI* row) { AddRowOf(row); })) return true;
  return CAppWindow::Notify(msg);
}

// Any flag other than 1 counts as adding. The tree is filled in both modes.
void CAddMyListDlg::InitGroup(const MyListGroup& group, int editFlag) {
  editMode_ = editFlag == 1 ? 1 : 0;
  if (editMode_ == 1) {
    if (title_) title_->SetText(LangText("STRING_MODIFY_GROUP"));
    // Kept for the whole edit: it is the key of the group in the local store and tells OnSave
    // whether the name was changed.
    previousName_ = GroupNameOf(group);
    const std::string wanted = MyListDlgUtf8(previousName_, 64);
    HubletDevice* device = GetDevicePtr();
    const std::vector<SdkCustomChannelInfo>* service = device ? device->GetCustomChannelList() : nullptr;
    if (service) {
      const std::vector<SdkCustomChannelInfo> copy = *service;
      for (const SdkCustomChannelInfo& entry : copy) {
        // The id the service needs for a change is found by name, compared as UTF-8. The first
        // match wins, and without one groupId_ stays 0.
        if (vexbase::FieldText(entry.group_name) == wanted) {
          groupId_ = entry.group_id;
          break;
        }
      }
    }
    if (nameBox_) nameBox_->SetText(previousName_);
    for (const MyListChannel& channel : group.channels) AddChosen(channel);
  } else if (title_) {
    title_->SetText(LangText("STRING_ADD_NEWGROUP"));
  }
  FillTree();
}

// Adds a group and, by recursion, all that is under it, child groups before channels. A null
// parent puts the group at the top level. Shared channels are left out.
void CAddMyListDlg::AddTreeGroup(RefNode* parent, const CGroup& group) {
  RefNode* node = picker_.tree->AddGroupNode(parent, RefGroupEntry{group.id, group.name, true, true});
  if (!node) return;
  for (const CGroup* child : group.children) AddTreeGroup(node, *child);
  HubletDevice* module = GetDevicePtr();
  for (const CDeviceItem* device : group.devices) {
    if (device->shared) continue;
    // Without the device module each channel is shown as offline.
    const bool online = module && module->IsDeviceOnline(device->storeId, device->deviceId, device->channelId) != 0;
    // The id goes through uint32_t first so that a negative one is not sign-extended: -1 becomes
    // 4294967295 and not a value with all 64 bits set.
    RefNode* row = picker_.tree->AddDeviceNode(
        node, true,
        RefDeviceEntry{online ? kMyListOnlineIcon : kMyListOfflineIcon, device->name, {}, device->serial,
                       static_cast<uint64_t>(static_cast<uint32_t>(device->deviceId)), online});
    if (DirectUICore::CControlUI* label = row ? MyListDlgSub(row->row, L"employee") : nullptr) {
      // The online state is also kept on the label as text, "1" or "0".
      label->SetUserData(online ? L"1" : L"0");
    }
  }
}

void CAddMyListDlg::FillTree() {
  if (!picker_.tree) return;
  picker_.tree->RemoveAll();
  for (const CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
    // Only nodes directly under the root start a branch. AddTreeGroup brings in their children, so
    // a nested group starting its own would appear twice.
    if (node->parentId == OrgTreeCache::kRootId) AddTreeGroup(nullptr, *node);
  }
  picker_.ShowTree(picker_.tree->HasRows(), "STRING_ORG_DEV_NULL_PGP");
}

// Adds one channel to chosen_ and its row to the list. The serial is the key: a channel already
// held is dropped without a message, so callers may offer the same one repeatedly. The record is a
// copy because it is changed here.
void CAddMyListDlg::AddChosen(MyListChannel record) {
  const std::wstring key = FieldToWide(record.serial);
  for (const MyListChannel& held : chosen_) {
    if (FieldToWide(held.serial) == key) return;
  }
  record.telephoneMark = 0;
  // Stored before the row is built, so the channel is saved even if the list control or the row
  // layout is absent.
  chosen_.push_back(record);
  if (!chosenList_) return;
  // The first call names the layout file and later ones reuse the builder. rowBuilt_ turns true
  // only on success, so a failed first attempt names the file again next time.
  DirectUICore::CControlUI* row = rowBuilt_ ? rowBuilder_.Create() : rowBuilder_.Create(L"POLL_DEVICE_ITEM.xml");
  rowBuilt_ = rowBuilt_ || row;
  if (!row) return;
  const std::wstring text = FieldToWide(record.storeName) + L"-" + FieldToWide(record.deviceName);
  if (DirectUICore::CControlUI* label = MyListDlgSub(row, L"employee")) {
    label->SetText(text);
    label->SetToolTip(text);
  }
  // The delete button carries the serial, which is how OnDelete knows the record to remove.
  if (DirectUICore::CControlUI* remove = MyListDlgSub(row, L"BtnDelDevice")) remove->SetUserData(key);
  chosenList_->Add(row);
}

void CAddMyListDlg::AddRowOf(DirectUICore::CControlUI* row) {
  MyListChannel record{};
  if (!picker_.tree || !picker_.tree->ReadChannel(picker_.tree->NodeOfRow(row), &record)) return;
  // The state at picking time is not kept; StoreAnswer asks for the current one.
  record.online = 0;
  AddChosen(record);
}

void CAddMyListDlg::OnAdd(DirectUICore::TNotifyUI&) {
  if (!picker_.tree) return;
  const int selected = picker_.tree->GetCurSel();
  // A negative index means that no row is selected.
  if (selected >= 0) AddRowOf(picker_.tree->GetItemAt(selected));
}

void CAddMyListDlg::OnAddGroup(DirectUICore::TNotifyUI& msg) {
  RefNode* node = picker_.GroupNodeOf(msg.sender);
  if (!node) return;
  // Takes each channel under the group whose add button was pressed. Pressing it twice adds
  // nothing new, since AddChosen drops known serials.
  for (MyListChannel record : picker_.tree->CollectDevices(node)) {
    record.online = 0;
    AddChosen(record);
  }
}

void CAddMyListDlg::OnDelete(DirectUICore::TNotifyUI& msg) {
  // A copy, because removing the row below may destroy the button that holds the text.
  const std::wstring key = msg.sender->GetUserData();
  chosen_.erase(std::remove_if(chosen_.begin(), chosen_.end(),
                               [&](const MyListChannel& held) { return FieldToWide(held.serial) == key; }),
                chosen_.end());
  // Climbs from the button to the list item around it, as the list removes whole items. It ends
  // with null if there is none.
  DirectUICore::CControlUI* row = msg.sender;
  while (row && !dynamic_cast<DirectUICore::IListItemUI*>(row)) row = row->GetParent();
  if (row && chosenList_) chosenList_->Remove(row);
}

void CAddMyListDlg::OnClear(DirectUICore::TNotifyUI&) {
  chosen_.clear();
  if (chosenList_) chosenList_->RemoveAll();
}

void CAddMyListDlg::OnSearchBlur(DirectUICore::TNotifyUI& msg) {
  // Tested before RestoreHint, which fills an empty box and would make this condition false.
  if (msg.sender && msg.sender->GetText().empty()) {
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(msg.sender)) edit->SetTextColor(kSearchTextColour);
  }
  picker_.RestoreHint("STRING_SEARCH_TIP");
}

void CAddMyListDlg::OnSearchChanged(DirectUICore::TNotifyUI& msg) {
  if (msg.sender->GetText().empty()) picker_.ShowWholeTree();
}

// Strips every '&' from the name, so "A&B" becomes "AB". The early return leaves other names
// untouched and also ends the round if SetText raises the same notification again.
void CAddMyListDlg::OnNameChanged(DirectUICore::TNotifyUI& msg) {
  std::wstring text = msg.sender->GetText();
  if (text.find(L'&') == std::wstring::npos) return;
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  msg.sender->SetText(text);
}

// A layout without the name box gives an empty name, which OnSave refuses.
std::wstring CAddMyListDlg::NameText() const { return nameBox_ ? std::wstring(nameBox_->GetText()) : std::wstring(); }

void CAddMyListDlg::OnSave(DirectUICore::TNotifyUI&) {
  const std::wstring name = NameText();
  // The checks run in order and the first that fails is the one shown. When editing, the unchanged
  // name is let through, or the group would clash with itself; when adding, previousName_ is empty
  // and each name is looked up.
  const char* refusal = nullptr;
  if (name.empty()) {
    refusal = "STRING_MYLIST_EMPTY_TIP";
  } else if (name != previousName_ && MyListGroupStore::GetInstance()->HasGroupName(name)) {
    refusal = "STRING_MYLIST_NAMEEXIST_TIP";
  } else if (chosen_.empty()) {
    refusal = "STRING_DEV_NULL_AGP";
  }
  if (refusal) {
    ShowNotifyMsg(LangText(refusal), GetHWND());
    return;
  }
  SdkCustomChannelInfo request{};
  vexbase::CopyToField(MyListDlgUtf8(name, 64), request.group_name, sizeof(request.group_name));
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  for (const MyListChannel& channel : chosen_) {
    // The service takes device and channel ids, so each serial is resolved through the tree cache.
    // A channel the cache does not know is left out of the request.
    if (const CDeviceItem* item = cache->FindDeviceBySn(0, FieldToWide(channel.serial))) {
      request.channels.push_back(SdkCustomChannelEntry{item->deviceId, item->channelId});
    }
  }
  HubletDevice* device = GetDevicePtr();
  // Without the device module nothing is sent and the button stays usable.
  if (!device) return;
  if (editMode_ == 1) {
    // Channels of the group that the client has not loaded stay in it.
    auto unlisted = MyListGroupStore::GetInstance()->unlistedPairs.find(previousName_);
    if (unlisted != MyListGroupStore::GetInstance()->unlistedPairs.end()) {
      request.channels.insert(request.channels.end(), unlisted->second.begin(), unlisted->second.end());
    }
    request.group_id = groupId_;
    // 1 tells that the name is unchanged, 0 that it is a new one.
    request.name_flag = name == previousName_ ? 1 : 0;
    device->ModifyCustomChannel(&request);
  } else {
    device->AddCustomChannel(&request);
  }
  // Blocks a second request while the answer is pending. It is not enabled again here, because
  // either answer closes the dialog.
  if (saveButton_) saveButton_->SetEnabled(false);
}

// Builds the group afresh from chosen_ and writes it to the local store. Runs only after the
// service has accepted the request.
void CAddMyListDlg::StoreAnswer() {
  MyListGroup group;
  const std::wstring name = NameText();
  WideToField(name, group.name);
  HubletDevice* device = GetDevicePtr();
  for (MyListChannel channel : chosen_) {
    WideToField(name, channel.groupName);
    const std::string serial = MyListDlgUtf8(FieldToWide(channel.serial), 128);
    channel.online = device && device->IsDeviceOnlineBySn(serial) != 0 ? 1 : 0;
    if (channel.online) {
      // Online channels go to the front, offline ones to the end. With A online, B offline and C
      // online the list grows from A to A, B and then C, A, B, with onlineCount at 2.
      group.channels.insert(group.channels.begin(), channel);
      ++group.onlineCount;
    } else {
      group.channels.push_back(channel);
    }
  }
  group.reserved = 0;
  MyListGroupStore* store = MyListGroupStore::GetInstance();
  if (editMode_ == 1) {
    // Moves the pairs that are not loaded to the new name. Left under the old one, they would not
    // be found by the next OnSave, which looks them up by the group's name at that time.
    auto unlisted = MyListGroupStore::GetInstance()->unlistedPairs.extract(previousName_);
    if (!unlisted.empty()) {
      unlisted.key() = name;
      MyListGroupStore::GetInstance()->unlistedPairs.insert(std::move(unlisted));
    }
    // The old name finds the entry to replace; the new one is inside the group.
    store->ModifyGroup(previousName_, std::move(group));
  } else {
    store->AddGroup(std::move(group));
  }
}

LRESULT CAddMyListDlg::OnAnswer(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // A nonzero wParam means failure: the store stays as it was. The message belongs to the main
  // window, since this dialog closes right after.
  if (wParam != 0) {
    AppContext* context = GetAppContext();
    ShowNotifyMsg(LangText(msg == WM_UI_MYLIST_ADDED ? "STRING_CUSTOM_LIST_FAIL_AGP" : "STRING_MD_CUSTOM_LIST_FAIL_AGP"),
                  context ? context->hMainWnd : nullptr);
  } else {
    StoreAnswer();
  }
  // An empty notification, needed just to select the OnClose overload that takes one; that
  // overload ignores its content.
  DirectUICore::TNotifyUI closing{};
  OnClose(closing);
  return 0;
}
