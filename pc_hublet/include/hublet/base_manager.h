#pragma once
// The base of the manager singleton: message handlers of the manager itself
// and the client's notify windows by key. Modules report with OnMessage;
// a message without a handler goes to the window of the lowest key.
#include <map>

#include <vexor/win32/win_types.h>

#include "hublet/export.h"

class HUBLET_API BaseManager {
 public:
  typedef int (BaseManager::*MsgHandler)(WPARAM wParam, LPARAM lParam);

  BaseManager() = default;
  BaseManager(const BaseManager&) = delete;
  BaseManager& operator=(const BaseManager&) = delete;
  virtual ~BaseManager();

  // Handler registered: calls it and returns 1; otherwise Notify's result.
  virtual int OnMessage(int msg, WPARAM wParam, LPARAM lParam);
  virtual void RegisterHandlers() = 0;
  virtual void RegisterHandler(int msg, MsgHandler handler);
  virtual void ClearHandlers();
  // 0 with no window registered. The window of the lowest key receives the
  // message: posted for the three play-progress ids (whose parameters must
  // outlive the call), sent for all others (parameters valid for the call).
  virtual int Notify(int msg, WPARAM wParam, LPARAM lParam);

  // Replaces the entry of key; a null window is kept like any other, so it
  // still shadows the windows of higher keys.
  void SetNotifyWindow(int key, HWND window);

  template <class Manager>
  void RegisterHandler(int msg, int (Manager::*handler)(WPARAM, LPARAM)) {
    RegisterHandler(msg, static_cast<MsgHandler>(handler));
  }

 private:
  std::map<int, MsgHandler> m_handlers;
  std::map<int, HWND> m_windows;
};
