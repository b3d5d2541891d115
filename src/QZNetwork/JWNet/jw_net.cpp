#include "JWNet/jw_net.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "JWNet/play_states.h"
#include "JWNet/camera/remote_camera.h"
#include "mediakit/vex_log.h"
#include "mediakit/vex_time.h"

namespace qznet {

using VEX_Common_Player::vex_AutoMutex;

namespace {
void StartHttpClient() {
  static std::once_flag once;
  std::call_once(once, [] {
    const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) VEX_ERROR("curl_global_init failed: %d", static_cast<int>(result));
  });
}
}  // namespace

CJWNet::CJWNet() { StartHttpClient(); }

CJWNet::~CJWNet() {
  if (entry_) entry_->Final();
  running_ = false;
  stop();
  std::vector<RemoteCamera*> cameras;
  {
    vex_AutoMutex guard(&registryLock_);
    for (auto& [key, camera] : registry_) cameras.push_back(camera);
    // One by one: g++ 12 takes a range insert from the set for a loop
    // without end (-Waggressive-loop-optimizations) once this is inlined.
    for (RemoteCamera* camera : replaced_) cameras.push_back(camera);
  }
  // Each camera forgets itself on deletion.
  for (RemoteCamera* camera : cameras) delete camera;
}

bool CJWNet::isReady() { return true; }

void CJWNet::reserved1() {}

void CJWNet::reserved2() {}

std::string CJWNet::NormaliseLocalPath(const char* path) {
  std::string text = path ? path : "";
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

int CJWNet::Init(const NetworkInitParam* param) {
  if (!param) return -1;
  localPath_ = NormaliseLocalPath(param->localPath);
  cameraCallback_ = param->cameraCallback;
  sourceCallback_ = param->sourceCallback;
  entry_ = std::make_shared<EntrySession>();
  if (entry_->Init(cameraCallback_, this, localPath_, param->entryListBaseUrl) < 0) {
    VEX_ERROR("CJWNet::Init-->initalize entry session failed!");
    return -2;
  }
  running_ = true;
  if (!start(131072, nullptr)) {
    running_ = false;
    VEX_ERROR("CJWNet::Init-->begin thread failed!");
    return -5;
  }
  VEX_INFO("CJWNet::Init-->success end!");
  return 0;
}

bool CJWNet::createRemoteCamera(const RemoteCameraParam* param, IQZRemoteCamera** out) {
  if (!param || !out) return false;
  auto* camera = new RemoteCamera(*param, this, cameraCallback_, sourceCallback_);
  {
    vex_AutoMutex guard(&registryLock_);
    RemoteCamera*& slot = registry_[camera->Key()];
    if (slot && slot != camera) replaced_.insert(slot);
    slot = camera;
  }
  *out = camera;
  return true;
}

void CJWNet::destroyRemoteCamera(IQZRemoteCamera* camera) {
  if (!camera) return;
  delete static_cast<RemoteCamera*>(camera);
}

void CJWNet::ForgetCamera(RemoteCamera* camera) {
  vex_AutoMutex guard(&registryLock_);
  // Only the registry entry that holds this very camera goes: a newer
  // camera of the same channel stays registered.
  const auto found = registry_.find(camera->Key());
  if (found != registry_.end() && found->second == camera) registry_.erase(found);
  replaced_.erase(camera);
}

void CJWNet::SetToken(const DcKey* key, std::string userName, TokenBlob token, uint32_t group) {
  if (!key || !entry_) return;
  VEX_INFO("CJWNet::SetToken-->Start, DC(%s), username(%s), group(%u).", key->Text().c_str(), userName.c_str(), group);
  entry_->SetToken(*key, userName, token, group);
}

bool CJWNet::AddQuery(const DcKey* key, uint32_t purpose, uint32_t first, uint32_t second, uint32_t third) {
  if (!key || !entry_) return false;
  return entry_->AddQuery(*key, purpose, first, second, third);
}

bool CJWNet::FindDirectAddress(const std::string& /*keyText*/, EntryEndpoint* /*out*/) { return false; }

void CJWNet::OnQueryDevcie(bool found, const DcKey& key, const MsgClientQueryDeviceResponse& response,
                           uint32_t purpose, uint32_t first, uint32_t second, uint32_t third) {
  vex_AutoMutex guard(&registryLock_);
  const auto camera = registry_.find(key);
  if (camera == registry_.end()) {
    VEX_WARNING("failed to find remote camera object!");
    return;
  }
  camera->second->OnQueryDevcie(found, response, purpose, first, second, third);
}

size_t CJWNet::CameraCount() {
  vex_AutoMutex guard(&registryLock_);
  return registry_.size();
}

void CJWNet::ut_thread_function() {
  while (running_) {
    WatchdogPass();
    VEX_Common_Player::vex_sleep(kWatchdogPauseMs);
  }
}

// One walk of the registry. A camera whose session stays timed out is
// reported once per walk, and the cameras after it still get their
// conversion test; the reports go out after the lock is released.
void CJWNet::WatchdogPass() {
  std::vector<DcKey> timedOut;
  {
    vex_AutoMutex guard(&registryLock_);
    for (auto& [key, camera] : registry_) {
      if (camera->IsTimeout()) {
        VEX_WARNING("DC(%s) is timeout!", key.Text().c_str());
        timedOut.push_back(key);
        continue;
      }
      if (camera->NeedConvertToLive()) {
        VEX_INFO("DC(%s) need convert to LIVE mode!", key.Text().c_str());
        const bool result = camera->Convert2LiveMode();
        VEX_INFO("convert to LIVE mode return %u", result ? 1u : 0u);
      }
    }
  }
  // The callback is tested before use: the host may have given none.
  if (!cameraCallback_) return;
  for (const DcKey& key : timedOut) {
    DeviceChannel channel = ToDeviceChannel(&key);
    cameraCallback_->OnPlaystateChange(&channel, play_state::kSessionTimeout.code, play_state::kSessionTimeout.text);
  }
}

}  // namespace qznet
