#pragma once
// The viewer-count refresher: every 3000 ms of the process clock it asks
// for the viewer counts of the devices that play live. The user's rights
// and the live windows are read on the GUI thread (the refresher's pass
// posts itself there and waits for the id text); only the request is
// sent from the refresher's own thread. The answers come back as
// notification 2837, which the relay stores in the organisation cache.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <vexor/win32/win_types.h>

#include "base/helpers/worker_thread.h"

class CDeviceView : public apThread {
 public:
  static constexpr uint32_t kPeriodMs = 3000;
  static constexpr int kDeviceViewRight = 21;

  // Where the refresher reads and sends; each defaults to the business
  // layer (the login module's rights, the player module's live windows,
  // the device module's viewing request).
  struct Sources {
    std::function<bool()> mayView;
    std::function<std::vector<int32_t>()> liveDeviceIds;
    std::function<void(const std::string&)> sendViewing;
  };

  // Created on the GUI thread, which then serves the refresher's reads.
  CDeviceView();
  explicit CDeviceView(Sources sources);
  ~CDeviceView() override;

  // The request text of a pass: the ids sorted, each once, joined by ",".
  static std::string ViewingText(std::vector<int32_t> ids);

 protected:
  void Run() override;

 private:
  static LRESULT CALLBACK GuiProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void CollectOnGuiThread();
  // Asks the GUI thread for the pass's text; false when stopping.
  bool AskGuiThread(std::string* text);

  Sources sources_;
  HWND gui_ = nullptr;
  std::mutex mutex_;
  std::condition_variable answered_;
  bool asked_ = false;
  bool haveAnswer_ = false;
  std::string answer_;
  bool running_ = true;
};
