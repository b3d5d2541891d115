#pragma once
// Between the facade object and the media libraries: loads the libraries,
// owns the network instance and the element registry, and implements the
// four callback interfaces of the media libraries, fanning them in to the
// facade (ElementEvents).
#include <string>

#include "ElementEvents.h"
#include "ElementRegistry.h"
#include "LibraryTable.h"

namespace qznative {

class CNativeElementWrapper : public qzabi::IQZNetworkCallback,
                              public qzabi::IQZRemoteCameraCallback,
                              public IQZMediaSourceCallback,
                              public IQZMediaPlayerCallback {
 public:
  // Loads the libraries (LoadDll).
  CNativeElementWrapper();
  // Deletes every element, then frees the libraries and the network.
  ~CNativeElementWrapper() override;

  // Whether all three libraries and their exports resolved.
  bool Loaded() const { return loaded_; }
  void SetOwner(ElementEvents* owner) { owner_ = owner; }

  void SetLocalPath(const char* localPath, const char* reportDomain);
  void SetUserName(const char* name);
  qzabi::IQZNetwork* Network() const { return table_.network; }

  // Creates or completes the element of a device channel or of a link.
  void NativeElementGenerator(HWND window, const DeviceChannel& dc, const char* token);
  void NativeElementGenerator(const DeviceChannel& dc, const std::string& url, HWND window);

  // The registered element, or an empty reference (logged with `operation`).
  ElementRegistry::Ref Element(const DeviceChannel* dc, const char* operation);
  ElementRegistry::Ref FirstElement() { return registry_.First(); }
  // Removes the element and deletes it once nobody uses it any more.
  bool NativeElementClear(const DeviceChannel& dc);

  // IQZRemoteCameraCallback
  void OnPlaystateChange(qzabi::DeviceChannel* channel, int32_t code, const char* message) override;
  void OnUserDataNotify(qzabi::DeviceChannel* channel, const void* data, int32_t length) override;
  void OnOtherUserData(qzabi::DeviceChannel*, const char*, const char*) override {}
  void OnNvrHistoryList(qzabi::DeviceChannel* channel, int32_t flags, const RecordList* list) override;
  void OnReportData(int32_t kind, const std::string* text) override;
  // IQZMediaSourceCallback
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void* user, int32_t kind, const char* text) override;
  void OnReportData(void* user, void* report) override;
  void OnRecordRanges(void* user, int32_t count, const int32_t* ranges) override;
  // IQZMediaPlayerCallback
  void OnPlayerNotify(void* user, int32_t code, const char* text) override;
  // The player's report items are two integers with no text to queue; the
  // player library never sends one.
  void OnReportData(uint32_t, uint32_t) override {}

 private:
  LibraryTable table_;
  bool loaded_ = false;
  ElementEvents* owner_ = nullptr;
  std::string localPath_;
  std::string reportDomain_;
  std::string userName_;
  ElementRegistry registry_;
};

}  // namespace qznative
