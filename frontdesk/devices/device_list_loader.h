#pragma once
// The device list page's loader thread. It only fetches: the group list
// (request 1) and the channel lists (requests 2 and 3) of the business
// layer, grouped by store. It hands every result to the GUI thread by
// posted messages (5105 groups ready, 5087 stores ready, 5086 and 5095 at
// the end), and the GUI thread takes them with TakeGroups / TakeStores and
// fills the organisation cache. Requests are queued from the GUI thread;
// Stop wakes the loader's wait and joins it.
#include <vexor/win32/win_types.h>

#include <apigate/sdk_records.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct StoreChannels {
  int32_t storeId = 0;
  std::vector<SdkChannelInfo> channels;
};

class DeviceListLoader {
 public:
  static constexpr int kLoadGroups = 1;
  static constexpr int kLoadChannels = 2;
  static constexpr int kLoadAllChannels = 3;

  // `pageWindow` gets 5105, `mainWindow` 5087, 5086 and 5095.
  DeviceListLoader(HWND pageWindow, HWND mainWindow);
  ~DeviceListLoader();
  DeviceListLoader(const DeviceListLoader&) = delete;
  DeviceListLoader& operator=(const DeviceListLoader&) = delete;

  void Queue(int request);
  // Asks the thread to end and waits for it.
  void Stop();
  bool Running() const;

  std::vector<GroupInfo> TakeGroups();
  std::vector<StoreChannels> TakeStores();

 private:
  void Run();
  void LoadGroups();
  // False when the list answered with its "more" flag.
  bool LoadChannels();
  void PostStoresIfPending();
  int NextRequest();

  HWND pageWindow_;
  HWND mainWindow_;
  mutable std::mutex queueLock_;  // the page's lock A
  std::condition_variable wake_;
  std::deque<int> queue_;
  bool stopping_ = false;
  bool running_ = true;
  std::mutex resultLock_;  // the page's lock B
  std::vector<GroupInfo> groups_;
  std::vector<StoreChannels> pendingStores_;
  std::thread thread_;
};
