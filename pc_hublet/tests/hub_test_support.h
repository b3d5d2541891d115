#pragma once
// Test peers of hublet: a relay window that records the notifications it
// receives (as the client's relay window would), a probe module that joins
// the driver window's module list, and pumping of the test thread, which
// is the GUI thread of every test (it creates the manager).
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <vexor/win32/windows.h>

#include "hublet/disp_event.h"

namespace hubtest {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

class RelayWindow {
 public:
  RelayWindow();
  ~RelayWindow();
  HWND hwnd() const { return hwnd_; }
  std::vector<Received> All();
  size_t Count(UINT msg);
  // Runs inside the window procedure for every message at or above WM_USER.
  std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  std::mutex mutex_;
  std::vector<Received> seen_;
  HWND hwnd_ = nullptr;
};

struct ProbeCall {
  int id;
  void* data;
  void* extra;
  DWORD threadId;
  int32_t firstWord;  // the data record's first 32 bits, read during the call; -1 without data
};

// A module that handles the ids it is told to; `inspect` runs during each
// handled call, while the records are still alive. Going away, it leaves the
// driver window's modules, so a later test never reaches a probe of an
// earlier one.
class ProbeModule : public CDispEvent {
 public:
  explicit ProbeModule(std::vector<int> ids);
  ~ProbeModule() override;
  int OnEvent(int eventId, void* data, void* extra) override;
  std::vector<ProbeCall> Calls();
  std::vector<int> Ids();
  std::function<void(int id, void* data, void* extra)> inspect;

 private:
  int Handled(void*, void*) { return 0; }
  std::mutex mutex_;
  std::vector<ProbeCall> calls_;
};

// Creates the manager on the calling thread and appends `probe` to the
// driver window's modules.
void JoinDriver(ProbeModule* probe);
HWND DriverWindow();
// Puts `to` in the place of `from` among the driver window's modules (at
// the end when `from` is not there; a null `to` takes `from` out), so a
// test's stand-in for a process module, swapped back, leaves the modules in
// the order the process registered them.
void SwapModule(CDispEvent* from, CDispEvent* to);

// Pumps the calling thread's messages until `condition` holds (real-time
// bound, for peers on other threads).
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
int PumpIdle();
// Removes and counts the drain messages waiting for the driver window.
int TakeDrainMessages();

// Runs `body` in a new copy of this program that runs the current test
// only, for behaviour of a process in which nothing was created yet (the
// manager, the user table read once); the test fails with any failure
// inside `body`.
void InFreshProcess(const std::function<void()>& body);

}  // namespace hubtest
