/*
 * Maps each window to the renderer drawing into it, through one shared instance created on first
 * use. A file-level mutex guards the instance pointer, while each map operation takes the
 * instance's own mutex_. Destroying the instance invalidates pointers handed out earlier; a later
 * GetInstance makes a new one.
 */
#include "videorender/RenderWindowRegistry.h"

#include <mutex>

#include "videorender/IVideoRender.h"

namespace VEX_Common_Player {
namespace {

std::mutex gInstanceMutex;
RenderWindowRegistry* gInstance = nullptr;

}  // namespace

RenderWindowRegistry* RenderWindowRegistry::GetInstance() {
  std::lock_guard<std::mutex> guard(gInstanceMutex);
  if (!gInstance) gInstance = new RenderWindowRegistry;
  return gInstance;
}

void RenderWindowRegistry::DestroyInstance() {
  std::lock_guard<std::mutex> guard(gInstanceMutex);
  delete gInstance;
  gInstance = nullptr;
}

void RenderWindowRegistry::Register(HWND window, IVideoRender* renderer) {
  vex_AutoMutex guard(&mutex_);
  // A renderer moving to another window loses its old entry first, so it is listed under one
  // window at a time.
  std::erase_if(renderers_, [&](const auto& e) { return e.second == renderer && e.first != window; });
  auto entry = renderers_.find(window);
  if (entry == renderers_.end()) {
    renderers_.emplace(window, renderer);
    return;
  }
  if (entry->second == renderer) return;
  // The displaced renderer is detached with mutex_ still held, before the new one is recorded.
  if (entry->second) entry->second->Detach();
  entry->second = renderer;
}

void RenderWindowRegistry::Unregister(HWND window) {
  vex_AutoMutex guard(&mutex_);
  renderers_.erase(window);
}

void RenderWindowRegistry::Forget(IVideoRender* renderer) {
  vex_AutoMutex guard(&mutex_);
  std::erase_if(renderers_, [&](const auto& e) { return e.second == renderer; });
}

size_t RenderWindowRegistry::Count() {
  vex_AutoMutex guard(&mutex_);
  return renderers_.size();
}

}  // namespace VEX_Common_Player
