/*
 * Fetches groups and channels on a worker thread and parks them until the GUI thread takes them.
 * Run handles one queued request at a time; the loads append their results and a posted message
 * then acts as a wake-up, so the messages carry no data. A full load needs the groups first and
 * requeues itself until the list reports nothing more, after which the thread ends. queueLock_
 * guards the queue and both state flags, resultLock_ the results, and the two are not held
 * together.
 */
#include "devices/device_list_loader.h"

#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/win32/windows.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "base/wm_ui_ids.h"

namespace {

constexpr auto kLoaderIdleWait = std::chrono::milliseconds(10);

void LoaderDebugLine(const char* text) { vexbase::OutputDebugText(text); }

// The cut to 32 bits is harmless for the costs logged below, because unsigned subtraction stays
// right across one wrap.
uint32_t LoaderTickMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// thread_ is the last member declared, so the locks, queue and flags exist before Run starts to
// use them.
DeviceListLoader::DeviceListLoader(HWND pageWindow, HWND mainWindow)
    : pageWindow_(pageWindow), mainWindow_(mainWindow), thread_([this] { Run(); }) {}

DeviceListLoader::~DeviceListLoader() { Stop(); }

void DeviceListLoader::Queue(int request) {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    queue_.push_back(request);
  }
  wake_.notify_all();
}

void DeviceListLoader::Stop() {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    // Waiting requests are dropped, but a load already in progress runs to its end before the join
    // returns.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // The destructor calls Stop again after an explicit Stop; the second call finds nothing to join.
  if (thread_.joinable()) thread_.join();
}

bool DeviceListLoader::Running() const {
  std::lock_guard<std::mutex> hold(queueLock_);
  return running_;
}

int DeviceListLoader::NextRequest() {
  std::unique_lock<std::mutex> hold(queueLock_);
  // The pass's 10 ms pause, cut short by a request or the stop.
  wake_.wait_for(hold, kLoaderIdleWait, [this] { return stopping_ || !queue_.empty(); });
  // 0 matches no request, so an idle pass lands in Run's last branch and announces untaken stores
  // again.
  if (stopping_ || queue_.empty()) return 0;
  const int request = queue_.front();
  queue_.pop_front();
  return request;
}

void DeviceListLoader::Run() {
  bool groupsLoaded = false;
  // Remembers a full load asked for too early: with requests 3 then 1 queued, 3 sets this flag,
  // and 1 loads the groups and queues 3 again.
  bool devicesWanted = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      if (stopping_ || !running_) break;
    }
    const int request = NextRequest();
    if (request == kLoadGroups) {
      groupsLoaded = true;
      LoadGroups();
      ::PostMessageW(pageWindow_, WM_UI_MONITOR_LIST_UPDATE, 0, 0);
      if (devicesWanted) Queue(kLoadAllChannels);
    } else if (request == kLoadChannels) {
      if (groupsLoaded) LoadChannels();
      PostStoresIfPending();
    } else if (request == kLoadAllChannels) {
      devicesWanted = true;
      if (!groupsLoaded) continue;
      if (!LoadChannels()) {
        PostStoresIfPending();
        // Queued at the back instead of looping here, so other requests and a stop get their turn
        // between batches.
        Queue(kLoadAllChannels);
        continue;
      }
      char line[128];
      std::snprintf(line, sizeof(line), "[DEVICE_LIST_TEST] ui success threadid:%d end:%u\n",
                    static_cast<int>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF), LoaderTickMs());
      LoaderDebugLine(line);
      {
        // Cleared before the messages go out, so their handlers already see Running as false. The
        // stores message that follows carries 1, where PostStoresIfPending sends 0.
        std::lock_guard<std::mutex> hold(queueLock_);
        running_ = false;
      }
      ::PostMessageW(mainWindow_, WM_UI_DEVICE_LIST_LOADED, 1, 0);
      ::PostMessageW(mainWindow_, WM_UI_OPEN_LAST_RECORD, 0, 0);
      ::PostMessageW(mainWindow_, WM_UI_DEVICE_LIST_READY, 0, 0);
    } else {
      PostStoresIfPending();
    }
  }
}

void DeviceListLoader::PostStoresIfPending() {
  bool pending = false;
  {
    std::lock_guard<std::mutex> hold(resultLock_);
    pending = !pendingStores_.empty();
  }
  if (pending) ::PostMessageW(mainWindow_, WM_UI_DEVICE_LIST_LOADED, 0, 0);
}

void DeviceListLoader::LoadGroups() {
  const uint32_t start = LoaderTickMs();
  std::vector<GroupInfo> groups;
  // Fetched into a local list without the lock, so TakeGroups does not wait for the business
  // layer.
  if (HubletMain* main = GetMainPtr()) main->GetGroupList(&groups);
  {
    std::lock_guard<std::mutex> hold(resultLock_);
    groups_.insert(groups_.end(), groups.begin(), groups.end());
  }
  char line[96];
  std::snprintf(line, sizeof(line), "[DEVICE_LIST_TEST] LoadGroupList cost:%ums \n", LoaderTickMs() - start);
  LoaderDebugLine(line);
}

bool DeviceListLoader::LoadChannels() {
  const uint32_t start = LoaderTickMs();
  std::vector<SdkChannelInfo> channels;
  bool more = false;
  if (HubletDevice* device = GetDevicePtr()) device->GetChannelList(&channels, &more, false);
  // An empty answer with the "more" flag still returns false, which makes a full load try again.
  if (channels.empty()) return !more;
  size_t pendingCount = 0;
  {
    std::lock_guard<std::mutex> hold(resultLock_);
    for (const SdkChannelInfo& channel : channels) {
      // Compares with the last entry alone: stores 5, 5, 8, 5 give three entries, 5, 8 and 5. A
      // batch that goes on with the last untaken store extends that entry.
      if (pendingStores_.empty() || pendingStores_.back().storeId != channel.nStoreId) {
        pendingStores_.push_back(StoreChannels{channel.nStoreId, {}});
      }
      pendingStores_.back().channels.push_back(channel);
    }
    pendingCount = pendingStores_.size();
  }
  char line[112];
  std::snprintf(line, sizeof(line), "[DEVICE_LIST_TEST] LoadDeviceList stores:%zu cost:%ums \n", pendingCount,
                LoaderTickMs() - start);
  LoaderDebugLine(line);
  return !more;
}

std::vector<GroupInfo> DeviceListLoader::TakeGroups() {
  std::lock_guard<std::mutex> hold(resultLock_);
  // The exchange leaves an empty list behind, so each result is handed out once.
  return std::exchange(groups_, {});
}

std::vector<StoreChannels> DeviceListLoader::TakeStores() {
  std::lock_guard<std::mutex> hold(resultLock_);
  return std::exchange(pendingStores_, {});
}
