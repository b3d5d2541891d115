// Store events, usage statistics, widgets, signed URLs and the remaining
// requests of the player module, with the answers it handles itself: the
// pushed server messages (alarm sounds), the business configuration
// (watermark) and the task state.
#include <apigate/apigate.h>
#include <apigate/event_records.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <apigate/store_records.h>
#include <netlet/netlet.h>
#include <vexor/base/text.h>

#include <string>
#include <vector>

#include "activity/act_report.h"
#include "hub/folders.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_answer_result.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// The pushed messages that ring: kind 2, by sub-type.
constexpr int32_t kRingingPushKind = 2;
// Each row ties one push sub-type to one worker command. PushSoundCommand returns 0 when no row
// fits, so a row's command must not be 0, or its push would stay silent.
struct PushSoundRow {
  int32_t subType;
  int command;
};
constexpr PushSoundRow kPushSounds[] = {
    {21, 2},  // human alarm
    {23, 3},  // blacklisted face
    {18, 4},  // face of the shop's list
    {8, 5},   // detachment
};
constexpr char kWatermarkFile[] = "watermark.png";
constexpr int kNetletUserFolderFlag = 1;

}  // namespace

// Adds the three groups of handlers through RegisterEvent. An answer handler added to one of the
// groups is reached without a change here.
void CQzSdk::RegisterRequestHandlers() {
  RegisterPresetHandlers();
  RegisterExamHandlers();
  RegisterEventHandlers();
}

void CQzSdk::RegisterEventHandlers() {
  RegisterEvent(SDKMSG_CREATE_STORE_EVENT, &CQzSdk::ForwardTo<WM_HUB_CREATE_STORE_EVENT_RSP>);
  RegisterEvent(SDKMSG_CREATE_STORE_EVENT2, &CQzSdk::ForwardTo<WM_HUB_CREATE_STORE_EVENT_FIN>);
  RegisterEvent(SDKMSG_CHECK_TASK_STATE, &CQzSdk::ForwardTo<WM_HUB_CHECK_TASK_STATE_RSP>);
  RegisterEvent(NET_NTF_PUSH_MESSAGE, &CQzSdk::OnServerMsgPushNtf);
  RegisterEvent(SDKMSG_GET_BUS_CONFIG_DETAIL, &CQzSdk::OnBusConfigDetailRsp);
  RegisterEvent(SDKMSG_BATCH_MARLISK_SIGNED_URL, &CQzSdk::OnBatchSignedUrlRsp);
}

// The answer carries a window value in nExtra, which goes on to the client as the lParam in place
// of the usual extra record. With no result the value is 0, and the client is still told.
int CQzSdk::OnBatchSignedUrlRsp(void* data, void*) {
  const auto* result = static_cast<const SdkResult*>(data);
  LogAnswerFailure("[OnBatchSignedUrlRsp]", data);
  const intptr_t window = result ? result->nExtra : 0;
  TellClient(WM_HUB_BATCH_SIGNED_URL_RSP, data, reinterpret_cast<const void*>(window));
  return 0;
}

// The untyped half of ForwardTo: the hub message number goes into the log tag, since many events
// share this path. A failed answer is logged and still forwarded, so the client has to check the
// result itself.
void CQzSdk::ForwardAnswer(UINT message, void* data, void* extra) {
  const std::string tag = "[ForwardTo " + std::to_string(message) + "]";
  LogAnswerFailure(tag.c_str(), data);
  TellClient(message, data, extra);
}

void CQzSdk::BindCachesToAccount(const std::string& account) { registry_->Exams().BindAccount(account); }

int CQzSdk::CreateStoreEvent(const SdkStoreEventInfo* event) { return Sdk_Create_Store_Event(event); }

int CQzSdk::CreateReportEvent(const SdkReportEventInfo* event) { return Sdk_Create_Report_Event(event); }

int CQzSdk::GetEventList(const char* type, int count, int page, const char* startTime, const char* endTime,
                         int propertyId, int storeId) {
  return Sdk_Get_Event_List(type, count, page, startTime, endTime, propertyId, storeId);
}

int CQzSdk::UploadStatistics(const std::string& url, const std::string& body, const std::string& header) {
  return Sdk_Upload_Statistics(url, body, header);
}

int CQzSdk::CheckStoreWidget(const SdkStoreWidgetParam* param) { return Sdk_Check_Store_Widget(param); }

// A non-zero request sends the list with the value; zero asks for the signed list with
// Get_SignedUrl_List and leaves the value unused. The return is 0 on each path, a null list
// included, so it tells the caller nothing about success.
int CQzSdk::BatchSignedUrl(std::vector<std::string>* urls, uint8_t request, int value) {
  if (!urls) return 0;
  if (request != 0) {
    Sdk_Batch_Marlisk_SignedUrl(urls, value);
  } else {
    Get_SignedUrl_List(urls);
  }
  return 0;
}

// The service's tour-group state request takes no value.
int CQzSdk::GetPollGroupState(int) { return Sdk_Get_PollGroup_State(); }

int CQzSdk::CheckPollGroupState(int groupId) { return Sdk_CheckPollGroupState(groupId); }

void CQzSdk::ReportActEx(bool minimised) { CActReport::GetInstance()->AddActReportEx(minimised); }

uint8_t CQzSdk::GetStoresDetail(int value) { return Sdk_Get_Stores_Detail(value); }

// Scans the table for the sub-type: 21 gives command 2 and 8 gives 5, while an unlisted 5 gives 0,
// which OnServerMsgPushNtf takes as no sound.
int CQzSdk::PushSoundCommand(int32_t subType) {
  for (const PushSoundRow& row : kPushSounds) {
    if (row.subType == subType) return row.command;
  }
  return 0;
}

int CQzSdk::OnServerMsgPushNtf(void* data, void* extra) {
  const auto* result = static_cast<const NetResult*>(data);
  if (!result) return 0;
  const NetResult header = *result;
  QZSDK_LOG(Info, "[OnServerMsgPushNtf] dwErrID=%d, achReserved=%s", static_cast<int>(header.dwErrID),
            vexbase::FieldText(header.achReserved).c_str());
  // The message record is read only after a result without error, and only if there is one: a null
  // extra would otherwise be dereferenced just below.
  if (header.dwErrID != 0 || !extra) return 0;
  const auto& message = *static_cast<const PushMessage*>(extra);
  if (message.nKind != kRingingPushKind) return 0;
  // The sound is handed on as a worker command, not played in this handler. A push of kind 2 with
  // sub-type 18 posts command 4; the same sub-type under another kind has already left above.
  if (const int command = PushSoundCommand(message.nSubType)) PostWorkerCommand(command);
  return 0;
}

// A business configuration with the watermark on gives every new player
// the account's watermark picture.
int CQzSdk::OnBusConfigDetailRsp(void* data, void* extra) {
  const auto* config = static_cast<const SdkBusConfigInfo*>(extra);
  // Three things must hold before the picture is set: a configuration came, its watermark flag is
  // on, and the native player exists. Otherwise the current path is left as it is, also when the
  // flag is off.
  if (config && config->nIsWatermark != 0 && native_) {
    const std::string userFolder = GetUserFolder();
    // Folder and file name are joined without a separator, so the user folder has to end with one
    // for the path to point inside it.
    native_->setWaterMarkPath((userFolder + kWatermarkFile).c_str());
    NetletLink().Net_SetUserDirPath(userFolder.c_str(), kNetletUserFolderFlag);
  }
  // The client gets the answer whether or not a watermark was set, and only after the path is in
  // place.
  ForwardAnswer(WM_HUB_BUS_CONFIG_DETAIL_RSP, data, extra);
  return 0;
}
