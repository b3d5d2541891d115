#pragma once
// Watches for a user who left the client alone while video plays: every
// 300 ms of the process clock a thread of its own reads the cursor and the
// mouse buttons from the window layer (a moved cursor, a held button or a
// running tour counts as activity); once nothing happened for the limit
// while some window plays, it posts WM_UI_IDLE_TIP (1, 1) to the window
// and ends. It never touches controls. Start and Stop on the GUI thread.
#include <vexor/win32/win_types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class IdleMonitor {
 public:
  // What the thread asks besides the window layer; both are called on the
  // monitor's thread, so they must be safe there.
  struct Probes {
    std::function<bool()> anyWindowPlaying;
    std::function<bool()> tourRunning;
  };
  static constexpr uint32_t kPeriodMs = 300;

  IdleMonitor();
  ~IdleMonitor();
  IdleMonitor(const IdleMonitor&) = delete;
  IdleMonitor& operator=(const IdleMonitor&) = delete;

  void SetProbes(Probes probes);
  // Starts watching for `limitSeconds` without activity; nothing while it
  // already runs. False when it was not started.
  bool Start(HWND target, int64_t limitSeconds);
  // Clears the run flag and waits for the thread.
  void Stop();
  bool Running() const { return running_.load(); }
  // Passes the thread has finished since it was created: a pass counts
  // once its tip is posted or its next look is scheduled (tests wait on it).
  int Passes() const { return passes_.load(); }

 private:
  void Run(HWND target, int64_t limitSeconds);
  // One look at the cursor, the buttons and the tour; true when the user
  // was active.
  bool SawActivity();
  // Waits until `deadline` of the process clock; false when stopped
  // meanwhile.
  bool WaitUntil(uint64_t deadline);

  Probes probes_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<int> passes_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  POINT lastCursor_{};
  int64_t lastActivitySeconds_ = 0;
};
