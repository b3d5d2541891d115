#pragma once
// Mouse picks in the download windows' lists, made as the user makes them.
#include <vexor/directui/calendar.h>
#include <vexor/directui/list.h>
#include <vexor/uidriver/ui_driver.h>

#include <string>

#include "playback/downloads/download_page.h"
#include "playback/downloads/record_download_dlg.h"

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

// Picks a day in the record-download dialog's day field: a click opens its
// month pop-up and a click on the day chooses it. A dialog just opened may
// still be taking the focus from its owner, which closes a pop-up opened
// meanwhile; the user then opens it again. False when it never opens.
inline bool PickDownloadDay(vexuidriver::UiDriver& ui, CDownLoadDlg& dialog, const LocalSystemTime& day) {
  auto* field = dynamic_cast<DirectUICore::CCalendarUI*>(dialog.FindControl(L"BtnChooseTime"));
  if (!field) return false;
  constexpr int kOpenings = 5;
  for (int opening = 0; opening < kOpenings; ++opening) {
    if (ui.PickDate(*field, DirectUICore::UIDate{day.wYear, day.wMonth, day.wDay})) return true;
  }
  return false;
}
