#pragma once
// The device module's worker: a FIFO of jobs run one after another on its
// own thread, which loads every channel the signed-in user may see into the
// store registry, either store batch by store batch or page by page, and
// picks up the channel records the web-API client gathered whenever its
// queue is empty.
//
// Locks: the queue lock guards only the job queue; the fetch lock guards
// the registry's loading bookkeeping (fetch entries, outstanding count) for
// the worker and the GUI thread's answer handlers; the device lock (the
// module's) guards the channel import. None is held while another is
// taken, except the fetch lock inside the device lock, and the worker holds
// none when it reports: its reports are queued events that the GUI thread
// handles (WM_HUB_CHANNEL_LIST_READY after an import, and
// WM_HUB_FAST_CHANNEL_LIST_READY when the loading is finished).
//
// An idle worker waits in real time, woken at once by a new job or a stop,
// and never sleeps on the process clock: a test's self-advancing clock
// would otherwise move minutes ahead while the loop spins.
#include <apigate/sdk_records.h>
#include <corekit/mutex.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

enum DeviceJob : int32_t {
  JOB_FETCH_STORE_CHANNELS = 16,
  JOB_CHANNEL_LIST_ANSWERED = 18,
  JOB_FETCH_FAST_PAGE = 32,
  JOB_FAST_PAGE_ANSWERED = 34,
};

// The login mode whose channels are loaded store by store.
inline constexpr int kStoreLoadingMode = 3;

class CDeviceWorker {
 public:
  explicit CDeviceWorker(lMutex* deviceLock);
  // Asks the thread to stop after its current job and joins it.
  ~CDeviceWorker();
  CDeviceWorker(const CDeviceWorker&) = delete;
  CDeviceWorker& operator=(const CDeviceWorker&) = delete;

  // Queues the first jobs of a loading and starts the thread when none
  // runs. A loading that finished earlier is started afresh.
  void StartLoading(int kefuMode);
  void Push(int32_t job);
  // Ends a loading: the thread stops after its current job and the queue is
  // emptied (a logout in the middle of a loading).
  void Stop();
  bool IsRunning() const { return m_run.load(); }
  size_t QueuedJobs();

  // For the answer handlers on the GUI thread.
  void MarkFastPageEnded(int page);
  // Asks a page whose request got no answer once more, while the loading
  // runs and the page has attempts left; false when it is not asked again.
  bool RetryFastPage(int page);
  // True when no store's channels have arrived yet.
  bool NothingArrived();

  // Files channel records in the registry (the loading's own import, and a
  // caller's records taken from the web-API client).
  void ImportChannels(std::vector<SdkChannelInfo>* records);

 private:
  void WorkerProc();
  void RunJob(int32_t job);
  void FetchNextStoreBatch();
  void FetchFastChannelPage();
  void OnFastPageDone();
  void OnChannelListAnswered();
  bool DrainChannelRecords();
  void FinishLoading();
  bool PopJob(int32_t* job);
  // Returns after the poll interval, or sooner on a new job or a stop.
  void WaitForJob();
  void Wake();

  lMutex* m_deviceLock;
  lMutex m_queueLock;
  lMutex m_fetchLock;
  std::deque<int32_t> m_jobs;
  std::thread m_thread;
  std::atomic<bool> m_run{false};
  std::atomic<bool> m_storeLoading{false};
  std::map<int, int> m_pageRetries;  // page -> times asked again; guarded by m_fetchLock
  std::mutex m_wakeLock;
  std::condition_variable m_wakeSignal;
  bool m_woken = false;  // guarded by m_wakeLock
};
