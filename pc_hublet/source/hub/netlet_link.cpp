/*
 * Routes record-client calls through one replaceable INetletLink: NetletLink() hands out the link
 * given to SetNetletLink, or else the built-in one, which forwards to the library's global
 * functions. Notifications run the other way: netlet calls ForwardNetletNotify, which passes its
 * arguments to the callback kept in g_hubCallback. Both pointers are atomic, so one thread can
 * read while another replaces them.
 */
#include "hublet/netlet_link.h"

#include <atomic>

#include <netlet/netlet.h>

namespace {

std::atomic<HubNotifyCallback> g_hubCallback{nullptr};

// netlet's callback returns nothing; hublet's returns a code nobody reads
// here. The trampoline keeps each side calling through its own type.
void ForwardNetletNotify(int32_t msgId, void* data, void* extra, int32_t dataSize, int32_t extraSize) {
  // Loaded once into a local, so a Net_SetNotify(nullptr) on another thread cannot clear the
  // pointer between the test and the call. A notification that finds null is dropped.
  if (HubNotifyCallback callback = g_hubCallback.load()) callback(msgId, data, extra, dataSize, extraSize);
}

// The record client's own exports.
class LibraryNetletLink final : public INetletLink {
 public:
  int Net_SetNotify(HubNotifyCallback callback) override {
    // Stored before the library is told, so a notification that arrives during registration
    // already finds its callback.
    g_hubCallback = callback;
    return ::Net_SetNotify(callback ? &ForwardNetletNotify : nullptr);
  }
  // The leading :: picks the library's global function; without it the method would call itself.
  void Net_Free() override { ::Net_Free(); }
  int Net_SetUserDirPath(const char* folder, int flag) override {
    ::Net_SetUserDirPath(folder, flag != 0);
    return 0;
  }
  int Net_Login_Msg_Server(NetServerParam* server) override { return ::Net_Login_Msg_Server(server); }

  int Net_Query_Record(NetServerParam* server, RecordQueryParam* query) override {
    return ::Net_Query_Record(server, query);
  }
  int Net_GetDownloadRecord(const char* id, DownloadRecord* out) override { return ::Net_GetDownloadRecord(id, out); }
  int Net_GetDownloadFileList(std::vector<DownloadRecord>* list) override { return ::Net_GetDownloadFileList(list); }
  int Net_RecordDownloadState(const char* id, DownloadRecord* out) override {
    return ::Net_RecordDownloadState(id, out);
  }
  int Net_Start_Download_Record(DownloadRecord* record, bool force, NetServerParam* server) override {
    return ::Net_Start_Download_Record(record, force, server);
  }
  int Net_Add_Download_Record(DownloadRecord* record) override { return ::Net_Add_Download_Record(record); }
  int Init_Custom_Download_Record(DownloadRecord* record) override { return ::Init_Custom_Download_Record(record); }
  int Net_Set_Download_Record(DownloadRecord* record) override { return ::Net_Set_Download_Record(record); }
  int Net_Pause_Download_Record(const char* id, bool force) override { return ::Net_Pause_Download_Record(id, force); }
  int Net_Start_Compose_Record(DownloadRecord* record) override { return ::Net_Start_Compose_Record(record); }
  int Net_Remove_Download_Record(const char* id) override { return ::Net_Remove_Download_Record(id); }
  int Net_Dustbin_Download_Record(const char* id) override { return ::Net_Dustbin_Download_Record(id); }
  int Net_Reduction_Download_Record(const char* id) override { return ::Net_Reduction_Download_Record(id); }
  int Net_Fail_Download_Record(const char* id) override { return ::Net_Fail_Download_Record(id); }
};

LibraryNetletLink g_libraryLink;
std::atomic<INetletLink*> g_link{nullptr};

}  // namespace

INetletLink& NetletLink() {
  INetletLink* link = g_link.load();
  return link ? *link : g_libraryLink;
}

// Null brings the library link back. The object is not deleted here, and callers may still hold a
// reference from NetletLink(), so it must outlive their use.
void SetNetletLink(INetletLink* link) { g_link = link; }
