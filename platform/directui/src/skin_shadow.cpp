/*
 * Keeps one shadow image path shared by all callers; a mutex guards reads and writes, and the
 * getter returns a copy made under the lock.
 */
#include "vexor/directui/skin_shadow.h"

#include <mutex>

namespace DirectUICore {

namespace {
std::mutex& ShadowMutex() {
  static std::mutex m;
  return m;
}
UIString& ShadowImage() {
  static UIString image;
  return image;
}
}  // namespace

bool CSkinShadow::Initialize(HINSTANCE) { return true; }

void CSkinShadow::SetImage(const UIString& path) {
  std::lock_guard lock(ShadowMutex());
  ShadowImage() = path;
}

UIString CSkinShadow::GetImage() {
  std::lock_guard lock(ShadowMutex());
  return ShadowImage();
}

}  // namespace DirectUICore
