#pragma once
// The user's answer in the store picker a page opens from its store button:
// the next modal window must be the picker; the user ticks the boxes of the
// given groups and stores and unticks every other (a group's tick ticks
// what lies below it), opening the groups above a row by clicking their
// fold icons and turning the wheel until the row shows, then clicks OK.
// The stores and groups must be in the organisation tree the picker shows.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/uidriver/ui_driver.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/stores/monitor_ref_list.h"
#include "base/stores/org_tree_cache.h"
#include "testkit/org_node_record.h"
#include "ui/pickers/store_list_dlg.h"

namespace storepicker {

inline POINT MiddleOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

inline DirectUICore::CControlUI* RowPart(const RefNode* node, const wchar_t* name) {
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->row);
  return row ? row->FindSubControl(name) : nullptr;
}

inline DirectUICore::CCheckBoxUI* BoxOf(const RefNode* node) {
  return dynamic_cast<DirectUICore::CCheckBoxUI*>(RowPart(node, L"chkEmployee"));
}

inline void Walk(RefNode* node, const std::function<void(RefNode*)>& visit) {
  for (RefNode* child : node->children) {
    visit(child);
    Walk(child, visit);
  }
}

// Turns the wheel over the list until the row lies inside it.
inline bool WheelToRow(vexuidriver::UiDriver& ui, CMonitorRefList& tree, const RefNode* node) {
  DirectUICore::CPaintManagerUI& manager = *tree.GetManager();
  for (int turn = 0; turn < 400; ++turn) {
    manager.UpdateLayout();
    const RECT view = tree.GetPos();
    const RECT place = node->row->GetPos();
    if (place.top >= view.top && place.bottom <= view.bottom) return true;
    ui.WheelAt(manager, MiddleOf(view), place.top < view.top ? 120 : -120);
  }
  return false;
}

// Opens the closed groups above the row, the topmost first, by a click on
// each one's fold icon.
inline bool OpenAbove(vexuidriver::UiDriver& ui, CMonitorRefList& tree, const RefNode* node) {
  std::vector<RefNode*> closed;
  for (RefNode* above = node->parent; above && above->row; above = above->parent)
    if (!above->expanded) closed.push_back(above);
  std::reverse(closed.begin(), closed.end());
  for (RefNode* group : closed) {
    DirectUICore::CControlUI* icon = RowPart(group, L"GroupIcon");
    if (!icon || !WheelToRow(ui, tree, group)) return false;
    if (!ui.ClickAt(*tree.GetManager(), MiddleOf(icon->GetPos())) || !group->expanded) return false;
  }
  return true;
}

inline bool SetTick(vexuidriver::UiDriver& ui, CMonitorRefList& tree, RefNode* node, bool ticked) {
  DirectUICore::CCheckBoxUI* box = BoxOf(node);
  if (!box) return false;
  if (box->GetCheck() == ticked) return true;
  if (!OpenAbove(ui, tree, node) || !WheelToRow(ui, tree, node)) return false;
  return ui.ClickAt(*tree.GetManager(), MiddleOf(box->GetPos())) && box->GetCheck() == ticked;
}

inline std::wstring KeyOf(int id) { return std::to_wstring(id); }

}  // namespace storepicker

// The organisation a page test's picker shows: company 10 with the stores
// ("Store <id>"), inside group `group` below it when one is given.
inline void SeedPickerStores(const std::vector<int>& stores, int group = 0) {
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  cache->Clear();
  cache->AddNode(MakeOrgNodeRecord(0, 10, OrgTreeCache::kRootId, "Company"));
  if (group != 0) cache->AddNode(MakeOrgNodeRecord(0, group, 10, "Group"));
  for (int id : stores)
    cache->AddNode(MakeOrgNodeRecord(1, id, group != 0 ? group : 10, ("Store " + std::to_string(id)).c_str()));
  cache->BuildTree();
}

namespace storepicker {

// The user's steps in the open picker, up to the click on `closer`.
inline void TickAndClose(vexuidriver::UiDriver& ui, DirectUICore::CWindowWnd& window, const std::vector<int>& stores,
                         const std::vector<int>& groups, const wchar_t* closer, std::vector<int>* tickedAtOpen,
                         std::map<int, std::wstring>* textsAtOpen) {
  auto* picker = dynamic_cast<CStoreListDlg*>(&window);
  ASSERT_NE(picker, nullptr) << "the store picker opens";
  auto* tree = dynamic_cast<CMonitorRefList*>(picker->FindControl(L"MointorList"));
  ASSERT_NE(tree, nullptr);
  if (tickedAtOpen) tickedAtOpen->clear();
  if (textsAtOpen) textsAtOpen->clear();
  Walk(tree->GetRoot(), [&](RefNode* node) {
    DirectUICore::CCheckBoxUI* box = BoxOf(node);
    if (!box) return;
    const int id = static_cast<int>(std::wcstol(node->key.c_str(), nullptr, 10));
    if (tickedAtOpen && box->GetCheck()) tickedAtOpen->push_back(id);
    if (textsAtOpen) (*textsAtOpen)[id] = box->GetText();
  });
  std::vector<std::wstring> wanted;
  for (int id : groups) wanted.push_back(KeyOf(id));
  for (int id : stores) wanted.push_back(KeyOf(id));
  // What the page had chosen before is ticked: the rows not wanted go
  // first, then the wanted ones, groups before stores.
  std::vector<RefNode*> unwanted;
  Walk(tree->GetRoot(), [&](RefNode* node) {
    if (std::find(wanted.begin(), wanted.end(), node->key) == wanted.end()) unwanted.push_back(node);
  });
  for (RefNode* node : unwanted) ASSERT_TRUE(SetTick(ui, *tree, node, false)) << vexbase::WideToUtf8(node->key);
  for (const std::wstring& key : wanted) {
    RefNode* node = tree->FindNode(key);
    ASSERT_NE(node, nullptr) << "the picker shows " << vexbase::WideToUtf8(key);
    ASSERT_TRUE(SetTick(ui, *tree, node, true)) << vexbase::WideToUtf8(key);
  }
  DirectUICore::CControlUI* button = picker->FindControl(closer);
  ASSERT_NE(button, nullptr);
  picker->GetPaintManager().UpdateLayout();
  ASSERT_TRUE(ui.ClickAt(picker->GetPaintManager(), MiddleOf(button->GetPos())));
}

}  // namespace storepicker

// `closer` names the button that ends it (OK or Cancel); `tickedAtOpen`,
// when given, receives the ids whose boxes were ticked as it opened, and
// `textsAtOpen` the text each row showed then, by its id. A step that
// fails closes the picker with Cancel, so the test goes on to report it
// instead of waiting for ever.
inline void TickStoresInPicker(vexuidriver::UiDriver& ui, std::vector<int> stores, std::vector<int> groups = {},
                               const wchar_t* closer = L"BtnSave", std::vector<int>* tickedAtOpen = nullptr,
                               std::map<int, std::wstring>* textsAtOpen = nullptr) {
  ui.AnswerModal([&ui, stores, groups, closer, tickedAtOpen, textsAtOpen](DirectUICore::CWindowWnd& window) {
    storepicker::TickAndClose(ui, window, stores, groups, closer, tickedAtOpen, textsAtOpen);
    if (::testing::Test::HasFatalFailure()) window.Close(2);
  });
}
