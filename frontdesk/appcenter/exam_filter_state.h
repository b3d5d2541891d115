#pragma once
// The online check's filter state, shared by its five lists: the chosen
// stores, creators and auditors with the groups their pickers offer, and
// the date range the calendars give. Pure data and rules, so the page's
// pickers and boxes stay thin.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "appcenter/exam_filter_texts.h"
#include "base/helpers/local_date.h"

struct ExamFilterState {
  std::vector<int> storeIds;
  std::vector<int> storePickerState;
  std::vector<SdkExamUserGroup> creatorGroups;
  std::vector<int> creatorPickerState;
  std::vector<SdkUserInfo> creators;
  std::vector<SdkExamUserGroup> auditorGroups;
  std::vector<int> auditorPickerState;
  std::vector<SdkUserInfo> auditors;
  std::string startText;  // "YYYY-MM-DD hh:mm:ss"; empty: no limit
  std::string endText;
};

// Appends each received group whose key (role id) is not held yet; groups
// are never removed.
void MergeExamUserGroups(std::vector<SdkExamUserGroup>& held, const std::list<SdkExamUserGroup>& received);

// A calendar pick: the picked day at 00:00 (the start no later than `now`),
// refused when it would reverse the range against the other calendar's day
// (a calendar without a day, year 0, does not limit the other).
// On acceptance the state's text is set and `*shown` is the moment the
// calendar shows.
bool PickExamStartDate(ExamFilterState& state, const LocalSystemTime& picked, int64_t now,
                       const LocalSystemTime& endCalendar, int64_t* shown);
bool PickExamEndDate(ExamFilterState& state, const LocalSystemTime& picked, int64_t now,
                     const LocalSystemTime& startCalendar, int64_t* shown);

// The request texts. A reversed range empties both date texts of the state.
// `statusIndex` is the audit status box's selection (0 all), `templateTag`
// the selected template's id (0 or below: all).
ExamFilterTexts BuildExamFilterTexts(ExamFilterState& state, int statusIndex, int templateTag);
