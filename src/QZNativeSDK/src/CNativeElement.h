#pragma once
// One channel's objects: for a device channel a remote camera of the network
// library, its media-source view and a player fed from it; for a link a
// media source opened on the link's address and a player. The objects are
// made lazily and retried by a later start of the same key.
#include <atomic>
#include <string>

#include "LibraryTable.h"
#include "QZNativeSDK.h"

namespace qznative {

class CNativeElement {
 public:
  // A device element; a non-null token makes the camera, the source view and
  // the player at once.
  CNativeElement(LibraryTable* table, const DeviceChannel& key, const char* userName, const char* token, HWND window);
  // A link element over `url`; makes the source and the player at once.
  CNativeElement(LibraryTable* table, const DeviceChannel& key, const std::string& url, HWND window);
  // Destroys the player (joining its threads), a link's source, and the
  // camera (ending its session).
  ~CNativeElement();
  CNativeElement(const CNativeElement&) = delete;
  CNativeElement& operator=(const CNativeElement&) = delete;

  // Each does nothing when its object exists, except that a device element
  // asks its camera for the source view again.
  qzabi::IQZRemoteCamera* CreateRemoteCamera();
  IQZMediaSource* CreateMediaSouce();
  IQZMediaPlayer* CreateMediaPlayer();
  // Camera, source view and player in that order, for a device element.
  void CreateDeviceObjects();

  // A device element keeps the first non-empty user name; a token given
  // later replaces an older one (see CNativeElementWrapper).
  void AdoptUserName(const char* name);
  void AdoptToken(const char* token);
  bool HasLoginTexts() const { return !userName_.empty() && !token_.empty(); }
  void TakeWindow(HWND window) {
    if (window) window_ = window;
  }

  const DeviceChannel& Key() const { return key_; }
  bool IsDevice() const { return device_; }
  IQZMediaPlayer* Player() const { return player_; }
  IQZMediaSource* Source() const { return source_; }
  qzabi::IQZRemoteCamera* Camera() const { return camera_; }
  HWND Window() const { return window_; }

  std::atomic<bool> audioEnabled{false};
  std::atomic<bool> userAudio{false};
  std::atomic<bool> recordAudio{false};

 private:
  void FillSourceFuncs();

  LibraryTable* table_;
  DeviceChannel key_;
  qzabi::DeviceChannel networkKey_{};
  bool networkKeyFits_ = false;
  std::string url_;
  std::string userName_;
  std::string token_;
  qzabi::RemoteCameraParam cameraRequest_{};
  MediaPlayerConfig config_{};
  IQZMediaPlayer* player_ = nullptr;
  IQZMediaSource* source_ = nullptr;
  qzabi::IQZRemoteCamera* camera_ = nullptr;
  HWND window_ = nullptr;
  bool device_;
};

}  // namespace qznative
