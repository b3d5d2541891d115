#pragma once
// The process-wide facade object: the interface the business layer drives,
// the fan-in of the media libraries' callbacks to the caller's callback,
// the playback feeder and the report drain.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "CNativeElementWrapper.h"
#include "ElementEvents.h"
#include "PlaybackFeeder.h"
#include "QZNativeSDK.h"
#include "ReportQueue.h"

namespace qznative {

class CQZNativeSDKThread;

class CQZNativeSDK final : public IQZNativeSDK, private ElementEvents {
 public:
  static constexpr const char* kVersion = "1.17.09.1101";

  // Loads the media libraries and starts both workers.
  CQZNativeSDK();
  // Stops the workers, deletes every element and frees the libraries.
  ~CQZNativeSDK() override;

  // Whether the media libraries loaded; a facade without them is useless.
  bool Loaded() const { return wrapper_.Loaded(); }

  const char* getVersion() override { return kVersion; }
  void setReportInfo(const QZReportInfo* info) override;
  void setCallback(IQZNativeSDKCallback* callback) override { callback_ = callback; }
  bool getScreenShot(const DeviceChannel* dc, VmpScreenshot* request) override;
  bool startRecord(const DeviceChannel* dc, const char* targetPath) override;
  bool stopRecord(const DeviceChannel* dc) override;
  bool setAudioVolume(const DeviceChannel* dc, int32_t volume) override;
  bool startPlay(const DeviceChannel* dc, const char* token, HWND window, const PlayOption* option) override;
  bool stopPlay(const DeviceChannel* dc) override;
  bool playLive(const DeviceChannel* dc) override;
  bool seekTo(SeekRequest request) override;
  bool enableAudio(const DeviceChannel* dc) override;
  bool disableAudio(const DeviceChannel* dc) override;
  void setUserName(const char* name) override { wrapper_.SetUserName(name); }
  void setLocalPath(const char* localPath, const char* reportDomain) override;
  void setWaterMarkPath(const char* path) override;
  bool sendAction(const DeviceChannel* dc, int32_t action, int32_t value) override;
  bool speak(const DeviceChannel* dc, const void* data, int32_t length) override;
  bool transferUserData(const DeviceChannel* dc, const void* data, int32_t length) override;
  bool queryNvrHistory(const DeviceChannel* dc, uint32_t start, uint32_t end) override;
  bool isNetworkReady() override;
  void networkReserved1() override;
  void networkReserved2() override;
  IQZMediaPlayer* getMediaPlayer(const DeviceChannel* dc) override;
  void detachWindow(const DeviceChannel* dc) override;
  void pausePlay(const DeviceChannel* dc) override;
  void resumePlay(const DeviceChannel* dc) override;
  void refreshRender(const DeviceChannel* dc) override;
  void enableMinPlay(const DeviceChannel* dc, int32_t value) override;
  bool startMinPlay(const DeviceChannel* dc) override;
  bool stopMinPlay(const DeviceChannel* dc) override;
  bool seekMinPlay(const DeviceChannel* dc, int32_t position) override;
  int32_t getMinPlayDuration(const DeviceChannel* dc) override;
  bool setMinPlaySpeed(const DeviceChannel* dc, float speed) override;
  void pauseMinPlay(const DeviceChannel* dc) override;
  void resumeMinPlay(const DeviceChannel* dc) override;
  bool rotateScreen(const DeviceChannel* dc, uint32_t mode) override;
  bool setWindowRatio(const DeviceChannel* dc, int32_t mode) override;
  bool openLink(const DeviceChannel* dc, const std::string* url, HWND window, const PlayOption* option) override;
  bool playLink(const DeviceChannel* dc) override;
  bool seekLink(LinkSeek seek) override;
  bool stopLink(const DeviceChannel* dc) override;
  bool appendLink(const DeviceChannel* dc, const VexMSFrom* from) override;
  bool replaceLink(const DeviceChannel* dc, const VexMSFrom* from) override;
  bool controlLink(LinkSpeed speed) override;
  int32_t getPlayingTime(const DeviceChannel* dc) override;
  int64_t getStreamStatistic(const DeviceChannel* dc) override;
  bool setWindowScale(const DeviceChannel* dc, int32_t x, int32_t y, float scale) override;
  void enableRefClock(const DeviceChannel* dc) override;
  void disableRefClock(const DeviceChannel* dc) override;
  void resetRefClock(const DeviceChannel* dc) override;
  bool setPlayerSpeed(const DeviceChannel* dc, int32_t exponent) override;
  bool attachSource(const DeviceChannel* dc, const DeviceChannel* other) override;
  bool deattachSource(const DeviceChannel* dc, const DeviceChannel* other) override;
  bool signPlayerTime(const DeviceChannel* dc, int32_t seconds) override;

  // Operations of the class outside the interface.
  virtual IQZMediaPlayer* OnNet_ReceiveMediaInfo(const DeviceChannel* dc, int32_t unused);
  virtual void OnNet_ReceiveTSEnd(int32_t, int32_t, int32_t);
  virtual void OnNet_ReceiveTSData(const DeviceChannel* dc, int32_t start, int32_t unused, int32_t moreA,
                                   uint32_t amount, int32_t moreB);
  void PushReportData(int32_t kind, const std::string* text) override;

  // Worker bodies.
  void functionMainThread();
  void functionReportThread();

  // For tests and diagnostics.
  PlaybackFeeder& Feeder() { return feeder_; }
  // The media buffered ahead of the channel's player in ms, the refill's
  // measure (for a live play, its lag); 0 without an element.
  int32_t BufferedAheadMs(const DeviceChannel* dc);
  // The video samples the channel's source holds for its player, queued and
  // ready; 0 without an element.
  int32_t QueuedVideoSamples(const DeviceChannel* dc);
  // The timestamp of the newest video sample that reached the channel's
  // source, taken by its player or not; false without an element or before
  // a sample.
  bool NewestArrivedVideo(const DeviceChannel* dc, uint32_t* timestamp);
  size_t QueuedReports() { return reports_.Size(); }

 private:
  // ElementEvents: the caller's callback, when one is registered.
  void OnNet_PlaystateChange(const DeviceChannel* dc, int32_t state, const char* text) override;
  void OnNet_UserDataNotify(const DeviceChannel* dc, const void* data, int32_t length) override;
  void OnNet_NvrHistoryList(const DeviceChannel* dc, int32_t flags, const QZRecordList* list) override;
  void OnPlayer_PlaystateChange(const DeviceChannel* dc, int32_t code, const char* text) override;

  // The element of dc, logged with `operation` when there is none.
  ElementRegistry::Ref Element(const DeviceChannel* dc, const char* operation) {
    return wrapper_.Element(dc, operation);
  }
  // Window, renderer, watermark, adapter and decode option of a player
  // prepared by startPlay or openLink; the sum of the window, renderer and
  // watermark results goes to *windowResult and friends.
  struct PrepareResults {
    int32_t window = 0;
    int32_t renderer = 0;
    int32_t watermark = 0;
  };
  PrepareResults PreparePlayer(IQZMediaPlayer* player, HWND window, const PlayOption* option);
  // Sets an int parameter of the channel's player; false without one or
  // when the player refuses.
  bool SetPlayerInt(const DeviceChannel* dc, uint32_t id, int32_t value, const char* noPlayer = nullptr);
  bool SwitchDeviceAudio(CNativeElement& element, bool on);
  bool SwitchAudio(const DeviceChannel* dc, bool on);

  ReportQueue reports_;
  CNativeElementWrapper wrapper_;
  PlaybackFeeder feeder_;
  std::atomic<IQZNativeSDKCallback*> callback_{nullptr};
  std::mutex waterMarkLock_;
  std::string waterMarkPath_;
  std::atomic<bool> feederRunning_{true};
  std::unique_ptr<CQZNativeSDKThread> feederThread_;
  std::unique_ptr<CQZNativeSDKThread> reportThread_;
};

}  // namespace qznative
