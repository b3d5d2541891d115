// Dispatch of request group 1: one handler per command, each on a fresh
// instance that serves exactly one request.
#include "apigate/human_alarm_records.h"
#include "core/interface_classes.h"
#include "requests/human_alarm/human_alarm_commands.h"

namespace {

// Every request of the family reports a failure, so each row has its
// result id.
constexpr CommandRow<CHumanAlarmInterface> kHumanAlarmCommands[] = {
    {humanalarmcmd::kGetCount, &OnGetCount, SDKMSG_GET_HUMAN_ALARM_COUNT},
    {humanalarmcmd::kQueryList, &OnQueryList, SDKMSG_QUERY_HUMAN_ALARM},
    {humanalarmcmd::kDealAlarm, &OnDealAlarm, SDKMSG_DEAL_HUMAN_ALARM},
    {humanalarmcmd::kLookDealAlarm, &OnLookDealAlarm, SDKMSG_LOOK_HUMAN_ALARM_DEAL},
    {humanalarmcmd::kQuerySetList, &OnQuerySetList, SDKMSG_QUERY_HUMAN_ALARM_SET},
    {humanalarmcmd::kAddAlarmSet, &OnAddAlarmSet, SDKMSG_ADD_HUMAN_ALARM_SET},
    {humanalarmcmd::kUpdateAlarmSet, &OnUpdateAlarmSet, SDKMSG_UPDATE_HUMAN_ALARM_SET},
    {humanalarmcmd::kDeleteAlarmSet, &OnDeleteAlarmSet, SDKMSG_DELETE_HUMAN_ALARM_SET},
    {humanalarmcmd::kUpdateAlarmSetState, &OnUpdateAlarmSetState, SDKMSG_UPDATE_HUMAN_ALARM_SET_STATE},
    {humanalarmcmd::kUpdateAlarmSetTime, &OnUpdateAlarmSetTime, SDKMSG_UPDATE_HUMAN_ALARM_SET_TIME},
    {humanalarmcmd::kUpdateAlarmSetUser, &OnUpdateAlarmSetUser, SDKMSG_UPDATE_HUMAN_ALARM_SET_USER},
    {humanalarmcmd::kGetAlarmInfo, &OnGetHumanAlarmInfo, SDKMSG_GET_HUMAN_ALARM_INFO},
    {humanalarmcmd::kGetAlarmStore, &OnGetHumanAlarmStore, SDKMSG_GET_HUMAN_ALARM_STORE},
    {humanalarmcmd::kGetStateStore, &OnGetHumanStateStore, SDKMSG_GET_HUMAN_STATE_STORE},
    {humanalarmcmd::kQueryOpList, &OnQueryOpList, SDKMSG_QUERY_HUMAN_ALARM_OP},
    {humanalarmcmd::kGetStoreManager, &OnGetHumanStoreManager, SDKMSG_GET_HUMAN_STORE_MANAGER},
    {humanalarmcmd::kGetStoreManager2, &OnGetHumanStoreManager2, SDKMSG_GET_HUMAN_STORE_MANAGER2},
    {humanalarmcmd::kUpdateStoreManager, &OnUpdateHumanStoreManager, SDKMSG_UPDATE_HUMAN_STORE_MANAGER},
};

}  // namespace

// Hands both parameter blocks to the handler in the command's row. The return value is 1 whatever
// the handler did; success or failure reaches the caller only through the result the handler
// notifies.
int CHumanAlarmInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(kHumanAlarmCommands, command, *this, param1, param2);
  return 1;
}

// Reads the same table as Dispatch, so one row gives a command both its handler and the id its
// failure is reported under. For kQuerySetList that is SDKMSG_QUERY_HUMAN_ALARM_SET, the id
// OnQuerySetList itself notifies with. When a row is added or changed, its id must stay equal to
// the one its handler uses, or a failure reported from here would arrive as the result of another
// request.
int CHumanAlarmInterface::FailureResultId(int command) const { return FailureResultIdOf(kHumanAlarmCommands, command); }
