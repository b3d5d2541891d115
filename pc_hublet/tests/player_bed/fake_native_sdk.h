#pragma once
// A native media SDK facade for the player module's tests: it keeps one
// element per DeviceChannel (token, window, playing time, reference clock),
// logs every call as "operation serial/channel/rate", answers with scripted
// results, and fires the module's callbacks from a thread of its own, as
// the real facade does.
#include <condition_variable>
#include <functional>
#include <utility>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QZNativeSDK.h"
#include "modules/qzsdk/qzsdk_native_provider.h"

namespace playerbed {

struct FakeElement {
  std::string token;
  HWND window = nullptr;
  bool live = false;
  bool refClockOn = true;
  int32_t playingMs = 0;
  int64_t statistic = 0;
};

class FakeNativeSdk final : public IQZNativeSDK {
 public:
  // "op serial/channel/rate" per call, in call order (thread-safe).
  std::vector<std::string> Calls();
  void ClearCalls();
  // Calls of one operation only.
  std::vector<std::string> CallsOf(const std::string& op);
  // The operation's result from now on (operations not scripted succeed).
  void Script(const std::string& op, bool result);
  // Adds or replaces an element without a call being logged.
  void PutElement(const DeviceChannel& key, const FakeElement& element);
  bool HasElement(const DeviceChannel& key);
  FakeElement Element(const DeviceChannel& key);
  IQZNativeSDKCallback* Callback();
  const QZReportInfo& ReportInfo() { return reportInfo_; }
  // Runs `fire` with the installed callback on a new thread, and joins it.
  void FireFromForeignThread(const std::function<void(IQZNativeSDKCallback&)>& fire);
  static std::string KeyText(const DeviceChannel& key);
  // The span of the last record-history query, {0, 0} before one.
  std::pair<uint32_t, uint32_t> LastHistorySpan();
  // The last user data sent to a device, as text up to its first zero,
  // and its length.
  std::pair<std::string, int32_t> LastUserData();
  // What the last snapshot, recording and talk carried.
  struct ShotRequest {
    std::string file, font, text;
  };
  ShotRequest LastShot();
  std::string LastRecordPath();
  std::string LastSpoken();
  // The volume last set for the key, -1 before one.
  int32_t VolumeOf(const DeviceChannel& key);
  bool setAudioVolume(const DeviceChannel* dc, int32_t volume) override;
  // From now on each openLink waits until the links are let go; each held
  // call logs "openLink ends" as it returns.
  void HoldOpenLinks();
  void LetOpenLinksGo();
  bool AnOpenLinkIsHeld();

  const char* getVersion() override;
  void setReportInfo(const QZReportInfo* info) override;
  void setCallback(IQZNativeSDKCallback* callback) override;
  bool getScreenShot(const DeviceChannel* dc, VmpScreenshot* request) override;
  bool startRecord(const DeviceChannel* dc, const char* targetPath) override;
  bool stopRecord(const DeviceChannel* dc) override { return Log("stopRecord", dc); }
  bool startPlay(const DeviceChannel* dc, const char* token, HWND window, const PlayOption*) override;
  bool stopPlay(const DeviceChannel* dc) override;
  bool playLive(const DeviceChannel* dc) override { return Log("playLive", dc); }
  bool seekTo(SeekRequest request) override { return Log("seekTo", request.dc); }
  bool enableAudio(const DeviceChannel* dc) override { return Log("enableAudio", dc); }
  bool disableAudio(const DeviceChannel* dc) override { return Log("disableAudio", dc); }
  void setUserName(const char*) override { Log("setUserName", nullptr); }
  void setLocalPath(const char* localPath, const char* reportDomain) override;
  void setWaterMarkPath(const char*) override { Log("setWaterMarkPath", nullptr); }
  bool sendAction(const DeviceChannel* dc, int32_t, int32_t) override { return Log("sendAction", dc); }
  bool speak(const DeviceChannel* dc, const void* data, int32_t length) override;
  bool transferUserData(const DeviceChannel* dc, const void* data, int32_t length) override;
  bool queryNvrHistory(const DeviceChannel* dc, uint32_t from, uint32_t to) override;
  bool isNetworkReady() override { return Log("isNetworkReady", nullptr); }
  void networkReserved1() override {}
  void networkReserved2() override {}
  IQZMediaPlayer* getMediaPlayer(const DeviceChannel* dc) override;
  void detachWindow(const DeviceChannel* dc) override { Log("detachWindow", dc); }
  void pausePlay(const DeviceChannel* dc) override { Log("pausePlay", dc); }
  void resumePlay(const DeviceChannel* dc) override { Log("resumePlay", dc); }
  void refreshRender(const DeviceChannel* dc) override { Log("refreshRender", dc); }
  void enableMinPlay(const DeviceChannel* dc, int32_t) override { Log("enableMinPlay", dc); }
  bool startMinPlay(const DeviceChannel* dc) override { return Log("startMinPlay", dc); }
  bool stopMinPlay(const DeviceChannel* dc) override { return Log("stopMinPlay", dc); }
  bool seekMinPlay(const DeviceChannel* dc, int32_t) override { return Log("seekMinPlay", dc); }
  int32_t getMinPlayDuration(const DeviceChannel* dc) override { return Log("getMinPlayDuration", dc) ? 60 : 0; }
  bool setMinPlaySpeed(const DeviceChannel* dc, float) override { return Log("setMinPlaySpeed", dc); }
  void pauseMinPlay(const DeviceChannel* dc) override { Log("pauseMinPlay", dc); }
  void resumeMinPlay(const DeviceChannel* dc) override { Log("resumeMinPlay", dc); }
  bool rotateScreen(const DeviceChannel* dc, uint32_t) override { return Log("rotateScreen", dc); }
  bool setWindowRatio(const DeviceChannel* dc, int32_t) override { return Log("setWindowRatio", dc); }
  bool openLink(const DeviceChannel* dc, const std::string*, HWND, const PlayOption*) override;
  bool playLink(const DeviceChannel* dc) override { return Log("playLink", dc); }
  bool seekLink(LinkSeek seek) override { return Log("seekLink", seek.dc); }
  bool stopLink(const DeviceChannel* dc) override { return Log("stopLink", dc); }
  bool appendLink(const DeviceChannel* dc, const VexMSFrom*) override { return Log("appendLink", dc); }
  bool replaceLink(const DeviceChannel* dc, const VexMSFrom*) override { return Log("replaceLink", dc); }
  bool controlLink(LinkSpeed speed) override { return Log("controlLink", speed.dc); }
  int32_t getPlayingTime(const DeviceChannel* dc) override;
  int64_t getStreamStatistic(const DeviceChannel* dc) override;
  bool setWindowScale(const DeviceChannel* dc, int32_t, int32_t, float) override { return Log("setWindowScale", dc); }
  void enableRefClock(const DeviceChannel* dc) override;
  void disableRefClock(const DeviceChannel* dc) override;
  void resetRefClock(const DeviceChannel* dc) override { Log("resetRefClock", dc); }
  bool setPlayerSpeed(const DeviceChannel* dc, int32_t) override { return Log("setPlayerSpeed", dc); }
  bool attachSource(const DeviceChannel* dc, const DeviceChannel*) override { return Log("attachSource", dc); }
  bool deattachSource(const DeviceChannel* dc, const DeviceChannel*) override { return Log("deattachSource", dc); }
  bool signPlayerTime(const DeviceChannel* dc, int32_t) override { return Log("signPlayerTime", dc); }

 private:
  // Logs the call; the scripted result, true when none.
  bool Log(const std::string& op, const DeviceChannel* dc);

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<std::string, bool> scripted_;
  std::map<DeviceChannel, FakeElement> elements_;
  IQZNativeSDKCallback* callback_ = nullptr;
  QZReportInfo reportInfo_;
  std::pair<uint32_t, uint32_t> historySpan_{0, 0};
  std::pair<std::string, int32_t> userData_;
  ShotRequest shot_;
  std::string recordPath_;
  std::string spoken_;
  std::map<std::string, int32_t> volumes_;
  std::condition_variable openLinksLetGo_;
  bool holdOpenLinks_ = false;
  int heldOpenLinks_ = 0;
};

// Hands the player module one fake facade per Create; counts the
// creations and destructions. Installed for its lifetime.
class FakeNativeProvider final : public INativeSdkProvider {
 public:
  FakeNativeProvider();
  ~FakeNativeProvider() override;
  bool Create(IQZNativeSDK** out) override;
  void Destroy(IQZNativeSDK** inout) override;
  // The facade handed out last (it lives until the provider goes).
  FakeNativeSdk* Last() { return made_.empty() ? nullptr : made_.back().get(); }
  int Created() const { return static_cast<int>(made_.size()); }
  int Destroyed() const { return destroyed_; }

 private:
  std::vector<std::unique_ptr<FakeNativeSdk>> made_;
  int destroyed_ = 0;
};

}  // namespace playerbed
