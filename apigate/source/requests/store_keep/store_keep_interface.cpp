// Dispatch of request group 12: one handler per command, each on a fresh
// instance that serves exactly one request and owns its alarm-info helper.
#include <iterator>

#include "apigate/store_keep_api.h"
#include "core/interface_classes.h"
#include "requests/reports/alarm_plan_option.h"
#include "requests/store_keep/store_keep_commands.h"

namespace {

// Both bounds belong to the range: 2060 is the change of a plan. The nine and two codes match the
// eleven rows below, so a new command needs a row and a range that covers it.
constexpr CommandRange kStoreKeepCommandRanges[] = {{2052, 2060}, {2098, 2099}};

// Each row ties a command to its handler and to the result id under which a failure is reported;
// that id should be the one the handler itself notifies with.
constexpr CommandRow<CStoreKeepInterface> kStoreKeepCommands[] = {
    {storekeepcmd::kGetPlanList, &OnGetPlanListReq, SDKMSG_GET_PLAN_LIST},
    {storekeepcmd::kGetMotionList, &OnGetMotionListReq, SDKMSG_GET_MOTION_LIST},
    {storekeepcmd::kGetRecvUserList, &OnGetRecverListReq, SDKMSG_GET_RECV_USER_LIST},
    {storekeepcmd::kGetPlanChannelList, &OnGetPlanChannelListReq, SDKMSG_GET_PLAN_CHANNEL_LIST},
    {storekeepcmd::kOpenPlan, &OnOpenPlanReq, SDKMSG_GET_OPEN_PLAN},
    {storekeepcmd::kClosePlan, &OnClosePlanReq, SDKMSG_GET_CLOSE_PLAN},
    {storekeepcmd::kDeletePlan, &OnDeletePlanReq, SDKMSG_GET_DELETE_PLAN},
    {storekeepcmd::kCreatePlan, &OnCreatePlanReq, SDKMSG_CREATE_PLAN},
    {storekeepcmd::kModifyPlan, &OnModifyPlanReq, SDKMSG_MODIFY_PLAN},
    {storekeepcmd::kSendAlarmInfo, &OnSendQueryAlarmReq, SDKMSG_SEND_ALARM_INFO},
    {storekeepcmd::kModifyAlarmInfo, &OnSendModifyAlarmReq, SDKMSG_MODIFY_ALARM_INFO},
};

}  // namespace

CStoreKeepInterface::CStoreKeepInterface(int sequence)
    : CGroupInterface(sequence, kStoreKeepCommandRanges, std::size(kStoreKeepCommandRanges)),
      alarmOption_(std::make_unique<AlarmPlanOption>()) {}

// Defined here, where AlarmPlanOption is a complete type, as deleting the owned helper requires.
CStoreKeepInterface::~CStoreKeepInterface() = default;

int CStoreKeepInterface::Dispatch(int command, void* param1, void* param2) {
  // The outcome reaches the receiver through the handler's notices; the returned 1 says nothing
  // about success.
  RunCommandRow(kStoreKeepCommands, command, *this, param1, param2);
  return 1;
}

int CStoreKeepInterface::FailureResultId(int command) const {
  return FailureResultIdOf(kStoreKeepCommands, command);
}
