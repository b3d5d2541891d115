/*
 * Routes the requests of the general family to free handler functions and turns numbers in service
 * answers into integers. A command code is looked up in one constant table, whose row names the
 * handler, the result id for a request that could not run and, in one row, a function for the
 * extra value of that result. Dispatch, FailureResultId, FailureExtra and FindCommand all read
 * this table, so they agree on which codes exist. The number readers keep no state; the
 * channel-list lock is the one changeable object held here.
 */
#include "requests/web_interface.h"

#include <json/json.h>
#include <vexor/base/json_number.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "apigate/result_ids.h"
#include "core/request_codes.h"
#include "downloads/download_task.h"
#include "requests/account/webinterface_account.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/reports/webinterface_reports.h"
#include "requests/stores/webinterface_stores.h"
#include "uploads/webinterface_upload.h"

namespace {

// Every command of the general family, in code order; the failure id is the
// result that tells the host a request of the command could not run.
const CWebInterface::Command kCommands[] = {
    {generalcmd::kLogin, &OnLoginReq, SDKMSG_LOGIN},
    {generalcmd::kLogout, &OnLogoutReq, SDKMSG_LOGOUT},
    {generalcmd::kModifyPwd, &OnModifyPwdReq, SDKMSG_MODIFY_PWD},
    {generalcmd::kDelayChangePwd, &OnDelayChangePwdReq, SDKMSG_MODIFY_PWD},
    {generalcmd::kLoginActive, &OnLoginActiveReq, SDKMSG_LOGIN_ACTIVE},
    {generalcmd::kGetUserList, &OnGetUserListReq, SDKMSG_GET_USER_LIST},
    {generalcmd::kGetUserListEx, &OnGetUserListExReq, SDKMSG_GET_USER_LIST_EX},
    {generalcmd::kGetUserRecentCreate, &OnGetUserRecentCreateReq, 0},
    {generalcmd::kGetUserInfo, &OnGetUserInfoReq, SDKMSG_GET_USER_INFO},
    {generalcmd::kGetUserInfoEx, &OnGetUserInfoExReq, SDKMSG_GET_USER_INFO_EX},
    {generalcmd::kGetStoreList, &OnGetStoreListReq, SDKMSG_GET_STORE_LIST},
    {generalcmd::kGetStoreListEx, &OnGetStoreListExReq, SDKMSG_GET_STORE_LIST_EX},
    {generalcmd::kGetAllGroup, &OnGetAllGroupReq, SDKMSG_GET_GROUP_LIST},
    {generalcmd::kGetFastGroup, &OnGetFastGroupReq, SDKMSG_GET_FAST_GROUP_LIST},
    {generalcmd::kGetDeviceToken, &OnGetDeviceTokenReq, SDKMSG_GET_DEVICE_TOKEN},
    {generalcmd::kCheckDeviceLimit, &OnCheckDeviceLimitReq, SDKMSG_GET_DEVICE_TOKEN2},
    {generalcmd::kCheckStoreLimit, &OnCheckStoreLimitReq, SDKMSG_CHECK_STORE_LIMIT},
    {generalcmd::kGetDeviceStatus, &OnGetDeviceStatusReq, SDKMSG_GET_DEVICE_STATUS},
    {generalcmd::kGetDevicesStatus, &OnGetDevicesStatusReq, SDKMSG_GET_DEVICES_STATUS},
    {generalcmd::kGetDeviceViewing, &OnGetDeviceViewingReq, SDKMSG_GET_DEVICE_VIEWING, &DeviceViewingFailureExtra},
    {generalcmd::kGetDevicesViewing, &OnGetDevicesViewingReq, SDKMSG_GET_DEVICE_VIEWING},
    {generalcmd::kGetChannelList, &OnGetChannelListReq, SDKMSG_GET_CHANNEL_LIST},
    {generalcmd::kGetFastChannelList, &OnGetFastChannelListReq, SDKMSG_GET_FAST_CHANNEL_LIST},
    {generalcmd::kFeedBack, &OnFeedBackReq, SDKMSG_ADD_FEED_BACK},
    {generalcmd::kCheckUpgrade, &OnCheckUpgradeReq, SDKMSG_CHECK_UPGRADE},
    {generalcmd::kGetExamTemplateAll, &OnGetExamTemplateAllReq, SDKMSG_GET_EXAM_TEMPLATE_ALL},
    {generalcmd::kGetExamTemplateDetails, &OnGetExamTemplateDetailsReq, SDKMSG_GET_EXAM_TEMPLATE_DETAILS},
    {generalcmd::kGetExamTemplate, &OnGetExamTemplateReq, SDKMSG_GET_EXAM_TEMPLATE},
    {generalcmd::kCreateStoreExam, &OnCreateStoreExamReq, SDKMSG_CREATE_STORE_EXAM},
    {generalcmd::kSendExamAudit, &OnSendExamAuditReq, SDKMSG_CREATE_STORE_EXAM2},
    {generalcmd::kGetStoreExamCreatorList, &OnGetStoreExamCreatorList, SDKMSG_GET_EXAM_CREATOR_LIST},
    {generalcmd::kGetAdminList, &OnGetAdminList, SDKMSG_GET_ADMIN_LIST},
    {generalcmd::kGetStoreExamAuditorList, &OnGetStoreExamAuditorList, SDKMSG_GET_EXAM_ADUITOR_LIST},
    {generalcmd::kGetStoreExamCount, &OnGetStoreExamCount, SDKMSG_GET_STORE_EXAM_COUNT},
    {generalcmd::kDeleteStoreExam, &OnDeleteStoreExam, SDKMSG_DELETE_STORE_EXAM},
    {generalcmd::kGetStoreExamPage, &OnGetStoreExamPage, SDKMSG_GET_STORE_EXAM_PAGE},
    {generalcmd::kGetStoreExamPage2, &OnGetStoreExamPage2, SDKMSG_GET_STORE_EXAM_PAGE2},
    {generalcmd::kGetStoreExamDetails, &OnGetStoreExamDetails, SDKMSG_GET_EXAM_DETAILS},
    {generalcmd::kGetStoreExamDetails2, &OnGetStoreExamDetails2, SDKMSG_GET_EXAM_DETAILS_2},
    {generalcmd::kGetExamTaskList, &OnGetExamTaskListReq, SDKMSG_GET_EXAM_TASK_LIST},
    {generalcmd::kGetExamTask, &OnGetExamTaskReq, SDKMSG_GET_EXAM_TASK},
    {generalcmd::kGetExamTaskDetails, &OnGetExamTaskDetailsReq, SDKMSG_GET_EXAM_TASK_DETAILS},
    {generalcmd::kQueryRecord, &OnQueryRecordReq, SDKMSG_QUERY_RECORD},
    {generalcmd::kDownloadRecord, &OnDownloadRecordReq, SDKMSG_DOWNLOAD_RECORD},
    {generalcmd::kGetDevDotList, &OnGetDevDotListReq, SDKMSG_GET_DEV_DOT_LIST},
    {generalcmd::kSnapShotUpload, &OnSnapShotUploadReq, SDKMSG_SNAP_SHOT_UPLOAD},
    {generalcmd::kSetDevDot, &OnSetDevDotReq, SDKMSG_SET_DEV_DOT},
    {generalcmd::kDelDevDot, &OnDelDevDotReq, SDKMSG_DEL_DEV_DOT},
    {generalcmd::kTurnDevDot, &OnTurnDevDotReq, SDKMSG_TURN_DEV_DOT},
    {generalcmd::kSetDevDotWatcher, &OnSetDevDotWatcherReq, SDKMSG_SET_DEV_DOT_WATCHER},
    {generalcmd::kGetDevDotWatcher, &OnGetDevDotWatcherReq, SDKMSG_GET_DEV_DOT_WATCHER},
    {generalcmd::kGetDevDotNameList, &OnGetDevDotNameListReq, 0},
    {generalcmd::kAddDevDotName, &OnAddDevDotNameReq, 0},
    {generalcmd::kPlayerControl, &OnPlayerControlReq, SDKMSG_PLAYER_CONTROL},
    {generalcmd::kReportAct, &OnReportAct, 0},
    {generalcmd::kReportActQuellin, &OnReportAct_Quellin, 0},
    {generalcmd::kGetCloudStorageList, &OnGetCloudStorageListReq, SDKMSG_GET_CLOUD_STORAGE_CONTENT},
    {generalcmd::kGetCloudStorage, &OnGetCloudStorageReq, SDKMSG_GET_CLOUD_STORAGE},
    {generalcmd::kGetPosCloudDownload, &OnGetPosCloudDownload, SDKMSG_GET_POS_CLOUD_DOWNLOAD},
    {generalcmd::kGetSignedUrlByMarlisk, &OnGetSignedUrlByMarlisk, SDKMSG_GET_MARLISK_SIGNED_URL},
    {generalcmd::kBatchMarlisSignedUrl, &OnBatchMarlisSignedUrl, SDKMSG_BATCH_MARLISK_SIGNED_URL},
    {generalcmd::kRegisterUser, &OnRegisterUserReq, SDKMSG_GET_REGISTER},
    {generalcmd::kGetRegisterCode, &OnGetRegisterCodeReq, SDKMSG_GET_REGISTER_CODE},
    {generalcmd::kRegisterVerifyCode, &OnRegisterVerifyCodeReq, SDKMSG_SEND_VERIFY_CODE},
    {generalcmd::kRegisterModifyPwd, &OnRegisterModifyPwdReq, SDKMSG_SEND_MODIFY_PWD},
    {generalcmd::kGetServerTimer, &OnGetServerTimerReq, SDKMSG_GET_SERVER_TIMER_REQUEST},
    {generalcmd::kGetUserDeviceAuth, &OnGetUserDeviceAuthReq, SDKMSG_GET_USER_DEVICE_AUTH_REQUEST},
    {generalcmd::kGetProjectAngle, &OnGetProjectAngle, SDKMSG_GET_PROJECT_ANGLE},
    {generalcmd::kReportLogOperation, &OnReportLogOperation, 0},
    {generalcmd::kGetBusConfigDetail, &OnGetBusConfigDetail, SDKMSG_GET_BUS_CONFIG_DETAIL},
    {generalcmd::kGetControlUserStatus, &OnGetControlUserStatus, SDKMSG_GET_CONTROL_USER_STATUS},
    {generalcmd::kGetControlUserStatus2, &OnGetControlUserStatus2, SDKMSG_GET_CONTROL_USER_STATUS},
    {generalcmd::kCheckStoreWidget, &OnCheckStoreWidget, SDKMSG_CHECK_STORE_WIDGET},
    {generalcmd::kGetFaceCheckConfig, &OnGetFaceCheckConfigReq, SDKMSG_GET_FACE_CHECK_CONFIG},
    {generalcmd::kGetFaceIpd, &OnGetFaceIpdReq, SDKMSG_GET_FACE_IPD},
    {generalcmd::kSetFaceIpd, &OnSetFaceIpdReq, SDKMSG_SET_FACE_IPD},
    {generalcmd::kGetFaceSnappicList, &OnGetFaceSnappicListReq, SDKMSG_GET_FACE_SNAPPIC_LIST},
    {generalcmd::kGetFacePupillaryDistance, &OnGetFacePupillaryDistanceReq, SDKMSG_GET_PUPILLARY_DISTANCE},
    {generalcmd::kGetUserConfig, &OnGetUserConfigReq, SDKMSG_GET_USER_CONFIG},
    {generalcmd::kSetUserConfig, &OnSetUserConfigReq, SDKMSG_SET_USER_CONFIG},
    // Its answer carries the item, not a result: a refused request has none.
    {generalcmd::kUploadYunFile, &OnUploadYunFileReq, 0},
    {generalcmd::kStartDownFile, &OnStartDownFileReq, 0},
    {generalcmd::kCheckTaskState, &OnCheckTaskState, SDKMSG_CHECK_TASK_STATE},
    // Their notices carry a store id, not a result: a refused request has none.
    {generalcmd::kCheckStoresHaveReport, &OnCheckStoresHaveReport, 0},
    {generalcmd::kRequestStoreReportDetail, &OnRequestStoreReportDetailReq, 0},
    {generalcmd::kRequestStoreDetail, &OnRequestStoreDetail, SDKMSG_GET_STORES_DETAIL},
    {generalcmd::kRequestUpdatePopupList, &OnRequestUpdatePopupList, 0},
    {generalcmd::kRequestStoreTagList, &OnRequestStoreTagList, 0},
    {generalcmd::kRequestStoreListFromTag, &OnRequestStoreListFromTag, 0},
};

// Shorter texts pass whole, as substr stops at the end of the string. Callers check isString
// first, so asString has no conversion to do here.
std::string LeadingText(const Json::Value& value) { return value.asString().substr(0, 63); }

}  // namespace

// The row belongs to a constant table with static lifetime, so the pointer stays valid and the
// caller must not free it. Check it for null before use, since an unknown code has no row.
const CWebInterface::Command* CWebInterface::FindCommand(int code) { return FindCommandRow(kCommands, code); }

int CWebInterface::Dispatch(int command, void* param1, void* param2) {
  // The 1 says that a handler was called, not that its request succeeded: handlers return void and
  // report their outcome through Notify. A caller that gets 0 can expect no notice from a handler,
  // as none has run.
  return RunCommandRow(kCommands, command, *this, param1, param2) ? 1 : 0;
}

// A row with 0 here has no failure result, as with kStartDownFile. An id may also serve several
// commands: kModifyPwd and kDelayChangePwd both use SDKMSG_MODIFY_PWD, so the id alone does not
// tell the host which of the two could not run.
int CWebInterface::FailureResultId(int command) const { return FailureResultIdOf(kCommands, command); }

int32_t CWebInterface::FailureExtra(int command, void* param1, void* param2) const {
  // Takes the same parameter blocks as the handler, because the extra value is read from the
  // request itself. Of the rows above, kGetDeviceViewing alone names such a function, which
  // supplies the device id that its answer carries in nExtra.
  return FailureExtraOf(kCommands, command, param1, param2);
}

lMutex& CWebInterface::ChannelListLock() {
  // Built on the first call, and C++ makes that safe when several threads arrive at once. All
  // callers get the same object, which is what makes their requests wait for each other; this
  // function does not lock it, so the caller must.
  static lMutex lock;
  return lock;
}

int32_t CWebInterface::JsonToInt(Json::Value value) {
  try {
    // atoi skips leading blanks and stops at the first character that is not a digit, so "42abc"
    // gives 42, "12.9" gives 12, and "abc" or an empty text gives 0. A 0 therefore does not prove
    // that the service sent a number.
    if (value.isString()) return static_cast<int32_t>(std::atoi(LeadingText(value).c_str()));
    // A null value reads as 0.0 and a bool as 0.0 or 1.0. JsonNumberAs may come back without a
    // value, and that too becomes 0.
    return vexbase::JsonNumberAs<int32_t>(value.asDouble()).value_or(0);
  } catch (const Json::Exception&) {
    // asDouble throws for an array or object. Catching it here lets an answer parser read a
    // mistyped member as 0 instead of losing the rest of the answer.
    return 0;
  }
}

// Works like JsonToInt but keeps 64 bits, so the text "5000000000" comes through whole. TextNumber
// builds on it and then cuts the value to 32 bits itself.
int64_t CWebInterface::JsonToInt64(Json::Value value) {
  try {
    if (value.isString()) return static_cast<int64_t>(std::atoll(LeadingText(value).c_str()));
    // Must come before the double path, since a double holds whole numbers exactly only up to
    // 2^53: 9007199254740993 would come back as 9007199254740992. What passes on to the next line
    // is mainly fractions and numbers beyond the signed 64-bit range.
    if (value.isInt64()) return value.asInt64();
    return vexbase::JsonNumberAs<int64_t>(value.asDouble()).value_or(0);
  } catch (const Json::Exception&) {
    // Reached for arrays and objects, as in JsonToInt.
    return 0;
  }
}
