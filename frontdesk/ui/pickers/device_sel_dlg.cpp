/*
 * Lets the user pick a single channel from a tree of stores. Init draws the tree and asks for the
 * first batch of store bindings, and each answer arrives in OnBindings, which redraws the tree and
 * asks for the next batch until storeIds is used up. batchStart and loadedEnd mark the batch asked
 * for last, so storeIds must be set before Init and stay unchanged meanwhile. The choice is held
 * as the checked box itself, in chosenBox.
 */
#include "ui/pickers/device_sel_dlg.h"

#include <hublet/hublet.h>
#include <vexor/directui/button.h>

#include <cstdio>
#include <utility>

#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "base/wm_ui_ids.h"

// The tree's rows are L"GROUP_CASH_ITEM.xml" (groups and stores) and
// L"DEVICE_CASH_ITEM.xml" (the channels' radio boxes "employee").
UI_BEGIN_EVENT_TABLE(CDeviceSelDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"employee", OnChoose)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"textchanged", L"EditSearch", OnSearchChanged)
UI_ON_MESSAGE(WM_UI_NO_BOUND_DEVICE, OnBindings)
UI_END_EVENT_TABLE()

CDeviceSelDlg::CDeviceSelDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

DirectUICore::CControlUI* CDeviceSelDlg::CreateControl(LPCWSTR className) { return CreateRefListControl(className); }

CDeviceItem* CDeviceSelDlg::ChosenDevice() const {
  // The tag is read back as the device pointer that AddStores passed to the tree as a number. The
  // entry belongs to the tree cache, not to the caller.
  return chosenBox ? reinterpret_cast<CDeviceItem*>(chosenBox->GetTag()) : nullptr;
}

// Joins up to kBatchSize ids from `start` on. Ids 11, 12, 13 with start 1 give "12,13" and a count
// of 2, if the batch size allows two. A start past the end gives an empty text and 0.
std::string CDeviceSelDlg::BatchText(const std::vector<int>& ids, int start, int* count) {
  std::string text;
  int joined = 0;
  for (int index = start; index < static_cast<int>(ids.size()) && joined < kBatchSize; ++index, ++joined) {
    // Room for a comma, a sign, ten digits and the terminator, 13 in all.
    char number[16];
    std::snprintf(number, sizeof number, joined == 0 ? "%d" : ",%d", ids[static_cast<size_t>(index)]);
    text += number;
  }
  if (count) *count = joined;
  return text;
}

void CDeviceSelDlg::Init() {
  picker_.Find(*this);
  FillTree();
  RequestBatch();
}

bool CDeviceSelDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (picker_.OnTreeRow(msg)) return true;
  return CAppWindow::Notify(msg);
}

void CDeviceSelDlg::FillTree() {
  CMonitorRefList* tree = picker_.tree;
  if (!tree) return;
  if (tree->HasRows()) tree->RemoveAll();
  // The box belonged to a row that has just been removed, so the pointer must not outlive it. A
  // refill therefore drops the choice.
  chosenBox = nullptr;
  tree->SetGroupIcons(L"file='GROUP_CASH.png'", L"file='GROUP_CASH.png'");
  for (CGroup* node : OrgTreeCache::GetInstance()->AllNodes()) {
    if (node->parentId != OrgTreeCache::kRootId) continue;
    RefNode* top = tree->AddCashGroupNode(nullptr, RefGroupEntry{node->id, node->name, true, true});
    if (!top) continue;
    AddStores(top);
    tree->ToggleRow(top->row);
  }
}

void CDeviceSelDlg::AddStores(RefNode* top) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  HubletDevice* device = GetDevicePtr();
  for (size_t index = 0; index < storeIds.size(); ++index) {
    CGroup* store = cache->FindNode(storeIds[index]);
    if (!store) continue;
    RefNode* storeRow = picker_.tree->AddCashGroupNode(top, RefGroupEntry{store->id, store->name, true, true});
    // Stores past loadedEnd have not been asked for yet and get a row without channels: with
    // loadedEnd 2, the store at index 3 stays empty until a later refill.
    if (!storeRow || loadedEnd == -1 || static_cast<int>(index) > loadedEnd || !device) continue;
    std::vector<std::pair<int, int>> pairs;
    device->GetPosMachineIds(store->id, &pairs, 0);
    for (const auto& [deviceId, channelId] : pairs) {
      for (CDeviceItem* entry : store->devices) {
        // Both ids must match, as one device can have several channels.
        if (entry->deviceId != deviceId || entry->channelId != channelId) continue;
        if (!entry->shared) {
          const bool online = device->IsDeviceOnline(entry->storeId, entry->deviceId, entry->channelId) != 0;
          picker_.tree->AddCashDeviceNode(
              storeRow, RefCashDeviceEntry{entry->serial, entry->name, online, reinterpret_cast<uint64_t>(entry), false});
        }
        // Ends the search at the matching channel, even when it is shared and was not added.
        break;
      }
    }
  }
}

void CDeviceSelDlg::RequestBatch() {
  int count = 0;
  const std::string text = BatchText(storeIds, batchStart, &count);
  if (count == 0) return;
  // The index of the last store in this batch: start 3 and a count of 2 give 4.
  loadedEnd = batchStart + count - 1;
  if (HubletDevice* device = GetDevicePtr()) {
    device->GetStoresPosBind(text.c_str(), static_cast<int>(VexHandleValue(GetHWND())));
  }
}

LRESULT CDeviceSelDlg::OnBindings(WPARAM, LPARAM, bool& handled) {
  // The refill comes first, because RequestBatch moves loadedEnd on to stores whose answer is
  // still to come. With 5 stores and loadedEnd 2, 3 < 5 holds and the next batch starts at 3.
  FillTree();
  if (loadedEnd + 1 < static_cast<int>(storeIds.size())) {
    batchStart = loadedEnd + 1;
    RequestBatch();
  }
  handled = true;
  return 0;
}

// Keeps at most one box checked: a click on another box unchecks the previous one. On the first
// choice chosenBox is null, the cast gives null and nothing is unchecked.
void CDeviceSelDlg::OnChoose(DirectUICore::TNotifyUI& msg) {
  if (msg.sender == chosenBox) {
    // A second click unchecks the box: what is saved is what is shown.
    auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(chosenBox);
    if (box && !box->GetCheck()) chosenBox = nullptr;
    return;
  }
  if (auto* previous = dynamic_cast<DirectUICore::CCheckBoxUI*>(chosenBox)) previous->SetCheck(false, false);
  chosenBox = msg.sender;
}

void CDeviceSelDlg::OnSearchChanged(DirectUICore::TNotifyUI& msg) {
  // Emptying the box brings the whole tree back without a press of the search button.
  if (msg.sender->GetText().empty()) picker_.ShowWholeTree();
}
