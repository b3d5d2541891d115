#pragma once
// Which renderer draws into which window, library-wide, so that a window
// never has two live renderers: when a second renderer claims a window the
// first is detached. Lock order: the registry's lock before any renderer's.
#include <cstddef>
#include <map>

#include "mediakit/vex_mutex.h"
#include "vexor/win32/win_types.h"

namespace VEX_Common_Player {

class IVideoRender;

class RenderWindowRegistry {
 public:
  // Created on the first call (safe against two first calls at once).
  static RenderWindowRegistry* GetInstance();
  // Deletes the registry; the next GetInstance makes a new, empty one.
  static void DestroyInstance();

  // Makes `renderer` the window's renderer; an older, different renderer of
  // the window is detached (under this registry's lock). A renderer draws
  // into one window: an entry of another window naming it is erased.
  void Register(HWND window, IVideoRender* renderer);
  // Erases the window's entry, whichever renderer it names.
  void Unregister(HWND window);
  // Erases every entry naming `renderer` (a renderer that goes), so that no
  // entry ever names a deleted renderer.
  void Forget(IVideoRender* renderer);
  size_t Count();
  // The registry's lock, for a renderer that unregisters while holding its
  // own lock (registry first).
  vex_CMutex& Lock() { return mutex_; }

 private:
  RenderWindowRegistry() = default;
  vex_CMutex mutex_;
  std::map<HWND, IVideoRender*> renderers_;
};

}  // namespace VEX_Common_Player
