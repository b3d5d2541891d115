/*
 * Runs one queued request on a pool worker: the sequence number kept in the task is exchanged for
 * the request, the group's Dispatch override handles it, and its parameter blocks are released
 * afterwards. The base versions of the virtual methods are neutral defaults for classes that
 * override none of them.
 */
#include "core/web_runable.h"

#include "core/main_manager.h"
#include "core/web_log.h"

void webRunable::Run() {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return;
  SdkRequest request{};
  if (manager->TakePendingRequest(sequence_, &request) == 0) return;
  try {
    Dispatch(request.nCmd, request.pParam1, request.pParam2);
  } catch (const std::exception& error) {
    WEB_LOG_ERROR("[webRunable::Run] command %d failed: %s", request.nCmd, error.what());
  } catch (...) {
    WEB_LOG_ERROR("[webRunable::Run] command %d failed", request.nCmd);
  }
  // Both catch clauses continue here, so a handler that throws still has its blocks released, and
  // no exception from it reaches the worker.
  ReleaseRequestBlocks(request);
}

int webRunable::Notify(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return -1;
  return manager->NotifyHost(msgId, data, extra, dataSize, extraSize);
}

int webRunable::Dispatch(int, void*, void*) { return 1; }

int webRunable::FailureResultId(int) const { return 0; }

int32_t webRunable::FailureExtra(int, void*, void*) const { return 0; }

void webRunable::BuildTwsNodeUrl(const char* typeId, std::string& out) {
  CMainManager* manager = CMainManager::GetInstance();
  std::string base = manager != nullptr ? manager->GetDomain(17) : std::string();
  std::string token = manager != nullptr ? manager->GetToken() : std::string();
  out = base + "/middleware/tws/node_sorted_get" + "?" + "token=" + token + "&av=1" + "&platform=pc" + "&type_id=" +
        (typeId != nullptr ? typeId : "");
}
