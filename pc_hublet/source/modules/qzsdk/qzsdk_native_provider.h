#pragma once
// Where the player module gets its native media SDK facade: by default the
// facade library, loaded at run time from the program's folder, so a
// missing library leaves the module without native players instead of
// stopping the program. Tests install a provider of their own.
#include <string>

#include "QZNativeSDK.h"

class INativeSdkProvider {
 public:
  virtual ~INativeSdkProvider() = default;
  // False (out untouched) when no instance can be made.
  virtual bool Create(IQZNativeSDK** out) = 0;
  virtual void Destroy(IQZNativeSDK** inout) = 0;
};

// The facade library `fileName` ("QZNativeSDK.dll" is libQZNativeSDK.so),
// loaded on first use and kept for the process.
class NativeSdkLibrary final : public INativeSdkProvider {
 public:
  explicit NativeSdkLibrary(std::wstring fileName) : fileName_(std::move(fileName)) {}
  bool Create(IQZNativeSDK** out) override;
  void Destroy(IQZNativeSDK** inout) override;

 private:
  bool Load();

  std::wstring fileName_;
  bool tried_ = false;
  bool (*create_)(IQZNativeSDK**) = nullptr;
  void (*destroy_)(IQZNativeSDK**) = nullptr;
};

// No facade at all: for programs that run the business layer without media
// (its players then only keep their bookkeeping).
class NoNativeSdk final : public INativeSdkProvider {
 public:
  bool Create(IQZNativeSDK**) override { return false; }
  void Destroy(IQZNativeSDK** inout) override { *inout = nullptr; }
};

// The provider in force: the facade library unless a test installed another.
INativeSdkProvider& NativeSdkProvider();
// Installs `provider` (not owned); nullptr restores the facade library.
void SetNativeSdkProvider(INativeSdkProvider* provider);
