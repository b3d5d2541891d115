// The online check's store, creator and auditor pickers and its two
// calendars, of CAppCenterPage. Their controls are in the page's layout,
// L"AppCenter_Page.xml".
#include <vexor/directui/app_window.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/paint_manager.h>

#include <cstdio>
#include <string>

#include "appcenter/app_center_page.h"
#include "ui/calendar_day.h"
#include "appcenter/exam_pickers.h"
#include "inspection/export/batch_export_dlg.h"
#include "base/helpers/local_now.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

LocalSystemTime ExamCalendarDay(const DirectUICore::CCalendarUI* calendar) {
  return calendar ? CalendarDay(calendar->GetSelectedDate()) : LocalSystemTime{};
}

// A refused pick: the calendar shows the day its text in the state holds
// again (no day when the text is empty).
void RestoreExamCalendar(DirectUICore::CCalendarUI& calendar, const std::string& kept) {
  DirectUICore::UIDate date;
  if (std::sscanf(kept.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) != 3) date = {};
  calendar.SetSelectedDate(date);
}

// The picked day of `picked` becomes the start (or end) of the range when
// it keeps the range in order, else the user is told and nothing changes.
void PickExamCalendarDay(ExamFilterState& state, DirectUICore::CControlUI* pickedControl,
                         DirectUICore::CControlUI* otherControl, bool start, HWND owner) {
  auto* picked = dynamic_cast<DirectUICore::CCalendarUI*>(pickedControl);
  if (!picked) return;
  const LocalSystemTime day = ExamCalendarDay(picked);
  const LocalSystemTime other = ExamCalendarDay(dynamic_cast<DirectUICore::CCalendarUI*>(otherControl));
  const std::string kept = start ? state.startText : state.endText;
  int64_t shown = 0;
  const bool accepted = start ? PickExamStartDate(state, day, ClockNowSeconds(), other, &shown)
                              : PickExamEndDate(state, day, ClockNowSeconds(), other, &shown);
  if (!accepted) {
    RestoreExamCalendar(*picked, kept);
    ShowNotifyMsg(LangText("STRING_START_BEFORE_END_TIP"), owner, 0);
    return;
  }
  const LocalSystemTime local = LocalTimeAt(shown);
  picked->SetSelectedDate({local.wYear, local.wMonth, local.wDay});
  wchar_t text[32];
  std::swprintf(text, 32, L"%.4d-%.2d-%.2d", local.wYear, local.wMonth, local.wDay);
  picked->SetText(text);
}

// The user picker over `owner`; the choice and the picker's state change
// only when it is confirmed.
void PickExamPeople(HWND owner, int selectType, const std::vector<SdkExamUserGroup>& groups,
                    std::vector<SdkUserInfo>& chosen, std::vector<int>& pickerState) {
  CUserSelDlg picker;
  if (!picker.Create(owner, L"", WS_POPUP, 0)) return;
  picker.SetSelectType(selectType, ExamPickerGroups(groups), chosen, pickerState);
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  chosen = picker.chosenUsers;
  pickerState = picker.idsOrFlags;
}

HWND ExamPickerOwner(const DirectUICore::CAppWindow* mainWindow) {
  return mainWindow ? mainWindow->GetHWND() : nullptr;
}

}  // namespace

void CAppCenterPage::OnBtnStoreName(DirectUICore::TNotifyUI&) {
  CStoreListDlg picker;
  if (picker.Create(ExamPickerOwner(m_pOwner), L"", WS_POPUP, 0)) {
    picker.SetSelection(filterState_.storeIds, filterState_.storePickerState);
    picker.CenterWindow();
    if (picker.ShowModal() == 1) {
      filterState_.storeIds = picker.chosenStores;
      filterState_.storePickerState = picker.chosenGroups;
    }
  }
  ShowExamStoreCaption(Find(L"BtnStoreName"), filterState_.storeIds);
  SearchExams();
}

void CAppCenterPage::OnBtnCreatorName(DirectUICore::TNotifyUI&) {
  PickExamPeople(ExamPickerOwner(m_pOwner), kExamPickCreators, filterState_.creatorGroups,
                 filterState_.creators, filterState_.creatorPickerState);
  ShowExamUserCaption(Find(L"BtnCreatorName"), filterState_.creators, "STRING_USER_EXAMQUERY");
  SearchExams();
}

void CAppCenterPage::OnBtnAuditorName(DirectUICore::TNotifyUI&) {
  PickExamPeople(ExamPickerOwner(m_pOwner), kExamPickAuditors, filterState_.auditorGroups,
                 filterState_.auditors, filterState_.auditorPickerState);
  ShowExamUserCaption(Find(L"BtnAuditorName"), filterState_.auditors, "STRING_AUDITUSER_EXAMQUERY");
  SearchExams();
}

void CAppCenterPage::OnCalendarFrom(DirectUICore::TNotifyUI&) {
  PickExamCalendarDay(filterState_, Find(L"BtnCldarFrom"), Find(L"BtnCldarTo"), true,
                      ExamPickerOwner(m_pOwner));
}

void CAppCenterPage::OnCalendarTo(DirectUICore::TNotifyUI&) {
  PickExamCalendarDay(filterState_, Find(L"BtnCldarTo"), Find(L"BtnCldarFrom"), false,
                      ExamPickerOwner(m_pOwner));
}

// The batch export starts from what the filter bar holds: the chosen
// stores, people with their pickers' state, and both calendars' days.
inspection::BatchExportFilter CAppCenterPage::BatchExportFilterOfPage() const {
  inspection::BatchExportFilter filter;
  filter.storeIds = filterState_.storeIds;
  filter.storeGroups = filterState_.storePickerState;
  filter.creatorCandidates = ExamPickerGroups(filterState_.creatorGroups);
  filter.creators = filterState_.creators;
  filter.creatorPick.assign(filterState_.creatorPickerState.begin(), filterState_.creatorPickerState.end());
  filter.auditorCandidates = ExamPickerGroups(filterState_.auditorGroups);
  filter.auditors = filterState_.auditors;
  filter.auditorPick.assign(filterState_.auditorPickerState.begin(), filterState_.auditorPickerState.end());
  filter.startText = filterState_.startText;
  filter.startDate = ExamCalendarDay(dynamic_cast<DirectUICore::CCalendarUI*>(Find(L"BtnCldarFrom")));
  filter.endText = filterState_.endText;
  filter.endDate = ExamCalendarDay(dynamic_cast<DirectUICore::CCalendarUI*>(Find(L"BtnCldarTo")));
  return filter;
}
