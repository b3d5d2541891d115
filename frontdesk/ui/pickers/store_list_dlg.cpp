/*
 * Fills a check-box tree with groups and stores, or with plate cameras and parking spaces, and
 * turns the checked rows back into id lists on save. SetMode decides which nodes are admitted and
 * how they read; SetSelection then stores the earlier choice and builds the rows, so SetMode has
 * to come first. Row keys carry the ids as text: written when a row is added, read back when the
 * choice is collected. Init must have found the tree before rows can be built.
 */
#include "ui/pickers/store_list_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/stores/device_file.h"
#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

bool StoreListHas(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool StoreListHasText(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

DirectUICore::CCheckBoxUI* StoreListBox(const RefNode* node) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->row);
  return row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"chkEmployee")) : nullptr;
}

std::wstring NamedOrNone(const char* prefixKey, const char* utf8Name) {
  const std::wstring name = Utf8ToCString(utf8Name);
  return LangText(prefixKey) + L"-" + (name.empty() ? LangText("STRING_NONE_NAME") : name);
}

// A parking space is known by its plate camera and its place in that
// camera's list (the business layer keeps them by that pair).
std::string CarPortId(const SdkCheliuParkingInfo& parking) {
  // Camera "C7" with sort 3 gives "C7#3".
  return vexbase::FieldText(parking.cardevice_id) + "#" + std::to_string(parking.sort);
}

// Visits each row before its children and never the starting node itself, so a walk from the root
// passes only real rows.
void WalkStoreRows(RefNode* node, const std::function<void(RefNode*)>& visit) {
  for (RefNode* child : node->children) {
    visit(child);
    WalkStoreRows(child, visit);
  }
}

}  // namespace

// The tree's rows are L"GROUP_STORE_ITEM.xml" (rows with children) and
// L"DEVICE_STORE_ITEM.xml" (leaves), each with its check box.
UI_BEGIN_EVENT_TABLE(CStoreListDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"textchanged", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"chkEmployee", OnCheck)
UI_END_EVENT_TABLE()

CStoreListDlg::CStoreListDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

DirectUICore::CControlUI* CStoreListDlg::CreateControl(LPCWSTR className) { return CreateRefListControl(className); }

void CStoreListDlg::Init() { picker_.Find(*this); }

bool CStoreListDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // A double click on a row is left to the window.
  if (msg.type == L"itemclick" && picker_.OnTreeRow(msg)) return true;
  return CAppWindow::Notify(msg);
}

// Does not rebuild the tree; the new mode shows with the next RefreshList.
void CStoreListDlg::SetMode(int newMode, std::vector<int> ids) {
  mode = newMode;
  presetIds = std::move(ids);
  if (mode == kModeCarPark) {
    if (DirectUICore::CControlUI* title = FindControl(L"lbTitle")) title->SetText(LangText("STRING_SELECT_CAR"));
  }
  if (mode == kModeLimited) LoadChosen();
}

// The checks are set as the rows are made, so the lists are stored before the rebuild. For car
// parks chosenDeviceIds and chosenCarPortIds must be filled by then too, since the same rebuild
// reads them.
void CStoreListDlg::SetSelection(std::vector<int> storeIds, std::vector<int> groupIds) {
  chosenStores = std::move(storeIds);
  chosenGroups = std::move(groupIds);
  RefreshList();
}

// Admits each preset node together with its ancestors, because AddNodeBelow drops a whole branch
// at the first refused node. Ids the cache does not know are skipped.
void CStoreListDlg::LoadChosen() {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  for (int id : presetIds) {
    CGroup* node = cache->FindNode(id);
    if (!node) continue;
    allowedIds.insert(id);
    for (CGroup* up = cache->FindNode(node->parentId); up; up = cache->FindNode(up->parentId)) {
      // An ancestor already in the set had its own ancestors added with it. With 9 and 7 both
      // below 4, and 4 below 1, preset 9 adds 9, 4 and 1; preset 7 adds 7, meets 4 and stops.
      if (!allowedIds.insert(up->id).second) break;
    }
  }
}

bool CStoreListDlg::IsChosen(int id) const { return StoreListHas(chosenStores, id) || StoreListHas(chosenGroups, id); }

std::wstring CStoreListDlg::RowText(const CGroup& node) const {
  // In this mode presetIds are the armed stores; a store outside them gets the note behind its
  // name.
  if (mode == kModeAlarm && node.IsStore() && !StoreListHas(presetIds, node.id)) return node.name + L"    " + LangText("STRING_STORE_NOT_ARMED");
  return node.name;
}

void CStoreListDlg::AddNodeBelow(RefNode* parent, const CGroup& node) {
  if (mode == kModeLimited && !allowedIds.count(node.id)) return;
  // Groups are tested as well, so a store appears only if the ids of the groups between it and the
  // top row are preset too.
  if (mode == kModePreset && !StoreListHas(presetIds, node.id)) return;
  if (node.CountStores() == 0) return;
  RefNode* row = picker_.tree->AddStoreNode(
      parent, RefStoreEntry{node.IsStore(), node.IsStore(), IsChosen(node.id), std::to_wstring(node.id), RowText(node)});
  if (!row) return;
  for (const CGroup* child : node.children) AddNodeBelow(row, *child);
}

void CStoreListDlg::AddCarParks(RefNode* top) {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  std::vector<SdkCheliuDeviceInfo> cameras;
  main->GetCheliuDevlistData(&cameras);
  if (cameras.empty()) return;
  std::vector<SdkCheliuParkingInfo> parkings;
  main->GetCheliuPacklistData(nullptr, &parkings);
  std::map<int, RefNode*> storeRows;
  for (const SdkCheliuDeviceInfo& camera : cameras) {
    // The reference points into the map, so the row made for a store's first camera is found again
    // by its later ones; after a failed add it stays null and the next camera tries again.
    RefNode*& storeRow = storeRows[camera.store_id];
    if (!storeRow) {
      storeRow = picker_.tree->AddStoreNode(top, RefStoreEntry{false, true, IsChosen(camera.store_id),
                                                               std::to_wstring(camera.store_id),
                                                               Utf8ToCString(vexbase::FieldText(camera.group_name).c_str())});
    }
    if (!storeRow) continue;
    const std::string cameraId = vexbase::FieldText(camera.cardevice_id);
    std::vector<SdkCheliuParkingInfo> own;
    main->GetCheliuPacklistData(cameraId.c_str(), &own);
    // A camera without spaces of its own becomes a leaf; otherwise its spaces are picked from the
    // full list by camera id and added below it.
    RefNode* cameraRow = picker_.tree->AddStoreNode(
        storeRow, RefStoreEntry{own.empty(), false, StoreListHasText(chosenDeviceIds, cameraId), vexbase::Utf8ToWide(cameraId),
                                NamedOrNone("STRING_DEVICE", vexbase::FieldText(camera.alias).c_str())});
    if (!cameraRow || own.empty()) continue;
    for (const SdkCheliuParkingInfo& parking : parkings) {
      if (vexbase::FieldText(parking.cardevice_id) != cameraId) continue;
      const std::string parkingId = CarPortId(parking);
      picker_.tree->AddStoreNode(cameraRow, RefStoreEntry{true, false, StoreListHasText(chosenCarPortIds, parkingId),
                                                          vexbase::Utf8ToWide(parkingId),
                                                          NamedOrNone("STRING_CARPORT", vexbase::FieldText(parking.parking_alias).c_str())});
    }
  }
}

void CStoreListDlg::RefreshList() {
  // AddNodeBelow and AddCarParks use the tree untested and rely on this return.
  if (!picker_.tree) return;
  if (picker_.tree->HasRows()) picker_.tree->RemoveAll();
  for (const CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
    // Only nodes directly under the root id become top rows; deeper ones come in through the
    // recursion of AddNodeBelow.
    if (node->parentId != OrgTreeCache::kRootId) continue;
    RefNode* top = picker_.tree->AddStoreNode(
        nullptr, RefStoreEntry{false, false, IsChosen(node->id), std::to_wstring(node->id), node->name});
    if (!top) {
      if (mode == kModeCarPark) return;
      continue;
    }
    if (mode == kModeCarPark) {
      AddCarParks(top);
    } else {
      for (const CGroup* child : node->children) AddNodeBelow(top, *child);
    }
    picker_.tree->ToggleRow(top->row);
  }
}

void CStoreListDlg::OnCheck(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  // The row is looked up by the box's parent, so the box has to sit directly in its row.
  RefNode* node = box && picker_.tree ? picker_.tree->NodeOfRow(box->GetParent()) : nullptr;
  if (!node) return;
  const bool checked = box->GetCheck();
  // The check goes downwards only; the boxes of the rows above keep their state.
  WalkStoreRows(node, [checked](RefNode* below) {
    if (auto* belowBox = StoreListBox(below)) belowBox->SetCheck(checked, false);
  });
}

void CStoreListDlg::CollectCarPark() {
  chosenStores.clear();
  chosenDeviceIds.clear();
  chosenCarPortIds.clear();
  WalkStoreRows(picker_.tree->GetRoot(), [this](RefNode* node) {
    DirectUICore::CCheckBoxUI* box = StoreListBox(node);
    if (!box || !box->GetCheck()) return;
    // The tiers are top group 0, store 1, camera 2 and space 3; a checked top group is collected
    // with the stores.
    const int depth = node->level - 1;
    if (depth <= 1) {
      chosenStores.push_back(static_cast<int>(std::wcstol(node->key.c_str(), nullptr, 10)));
    } else if (depth == 2) {
      chosenDeviceIds.push_back(vexbase::WideToUtf8(node->key));
    } else {
      chosenCarPortIds.push_back(vexbase::WideToUtf8(node->key));
    }
  });
}

void CStoreListDlg::CollectStoresAndGroups() {
  chosenStores.clear();
  chosenGroups.clear();
  WalkStoreRows(picker_.tree->GetRoot(), [this](RefNode* node) {
    DirectUICore::CCheckBoxUI* box = StoreListBox(node);
    if (!box || !box->GetCheck()) return;
    // Children decide the list: a checked row with rows below it goes to chosenGroups, a leaf to
    // chosenStores.
    const int id = static_cast<int>(std::wcstol(node->key.c_str(), nullptr, 10));
    (node->children.empty() ? chosenStores : chosenGroups).push_back(id);
  });
}

void CStoreListDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (!picker_.tree) return;
  if (mode == kModeCarPark) {
    CollectCarPark();
  } else {
    CollectStoresAndGroups();
  }
  // A refused save returns before Close, so the dialog stays open and the next try collects the
  // checks afresh.
  if (mode == kModePreset && chosenStores.empty()) return ShowNotifyMsg(LangText("STRING_CHOOSE_ONE_STORE"), GetHWND());
  if (mode == kModeCarPark && chosenStores.empty()) return ShowNotifyMsg(LangText("STRING_CHOOSE_SPACE_OR_DEVICE"), GetHWND());
  Close(1);
}
