#pragma once
// Answers the next modal window, the event type picker a dialog opens, as
// the user would: ticks the row of the entry with that own id (unless it
// starts ticked) and presses OK. The picker's rows are counted into
// `listedRows` when given. A picker without that row fails the test and
// closes with 2.
#include <gtest/gtest.h>
#include <vexor/directui/button.h>
#include <vexor/uidriver/ui_driver.h>

#include "inspection/records/temple_ref_list.h"
#include "inspection/records/temple_sel_dlg.h"

inline void AnswerTemplePickerWithEntry(vexuidriver::UiDriver& ui, int entryId, size_t* listedRows = nullptr) {
  ui.AnswerModal([entryId, listedRows](DirectUICore::CWindowWnd& window) {
    auto* picker = dynamic_cast<inspection::CTempleSelDlg*>(&window);
    inspection::CTempleRefList* list = picker ? picker->List() : nullptr;
    if (listedRows) *listedRows = list ? list->nodesById.size() : 0;
    const bool listed = list && list->nodesById.count(entryId) != 0;
    if (!listed) {
      ADD_FAILURE() << "the picker lists no entry " << entryId;
      window.Close(2);
      return;
    }
    auto* element = dynamic_cast<DirectUICore::CContainerUI*>(list->nodesById.at(entryId)->data().listElement);
    auto* tick = element ? dynamic_cast<DirectUICore::COptionUI*>(element->FindSubControl(L"ChkTemp")) : nullptr;
    DirectUICore::CPaintManagerUI& pm = picker->GetPaintManager();
    if (!tick || !tick->IsSelected()) pm.SendNotify(element, L"itemclick", 0);
    pm.SendNotify(picker->FindControl(L"BtnOk"), L"click", 0);
  });
}
