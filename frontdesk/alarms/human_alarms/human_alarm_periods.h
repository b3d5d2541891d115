#pragma once
// The guarded periods of a human-alarm plan as the settings dialogs check
// and send them: up to five daily periods on a map of the day's 1440
// minutes (each period covers its start and end minute; an end before the
// start runs past midnight), and the periods as the JSON text of the batch
// change.
#include <apigate/human_alarm_records.h>

#include <string>
#include <vector>

namespace human_alarm {

struct PeriodProblem {
  int row = -1;      // the period (0-based) the check stopped at; -1: none
  int earlier = -1;  // the earlier period it meets; -1: a start equal to its end
};

// The first problem of `periods`: the first period's start equal to its
// end; with two or more periods, any period with its start equal to its
// end or touching a minute of an earlier one.
PeriodProblem CheckPeriods(const std::vector<SdkHumanAlarmTime>& periods);
// The text of a problem: STRING_STORETIME_TIP_DTL, or
// STRING_STORETIME_FORMAT_DTL with the earlier period's times.
std::wstring PeriodProblemText(const PeriodProblem& problem, const std::vector<SdkHumanAlarmTime>& periods);
// [{"s_tm":"HH:MM","e_tm":"HH:MM"},...] in period order, without spaces.
std::string PeriodsJson(const std::vector<SdkHumanAlarmTime>& periods);

}  // namespace human_alarm
