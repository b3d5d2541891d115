#include "core/main_manager.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "core/interface_classes.h"
#include "core/param_block.h"
#include "core/request_codes.h"
#include "core/thread_pool.h"
#include "core/web_log.h"
#include "transport/openssl_lock.h"

namespace {

constexpr unsigned kCoreWorkers = 4;
constexpr unsigned kMaxWorkers = 6;
constexpr unsigned kMaxWaitingTasks = 40;

// The pool's lane of a request: its group and command, so many requests of
// one slow command leave a worker for every other kind.
uint64_t RequestLane(int group, int command) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(group)) + 1) << 32 | static_cast<uint32_t>(command);
}

// Commands of which several requests may wait at the same time.
constexpr int kReplacementExempt[] = {generalcmd::kGetDeviceToken, generalcmd::kCheckStoreLimit, generalcmd::kGetChannelList,
                                      generalcmd::kGetFastChannelList, generalcmd::kReportAct};

// The pending messages live beside the manager, process-wide. Neither the
// list nor its lock is ever destroyed: a pool worker may still take a
// message while the process ends without Sdk_Free, and messages left then
// stay reachable from the list.
std::mutex& RequestLock() {
  static std::mutex& lock = *new std::mutex;
  return lock;
}
std::vector<SdkRequest>& PendingRequests() {
  static std::vector<SdkRequest>& pending = *new std::vector<SdkRequest>;
  return pending;
}

std::atomic<CMainManager*> g_instance{nullptr};
std::mutex g_creation;

bool IsReplacementExempt(int command) {
  return std::find(std::begin(kReplacementExempt), std::end(kReplacementExempt), command) !=
         std::end(kReplacementExempt);
}

}  // namespace

void ReleaseRequestBlocks(SdkRequest& request) {
  FreeParamBlock(request.pParam1);
  FreeParamBlock(request.pParam2);
  request.pParam1 = nullptr;
  request.pParam2 = nullptr;
}

CMainManager* CMainManager::GetInstance() {
  CMainManager* manager = g_instance.load();
  if (manager != nullptr) return manager;
  std::lock_guard<std::mutex> guard(g_creation);
  manager = g_instance.load();
  if (manager == nullptr) {
    try {
      manager = new CMainManager();
    } catch (...) {
      manager = nullptr;
    }
    g_instance.store(manager);
  }
  return manager;
}

void CMainManager::DestroyInstance() {
  std::lock_guard<std::mutex> guard(g_creation);
  CMainManager* manager = g_instance.load();
  if (manager == nullptr) return;
  // The pointer stays published while the pool stops, so that a task still
  // finishing finds this manager rather than creating another.
  delete manager;
  g_instance.store(nullptr);
}

CMainManager::CMainManager() {
  curl_global_init(CURL_GLOBAL_ALL);
  CreateOpenSslLocks();
  pool_ = new (std::nothrow) CThreadPoolExecutor();
  if (pool_ != nullptr) pool_->Init(kCoreWorkers, kMaxWorkers, kMaxWaitingTasks);
}

CMainManager::~CMainManager() {
  downloads_.StopTransfers();
  if (pool_ != nullptr) {
    pool_->Shutdown();
    delete pool_;
    pool_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(RequestLock());
    for (SdkRequest& request : PendingRequests()) ReleaseRequestBlocks(request);
    PendingRequests().clear();
  }
  {
    vex_AutoLock guard(&lock_);
    domainTable_.clear();
  }
  callback_.store(nullptr);
  ReleaseOpenSslLocks();
  curl_global_cleanup();
}

int CMainManager::NextSequence() { return sequence_.fetch_add(1) + 1; }

int CMainManager::PostRequest(const SdkRequest* message, bool replacePending) {
  if (message == nullptr) return 1;
  {
    std::lock_guard<std::mutex> lock(RequestLock());
    std::vector<SdkRequest>& pending = PendingRequests();
    if (replacePending && !IsReplacementExempt(message->nCmd)) {
      auto older = std::find_if(pending.begin(), pending.end(),
                                [&](const SdkRequest& queued) { return queued.nCmd == message->nCmd; });
      if (older != pending.end()) {
        ReleaseRequestBlocks(*older);
        pending.erase(older);
      }
    }
    pending.push_back(*message);
  }
  if (pool_ == nullptr) return 1;
  webRunable* task = nullptr;
  try {
    task = CreateInterfaceTask(message);
  } catch (const std::bad_alloc&) {
    task = nullptr;
  }
  if (task == nullptr) {
    // No class runs this group: the message would never leave the list.
    AnswerRefusedRequest(message->nSeq, 0, 0);
    return 1;
  }
  const int failureResultId = task->FailureResultId(message->nCmd);
  // Read before the task runs: a running task releases the blocks.
  const int32_t failureExtra = task->FailureExtra(message->nCmd, message->pParam1, message->pParam2);
  if (!pool_->Execute(task, RequestLane(message->nGroup, message->nCmd))) {
    delete task;
    AnswerRefusedRequest(message->nSeq, failureResultId, failureExtra);
  }
  return 1;
}

// A request the pool cannot take would otherwise wait for ever: it leaves
// the list and, when its command reports results, is answered as a request
// that could not be sent.
void CMainManager::AnswerRefusedRequest(int sequence, int failureResultId, int32_t extra) {
  SdkRequest refused{};
  if (TakePendingRequest(sequence, &refused) == 0) return;
  WEB_LOG_ERROR("[PostRequest] command %d of group %d (sequence %d) cannot run", refused.nCmd, refused.nGroup,
                sequence);
  ReleaseRequestBlocks(refused);
  if (failureResultId == 0) return;
  SdkResult result{};
  result.nCode = kSdkCodeTransportFailed;
  result.nExtra = extra;
  NotifyHost(failureResultId, &result, nullptr, sizeof(result), 0);
}

int CMainManager::Post(int group, int command, void* param1, void* param2, bool replacePending) {
  SdkRequest request{group, command, NextSequence(), param1, param2};
  return PostRequest(&request, replacePending) == 1 ? 0 : -1;
}

int CMainManager::TakePendingRequest(int sequence, SdkRequest* out) {
  std::lock_guard<std::mutex> lock(RequestLock());
  std::vector<SdkRequest>& pending = PendingRequests();
  auto found =
      std::find_if(pending.begin(), pending.end(), [&](const SdkRequest& queued) { return queued.nSeq == sequence; });
  if (found == pending.end()) return 0;
  if (out != nullptr) *out = *found;
  pending.erase(found);
  return 1;
}

size_t CMainManager::PendingCount() {
  std::lock_guard<std::mutex> lock(RequestLock());
  return PendingRequests().size();
}

int CMainManager::NotifyHost(int msgId, void* data, void* extra, int dataSize, int extraSize) {
  NotifyCallback callback = callback_.load();
  if (callback == nullptr) return -1;
  // Results of requests that ran across a reset of the session are dropped
  // until the next login clears the flag.
  if (IsLoggedIn() && GetToken().empty()) return -1;
  return callback(msgId, data, extra, dataSize, extraSize);
}

std::string CMainManager::GetToken() {
  vex_AutoLock guard(&lock_);
  return token_;
}

void CMainManager::SetToken(const std::string& token) {
  vex_AutoLock guard(&lock_);
  token_ = token;
}

int CMainManager::AddDomain(int serviceIndex, std::string url) {
  vex_AutoLock guard(&lock_);
  domainTable_.emplace(serviceIndex, std::move(url));
  return 0;
}

std::string CMainManager::GetDomain(int serviceIndex) {
  vex_AutoLock guard(&lock_);
  auto found = domainTable_.find(serviceIndex);
  return found != domainTable_.end() ? found->second : std::string();
}

void CMainManager::ResetSession() {
  vex_AutoLock guard(&lock_);
  token_.clear();
  domainTable_.clear();
  widgetFlag_.store(0);
}

void CMainManager::SetUserDirPath(const std::string& folder) {
  {
    vex_AutoLock guard(&lock_);
    userDirPath_ = folder;
  }
  downloads_.SetFolder(folder);
}

std::string CMainManager::GetUserDirPath() {
  vex_AutoLock guard(&lock_);
  return userDirPath_;
}
