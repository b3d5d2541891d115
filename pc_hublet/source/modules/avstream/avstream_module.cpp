/*
 * Connects the record client's and the SDK's events to the client's window. The constructor
 * registers the handlers; the task handlers here test their data, ask IsCurrentTask whether the
 * task belongs to the signed-in account, and pass it on through Relay. FollowAccount compares the
 * signed-in user with the last one seen and drops the old account's lists before they are used.
 * m_downloading links two handlers: the update handler records which tasks run, and the recycle
 * handler reads it to decide whether a channel has come free. The list operations mostly pass
 * straight through to the record client.
 */
#include "modules/avstream/avstream_module.h"

#include <apigate/gb28181_api.h>
#include <apigate/result_ids.h>

#include "hub/module_set.h"
#include "hublet/netlet_link.h"
#include "hublet/wm_hub_ids.h"
#include "modules/avstream/avstream_records.h"

// Each handler casts its untyped data pointer to the record type its event carries, so an id
// paired with another handler would have its bytes read as the wrong type. Keep the id and the
// handler together when adding an event.
CAVStream::CAVStream() {
  RegisterEvent(NET_NTF_DOWNLOAD_LIST_LOADED, &CAVStream::OnDownloadListLoadedNtf);
  RegisterEvent(NET_NTF_LOGIN_DOWNLOAD_RSP, &CAVStream::OnLoginDownloadRsp);
  RegisterEvent(NET_NTF_KEEPALIVE_FAILED, &CAVStream::OnLoginKeepAliveFailed);
  RegisterEvent(SDKMSG_QUERY_RECORD, &CAVStream::OnSdkQueryRecordRsp);
  RegisterEvent(SDKMSG_DOWNLOAD_RECORD, &CAVStream::OnSdkDownloadRecordRsp);
  RegisterEvent(NET_NTF_REDOWNLOAD_RECORD, &CAVStream::OnReDownloadRecordNtf);
  RegisterEvent(NET_NTF_QUERY_RECORD_RSP, &CAVStream::OnQueryRecordRsp);
  RegisterEvent(NET_NTF_QUERY_RECORD_NTF, &CAVStream::OnQueryRecordNtf);
  RegisterEvent(NET_NTF_QUERY_RECORD_FIN, &CAVStream::OnQueryRecordFin);
  RegisterEvent(SDKMSG_GB28181_QUERY_RECORD, &CAVStream::OnGB28181QueryRecordRsp);
  RegisterEvent(SDKMSG_GB28181_QUERY_RECORD_ITEM, &CAVStream::OnGB28181QueryRecordNtf);
  RegisterEvent(SDKMSG_GB28181_DOWNLOAD_RECORD, &CAVStream::OnGB28181DownloadRecordRsp);
  RegisterEvent(SDKMSG_GET_POS_CLOUD_DOWNLOAD, &CAVStream::OnGetPosCloudDownloadRsp);
  RegisterEvent(SDKMSG_GET_MARLISK_SIGNED_URL, &CAVStream::OnGetSignedUrlRsp);
  RegisterEvent(NET_NTF_ADD_DOWN_RECORD, &CAVStream::OnAddDownRecordNtf);
  RegisterEvent(NET_NTF_UPDATE_DOWNING_RECORD, &CAVStream::OnUpdateDowningRecordNtf);
  RegisterEvent(NET_NTF_DOWNLOAD_PROGRESS, &CAVStream::OnUrlDownloadStateNtf);
  RegisterEvent(NET_NTF_DOWNLOAD_RECORD_FIN, &CAVStream::OnDownloadRecordFinNtf);
  RegisterEvent(NET_NTF_DOWNLOAD_RECORD_COMPOSE, &CAVStream::OnDownloadRecordComposeNtf);
  RegisterEvent(NET_NTF_DUSTBIN_DOWNLOAD_RECORD, &CAVStream::OnDustbinDownloadRecordNtf);
  RegisterEvent(NET_NTF_REDUCTION_DOWN_RECORD, &CAVStream::OnReductionDownRecordNtf);
  RegisterEvent(NET_NTF_REMOVE_DOWN_RECORD, &CAVStream::OnRemoveDownRecordNtf);
  RegisterEvent(SDKMSG_DOWNFILE_ADDED, &CAVStream::OnDownFileAddedNtf);
  RegisterEvent(SDKMSG_DOWNFILE_CHANGED, &CAVStream::OnDownFileChangedNtf);
  RegisterEvent(SDKMSG_DOWNFILE_REMOVED, &CAVStream::OnDownFileRemovedNtf);
  RegisterEvent(NET_NTF_DOWNLOAD_START_RSP, &CAVStream::OnStartDownRecordRsp);
}

// The registrations point at this object's methods, so they are withdrawn before its members are
// destroyed.
CAVStream::~CAVStream() { ClearEvents(); }

// A sign-in of another account starts afresh: the last account's segments
// go, and answers to the queries it sent find nothing outstanding.
void CAVStream::FollowAccount() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->LoginIfAny() : nullptr;
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  // Id 0 stands for nobody signed in, whether the module set, the login module or the user record
  // is absent. A sign-out noticed here therefore clears the lists just as a change of account
  // does.
  const uint32_t userId = user ? static_cast<uint32_t>(user->dwUserId) : 0;
  // With the same user this costs one comparison, so callers can run it at the start of their work
  // each time.
  if (userId == m_userId) return;
  m_userId = userId;
  m_segments.clear();
  m_lastContinuation = RecordQueryParam{};
  m_listQueries = 0;
  m_clipQueries = 0;
  m_nodeAsked.clear();
  m_downloading.clear();
  m_cloudAsks = 0;
}

int CAVStream::GetDownloadRecord(const char* id, DownloadRecord* out) {
  return NetletLink().Net_GetDownloadRecord(id, out);
}

// Hands out the address of the member itself, not a copy. The address stays the same while the
// module lives, but the contents change on a change of account, so callers should not keep
// iterators or element pointers across calls.
std::vector<RecordSegment>* CAVStream::GetRecordSegmentList() {
  FollowAccount();
  return &m_segments;
}

// A custom download shows as its first piece (and the pieces downloaded).
int CAVStream::GetDownloadFileList(std::vector<DownloadRecord>* out) {
  if (!out) return -1;
  std::vector<DownloadRecord> all;
  const int result = NetletLink().Net_GetDownloadFileList(&all);
  out->clear();
  for (const DownloadRecord& task : all) {
    // Hides the later pieces of a custom download until they are finished. For example, a task
    // with nRecordKind 1, dwGroupStart 0 and dwReserved 0 is left out while it downloads and
    // appears once its state is kRecordFinished. A piece with a nonzero dwGroupStart is listed in
    // any state.
    const bool hiddenPiece = task.nRecordKind == 1 && task.dwGroupStart == 0 && task.dwReserved == 0 &&
                             task.emRecordState != kRecordFinished;
    if (!hiddenPiece) out->push_back(task);
  }
  // The list is filtered and filled whatever the record client answered, so callers judge success
  // by this result and not by the list being empty.
  return result;
}

int CAVStream::GetRecordDownloadState(const char* recordId) {
  // The call needs a record to fill, but the answer is its return value alone; the scratch record
  // is dropped. IsCurrentTask reads 0 from the same call as not listed.
  DownloadRecord scratch = FreshDownloadRecord();
  return NetletLink().Net_RecordDownloadState(recordId, &scratch);
}

int CAVStream::RemoveDownloadRecord(const char* recordId) {
  // A null id is logged as empty text because a null for %s is undefined; the record client still
  // gets the pointer as it came.
  AV_LOG(Info, "[RemoveDownloadRecord] achRecordID=%s", recordId ? recordId : "");
  return NetletLink().Net_Remove_Download_Record(recordId);
}

int CAVStream::DustbinDownloadRecord(const char* recordId) {
  AV_LOG(Info, "[DustbinDownloadRecord] achRecordID=%s", recordId ? recordId : "");
  return NetletLink().Net_Dustbin_Download_Record(recordId);
}

int CAVStream::ReductionDownloadRecord(const char* recordId) {
  AV_LOG(Info, "[ReductionDownloadRecord] achRecordID=%s", recordId ? recordId : "");
  return NetletLink().Net_Reduction_Download_Record(recordId);
}

int CAVStream::SetDownloadRecord(DownloadRecord* record) { return NetletLink().Net_Set_Download_Record(record); }

// A task the record client holds in the signed-in account's list; the
// notifications of another account's tasks are not the client's to show.
bool CAVStream::IsCurrentTask(const DownloadRecord& task) {
  // Runs first so that handlers which touch m_downloading after this check work on the set of the
  // account signed in now.
  FollowAccount();
  DownloadRecord scratch = FreshDownloadRecord();
  // TextOf stops at the end of the field, so an id that fills it without a terminator is still
  // read within bounds. An empty id is answered with false without asking the record client.
  const std::string id = avstream::TextOf(task.achRecordID);
  return !id.empty() && NetletLink().Net_RecordDownloadState(id.c_str(), &scratch) != 0;
}

int CAVStream::Relay(int msg, void* data, void* extra) { return avstream::NotifyClient(msg, data, extra); }

int CAVStream::OnDownloadListLoadedNtf(void* data, void* extra) {
  // The old account's segments go before the client hears of the new list, since it may read the
  // segment list while it handles the message.
  FollowAccount();
  return Relay(WM_HUB_DOWNLOAD_LIST_LOADED, data, extra);
}

int CAVStream::OnLoginDownloadRsp(void* data, void*) {
  const auto* response = static_cast<const NetLoginResponse*>(data);
  if (!response) return 0;
  AV_LOG(Info, "[OnLoginDownloadRsp] nErrno=%d, achDeviceSn=%s, achIP=%s, wPort=%d, achReason=%s", response->nErrno,
         avstream::TextOf(response->key.achDeviceSn).c_str(), avstream::TextOf(response->achIP).c_str(),
         response->wPort, avstream::TextOf(response->achReason).c_str());
  return 0;
}

int CAVStream::OnLoginKeepAliveFailed(void* data, void*) {
  const auto* key = static_cast<const RecordSessionKey*>(data);
  if (!key) return 0;
  AV_LOG(Info, "[OnLoginKeepAliveFailed] emType=%d, achDeviceSn=%s, dwAutoID=%d, dwChannel=%d", key->emType,
         avstream::TextOf(key->achDeviceSn).c_str(), static_cast<int>(key->dwAutoID),
         static_cast<int>(key->dwChannel));
  return 0;
}

int CAVStream::OnAddDownRecordNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task) return 0;
  // The same pieces GetDownloadFileList hides are not announced either, with no exception for
  // finished ones, as this event reports an addition.
  if (task->nRecordKind == 1 && task->dwGroupStart == 0 && task->dwReserved == 0) return 0;
  // IsCurrentTask would turn an empty id away as well, but silently; this test leaves a trace in
  // the log.
  if (task->achRecordID[0] == '\0') {
    AV_LOG(Info, "[OnAddDownRecordNtf] record id is empty");
    return 0;
  }
  if (!IsCurrentTask(*task)) return 0;
  AV_LOG(Info, "[OnAddDownRecordNtf] achRecordID=%s, achShowName=%s", task->achRecordID, task->achShowName);
  return Relay(WM_HUB_ADD_DOWN_RECORD_NTF, data, extra);
}

int CAVStream::OnUpdateDowningRecordNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  const int state = task->emRecordState;
  // A GB28181 task holds a session of its own, which is closed when the task fails, finishes or is
  // recycled. Other states, such as downloading, leave it open.
  if (avstream::IsGbTask(*task) && (state == kRecordFailed || state == kRecordFinished || state == kRecordDustbin))
    avstream::CloseGbDownloadSession(*task);
  AV_LOG(Debug, "[OnUpdateDowningRecordNtf] achRecordID=%s, emRecordState=%d, dwDownSize=%llu", task->achRecordID,
         state, static_cast<unsigned long long>(task->dwDownSize));
  const std::string id = avstream::TextOf(task->achRecordID);
  // The set mirrors the last reported state: downloading puts the id in, and any other state takes
  // it out. Inserting or erasing twice changes nothing, so repeated progress reports do no harm.
  if (state == kRecordDownloading)
    m_downloading.insert(id);
  else
    m_downloading.erase(id);
  // The send is synchronous, so the set is brought up to date first and the client hears of the
  // failure before the channel's next task is started.
  Relay(WM_HUB_UPDATE_DOWNING_RECORD_NTF, data, extra);
  // A failed task frees its channel as a finished one does.
  if (state == kRecordFailed) StartNextOfChannel(*task, false);
  return 0;
}

int CAVStream::OnUrlDownloadStateNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  return Relay(WM_HUB_URL_DOWNLOAD_STATE, data, extra);
}

int CAVStream::OnDownloadRecordComposeNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  AV_LOG(Info, "[OnDownloadRecordComposeNtf] achRecordID=%s, emRecordState=%d, achShowName=%s", task->achRecordID,
         task->emRecordState, task->achShowName);
  return Relay(WM_HUB_DOWNLOAD_RECORD_COMPOSE_NTF, data, extra);
}

int CAVStream::OnDustbinDownloadRecordNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  if (avstream::IsGbTask(*task)) avstream::CloseGbDownloadSession(*task);
  AV_LOG(Info, "[OnDustbinDownloadRecordNtf] achRecordID=%s", task->achRecordID);
  // One erase both forgets the task and tells whether it was running, as it returns 1 for an id in
  // the set and 0 otherwise. A task recycled while it waited held no channel, so nothing is
  // started in its place.
  const bool wasRunning = m_downloading.erase(avstream::TextOf(task->achRecordID)) != 0;
  Relay(WM_HUB_DUSTBIN_DOWN_RECORD_NTF, data, extra);
  if (wasRunning) StartNextOfChannel(*task, false);
  return 0;
}

int CAVStream::OnReductionDownRecordNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  if (!task || !IsCurrentTask(*task)) return 0;
  AV_LOG(Info, "[OnReductionDownRecordNtf] achRecordID=%s, emRecordState=%d", task->achRecordID,
         task->emRecordState);
  return Relay(WM_HUB_REDUCTION_DOWN_RECORD_NTF, data, extra);
}

// The removed task has left the list already.
int CAVStream::OnRemoveDownRecordNtf(void* data, void* extra) {
  const auto* task = static_cast<const DownloadRecord*>(data);
  // IsCurrentTask is not asked here: it looks the id up in the list and would turn away each
  // removal.
  if (!task) return 0;
  AV_LOG(Info, "[OnRemoveDownRecordNtf] achRecordID=%s", task->achRecordID);
  return Relay(WM_HUB_REMOVE_DOWN_RECORD_NTF, data, extra);
}

// The three file events are relayed unread, with no null test and no account check, so the client
// receives the pointers just as they came.
int CAVStream::OnDownFileAddedNtf(void* data, void* extra) { return Relay(WM_HUB_DOWN_FILE_ADDED, data, extra); }
int CAVStream::OnDownFileChangedNtf(void* data, void* extra) {
  return Relay(WM_HUB_DOWN_FILE_PROGRESS, data, extra);
}
int CAVStream::OnDownFileRemovedNtf(void* data, void* extra) { return Relay(WM_HUB_DOWN_FILE_REMOVED, data, extra); }

int CAVStream::OnStartDownRecordRsp(void* data, void*) {
  auto* result = static_cast<NetResult*>(data);
  if (!result) return 0;
  AV_LOG(Info, "[OnStartDownRecordRsp] dwErrID=%d, achReserved=%s", static_cast<int>(result->dwErrID),
         avstream::TextOf(result->achReserved).c_str());
  // A successful start sends the client nothing from here; a nonzero dwErrID is what makes it a
  // failure message. The result pointer is valid for the length of the send.
  if (result->dwErrID != 0) Relay(WM_HUB_RECORD_DOWNLOAD_FAILED, result, nullptr);
  return 0;
}
