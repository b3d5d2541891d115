#include "requests/web_interface.h"

#include <json/json.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "apigate/result_ids.h"
#include "downloads/download_task.h"
#include "requests/account/webinterface_account.h"
#include "requests/reports/webinterface_reports.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/inspection/webinterface_inspection.h"
#include "requests/stores/webinterface_stores.h"
#include "uploads/webinterface_upload.h"

namespace {

// Every command of the general family, in code order; the failure id is the
// result that tells the host a request of the command could not run.
const CWebInterface::Command kCommands[] = {
    {1914, &OnLoginReq, SDKMSG_LOGIN},
    {1915, &OnLogoutReq, SDKMSG_LOGOUT},
    {1916, &OnModifyPwdReq, SDKMSG_MODIFY_PWD},
    {1917, &OnDelayChangePwdReq, SDKMSG_MODIFY_PWD},
    {1918, &OnLoginActiveReq, SDKMSG_LOGIN_ACTIVE},
    {1919, &OnGetUserListReq, SDKMSG_GET_USER_LIST},
    {1920, &OnGetUserListExReq, SDKMSG_GET_USER_LIST_EX},
    {1921, &OnGetUserRecentCreateReq, 0},
    {1922, &OnGetUserInfoReq, SDKMSG_GET_USER_INFO},
    {1923, &OnGetUserInfoExReq, SDKMSG_GET_USER_INFO_EX},
    {1926, &OnGetStoreListReq, SDKMSG_GET_STORE_LIST},
    {1927, &OnGetStoreListExReq, SDKMSG_GET_STORE_LIST_EX},
    {1928, &OnGetAllGroupReq, SDKMSG_GET_GROUP_LIST},
    {1929, &OnGetFastGroupReq, SDKMSG_GET_FAST_GROUP_LIST},
    {1930, &OnGetDeviceTokenReq, SDKMSG_GET_DEVICE_TOKEN},
    {1931, &OnCheckDeviceLimitReq, SDKMSG_GET_DEVICE_TOKEN2},
    {1932, &OnCheckStoreLimitReq, SDKMSG_CHECK_STORE_LIMIT},
    {1933, &OnGetDeviceStatusReq, SDKMSG_GET_DEVICE_STATUS},
    {1934, &OnGetDevicesStatusReq, SDKMSG_GET_DEVICES_STATUS},
    {1935, &OnGetDeviceViewingReq, SDKMSG_GET_DEVICE_VIEWING},
    {1936, &OnGetDevicesViewingReq, SDKMSG_GET_DEVICE_VIEWING},
    {1937, &OnGetChannelListReq, SDKMSG_GET_CHANNEL_LIST},
    {1938, &OnGetFastChannelListReq, SDKMSG_GET_FAST_CHANNEL_LIST},
    {1944, &OnFeedBackReq, SDKMSG_ADD_FEED_BACK},
    {1945, &OnCheckUpgradeReq, SDKMSG_CHECK_UPGRADE},
    {1975, &OnGetExamTemplateAllReq, SDKMSG_GET_EXAM_TEMPLATE_ALL},
    {1976, &OnGetExamTemplateDetailsReq, SDKMSG_GET_EXAM_TEMPLATE_DETAILS},
    {1978, &OnGetExamTemplateReq, SDKMSG_GET_EXAM_TEMPLATE},
    {1979, &OnCreateStoreExamReq, SDKMSG_CREATE_STORE_EXAM},
    {1983, &OnSendExamAuditReq, SDKMSG_CREATE_STORE_EXAM2},
    {1984, &OnGetStoreExamCreatorList, SDKMSG_GET_EXAM_CREATOR_LIST},
    {1985, &OnGetAdminList, SDKMSG_GET_ADMIN_LIST},
    {1986, &OnGetStoreExamAuditorList, SDKMSG_GET_EXAM_ADUITOR_LIST},
    {1987, &OnGetStoreExamCount, SDKMSG_GET_STORE_EXAM_COUNT},
    {1988, &OnDeleteStoreExam, SDKMSG_DELETE_STORE_EXAM},
    {1989, &OnGetStoreExamPage, SDKMSG_GET_STORE_EXAM_PAGE},
    {1990, &OnGetStoreExamPage2, SDKMSG_GET_STORE_EXAM_PAGE2},
    {1991, &OnGetStoreExamDetails, SDKMSG_GET_EXAM_DETAILS},
    {1992, &OnGetStoreExamDetails2, SDKMSG_GET_EXAM_DETAILS_2},
    {1993, &OnGetExamTaskListReq, SDKMSG_GET_EXAM_TASK_LIST},
    {1994, &OnGetExamTaskReq, SDKMSG_GET_EXAM_TASK},
    {1995, &OnGetExamTaskDetailsReq, SDKMSG_GET_EXAM_TASK_DETAILS},
    {1997, &OnQueryRecordReq, SDKMSG_QUERY_RECORD},
    {1998, &OnDownloadRecordReq, SDKMSG_DOWNLOAD_RECORD},
    {2005, &OnGetDevDotListReq, SDKMSG_GET_DEV_DOT_LIST},
    {2006, &OnSnapShotUploadReq, SDKMSG_SNAP_SHOT_UPLOAD},
    {2007, &OnSetDevDotReq, SDKMSG_SET_DEV_DOT},
    {2008, &OnDelDevDotReq, SDKMSG_DEL_DEV_DOT},
    {2009, &OnTurnDevDotReq, SDKMSG_TURN_DEV_DOT},
    {2010, &OnSetDevDotWatcherReq, SDKMSG_SET_DEV_DOT_WATCHER},
    {2011, &OnGetDevDotWatcherReq, SDKMSG_GET_DEV_DOT_WATCHER},
    {2012, &OnGetDevDotNameListReq, 0},
    {2013, &OnAddDevDotNameReq, 0},
    {2063, &OnPlayerControlReq, SDKMSG_PLAYER_CONTROL},
    {2066, &OnReportAct, 0},
    {2067, &OnReportAct_Quellin, 0},
    {2068, &OnGetCloudStorageListReq, SDKMSG_GET_CLOUD_STORAGE_CONTENT},
    {2069, &OnGetCloudStorageReq, SDKMSG_GET_CLOUD_STORAGE},
    {2070, &OnGetPosCloudDownload, SDKMSG_GET_POS_CLOUD_DOWNLOAD},
    {2071, &OnGetSignedUrlByMarlisk, SDKMSG_GET_MARLISK_SIGNED_URL},
    {2072, &OnBatchMarlisSignedUrl, SDKMSG_BATCH_MARLISK_SIGNED_URL},
    {2080, &OnRegisterUserReq, SDKMSG_GET_REGISTER},
    {2081, &OnGetRegisterCodeReq, SDKMSG_GET_REGISTER_CODE},
    {2082, &OnRegisterVerifyCodeReq, SDKMSG_SEND_VERIFY_CODE},
    {2083, &OnRegisterModifyPwdReq, SDKMSG_SEND_MODIFY_PWD},
    {2100, &OnGetServerTimerReq, SDKMSG_GET_SERVER_TIMER_REQUEST},
    {2101, &OnGetUserDeviceAuthReq, SDKMSG_GET_USER_DEVICE_AUTH_REQUEST},
    {2157, &OnGetProjectAngle, SDKMSG_GET_PROJECT_ANGLE},
    {2158, &OnReportLogOperation, 0},
    {2159, &OnGetBusConfigDetail, SDKMSG_GET_BUS_CONFIG_DETAIL},
    {2160, &OnGetControlUserStatus, SDKMSG_GET_CONTROL_USER_STATUS},
    {2161, &OnGetControlUserStatus2, SDKMSG_GET_CONTROL_USER_STATUS},
    {2162, &OnCheckStoreWidget, SDKMSG_CHECK_STORE_WIDGET},
    {2163, &OnGetFaceCheckConfigReq, SDKMSG_GET_FACE_CHECK_CONFIG},
    {2164, &OnGetFaceIpdReq, SDKMSG_GET_FACE_IPD},
    {2165, &OnSetFaceIpdReq, SDKMSG_SET_FACE_IPD},
    {2166, &OnGetFaceSnappicListReq, SDKMSG_GET_FACE_SNAPPIC_LIST},
    {2167, &OnGetFacePupillaryDistanceReq, SDKMSG_GET_PUPILLARY_DISTANCE},
    {2168, &OnGetUserConfigReq, SDKMSG_GET_USER_CONFIG},
    {2169, &OnSetUserConfigReq, SDKMSG_SET_USER_CONFIG},
    // Its answer carries the item, not a result: a refused request has none.
    {2170, &OnUploadYunFileReq, 0},
    {2173, &OnStartDownFileReq, 0},
    {2177, &OnCheckTaskState, SDKMSG_CHECK_TASK_STATE},
    {2178, &OnCheckStoresHaveReport, 0},
    {2179, &OnRequestStoreReportDetailReq, 0},
    {2180, &OnRequestStoreDetail, SDKMSG_GET_STORES_DETAIL},
    {2181, &OnRequestUpdatePopupList, 0},
    {2182, &OnRequestStoreTagList, 0},
    {2183, &OnRequestStoreListFromTag, 0},
};

std::string LeadingText(const Json::Value& value) { return value.asString().substr(0, 63); }

}  // namespace

const CWebInterface::Command* CWebInterface::FindCommand(int code) { return FindCommandRow(kCommands, code); }

int CWebInterface::Dispatch(int command, void* param1, void* param2) {
  return RunCommandRow(kCommands, command, *this, param1, param2) ? 1 : 0;
}

int CWebInterface::FailureResultId(int command) const { return FailureResultIdOf(kCommands, command); }

lMutex& CWebInterface::ChannelListLock() {
  static lMutex lock;
  return lock;
}

int32_t CWebInterface::JsonToInt(Json::Value value) {
  try {
    if (value.isString()) return static_cast<int32_t>(std::atoi(LeadingText(value).c_str()));
    return value.asInt();
  } catch (const Json::Exception&) {
    return 0;
  }
}

int64_t CWebInterface::JsonToInt64(Json::Value value) {
  try {
    if (value.isString()) return static_cast<int64_t>(std::atoll(LeadingText(value).c_str()));
    const double number = value.asDouble();
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
    return static_cast<int64_t>(std::trunc(number));
  } catch (const Json::Exception&) {
    return 0;
  }
}
