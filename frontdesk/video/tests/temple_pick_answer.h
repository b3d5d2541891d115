#pragma once
// Answers the next modal window, the event type picker a dialog opens, as
// the user would: clicks open each folded folder above the entry with that
// own id (a template's first levels wait for its details' answer), clicks
// the entry's row to tick it (unless it starts ticked) and clicks OK. The
// picker's rows are counted into `listedRows` when given. A picker without
// that row, or whose rows do not open, fails the test and closes with 2.
#include <gtest/gtest.h>
#include <vexor/directui/button.h>
#include <vexor/uidriver/ui_driver.h>

#include <chrono>
#include <thread>
#include <vector>

#include "inspection/records/temple_ref_list.h"
#include "inspection/records/temple_sel_dlg.h"

namespace templepick {

// Long enough for a simulator's answer on a loaded machine.
constexpr auto kOpenWait = std::chrono::seconds(20);

inline POINT MiddleOf(const RECT& place) { return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2}; }

// A shown control's middle clicked through its window's mouse messages.
inline bool ClickMiddle(vexuidriver::UiDriver& ui, DirectUICore::CControlUI* control) {
  if (!control || !control->IsVisible() || !control->GetManager()) return false;
  control->GetManager()->UpdateLayout();
  return ui.ClickAt(*control->GetManager(), MiddleOf(control->GetPos()));
}

// The list wheeled until the row's middle lies inside it, then clicked.
inline bool ClickInList(vexuidriver::UiDriver& ui, DirectUICore::CControlUI* list, DirectUICore::CControlUI* control) {
  if (!control || !control->IsVisible() || !control->GetManager()) return false;
  DirectUICore::CPaintManagerUI& manager = *control->GetManager();
  for (int turn = 0; turn < 40; ++turn) {
    manager.UpdateLayout();
    const RECT view = list->GetPos();
    const POINT middle = MiddleOf(control->GetPos());
    if (middle.y >= view.top && middle.y < view.bottom) return ui.ClickAt(manager, middle);
    const POINT inside{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    if (!ui.WheelAt(manager, inside, middle.y < view.top ? 120 : -120)) return false;
  }
  return false;
}

// Clicks a folded folder's row and waits until it shows its children.
inline bool OpenFolder(vexuidriver::UiDriver& ui, inspection::CTempleRefList* list, DirectUICore::Node* folder) {
  if (folder->data().childVisible) return true;
  if (!ClickInList(ui, list, folder->data().listElement)) return false;
  const auto until = std::chrono::steady_clock::now() + kOpenWait;
  for (ui.Pump(); !folder->data().childVisible; ui.Pump()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace templepick

inline void AnswerTemplePickerWithEntry(vexuidriver::UiDriver& ui, int entryId, size_t* listedRows = nullptr) {
  ui.AnswerModal([&ui, entryId, listedRows](DirectUICore::CWindowWnd& window) {
    auto* picker = dynamic_cast<inspection::CTempleSelDlg*>(&window);
    inspection::CTempleRefList* list = picker ? picker->List() : nullptr;
    if (listedRows) *listedRows = list ? list->nodesById.size() : 0;
    const bool listed = list && list->nodesById.count(entryId) != 0;
    if (!listed) {
      ADD_FAILURE() << "the picker lists no entry " << entryId;
      window.Close(2);
      return;
    }
    DirectUICore::Node* entry = list->nodesById.at(entryId);
    std::vector<DirectUICore::Node*> folders;
    for (DirectUICore::Node* up = entry->parent(); up && up != list->GetRoot(); up = up->parent()) folders.insert(folders.begin(), up);
    for (DirectUICore::Node* folder : folders) {
      if (!templepick::OpenFolder(ui, list, folder)) {
        ADD_FAILURE() << "a folder above entry " << entryId << " did not open";
        window.Close(2);
        return;
      }
    }
    auto* element = dynamic_cast<DirectUICore::CContainerUI*>(entry->data().listElement);
    auto* tick = element ? dynamic_cast<DirectUICore::COptionUI*>(element->FindSubControl(L"ChkTemp")) : nullptr;
    if (!tick || !tick->IsSelected()) {
      EXPECT_TRUE(templepick::ClickInList(ui, list, element)) << "entry " << entryId;
    }
    ui.Pump();
    EXPECT_TRUE(tick && tick->IsSelected()) << "entry " << entryId << " ticked";
    if (!templepick::ClickMiddle(ui, picker->FindControl(L"BtnOk"))) {
      ADD_FAILURE() << "no OK to press";
      window.Close(2);
    }
  });
}
