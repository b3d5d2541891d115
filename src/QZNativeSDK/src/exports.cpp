// The library's two exports: the process-wide facade instance.
#include <mutex>
#include <new>

#include "CQZNativeSDK.h"
#include "mediakit/vex_log.h"

namespace {
std::mutex g_instanceLock;
qznative::CQZNativeSDK* g_instance = nullptr;
}  // namespace

extern "C" QZNATIVESDK_API bool CreateQZNativeSDKInstance(IQZNativeSDK** out) {
  if (!out) return false;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (!g_instance) {
    auto* made = new (std::nothrow) qznative::CQZNativeSDK();
    if (!made) return false;
    // A facade whose media libraries did not load can play nothing: the
    // creation fails, and the next one tries the libraries again.
    if (!made->Loaded()) {
      VEX_ERROR("CreateQZNativeSDKInstance media libraries not loaded");
      delete made;
      return false;
    }
    g_instance = made;
  }
  *out = g_instance;
  return true;
}

extern "C" QZNATIVESDK_API void DestroyQZNativeSDKInstance(IQZNativeSDK** inout) {
  if (!inout || !*inout) return;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (*inout == g_instance) g_instance = nullptr;
  delete *inout;
  *inout = nullptr;
}
