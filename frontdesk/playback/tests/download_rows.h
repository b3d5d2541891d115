#pragma once
// Mouse picks in the download windows' lists, made as the user makes them.
#include <vexor/directui/list.h>
#include <vexor/uidriver/ui_driver.h>

#include <string>

#include "playback/downloads/download_page.h"

// Clicks the row of the page's list `view` that holds the task `key`, away
// from its buttons: the page selects that task. False when no row holds it.
inline bool ClickDownloadRow(vexuidriver::UiDriver& ui, CDownLoadPage& page, CDownLoadPage::View view,
                             const std::wstring& key) {
  DirectUICore::CListUI* list = page.List(view);
  for (int i = 0; list && i < list->GetCount(); ++i) {
    DirectUICore::CControlUI* row = list->GetItemAt(i);
    if (row->GetUserData() != key) continue;
    const RECT pos = row->GetPos();
    return ui.ClickAt(*row->GetManager(), POINT{pos.left + 100, (pos.top + pos.bottom) / 2});
  }
  return false;
}
