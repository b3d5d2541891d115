// netlet's exports: each forwards to the server manager.
#include <string>

#include "net_text.h"
#include "netlet/netlet.h"
#include "server/server_manager.h"
#include "server/server_proc.h"

using netlet::CServerManager;

namespace {

// Building a std::string from a null pointer is undefined, so a null id becomes an empty one
// before it reaches the list.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

int Net_SetNotify(NetNotifyProc callback) {
  CServerManager::Instance().SetNotify(callback);
  return 0;
}

bool Net_SetUserDirPath(const char* folder, bool watermark) {
  CServerManager& manager = CServerManager::Instance();
  // A null folder leaves the list alone but still sets the watermark. UseFolder has released the
  // list's lock by the time the notification is sent.
  if (folder && manager.List().UseFolder(folder)) manager.Notify(NET_NTF_DOWNLOAD_LIST_LOADED, nullptr, nullptr, 0, 0);
  manager.SetWatermark(watermark);
  return watermark;
}

int Net_Query_Record(NetServerParam* server, RecordQueryParam* query) {
  if (!server || !query) return -1;
  auto session = CServerManager::Instance().AddServer(*server);
  if (!session) return -1;
  // A result of 0 says only that the query was handed to the session; the answer comes through
  // notifications.
  session->QueryRecord(*query);
  return 0;
}

int Net_GetDownloadRecord(const char* id, DownloadRecord* out) {
  if (!out) return 0;
  return CServerManager::Instance().List().FindById(Text(id), out) ? 1 : 0;
}

int Net_GetDownloadFileList(std::vector<DownloadRecord>* list) {
  if (!list) return -1;
  *list = CServerManager::Instance().List().Copy();
  return 0;
}

int Net_RecordDownloadState(const char* id, DownloadRecord* out) {
  DownloadRecord found{};
  const int state = CServerManager::Instance().List().StateOf(Text(id), &found);
  // The caller's record is written only for a state other than 0, so a listed record in state 0
  // looks the same as an unknown id.
  if (state != 0 && out) *out = found;
  return state;
}

int Net_Start_Download_Record(DownloadRecord* record, bool force, NetServerParam* server) {
  if (!record || !server) return -1;
  CServerManager& manager = CServerManager::Instance();
  // The record is listed before a session is sought. If AddServer gives none, the call returns -1
  // and the record stays in the list, where Net_Fail_Download_Record can mark it failed if it is
  // waiting.
  manager.List().SetWaiting(*record);
  auto session = manager.AddServer(*server);
  if (!session) return -1;
  manager.PauseOtherQueryKinds(server->key);
  return session->StartDownload(*record, force);
}

int Net_Add_Download_Record(DownloadRecord* record) {
  if (!record) return -1;
  CServerManager::Instance().List().SetWaiting(*record);
  return 0;
}

int Init_Custom_Download_Record(DownloadRecord* record) { return record ? Net_Add_Download_Record(record) : 0; }

int Net_Set_Download_Record(DownloadRecord* record) {
  if (!record) return -1;
  // False selects the video half: overlay width, overlay height and device type. Audio fields in
  // the passed record are ignored.
  CServerManager::Instance().List().SetParam(*record, false);
  return 0;
}

int Net_Pause_Download_Record(const char* id, bool force) {
  DownloadRecord record = FreshDownloadRecord();
  const int state = CServerManager::Instance().List().StateOf(Text(id), &record);
  // Without force only a downloading record can be paused. Force skips this check, but a session
  // for the record's key is still needed.
  if (state != kRecordDownloading && !force) return -1;
  auto session = CServerManager::Instance().Registry().FindServer(record.key);
  if (!session) return -1;
  session->SetWaiting(record, force);
  return 0;
}

int Net_Start_Compose_Record(DownloadRecord* record) {
  if (!record) return -1;
  return CServerManager::Instance().StartComposeRecord(*record);
}

int Net_Remove_Download_Record(const char* id) {
  CServerManager::Instance().List().Remove(Text(id));
  return 0;
}

int Net_Dustbin_Download_Record(const char* id) {
  DownloadRecord record = FreshDownloadRecord();
  CServerManager& manager = CServerManager::Instance();
  if (manager.List().StateOf(Text(id), &record) == kRecordDustbin) return -1;
  // A session found for the record's key is given the move to the dustbin. Otherwise the list does
  // it directly, and there the text may also be a group name, which StateOf does not match.
  if (auto session = manager.Registry().FindServer(record.key)) {
    session->SetDustbin(record);
  } else {
    manager.List().SetDustbin(Text(id));
  }
  return 0;
}

int Net_Reduction_Download_Record(const char* id) { return CServerManager::Instance().List().Restore(Text(id)); }

int Net_Fail_Download_Record(const char* id) {
  return CServerManager::Instance().List().FailWaiting(Text(id)) ? 0 : -1;
}

int Net_Login_Msg_Server(NetServerParam* server) {
  if (!server) return -1;
  auto session = CServerManager::Instance().AddServer(*server);
  if (!session) return -1;
  session->LoginMsgServer(netlet::ParseIPv4(netlet::FieldText(server->achIP).c_str()), server->wPort);
  return 0;
}

int Net_Free() {
  CServerManager::Instance().FreeServer();
  return 0;
}

}  // extern "C"
