/*
 * Binds the native SDK library at run time and gives callers one provider, either an installed
 * replacement or a facade over the library that is built on first use. The facade's Create and
 * Destroy both go through Load, so whichever runs first triggers the binding.
 */
#include "modules/qzsdk/qzsdk_native_provider.h"

#include <vexor/win32/windows.h>

#include <atomic>

#include "modules/qzsdk/qzsdk_log.h"

namespace {

std::atomic<INativeSdkProvider*> g_nativeProvider{nullptr};

}  // namespace

bool NativeSdkLibrary::Load() {
  // One attempt is made per object, so after a failure later calls return false without trying the
  // library again.
  if (tried_) return create_ && destroy_;
  tried_ = true;
  HMODULE library = LoadLibraryW(fileName_.c_str());
  if (!library) {
    QZSDK_LOG(Error, "[Init] the native SDK library does not load (%s)", VexLastLoadError());
    return false;
  }
  create_ = reinterpret_cast<bool (*)(IQZNativeSDK**)>(GetProcAddress(library, "CreateQZNativeSDKInstance"));
  destroy_ = reinterpret_cast<void (*)(IQZNativeSDK**)>(GetProcAddress(library, "DestroyQZNativeSDKInstance"));
  if (!create_ || !destroy_) QZSDK_LOG(Error, "[Init] the native SDK library lacks its exports (%s)", VexLastLoadError());
  return create_ && destroy_;
}

bool NativeSdkLibrary::Create(IQZNativeSDK** out) { return Load() && create_(out); }

void NativeSdkLibrary::Destroy(IQZNativeSDK** inout) {
  if (Load()) destroy_(inout);
}

INativeSdkProvider& NativeSdkProvider() {
  static NativeSdkLibrary facade(L"QZNativeSDK.dll");
  INativeSdkProvider* installed = g_nativeProvider.load();
  return installed ? *installed : facade;
}

// Ownership is not taken, so the provider must outlive its use; null brings the facade back.
void SetNativeSdkProvider(INativeSdkProvider* provider) { g_nativeProvider = provider; }
