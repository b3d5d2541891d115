/*
 * Loads the channels on a worker thread that takes one queued job per pass and, when the queue is
 * empty, imports the channel records gathered so far. StartLoading queues either store-batch jobs
 * or page jobs; such a job sends at most one request and counts it as pending, and the answered
 * jobs lower that count again. When nothing is left to ask or to wait for, FinishLoading clears
 * m_run, imports the rest and reports the end. The registry's loading state is read and changed
 * under m_fetchLock, which is released before a request is sent.
 */
#include "modules/device/device_worker.h"

#include <apigate/apigate.h>
#include <corekit/log_file.h>
#include <vexor/base/text.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "hub/notify_queue.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/dev_rate_setting.h"
#include "modules/login/store_registry.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr int kFastPagesInFlight = 4;
// A page's request that got no answer (a timeout on a loaded machine, a
// dropped connection) is asked this many times more before the loading
// takes it for the end of the list.
constexpr int kFastPageRetries = 5;
constexpr int kUnfiledStoreId = 3;
constexpr char kDefaultAlias[] = "Default Device";

// Store batches in flight at once for an organisation of this size.
int StoreBatchesFor(int fetchEntries) {
  // The bounds are exclusive and the largest is tested first: 600 entries give one batch, 601 two,
  // 1201 three and 2401 four.
  if (fetchEntries > 2400) return 4;
  if (fetchEntries > 1200) return 3;
  if (fetchEntries > 600) return 2;
  return 1;
}

void PrepareChannel(SdkChannelInfo* channel) {
  if (vexbase::FieldLength(channel->achAlias, sizeof(channel->achAlias)) == 0) {
    vexbase::CopyToField(kDefaultAlias, channel->achAlias, sizeof(channel->achAlias));
  }
  if (channel->nStoreId == 0) channel->nStoreId = kUnfiledStoreId;
  // Device 12, property 5, channel 3 become "12#5@3". The old serial is wiped before the copy so
  // that no tail of a longer text remains, and the rate lookup below needs the finished key.
  char key[sizeof(channel->achSerial)];
  std::snprintf(key, sizeof(key), "%d#%d@%d", channel->nDeviceAutoId, channel->nPropertyId, channel->nChannelId);
  std::memset(channel->achSerial, 0, sizeof(channel->achSerial));
  vexbase::CopyToField(key, channel->achSerial, sizeof(channel->achSerial));
  int rateType = 0;
  // Without a stored rate type the record keeps its own rate and nReserved1; with one, type 0
  // gives 700 and any other type 1000.
  if (CDevRateSetting::GetInstance()->GetRateType(channel->achSerial, &rateType)) {
    channel->nUploadRate = rateType != 0 ? 1000 : 700;
    channel->nReserved1 = 1;
  }
}

}  // namespace

CDeviceWorker::CDeviceWorker(lMutex* deviceLock) : m_deviceLock(deviceLock) {}

CDeviceWorker::~CDeviceWorker() {
  {
    // Emptying the queue first leaves the worker no further job to start while Stop brings it
    // down.
    vex_AutoLock hold(&m_queueLock);
    m_jobs.clear();
  }
  Stop();
}

// m_run must fall before Wake, so that the woken thread sees the stop and leaves its loop. Call it
// from another thread, since a thread cannot join itself. The queue is cleared after the join,
// which also drops jobs pushed in the meantime.
void CDeviceWorker::Stop() {
  m_run = false;
  Wake();
  if (m_thread.joinable()) m_thread.join();
  vex_AutoLock hold(&m_queueLock);
  m_jobs.clear();
}

size_t CDeviceWorker::QueuedJobs() {
  vex_AutoLock hold(&m_queueLock);
  return m_jobs.size();
}

void CDeviceWorker::Push(int32_t job) {
  {
    vex_AutoLock hold(&m_queueLock);
    m_jobs.push_back(job);
  }
  Wake();
}

void CDeviceWorker::Wake() {
  std::lock_guard<std::mutex> hold(m_wakeLock);
  m_woken = true;
  m_wakeSignal.notify_all();
}

// m_woken keeps a wake that came before the wait began; without it that job would sit for the
// whole interval. Several pushes before one wait count as a single wake, so the jobs behind the
// first are taken after at most one interval each.
void CDeviceWorker::WaitForJob() {
  std::unique_lock<std::mutex> hold(m_wakeLock);
  m_wakeSignal.wait_for(hold, kPollInterval, [this] { return m_woken || !m_run.load(); });
  m_woken = false;
}

bool CDeviceWorker::PopJob(int32_t* job) {
  vex_AutoLock hold(&m_queueLock);
  if (m_jobs.empty()) return false;
  *job = m_jobs.front();
  m_jobs.pop_front();
  return true;
}

void CDeviceWorker::StartLoading(int kefuMode) {
  const bool running = m_run.load();
  // A loading that ended by itself leaves a joinable thread, and assigning a new std::thread over
  // it would terminate the process. The join also waits for the last import of that loading.
  if (!running && m_thread.joinable()) m_thread.join();
  const bool byStore = kefuMode == kStoreLoadingMode;
  if (!running) {
    m_storeLoading = byStore;
    {
      // Jobs queued by answers of a stopped loading are not this one's.
      vex_AutoLock hold(&m_queueLock);
      m_jobs.clear();
    }
    // A new loading counts only its own requests. A paged loading numbers
    // its pages from the registry's entries; the entries of an earlier
    // loading would make it start past the end.
    vex_AutoLock fetch(&m_fetchLock);
    CStoreRegistry* registry = CStoreRegistry::GetInstance();
    if (byStore) {
      registry->ClearPendingRequests();
    } else {
      registry->ClearFetchEntries();
    }
    m_pageRetries.clear();
  }
  if (byStore) {
    int entries = 0;
    {
      vex_AutoLock fetch(&m_fetchLock);
      entries = CStoreRegistry::GetInstance()->FetchEntryCount();
    }
    for (int i = StoreBatchesFor(entries); i > 0; --i) Push(JOB_FETCH_STORE_CHANNELS);
  } else {
    for (int i = 0; i < kFastPagesInFlight; ++i) Push(JOB_FETCH_FAST_PAGE);
  }
  if (!running) {
    // Set before the thread is created, because WorkerProc returns at once while m_run is false.
    m_run = true;
    m_thread = std::thread(&CDeviceWorker::WorkerProc, this);
  }
}

void CDeviceWorker::WorkerProc() {
  while (m_run.load()) {
    int32_t job = 0;
    if (PopJob(&job)) {
      RunJob(job);
    } else {
      DrainChannelRecords();
    }
    if (m_run.load()) WaitForJob();
  }
}

void CDeviceWorker::RunJob(int32_t job) {
  switch (job) {
    case JOB_FETCH_STORE_CHANNELS: FetchNextStoreBatch(); break;
    case JOB_CHANNEL_LIST_ANSWERED: OnChannelListAnswered(); break;
    case JOB_FETCH_FAST_PAGE: FetchFastChannelPage(); break;
    case JOB_FAST_PAGE_ANSWERED: OnFastPageDone(); break;
    default: break;
  }
}

void CDeviceWorker::OnChannelListAnswered() {
  vex_AutoLock fetch(&m_fetchLock);
  CStoreRegistry::GetInstance()->RemovePendingRequest();
}

// A batch is built and counted as pending under one hold of the lock, so an answer cannot find it
// uncounted. With no batch left, the arrived records are imported, which sets the fetch state of
// their stores; the second try, with true, follows only when no request is outstanding. If that is
// empty too, the loading ends.
void CDeviceWorker::FetchNextStoreBatch() {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  std::string batch;
  int outstanding = 0;
  {
    vex_AutoLock fetch(&m_fetchLock);
    batch = registry->BuildStoreIdBatch(false);
    if (!batch.empty()) registry->AddPendingRequest();
    outstanding = registry->PendingRequests();
  }
  if (!batch.empty()) {
    Sdk_Get_Channel_List(batch.c_str());
    return;
  }
  DrainChannelRecords();
  if (outstanding > 0) return;  // later answers queue more batches
  {
    vex_AutoLock fetch(&m_fetchLock);
    batch = registry->BuildStoreIdBatch(true);
    if (!batch.empty()) registry->AddPendingRequest();
  }
  if (!batch.empty()) {
    Sdk_Get_Channel_List(batch.c_str());
    return;
  }
  FinishLoading();
}

void CDeviceWorker::FetchFastChannelPage() {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  int page = 0;
  {
    vex_AutoLock fetch(&m_fetchLock);
    if (registry->HasEndedFetch()) return;
    // Pages are numbered from the entries held: with 6 entries the next page is 7. The entry is
    // added under the same hold, so count and page number stay in step.
    page = registry->FetchEntryCount() + 1;
    registry->AddFetchEntry({page, 0, 3});
    registry->AddPendingRequest();
  }
  Sdk_Get_FastChannel_List(page);
}

void CDeviceWorker::OnFastPageDone() {
  bool finished = false;
  {
    vex_AutoLock fetch(&m_fetchLock);
    CStoreRegistry* registry = CStoreRegistry::GetInstance();
    // The removal stands first so that each answer lowers the count, even while no page has ended.
    // With four pages out and one ended, the first three answers leave 3, 2 and 1, and the fourth
    // finishes the loading.
    finished = registry->RemovePendingRequest() == 0 && registry->HasEndedFetch();
  }
  if (finished) FinishLoading();
}

void CDeviceWorker::MarkFastPageEnded(int page) {
  vex_AutoLock fetch(&m_fetchLock);
  CStoreRegistry::GetInstance()->SetFetchState(page, 4);
}

bool CDeviceWorker::RetryFastPage(int page) {
  {
    vex_AutoLock fetch(&m_fetchLock);
    // A page not yet in the map starts at 0, so five calls ask again and the sixth returns false.
    if (!m_run.load() || m_pageRetries[page] >= kFastPageRetries) return false;
    ++m_pageRetries[page];
  }
  // The page stays outstanding: its pending request is still this one.
  Sdk_Get_FastChannel_List(page);
  return true;
}

bool CDeviceWorker::NothingArrived() {
  vex_AutoLock fetch(&m_fetchLock);
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  return registry->FetchEntryCount() == registry->StoreCount();
}

void CDeviceWorker::FinishLoading() {
  m_run = false;
  // The last import comes before the report, so the records gathered until then are in the
  // registry when the end is announced.
  DrainChannelRecords();
  OnHubNotify(WM_HUB_FAST_CHANNEL_LIST_READY, nullptr, nullptr, 0, 0);
}

bool CDeviceWorker::DrainChannelRecords() {
  std::vector<SdkChannelInfo> records;
  Get_ChannelList(&records);
  if (records.empty()) return false;
  ImportChannels(&records);
  OnHubNotify(WM_HUB_CHANNEL_LIST_READY, nullptr, nullptr, 0, 0);
  return true;
}

void CDeviceWorker::ImportChannels(std::vector<SdkChannelInfo>* records) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  const bool byStore = m_storeLoading.load();
  vex_AutoLock device(m_deviceLock);
  int previousStore = 0;
  // Needed because a first record with store id 0 would equal the initial previousStore and be
  // passed over.
  bool first = true;
  for (SdkChannelInfo& channel : *records) {
    // Only a store loading files its entries by store id; a paged loading's
    // entries are page numbers.
    if (byStore && (first || channel.nStoreId != previousStore)) {
      // Done once per run of equal ids: stores 7, 7, 9 set two states. The id is the delivered
      // one, as PrepareChannel replaces a 0 only afterwards.
      vex_AutoLock fetch(&m_fetchLock);
      registry->SetFetchState(channel.nStoreId, 1);
    }
    first = false;
    previousStore = channel.nStoreId;
    PrepareChannel(&channel);
    registry->AddChannel(channel);
  }
}
