/*
 * Ties the client's calls, the download list and the socket engine to the sessions. Requests find
 * or create a session in the registry, socket events are passed on by server key, and list changes
 * and session results leave through the one notify callback. Sessions run on their own threads, so
 * the callback may be called from several of them.
 */
#include "server_manager.h"

#include <corekit/log_file.h>

#include "net_text.h"
#include "server_proc.h"
#include "tcp_client_engine.h"

namespace netlet {

CServerManager& CServerManager::Instance() {
  // Allocated and not deleted, so no destructor runs at process exit under a thread that still
  // uses the manager.
  static CServerManager* manager = new CServerManager();
  return *manager;
}

CServerManager::CServerManager()
    : list_([this](int id, const DownloadRecord* record) { Notify(id, record, nullptr, sizeof *record, 0); }) {
  CTCPClientSocketEngine::Instance().SetReceiver(this);
}

void CServerManager::Notify(int id, const void* data, const void* extra, int dataSize, int extraSize) {
  // Loaded once into a local, so a SetNotify(nullptr) from another thread cannot fall between the
  // test and the call.
  if (NetNotifyProc callback = callback_.load()) {
    callback(id, const_cast<void*>(data), const_cast<void*>(extra), dataSize, extraSize);
  }
}

int32_t CServerManager::NextSerial() {
  CNetAutoLock guard(serialLock_);
  // Counted as unsigned because signed overflow is undefined: after 2147483647 comes -2147483648.
  serial_ = static_cast<int32_t>(static_cast<uint32_t>(serial_) + 1);
  return serial_;
}

std::string CServerManager::GetWaterMarkPath() {
  return watermark_ ? list_.Folder() + "watermark.png" : std::string();
}

std::shared_ptr<CServerProc> CServerManager::AddServer(const NetServerParam& server) {
  const std::string ip = FieldText(server.achIP);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, 8, "[AddServer] dwIP=%s, wPort=%d, userName=%s",
                                       ip.c_str(), server.wPort, FieldText(server.achUserName).c_str());
  return registry_.AddServer(server.key, ParseIPv4(ip.c_str()), server.wPort, FieldText(server.achToken));
}

void CServerManager::FreeServer() {
  // The registry is emptied first, so StopServer, which can wait for a thread, runs without the
  // registry lock.
  for (const std::shared_ptr<CServerProc>& session : registry_.TakeAll()) session->StopServer();
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, 8, "[FreeServer]");
}

namespace {

bool SameDeviceChannel(const ServerKey& a, const ServerKey& b) {
  return a.emType == b.emType && FieldText(a.achDeviceSn) == FieldText(b.achDeviceSn) &&
         FieldText(a.achSn) == FieldText(b.achSn) && a.dwAutoID == b.dwAutoID && a.dwChannel == b.dwChannel;
}

}  // namespace

void CServerManager::PauseOtherQueryKinds(const ServerKey& key) {
  // Works on a copy, since SetWaiting can change the list during the loop.
  for (const DownloadRecord& record : list_.Copy()) {
    if (record.emRecordState != kRecordDownloading || !SameDeviceChannel(record.key, key) ||
        record.key.dwQueryKind == key.dwQueryKind)
      continue;
    if (auto session = registry_.FindServer(record.key)) session->SetWaiting(record, false);
  }
}

int CServerManager::StartComposeRecord(const DownloadRecord& record) {
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, 8, "[StartComposeRecord]");
  NetServerParam worker{};
  // The counter gives consecutive compositions different keys and so sessions of their own. Port 0
  // keeps the session from starting its thread before StartCompose.
  worker.key.dwChannel = composeCounter_++;
  std::shared_ptr<CServerProc> session = registry_.AddServer(worker.key, 0, 0, "");
  if (!session) return -1;
  session->StartCompose(record);
  return 0;
}

void CServerManager::OnSocketEvent(const ServerKey& key, const SocketEvent& event, const void* data) {
  // The shared pointer keeps the session alive during the post; an event whose key has no session
  // is dropped.
  if (std::shared_ptr<CServerProc> session = registry_.FindServer(key)) session->PostSocketEvent(event, data);
}

}  // namespace netlet
