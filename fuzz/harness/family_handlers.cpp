// Every asynchronous web-API export driven through its own request handler,
// with the service's answers taken from the input. The handlers link
// without the HTTP transport and without the request pool: this harness is
// both. Its pool keeps every task it is given and runs none, so a posted
// request stays pending; the harness takes it out and runs its handler on
// this thread, then the requests that handler posted in turn (a next page, a
// template's items), up to a bound. No thread runs beside the input, and no
// request is refused for want of a worker.
//
// Input: bytes 0 and 1 pick the export (a row of the export walk's tables:
// the plain exports, then each kinded export once per kind); the rest
// is the answers, separated by a zero byte. An answer that starts with 0x01 is a
// failed transfer; a transfer after the last answer fails too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/interface_classes.h"
#include "core/main_manager.h"
#include "core/thread_pool.h"
#include "fuzz_file.h"
#include "harness_fault.h"
#include "no_name_lookup.h"
#include "transport/http_transport.h"
// The library's own header returns a text object from one C export, which
// clang warns of; the library's compiler takes it.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#include "queued_exports.h"
#pragma clang diagnostic pop

namespace {

constexpr int kTransferFailed = 7;  // the transport library's "could not connect"
constexpr int kMostRequestsAnInput = 16;

// The answers of one input, taken in order by the transfers.
class Answers {
 public:
  void Reset(const uint8_t* data, size_t size) {
    list_.clear();
    next_ = 0;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
      if (i == size || data[i] == 0) {
        list_.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        start = i + 1;
      }
    }
  }
  // 0 and the answer's text, or a failure code.
  int Next(std::string& answer) {
    if (next_ >= list_.size()) return kTransferFailed;
    const std::string& taken = list_[next_++];
    if (!taken.empty() && taken[0] == '\x01') return kTransferFailed;
    answer = taken;
    return 0;
  }

 private:
  std::vector<std::string> list_;
  size_t next_ = 0;
};

Answers& TheAnswers() {
  static Answers answers;
  return answers;
}

std::string& DownloadFolder() {
  static std::string folder = fuzz::MakeScratchFolder("family-handlers");
  return folder;
}

// A download lands only inside the scratch folder; a path elsewhere is a
// file the transport could not open.
int DownloadInto(const std::string& path) {
  std::string answer;
  const int code = TheAnswers().Next(answer);
  if (code != 0) return code;
  if (path.compare(0, DownloadFolder().size(), DownloadFolder()) != 0 || path.find("/../") != std::string::npos) {
    return 1000;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 1000;
  std::fwrite(answer.data(), 1, answer.size(), file);
  std::fclose(file);
  return 0;
}

int IgnoreNotice(int, void*, void*, int, int) { return 0; }

CMainManager* StartManager() {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr || manager->Pool() == nullptr) fuzz::HarnessFault("no web-API manager");
  Sdk_SetNotify(&IgnoreNotice);
  Sdk_SetUserDirPath(DownloadFolder().c_str());
  return manager;
}

// Runs the handler of the pending request `sequence`, as a pool task would.
void RunPending(CMainManager* manager, int sequence) {
  SdkRequest request{};
  // A request that a newer one of its command replaced has left the list.
  if (manager->TakePendingRequest(sequence, &request) == 0) return;
  webRunable* task = CreateInterfaceTask(&request);
  if (task != nullptr) {
    try {
      task->Dispatch(request.nCmd, request.pParam1, request.pParam2);
    } catch (const std::exception&) {
      // The pool's task logs and drops an exception the same way.
    }
    delete task;
  }
  ReleaseRequestBlocks(request);
}

}  // namespace

// The pool the manager hands its tasks to: it keeps them unrun. A kept task
// is a request the harness runs itself (or dropped past its bound), so its
// copy only waits to be destroyed: the oldest go once the waiting list is
// full, as the pool's shutdown destroys waiting tasks unrun.
CThreadPoolExecutor::CThreadPoolExecutor() = default;
CThreadPoolExecutor::~CThreadPoolExecutor() { Shutdown(); }

bool CThreadPoolExecutor::Init(unsigned core, unsigned maximum, unsigned maxWaiting) {
  if (core == 0 || maximum < core) return false;
  std::lock_guard<std::mutex> lock(taskLock_);
  maxWaiting_ = maxWaiting;
  accepting_ = true;
  return true;
}

bool CThreadPoolExecutor::Execute(Runnable* task, uint64_t lane) {
  if (task == nullptr) return false;
  std::lock_guard<std::mutex> lock(taskLock_);
  if (!accepting_) return false;
  while (!tasks_.empty() && tasks_.size() >= maxWaiting_) {
    delete tasks_.front().task;
    tasks_.pop_front();
  }
  tasks_.push_back({task, lane});
  return true;
}

void CThreadPoolExecutor::Shutdown() {
  std::lock_guard<std::mutex> lock(taskLock_);
  accepting_ = false;
  for (const Waiting& waiting : tasks_) delete waiting.task;
  tasks_.clear();
}

size_t CThreadPoolExecutor::WorkerCount() { return 0; }

size_t CThreadPoolExecutor::WaitingCount() {
  std::lock_guard<std::mutex> lock(taskLock_);
  return tasks_.size();
}

// The transport the handlers call.
void SetTransportLimits(const TransportLimits&) {}
TransportLimits GetTransportLimits() { return TransportLimits{}; }
void SetTransportCaFile(const std::string&) {}
std::string GetTransportCaFile() { return std::string(); }
void ResetTransportSettings() {}
bool IsUntrustedPeer(int result) { return result == 60; }  // the transport library's verification failure
// The download-list task's own transfer runs as it would, once.
int PerformTransfer(CURL* handle, const SendAgainRule&) { return curl_easy_perform(handle); }
int HttpGet(const std::string&, std::string& response, bool) { return TheAnswers().Next(response); }
int HttpPost(const std::string&, const std::string&, std::string& response, bool) {
  return TheAnswers().Next(response);
}
int HttpPostWithHeader(const std::string&, const std::string&, const std::string&, std::string& response, bool) {
  return TheAnswers().Next(response);
}
int HttpDownloadToFile(const std::string&, const std::string& path) { return DownloadInto(path); }
int HttpDownloadToFileTimeout(const std::string&, const std::string& path, int) { return DownloadInto(path); }
int HttpDownloadDynamicFile(const std::string&, std::string& path) {
  path += "export.xlsx";
  return DownloadInto(path);
}

namespace {

// The walk's rows in order: every plain export, then each kinded export once
// per kind.
size_t WalkRowCount() {
  size_t rows = std::size(kWalkQueuedExports);
  for (const KindedExport& entry : kWalkKindedExports) rows += static_cast<size_t>(entry.kinds);
  return rows;
}

void PostWalkRow(size_t row) {
  if (row < std::size(kWalkQueuedExports)) {
    kWalkQueuedExports[row].post();
    return;
  }
  row -= std::size(kWalkQueuedExports);
  for (const KindedExport& entry : kWalkKindedExports) {
    if (row < static_cast<size_t>(entry.kinds)) {
      entry.post(static_cast<int>(row));
      return;
    }
    row -= static_cast<size_t>(entry.kinds);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CMainManager* manager = StartManager();
  static const size_t rows = WalkRowCount();
  if (size < 2) return 0;
  TheAnswers().Reset(data + 2, size - 2);
  int sequence = manager->NextSequence();
  PostWalkRow(static_cast<size_t>(data[0] | data[1] << 8) % rows);
  for (int run = 0; run < kMostRequestsAnInput; ++run) {
    const int last = manager->NextSequence();
    if (sequence + 1 >= last) break;
    for (int pending = sequence + 1; pending < last; ++pending) RunPending(manager, pending);
    sequence = last;
  }
  // What the last handlers posted beyond the bound goes unrun.
  const int last = manager->NextSequence();
  for (int pending = sequence + 1; pending < last; ++pending) {
    SdkRequest request{};
    if (manager->TakePendingRequest(pending, &request) != 0) ReleaseRequestBlocks(request);
  }
  return 0;
}
