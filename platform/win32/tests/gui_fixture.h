#pragma once
// Test fixtures: a recording window class and a GUI thread that runs a
// message loop, with a way to run code on it.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "vexor/win32/windows.h"

namespace win32test {

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

// Records every message at or above WM_USER, and the state messages named
// in `also`; answers WM_USER messages with wParam + 1.
class Recorder {
 public:
  std::vector<UINT> also{WM_TIMER, WM_MOVE, WM_SIZE, WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY, WM_COPYDATA};
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> onUser;

  std::vector<Seen> All() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<Seen> Only(UINT msg) {
    std::vector<Seen> out;
    for (auto& s : All()) {
      if (s.msg == msg) out.push_back(s);
    }
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }
  void Add(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(mutex_);
    seen_.push_back({msg, wParam, lParam, GetCurrentThreadId()});
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers the "Recorder" class once per process.
void RegisterRecorderClass();
// A recording window; the recorder must outlive it.
HWND CreateRecorder(Recorder* recorder, DWORD style = WS_POPUP, HWND parent = nullptr, int x = 0, int y = 0,
                    int w = 100, int h = 80);

// A thread with a message loop; Run executes a function on it and waits.
class GuiThread {
 public:
  GuiThread();
  ~GuiThread();
  void Run(const std::function<void()>& work);
  DWORD ThreadId() const { return threadId_; }
  HWND Control() const { return control_; }

 private:
  std::thread thread_;
  HWND control_ = nullptr;
  DWORD threadId_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
};

}  // namespace win32test
