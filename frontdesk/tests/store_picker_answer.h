#pragma once
// The answer of the store picker a page opens from its store button: the
// next modal window must be the picker, which closes with OK and the given
// stores and groups chosen (the picker's own ticking is proved by its tests).
#include <gtest/gtest.h>
#include <vexor/uidriver/ui_driver.h>

#include <vector>

#include "ui/pickers/store_list_dlg.h"

inline void AnswerStorePicker(vexuidriver::UiDriver& ui, std::vector<int> stores, std::vector<int> groups = {}) {
  ui.AnswerModal([stores, groups](DirectUICore::CWindowWnd& window) {
    auto* picker = dynamic_cast<CStoreListDlg*>(&window);
    ASSERT_NE(picker, nullptr) << "the store picker opens";
    picker->chosenStores = stores;
    picker->chosenGroups = groups;
    picker->Close(1);
  });
}
