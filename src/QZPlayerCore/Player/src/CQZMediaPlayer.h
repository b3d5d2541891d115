#pragma once
// The audio-and-video player: a video and an audio worker thread pulling
// samples through the configuration's source functions, the decoders and
// renderers those threads create, its own reference clock, a one-minute
// replay buffer on request, a watermark overlay and a recorder.
//
// Locks: the render lock (video renderer and decoder, render settings,
// clock requests, linking, display device name, hardware flag), the audio
// lock (audio decoder, renderer, volume, speed factor) and the recording's
// own lock (the recorder feed). No path holds two of them at once, and no
// callback is made while one is held.
#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioPipeline.h"
#include "QZMediaPlayer.h"
#include "QZMediaSample.h"
#include "mediakit/vex_event.h"
#include "mediakit/vex_mutex.h"
#include "vexor/win32/win_types.h"

class CMediaRefClock;
class CMediaOneMinPlay;
class CMediaCache;
class PlayerRecording;
class IVideoDecoder;
class CSoundTouchWrapper;
struct AVFrame;
struct SeiOverlayInfo;

namespace VEX_Common_Player {
class IVideoRender;
class IVideoProcess;
struct WatermarkImage;
struct VideoPicture;
}

namespace VEX_Common_Player {

class CQZMediaPlayerThread;
class LinkedRecordTarget;

// The video thread's pacing state of one run.
struct VideoPacing {
  int frameCounter = 0;
  uint32_t last504 = 0;
};

class CQZMediaPlayer final : public IQZMediaPlayer {
 public:
  static constexpr int kPlayModeLive = 1;
  static constexpr int kPlayModePlayback = 2;
  static constexpr int kThreadVideo = 2;
  static constexpr int kThreadAudio = 3;

  explicit CQZMediaPlayer(MediaPlayerConfig* config);
  ~CQZMediaPlayer() override;
  CQZMediaPlayer(const CQZMediaPlayer&) = delete;
  CQZMediaPlayer& operator=(const CQZMediaPlayer&) = delete;

  int32_t run() override;
  int32_t pause() override;
  int32_t stop() override;
  int32_t resume() override;
  int32_t seekTo(const int32_t* position) override;
  int32_t reserved() override { return 0; }
  int32_t setParam(uint32_t id, void* value) override;
  int32_t getParam(uint32_t id, void* out) override;

  // The worker bodies (CQZMediaPlayerThread).
  void VideoLoop();
  void AudioLoop();

 private:
  // Control and parameters (CQZMediaPlayer.cpp).
  int32_t SetText(const char* text);
  int32_t SetWatermark(const char* path);
  int32_t SetReplay(uint32_t id, void* value);
  int32_t Link(IQZMediaPlayer* linked);
  void StartRecording(const char* path);
  void Notify(int32_t code, const char* text);
  void NotifyNumber(int32_t code, int64_t value);
  void ApplyRenderSettings();
  bool ApplyClockRequests();
  void StopThreads();
  // Ends the workers' waits now: a stop, a setting, a pause or a seek.
  void WakeWorkers();
  // Hands the source the arrival signal, or takes it back.
  void SignalArrivals(bool wanted);
  static void OnSamplesArrived(void* player, int32_t track);
  // Looks for the next sample of `track` with the worker's wish for one
  // raised first, so that a sample arriving between a look that found none
  // and the wait still ends the wait; a look that finds one lowers it.
  int32_t PullSample(int32_t track, QZMediaSample* sample);
  // How long a worker that found no sample waits: `idleMs`, or while the
  // source rings its arrivals, as long as a lost ring may cost.
  uint32_t SampleWaitMs(uint32_t idleMs) const;
  // The video or audio worker waits up to `ms` for a sample to arrive.
  void WaitForVideoSample(uint32_t ms);
  void WaitForAudioSample(uint32_t ms);
  void WakeVideoForSound();
  int32_t ApplyParam(uint32_t id, void* value);
  // What the source queued of the old time goes with a seek.
  void FlushSource();
  // On the video thread: a seek came after its sample was pulled, so the
  // sample is of the old time.
  bool SeekCameSincePull() const;

  // Media headers, decoding and rendering (PlayerMedia.cpp).
  int32_t readFlagData(const QZMediaSample* sample);
  void ReadAudioHeader(const QZMediaTrackInfo& info);
  void ReadVideoHeader(const QZMediaTrackInfo& info);
  int32_t HardwareDecode(const QZMediaSample& sample);
  void FallBackToSoftware();
  int32_t SoftwareDecode(const QZMediaSample& sample, VideoPicture* picture);
  bool MarkPicture(const QZMediaSample& sample, AVFrame** frame);
  int32_t CreateVideoRender();
  void SizeScreenshotCopy(uint32_t height, const int32_t lineSizes[3]);
  bool CopyToPrivatePicture(const VideoPicture& picture, VideoPicture* copy);
  void NotePresented(uint32_t timestamp);
  int32_t PresentSoftware(VideoPicture* picture, bool decodeOnly);
  int32_t PresentHardware(uint32_t timestamp, bool decodeOnly);
  void DestroyVideoObjects();
  void DestroyAudioObjects();

  // Video thread (PlayerVideoThread.cpp).
  bool LiveDelayControl(QZMediaSample* sample);
  bool SkipToKeyFrame(QZMediaSample* sample);
  void RecordSkipped(const QZMediaSample& sample);
  bool ReplayVideoStep(QZMediaSample* sample, bool pulled, bool* replayStarted);
  void DrawBoxes(const SeiOverlayInfo& boxes, VideoPicture* picture);
  void PaceVideo(const QZMediaSample& sample, VideoPacing* pacing);
  void WaitForLinkedAudio();
  bool PresentDecision(VideoPacing* pacing);
  void FeedRecording(const QZMediaSample& sample, const VideoPicture* picture);

  // Screenshots (PlayerScreenshot.cpp).
  int32_t Screenshot(const VmpScreenshot* record);

  // Audio thread (PlayerAudioThread.cpp).
  int32_t WriteAudio(const uint8_t* pcm, uint32_t size, uint32_t timestamp);
  void MeasureVideoCache(uint32_t sampleTimestamp, bool* done);
  uint32_t SourceTrackTime(int32_t track);
  uint32_t PacingWaitMs(uint32_t leadMs);

  MediaPlayerConfig* config_;

  // Control.
  std::atomic<int> playMode_{kPlayModeLive};
  std::unique_ptr<CQZMediaPlayerThread> videoThread_;
  std::unique_ptr<CQZMediaPlayerThread> audioThread_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> outputOn_{true};
  std::atomic<bool> videoRunning_{false};
  std::atomic<bool> audioRunning_{false};
  // Each worker waits on its own event instead of polling in steps; a
  // source that signals arrivals (VMS_PID_ARRIVAL_SIGNAL) ends a worker's
  // wait for its next sample.
  vex_CEvent videoWake_;
  vex_CEvent audioWake_;
  std::atomic<bool> videoWantsSample_{false};
  // The source took the arrival signal.
  std::atomic<bool> arrivalsSignalled_{false};
  // While the video waits for the sound to move (before its first picture,
  // or for the linked player's sound): only then does each write of the
  // sound wake it. Once pictures are shown the video is paced by its own
  // clock, and a wake per write of sound would only cost it a turn.
  std::atomic<bool> videoWantsSound_{false};
  std::atomic<bool> audioWantsSample_{false};

  // Decoding.
  std::atomic<bool> hardwareDecode_{false};
  IVideoDecoder* videoDecoder_ = nullptr;
  int32_t videoCodecType_ = QZ_AUDIO_CODEC_NONE;
  int32_t codecParametersFlag_ = 0;

  // Rendering.
  IVideoRender* videoRender_ = nullptr;
  std::atomic<uint32_t> renderType_{0};
  void* renderOption_ = nullptr;
  std::atomic<HWND> window_{nullptr};
  char* displayDevice_ = nullptr;
  size_t displayDeviceBytes_ = 0;
  std::atomic<uint32_t> width_{0};
  std::atomic<uint32_t> height_{0};
  // The picture last handed to the window (VMP_PID_PRESENTED_TIMESTAMP);
  // set before the hand-over, so a present seen counted is never of an
  // older picture than this one.
  std::atomic<uint32_t> presentedTimestamp_{0};
  std::atomic<bool> presentedAny_{false};
  uint32_t renderWidth_ = 0;  // the picture size the software renderer was made for
  uint32_t renderHeight_ = 0;
  IVideoProcess* watermark_ = nullptr;
  // The watermark the renderer lays over the current picture at the size it
  // shows it; null while the pictures carry it (burnt in for a recording or
  // the GDI renderer) or there is none. Video thread only.
  std::shared_ptr<const WatermarkImage> pictureMark_;
  bool pendingRefresh_ = false;
  float pendingRotation_ = -1.0f;
  int32_t pendingRatio_ = -1;

  // Audio.
  // Decoder, converter, output and format (under the audio lock).
  AudioPipeline audio_;
  std::atomic<bool> soundOn_{true};
  int32_t volume_ = 0;
  CSoundTouchWrapper* speedChanger_ = nullptr;
  std::atomic<int32_t> pendingSilence_{0};
  std::atomic<uint32_t> videoBufferCacheTime_{0};
  // The first picture was shown before any sound was heard (see
  // MeasureVideoCache).
  std::atomic<bool> shownBeforeSound_{false};

  // Clock and pacing.
  CMediaRefClock* clock_ = nullptr;
  std::atomic<int32_t> refClockEnable_{1};
  std::atomic<uint32_t> speedFactor_{0};
  float pendingClockSpeed_ = 0.0f;
  bool pendingReset_ = false;
  int32_t pendingSeek_ = 0;
  std::atomic<uint32_t> seeks_{0};
  uint32_t pulledAtSeek_ = 0;  // seeks_ when the video thread pulled its sample
  std::atomic<int32_t> playDuration_{0};
  int32_t startNotice_ = 3000;
  uint32_t firstTimestampAfterRender_ = 0;

  // Screenshot support: the renderer copies its current picture here.
  uint8_t* screenshotBlock_ = nullptr;
  uint8_t* screenshotPlanes_[3] = {nullptr, nullptr, nullptr};
  int32_t screenshotLineSizes_[3] = {0, 0, 0};
  int32_t screenshotFormat_ = 3;
  uint8_t* privateBlock_ = nullptr;
  size_t privateBlockBytes_ = 0;
  int32_t privateLargestLine_ = 0;

  // One-minute replay.
  CMediaOneMinPlay* replay_ = nullptr;
  std::atomic<bool> replayActive_{false};
  std::atomic<bool> replayStopping_{false};
  std::atomic<bool> replayPaused_{false};
  std::atomic<int32_t> pendingReplaySeek_{0};

  // Recording: the pre-record cache and the recorder side.
  std::unique_ptr<CMediaCache> cache_;
  std::unique_ptr<::PlayerRecording> recording_;
  std::unique_ptr<LinkedRecordTarget> linkedTarget_;

  // Linking.
  IQZMediaPlayer* linked_ = nullptr;

  vex_CMutex renderLock_;
  vex_CMutex audioLock_;
};

}  // namespace VEX_Common_Player
