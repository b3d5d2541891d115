#pragma once
// hublet's calls into the record-download and message-server client. The
// link in force calls libnetlet's exports; a test installs its own.
#include <vector>

#include "hublet/export.h"

struct NetServerParam;
struct RecordQueryParam;
struct DownloadRecord;

extern "C" {
typedef int (*HubNotifyCallback)(int msgId, void* data, void* extra, int dataSize, int extraSize);
}

class HUBLET_API INetletLink {
 public:
  virtual ~INetletLink() = default;
  // Stores the callback through which the client reports its events
  // (ids 2207-2236) on its own threads; 0, or -1 without a manager.
  virtual int Net_SetNotify(HubNotifyCallback callback) = 0;
  // Closes the client's server sessions.
  virtual void Net_Free() = 0;
  // The signed-in user's folder (download list and its side files); 0.
  virtual int Net_SetUserDirPath(const char* folder, int flag) = 0;
  // Logs in to the push-message server the record describes; the outcome
  // comes as event 2236, pushed messages as 2234. 0 when started; a link
  // without a push client refuses (-1).
  virtual int Net_Login_Msg_Server(NetServerParam* /*server*/) { return -1; }

  // The record lists and downloads (the record-stream module). A link
  // without a record client refuses each (-1) and holds no task (0).
  virtual int Net_Query_Record(NetServerParam* /*server*/, RecordQueryParam* /*query*/) { return -1; }
  virtual int Net_GetDownloadRecord(const char* /*id*/, DownloadRecord* /*out*/) { return 0; }
  virtual int Net_GetDownloadFileList(std::vector<DownloadRecord>* /*list*/) { return 0; }
  virtual int Net_RecordDownloadState(const char* /*id*/, DownloadRecord* /*out*/) { return 0; }
  virtual int Net_Start_Download_Record(DownloadRecord* /*record*/, bool /*force*/, NetServerParam* /*server*/) {
    return -1;
  }
  virtual int Net_Add_Download_Record(DownloadRecord* /*record*/) { return -1; }
  virtual int Init_Custom_Download_Record(DownloadRecord* /*record*/) { return -1; }
  virtual int Net_Set_Download_Record(DownloadRecord* /*record*/) { return -1; }
  virtual int Net_Pause_Download_Record(const char* /*id*/, bool /*force*/) { return -1; }
  virtual int Net_Start_Compose_Record(DownloadRecord* /*record*/) { return -1; }
  virtual int Net_Remove_Download_Record(const char* /*id*/) { return -1; }
  virtual int Net_Dustbin_Download_Record(const char* /*id*/) { return -1; }
  virtual int Net_Reduction_Download_Record(const char* /*id*/) { return -1; }
  virtual int Net_Fail_Download_Record(const char* /*id*/) { return -1; }
};

// The link in force; the one over libnetlet's exports unless one was installed.
HUBLET_API INetletLink& NetletLink();
// Installs `link` (not owned); nullptr restores the null link.
HUBLET_API void SetNetletLink(INetletLink* link);
