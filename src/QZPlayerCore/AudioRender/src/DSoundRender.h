#pragma once
// IAudioRender over the process's audio output: a play buffer of two halves
// of 125 ms each, refilled from a queue of at most 250 ms by the feeder.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audiorender/IAudioRender.h"
#include "mediakit/vex_event.h"
#include "mediakit/vex_mutex.h"
#include "mediakit/vex_thread.h"
#include "vexor/audio/audio_output.h"

class DSoundRender;

// The feeder thread: one fill step after another while its renderer feeds.
class DSoundAudioRunner final : public VEX_Common_Player::vex_thread {
 public:
  explicit DSoundAudioRunner(DSoundRender* render) : render_(render) {}
  ~DSoundAudioRunner() override { stop(); }
  void ut_thread_function() override;

 private:
  DSoundRender* render_;
};

class DSoundRender final : public IAudioRender {
 public:
  DSoundRender();
  ~DSoundRender() override;

  int32_t Open() override;
  int32_t Close() override;
  int32_t SetFormat(const AudioRenderFormat* format) override;
  int32_t SetWindow(HWND window) override;
  int32_t Play() override;
  int32_t Reserved1() override { return 0; }
  int32_t Stop() override;
  int32_t Write(const void* pcm, uint32_t length) override;
  int32_t Reserved2() override { return ClosedOr(0); }
  int32_t Reserved3(int32_t) override { return ClosedOr(0); }
  int32_t Reserved4(int32_t) override { return ClosedOr(0); }
  int32_t Reserved5(int32_t) override { return 0; }
  int32_t Reserved6() override { return ClosedOr(0); }
  int32_t SetVolume(uint8_t percent) override;
  int32_t GetVolume() override;
  int32_t Reserved7() override { return 0; }
  int32_t Reserved8(int32_t) override { return 2147483647; }
  int32_t SetRoomSignal(VEX_Common_Player::vex_CEvent* room) override;

  // The feeder's loop and its one step.
  bool Feeding() const { return feeding_.load() == 1; }
  void FillStep();

 private:
  bool IsOpen() const { return output_ != nullptr; }
  int32_t ClosedOr(int32_t result) const { return IsOpen() ? result : kAudioRenderClosed; }
  bool Initialize();
  void StopFeeder();
  // Sets the room signal if a write was refused since it was last set;
  // under the queue lock.
  void SignalRoom();

  std::unique_ptr<vexaudio::AudioOutput> output_;  // set only while open
  uint32_t halfBytes_ = 0;
  uint32_t writeCursor_ = 0;
  std::vector<uint8_t> queue_;
  uint32_t queued_ = 0;
  uint32_t readOffset_ = 0;
  HWND window_ = nullptr;
  AudioRenderFormat format_{};
  DSoundAudioRunner feeder_;
  std::atomic<int32_t> feeding_{0};
  VEX_Common_Player::vex_CMutex queueLock_;
  // Under the queue lock: the room signal, and whether a writer waits for
  // room (a write was refused since the signal was last set).
  VEX_Common_Player::vex_CEvent* room_ = nullptr;
  bool roomWanted_ = false;
};
