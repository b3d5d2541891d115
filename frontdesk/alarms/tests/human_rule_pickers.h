#pragma once
// The pickers of the human-alarm settings dialogs worked as a user works
// them, for the fixtures of the dialogs' tests: in the channel picker each
// store's row is opened with a click, its first channel clicked and added;
// in the receiver picker each person's box is ticked; each picker closes
// with its OK button. The answers that open the pickers are the test's.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/stores/monitor_ref_list.h"
#include "ui/pickers/store_sel_dlg.h"
#include "ui/pickers/user_sel_dlg.h"

template <class Fixture>
class HumanRulePickers : public Fixture {
 protected:
  // The next modal window must be the channel picker; the first channel of
  // each store is chosen in it.
  void AnswerChannelPicker(std::vector<int> stores) {
    this->ui().AnswerModal([this, stores](DirectUICore::CWindowWnd& window) {
      auto* picker = dynamic_cast<CStoreSelDlg*>(&window);
      ASSERT_NE(picker, nullptr) << "the channel picker opens";
      ChooseFirstChannels(*picker, stores);
    });
  }
  // The next modal window must be the receiver picker; the people of these
  // ids are ticked in it.
  void AnswerReceiverPicker(std::vector<int32_t> ids) {
    this->ui().AnswerModal([this, ids](DirectUICore::CWindowWnd& window) {
      auto* picker = dynamic_cast<CUserSelDlg*>(&window);
      ASSERT_NE(picker, nullptr) << "the receiver picker opens";
      TickPeople(*picker, ids);
    });
  }

 private:
  void ChooseFirstChannels(CStoreSelDlg& picker, const std::vector<int>& stores) {
    auto* tree = dynamic_cast<CMonitorRefList*>(picker.FindControl(L"MointorList"));
    ASSERT_NE(tree, nullptr);
    for (int store : stores) {
      RefNode* node = tree->FindNode(std::to_wstring(store));
      ASSERT_NE(node, nullptr) << "store " << store << " is offered";
      ASSERT_NO_FATAL_FAILURE(Open(tree, node));
      ASSERT_FALSE(node->children.empty()) << "store " << store << " has a channel";
      DirectUICore::CControlUI* channel = node->children.front()->row;
      ASSERT_TRUE(this->ScrollIntoView(tree, channel));
      ASSERT_TRUE(this->ClickControl(channel));
      ASSERT_TRUE(this->ClickControl(picker.FindControl(L"BtnAdd")));
    }
    ASSERT_TRUE(this->ClickControl(picker.FindControl(L"BtnSave")));
  }
  // Opens the rows above the node and the node itself with clicks.
  void Open(CMonitorRefList* tree, RefNode* node) {
    if (node->parent && node->parent->row) {
      ASSERT_NO_FATAL_FAILURE(Open(tree, node->parent));
    }
    if (node->expanded) return;
    ASSERT_TRUE(this->ScrollIntoView(tree, node->row));
    ASSERT_TRUE(this->ClickControl(node->row));
    ASSERT_TRUE(node->expanded) << "a click opens row " << vexbase::WideToUtf8(node->key);
  }
  void TickPeople(CUserSelDlg& picker, const std::vector<int32_t>& ids) {
    DirectUICore::CControlUI* people = picker.FindControl(L"UserContainer");
    ASSERT_NE(people, nullptr);
    for (int32_t id : ids) {
      DirectUICore::CCheckBoxUI* box = BoxOf(people, id);
      ASSERT_NE(box, nullptr) << "person " << id << " is offered";
      ASSERT_TRUE(this->ScrollIntoView(people, box));
      ASSERT_TRUE(this->ClickControl(box));
      ASSERT_TRUE(box->GetCheck()) << "person " << id << " ticked";
    }
    ASSERT_TRUE(this->ClickControl(picker.FindControl(L"BtnSave")));
  }
  static DirectUICore::CCheckBoxUI* BoxOf(DirectUICore::CControlUI* root, int32_t id) {
    auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(root);
    if (box && box->GetName() == L"UserListItem" && box->GetTag() == static_cast<uint64_t>(static_cast<uint32_t>(id)))
      return box;
    auto* container = dynamic_cast<DirectUICore::CContainerUI*>(root);
    for (int index = 0; container && index < container->GetCount(); ++index)
      if (DirectUICore::CCheckBoxUI* found = BoxOf(container->GetItemAt(index), id)) return found;
    return nullptr;
  }
};
