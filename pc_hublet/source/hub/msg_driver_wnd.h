#pragma once
// The hidden "MsgDriver" window: created on the thread that first asks for
// it (the GUI thread, when the manager is created), never destroyed. Its
// procedure drains the event queue, runs internal events sent by worker
// threads and dispatches the modules' timers, all on that thread.
#include <cstddef>
#include <vector>

#include <vexor/win32/win_types.h>

#include "hublet/disp_event.h"

class CMsgDriverWnd {
 public:
  static CMsgDriverWnd* GetInstance();
  // The window when the object exists and its creation succeeded, else
  // null; never creates anything (safe on any thread).
  static HWND ExistingWindow();

  void AddModule(CDispEvent* module);
  // Takes a module that goes away out of the list (the business modules
  // live as long as the process; a shorter-lived one must leave).
  void RemoveModule(CDispEvent* module);
  size_t ModuleCount() const { return m_modules.size(); }
  CDispEvent* ModuleAt(size_t index) const { return m_modules[index]; }
  HWND Window() const { return m_window; }

  // Every registered module that holds the id, in order, gets (id, value, 0).
  void DispatchEvent(int eventId, LPARAM value);
  // As DispatchEvent for a timer id; a tick that no module holds goes to
  // the player module's own timer handler.
  void OnTimer(int timerId, LPARAM value);

 private:
  CMsgDriverWnd() = default;
  void Create();
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  WNDPROC m_previousProc = nullptr;
  std::vector<CDispEvent*> m_modules;
};
