// The library's two exports: the process-wide facade instance.
#include <mutex>
#include <new>

#include "CQZNativeSDK.h"

namespace {
std::mutex g_instanceLock;
qznative::CQZNativeSDK* g_instance = nullptr;
}  // namespace

extern "C" QZNATIVESDK_API bool CreateQZNativeSDKInstance(IQZNativeSDK** out) {
  if (!out) return false;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (!g_instance) {
    // A facade whose media libraries did not all load is still handed out:
    // its loader has logged the failed step, and every channel it is asked
    // for fails its creation with its own error line.
    g_instance = new (std::nothrow) qznative::CQZNativeSDK();
    if (!g_instance) return false;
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
