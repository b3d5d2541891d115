#pragma once
// CJWNet: the network instance handed to the host. It owns the entry session,
// keeps the registry of remote cameras keyed by channel, routes entry-query
// results to the camera of the channel, and runs a watchdog thread that
// reports cameras whose session timed out and moves cameras back to live
// mode when they ask for it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "JWNet/entry/entry_session.h"
#include "JWNet/entry/entry_types.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "qznetwork/qz_network.h"

namespace qznet {

class RemoteCamera;

class CJWNet : public IQZNetwork, public IEntrySink, public VEX_Common_Player::vex_thread {
 public:
  static constexpr uint32_t kWatchdogPauseMs = 50;

  CJWNet();
  ~CJWNet() override;

  bool isReady() override;
  void reserved1() override;
  void reserved2() override;
  bool createRemoteCamera(const RemoteCameraParam* param, IQZRemoteCamera** out) override;
  void destroyRemoteCamera(IQZRemoteCamera* camera) override;

  virtual int Init(const NetworkInitParam* param);
  virtual void SetToken(const DcKey* key, std::string userName, TokenBlob token, uint32_t group);

  bool AddQuery(const DcKey* key, uint32_t purpose, uint32_t first, uint32_t second, uint32_t third);
  bool FindDirectAddress(const std::string& keyText, EntryEndpoint* out);

  void OnQueryDevcie(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response, uint32_t purpose,
                     uint32_t first, uint32_t second, uint32_t third) override;

  void ut_thread_function() override;

  const std::string& LocalPath() const { return localPath_; }
  std::shared_ptr<EntrySession> Entry() const { return entry_; }
  size_t CameraCount();
  // Drops a camera that is going away from the registry (a camera deleted
  // through its media-source view included).
  void ForgetCamera(RemoteCamera* camera);

  // One trailing '\' or '/' removed.
  static std::string NormaliseLocalPath(const char* path);

 private:
  // One walk of the registry: timed-out cameras reported, cameras that ask
  // for it moved back to live mode.
  void WatchdogPass();

  IQZRemoteCameraCallback* cameraCallback_ = nullptr;
  IQZMediaSourceCallback* sourceCallback_ = nullptr;
  std::string localPath_;
  std::shared_ptr<EntrySession> entry_;
  std::map<DcKey, RemoteCamera*> registry_;
  // Cameras replaced in the registry by a newer camera of the same channel:
  // still the host's, so they are kept until the host destroys them.
  std::set<RemoteCamera*> replaced_;
  VEX_Common_Player::vex_CMutex registryLock_;
  std::atomic<bool> running_{false};
};

}  // namespace qznet
