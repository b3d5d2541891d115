#pragma once
// The audio-only player: plays a sequence of audio files from an audio-only
// source, on a clock of its own or linked to an audio-and-video player,
// whose clock it then follows: it starts when the linked video reaches the
// file's start second, and asks the host for the next file each time one
// starts. One worker thread; one lock (clock, master's cache and recorder,
// the audio objects, the pending file), never held while sleeping or
// making a callback.
#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioPipeline.h"
#include "QZMediaPlayer.h"
#include "VexMSFrom.h"
#include "mediakit/vex_event.h"
#include "mediakit/vex_mutex.h"

class CMediaRefClock;
class CMediaCache;
class CRecord;

namespace VEX_Common_Player {

class CQZMediaPlayerThread;

class CQZAudioPlayer final : public IQZMediaPlayer {
 public:
  explicit CQZAudioPlayer(MediaPlayerConfig* config);
  ~CQZAudioPlayer() override;
  CQZAudioPlayer(const CQZAudioPlayer&) = delete;
  CQZAudioPlayer& operator=(const CQZAudioPlayer&) = delete;

  int32_t run() override;
  int32_t pause() override;
  int32_t stop() override;
  int32_t resume() override;
  int32_t seekTo(const int32_t* position) override;
  int32_t reserved() override { return 0; }
  int32_t setParam(uint32_t id, void* value) override;
  int32_t getParam(uint32_t id, void* out) override;

  void Loop();

 private:
  bool LinkedStartWait();
  void HandOnPendingFile();
  int32_t ReadFlagData(const QZMediaSample* sample);
  void WriteChunk(const uint8_t* pcm, uint32_t size, uint32_t t);
  void Notify(int32_t code, const char* text);
  bool Linked() const { return ownClock_.load() == 0; }

  MediaPlayerConfig* config_;
  std::unique_ptr<CQZMediaPlayerThread> thread_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> running_{false};
  // Set by the output once room came for a refused chunk, and by stop.
  vex_CEvent room_;
  AudioPipeline audio_;
  std::atomic<HWND> window_{nullptr};
  CMediaRefClock* clock_ = nullptr;
  std::atomic<int> ownClock_{1};
  std::atomic<bool> soundOn_{true};
  int32_t volume_ = 0;
  CRecord* masterRecorder_ = nullptr;
  CMediaCache* masterCache_ = nullptr;
  std::atomic<uint32_t> seekTarget_{0};
  std::atomic<uint32_t> lastWritten_{0};
  uint32_t lastReported_ = 0;
  bool waitingToStart_ = true;
  bool clockSeen_ = false;
  bool asked_ = false;
  VexMSFrom pendingFrom_{};
  bool pending_ = false;
  PcmChunker chunker_;
  vex_CMutex lock_;
};

}  // namespace VEX_Common_Player
