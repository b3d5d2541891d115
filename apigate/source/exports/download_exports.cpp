// The download-list exports and the manager's side of the list: request
// 2173 for a started task and the list's notices, called directly (not
// through webRunable::Notify) and never under a lock.
#include <cstring>
#include <string>

#include "apigate/download_records.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/request_codes.h"
#include "vexor/base/text.h"

// The block is a copy, so the caller's record may go away before a worker handles the message.
// replacePending is false because each message starts a different task; replacing a queued one
// would lose that start.
void CMainManager::PostDownloadRequest(const SdkDownloadUrlRecord& task) {
  Post(requestgroup::kGeneral, generalcmd::kStartDownFile, NewCopyBlock(&task, sizeof(task)), nullptr, false);
}

void CMainManager::NotifyDownload(int msgId, const SdkDownloadUrlRecord& task) {
  // Read once into a local, so the null test and the call use the same pointer even if the
  // callback is changed meanwhile.
  NotifyCallback callback = GetNotifyCallback();
  if (callback == nullptr) return;
  // The callback gets a writable pointer, so it works on a copy that lives only until it returns;
  // a listener must copy what it keeps.
  SdkDownloadUrlRecord copy = task;
  callback(msgId, &copy, nullptr, sizeof(copy), 0);
}

namespace {

std::string KeyText(const SdkDownloadUrlRecord& record) {
  return vexbase::FieldText(record.achKey);
}

}  // namespace

extern "C" {

int Sdk_Get_DownFile_List(std::vector<SdkDownloadUrlRecord>* out) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    // A null list is allowed and still gives 1.
    if (out != nullptr) *out = manager->Downloads().Snapshot();
    return 1;
  } catch (...) {
    return -1;
  }
}

uint8_t Sdk_Have_DownFile(SdkDownloadUrlRecord* record) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    // No manager, a null record and a task not found all give 0.
    if (manager == nullptr || record == nullptr) return 0;
    return manager->Downloads().Find(record) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int Sdk_Update_DownFile(SdkDownloadUrlRecord* record, int action) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    if (record == nullptr) return 0;
    DownloadList& list = manager->Downloads();
    // Only the add action passes the whole record; the others identify the task by this key alone.
    const std::string key = KeyText(*record);
    switch (action) {
      case kDownloadActionAdd: list.Add(record); break;
      case kDownloadActionStart: list.Start(key); break;
      case kDownloadActionRequeue: list.Requeue(key); break;
      case kDownloadActionDeleteFile: list.DeleteFile(key); break;
      case kDownloadActionRemove: list.Remove(key); break;
      // An unknown action changes nothing and still returns 0.
      default: break;
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
