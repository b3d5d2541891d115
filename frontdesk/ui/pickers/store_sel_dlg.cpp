/*
 * Lets the user gather channels from a store tree into a list of chosen ones. SetStores builds the
 * tree from the given channels and the cached organisation, and needs Init to have found the
 * controls first. A tree row, the add button and a store's own add button all lead to AddChosen,
 * which drops duplicates and keeps the `chosen` vector and the visible list in step. The serial
 * number identifies a channel throughout, from the duplicate test to the delete button.
 */
#include "ui/pickers/store_sel_dlg.h"

#include <vexor/directui/container.h>
#include <vexor/directui/list.h>

#include <string>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "ui/lang_text.h"

namespace {

// The tree's rows are L"GROUP_REF_ITEM.xml" (stores, with their add button)
// and L"DEVICE_REF_ITEM.xml" (channels).
constexpr const wchar_t* kOnlineIcon = L"file='ON_LINE.png' dest='3,4,18,19'";
constexpr const wchar_t* kOfflineIcon = L"file='OFF_LINE.png' dest='3,4,18,19'";

DirectUICore::CControlUI* StoreSelSub(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

}  // namespace

// Buttons inside rows share one name across all rows, so OnDelete and OnAddGroup work out the row
// from the message's sender.
UI_BEGIN_EVENT_TABLE(CStoreSelDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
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
UI_ON_NOTIFY(L"mouseenter", L"GroupItem", OnGroupEnter)
UI_ON_NOTIFY(L"mouseleave", L"GroupItem", OnGroupLeave)
UI_END_EVENT_TABLE()

CStoreSelDlg::CStoreSelDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

DirectUICore::CControlUI* CStoreSelDlg::CreateControl(LPCWSTR className) { return CreateRefListControl(className); }

void CStoreSelDlg::Init() {
  picker_.Find(*this);
  chosenList_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"PollList"));
}

// The picker sees each message first; those it takes as tree row events don't reach the base
// class.
bool CStoreSelDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (picker_.OnTreeRow(msg, [this](DirectUICore::CControlUI* row) { AddRowOf(row); })) return true;
  return CAppWindow::Notify(msg);
}

// Rebuilds the tree. The channels passed in decide which entries appear, while names and serials
// come from the cached organisation.
void CStoreSelDlg::SetStores(std::vector<SdkChannelInfo> channels) {
  CMonitorRefList* tree = picker_.tree;
  if (!tree) return;
  if (tree->HasRows()) tree->RemoveAll();
  // In this mode AddChosen refuses offline channels that the user picks.
  selectionMode = 1;
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  RefNode* root = nullptr;
  for (CGroup* node : cache->AllNodes()) {
    // Only the first node directly below the root id becomes the top row. If there is none, `root`
    // stays null and the stores are added without a parent.
    if (node->parentId != OrgTreeCache::kRootId) continue;
    root = tree->AddGroupNode(nullptr, RefGroupEntry{node->id, node->name, true, true});
    break;
  }
  for (const SdkChannelInfo& channel : channels) {
    CGroup* store = channel.nStoreId ? cache->FindNode(channel.nStoreId) : nullptr;
    if (!store) continue;
    // A store's row is made at its first channel and found again for later ones: channels of
    // stores 7, 7 and 9 give two store rows.
    RefNode* storeRow = tree->FindNode(std::to_wstring(channel.nStoreId));
    if (!storeRow) storeRow = tree->AddGroupNode(root, RefGroupEntry{store->id, store->name, true, true});
    if (!storeRow) continue;
    CDeviceItem* entry = nullptr;
    for (CDeviceItem* device : store->devices) {
      // Both ids must match, as channels of one device share its device id.
      if (device->deviceId == channel.nDeviceAutoId && device->channelId == channel.nChannelId) {
        entry = device;
        break;
      }
    }
    if (!entry || entry->shared) continue;
    // Any status but 1 shows the offline icon and adds the "closed" text to the name.
    const bool open = channel.nChannelStatus == 1;
    RefDeviceEntry row{open ? kOnlineIcon : kOfflineIcon,
                       open ? entry->name : entry->name + L" (" + LangText("STRING_DEV_FUNCTION_CLOSED") + L")",
                       {},
                       entry->serial,
                       static_cast<uint64_t>(static_cast<uint32_t>(entry->deviceId)),
                       open};
    RefNode* added = tree->AddDeviceNode(storeRow, true, row);
    if (added && telephoneMarkOption && entry->HasSubSetting()) {
      if (DirectUICore::CControlUI* tel = StoreSelSub(added->row, L"lbtel")) {
        tel->SetVisible(true);
        tel->SetTag(1);
      }
      telephoneMarkShown = true;
    }
  }
}

// Adds preset records without the online check. The result counts the records passed in, including
// duplicates that were not added.
int CStoreSelDlg::AddStores(std::vector<MyListChannel>& records) {
  for (const MyListChannel& record : records) AddChosen(record, false);
  return static_cast<int>(records.size());
}

// Takes the record by value because the telephone mark may be set on it before it is stored.
// `gated` is true for the user's own picks and false for presets.
void CStoreSelDlg::AddChosen(MyListChannel record, bool gated) {
  if (gated && selectionMode == 1 && record.online == 0) return;
  const std::wstring key = FieldToWide(record.serial);
  for (const MyListChannel& held : chosen) {
    if (FieldToWide(held.serial) == key) return;
  }
  if (telephoneMarkOption) {
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(0, key);
    if (device && device->HasSubSetting()) record.telephoneMark = 1;
  }
  // Stored before the row is built, so the choice counts even when there is no list or the row
  // layout fails.
  chosen.push_back(record);
  if (!chosenList_) return;
  DirectUICore::CControlUI* row = rowBuilt_ ? rowBuilder_.Create() : rowBuilder_.Create(L"POLL_DEVICE_ITEM.xml");
  rowBuilt_ = rowBuilt_ || row;
  if (!row) return;
  const std::wstring text = FieldToWide(record.storeName) + L"-" + FieldToWide(record.deviceName);
  if (DirectUICore::CControlUI* label = StoreSelSub(row, L"employee")) {
    label->SetText(text);
    label->SetToolTip(text);
  }
  if (record.telephoneMark == 1) {
    if (DirectUICore::CControlUI* tel = StoreSelSub(row, L"lbtel")) {
      tel->SetVisible(true);
      tel->SetTag(1);
    }
  }
  // OnDelete reads this serial to find the record that belongs to the row.
  if (DirectUICore::CControlUI* remove = StoreSelSub(row, L"BtnDelDevice")) remove->SetUserData(key);
  chosenList_->Add(row);
}

void CStoreSelDlg::AddRowOf(DirectUICore::CControlUI* row) {
  MyListChannel record{};
  if (picker_.tree && picker_.tree->ReadChannel(picker_.tree->NodeOfRow(row), &record)) AddChosen(record, true);
}

void CStoreSelDlg::OnAdd(DirectUICore::TNotifyUI&) {
  if (!picker_.tree) return;
  const int selected = picker_.tree->GetCurSel();
  if (selected >= 0) AddRowOf(picker_.tree->GetItemAt(selected));
}

// Erases at most one record, since AddChosen keeps serials unique. The row goes last, because the
// clicked button lives inside it.
void CStoreSelDlg::OnDelete(DirectUICore::TNotifyUI& msg) {
  const std::wstring key = msg.sender->GetUserData();
  for (auto it = chosen.begin(); it != chosen.end(); ++it) {
    if (FieldToWide(it->serial) == key) {
      chosen.erase(it);
      break;
    }
  }
  DirectUICore::CControlUI* row = msg.sender;
  while (row && !dynamic_cast<DirectUICore::IListItemUI*>(row)) row = row->GetParent();
  if (row && chosenList_) chosenList_->Remove(row);
}

void CStoreSelDlg::OnAddGroup(DirectUICore::TNotifyUI& msg) {
  RefNode* node = picker_.GroupNodeOf(msg.sender);
  if (!node) return;
  // Each channel passes the same online and duplicate checks as a single pick, so adding a store
  // twice changes nothing.
  for (const MyListChannel& record : picker_.tree->CollectDevices(node)) AddChosen(record, true);
}

void CStoreSelDlg::OnClear(DirectUICore::TNotifyUI&) {
  chosen.clear();
  if (chosenList_) chosenList_->RemoveAll();
}

// Typing alone doesn't search; only emptying the box acts at once and brings the whole tree back.
void CStoreSelDlg::OnSearchChanged(DirectUICore::TNotifyUI& msg) {
  if (msg.sender->GetText().empty()) picker_.ShowWholeTree();
}

