#pragma once
// The process-wide server manager behind netlet's exports: the notify
// callback, the download list, the session registry and the frame serials.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "records/download_list.h"
#include "server_mgr.h"
#include "socket_event.h"

namespace netlet {

class CServerProc;

class CServerManager final : public ISocketEventReceiver {
 public:
  static CServerManager& Instance();

  void SetNotify(NetNotifyProc callback) { callback_ = callback; }
  void Notify(int id, const void* data, const void* extra, int dataSize, int extraSize);
  DownloadList& List() { return list_; }
  CServerMgr& Registry() { return registry_; }
  int32_t NextSerial();
  void SetWatermark(bool on) { watermark_ = on; }
  std::string GetWaterMarkPath();

  std::shared_ptr<CServerProc> AddServer(const NetServerParam& server);
  // Sends the downloads of the key's device and channel that run under
  // another query kind back to waiting, so one device channel feeds one
  // download at a time.
  void PauseOtherQueryKinds(const ServerKey& key);
  void FreeServer();
  int StartComposeRecord(const DownloadRecord& record);

  void OnSocketEvent(const ServerKey& key, const SocketEvent& event, const void* data) override;

 private:
  CServerManager();

  std::atomic<NetNotifyProc> callback_{nullptr};
  DownloadList list_;
  CServerMgr registry_;
  std::atomic<bool> watermark_{false};
  CNetCritSec serialLock_;
  int32_t serial_ = 0;
  uint32_t composeCounter_ = 0;
};

}  // namespace netlet
