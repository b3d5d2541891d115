/*
 * Plays PCM by passing it from the writing thread through a queue to a feeder thread, which
 * refills one half of the output's buffer per notification. Write appends to the queue, and
 * FillStep takes exactly one half from it or writes silence. The queue lock covers the queue, the
 * write cursor and the room signal. The feeder must be stopped before that lock is taken for
 * teardown, since its fill step needs the same lock.
 */
#include "DSoundRender.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "audiorender/AudioVolume.h"
#include "mediakit/vex_log.h"

namespace {

constexpr uint32_t kHalves = 2;
constexpr uint32_t kFillWaitMs = 200;
constexpr auto kFeederPause = std::chrono::milliseconds(1);
// A half of more than this is no PCM format a stream carries.
constexpr uint64_t kMaxHalfBytes = 4u << 20;

}  // namespace

void DSoundAudioRunner::ut_thread_function() {
  while (render_->Feeding()) {
    render_->FillStep();
    // Keeps the loop from spinning when a fill step returns without waiting.
    std::this_thread::sleep_for(kFeederPause);
  }
}

DSoundRender::DSoundRender() : feeder_(this) {}

DSoundRender::~DSoundRender() {
  Stop();
  Close();
}

int32_t DSoundRender::Open() {
  if (IsOpen()) Close();
  return Initialize() ? 0 : 1;
}

bool DSoundRender::Initialize() {
  if (!window_) {
    VEX_WARNING("no window: the audio output needs one");
    return false;
  }
  if (format_.bitsPerSample != 8 && format_.bitsPerSample != 16) {
    VEX_WARNING("unsupported sample size %u bits", format_.bitsPerSample);
    return false;
  }
  // An eighth of a second in bytes: 16-bit mono at 8000 Hz gives 2 * 1 * 8000 / 8 = 2000. The
  // arithmetic is 64-bit so that extreme formats reach the limit check without wrapping.
  const uint64_t half = uint64_t{format_.bitsPerSample} / 8 * format_.channels * format_.sampleRate / 8;
  if (half == 0 || half > kMaxHalfBytes) {
    VEX_WARNING("unusable format %u Hz, %u channels", format_.sampleRate, format_.channels);
    return false;
  }
  auto output = vexaudio::CreateAudioOutput();
  const vexaudio::AudioFormat format{format_.sampleRate, format_.channels, format_.bitsPerSample};
  if (!output || !output->Open(format, static_cast<uint32_t>(half), kHalves)) {
    VEX_WARNING("audio output open failed (%u Hz, %u channels, %u bits)", format_.sampleRate, format_.channels,
                format_.bitsPerSample);
    return false;
  }
  // Each opening starts silent, so the volume has to be set again after a reopen.
  output->SetAttenuation(vexaudio::kSilentAttenuation);

  // Members change only after every step that can fail, so a failed start leaves output_ unset and
  // the renderer closed.
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  halfBytes_ = static_cast<uint32_t>(half);
  writeCursor_ = halfBytes_;
  queue_.assign(kHalves * halfBytes_, 0);
  queued_ = 0;
  readOffset_ = 0;
  output_ = std::move(output);
  return true;
}

int32_t DSoundRender::Close() {
  // The feeder reads the output and the queue: it ends before they go.
  StopFeeder();
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  output_.reset();
  queue_.clear();
  queue_.shrink_to_fit();
  queued_ = 0;
  readOffset_ = 0;
  SignalRoom();
  return 0;
}

int32_t DSoundRender::SetFormat(const AudioRenderFormat* format) {
  if (!format) return 1;
  format_ = *format;
  return Open();
}

int32_t DSoundRender::SetWindow(HWND window) {
  window_ = window;
  return 0;
}

int32_t DSoundRender::Play() {
  if (!IsOpen()) return kAudioRenderClosed;
  if (!Feeding()) {
    // Set before the thread starts, because its loop checks this flag first and would otherwise
    // end at once.
    feeding_ = 1;
    feeder_.start(0, "DSoundAudioRunner");
  }
  // Playing starts at offset 0, so the first fill goes to the second half;
  // under the queue lock, no fill step is half done meanwhile.
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  writeCursor_ = halfBytes_;
  output_->Play();
  return 0;
}

int32_t DSoundRender::Stop() {
  if (!IsOpen()) return kAudioRenderClosed;
  StopFeeder();
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  SignalRoom();
  return 0;
}

int32_t DSoundRender::SetRoomSignal(VEX_Common_Player::vex_CEvent* room) {
  // The lock keeps the event from being swapped while SignalRoom uses it. A refusal still pending
  // carries over to the new event.
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  room_ = room;
  return 0;
}

void DSoundRender::SignalRoom() {
  if (!roomWanted_) return;
  roomWanted_ = false;
  if (room_ != nullptr) room_->Set();
}

// The output first: stopping it wakes a feeder waiting for a half.
void DSoundRender::StopFeeder() {
  if (output_) output_->Stop();
  feeding_ = 0;
  feeder_.stop();
}

int32_t DSoundRender::Write(const void* pcm, uint32_t length) {
  if (!IsOpen()) return kAudioRenderClosed;
  if (!pcm && length > 0) return 1;
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  const uint64_t capacity = queue_.size();
  // The queue is linear, so reaching its end moves the unread bytes to the front. With capacity
  // 4000, offset 2000, 1000 queued and 1000 new, the move makes room. A chunk as large as the
  // whole queue is refused even when it is empty.
  if (uint64_t{readOffset_} + queued_ + length >= capacity) {
    std::memmove(queue_.data(), queue_.data() + readOffset_, queued_);
    readOffset_ = 0;
    // Never completely full: a chunk that would fill the queue waits.
    if (uint64_t{length} + queued_ >= capacity) {
      roomWanted_ = true;
      return 1;
    }
  }
  if (length > 0) std::memcpy(queue_.data() + readOffset_ + queued_, pcm, length);
  queued_ += length;
  return 0;
}

void DSoundRender::FillStep() {
  // The wait happens outside the lock, so Write is not held up meanwhile; on a timeout the cursor
  // stays put.
  if (!IsOpen() || !output_->WaitForPeriod(kFillWaitMs)) return;
  VEX_Common_Player::vex_AutoMutex guard(&queueLock_);
  // A partial half stays queued to be joined by later writes, while silence fills this turn.
  if (queued_ < halfBytes_) {
    output_->WriteAt(writeCursor_, nullptr, halfBytes_);
  } else {
    output_->WriteAt(writeCursor_, queue_.data() + readOffset_, halfBytes_);
    readOffset_ += halfBytes_;
    queued_ -= halfBytes_;
    SignalRoom();
  }
  // Eight steps a second: the cursor is not worth a line of output.
  writeCursor_ = (writeCursor_ + halfBytes_) % (kHalves * halfBytes_);
}

int32_t DSoundRender::SetVolume(uint8_t percent) {
  if (!IsOpen()) return kAudioRenderClosed;
  output_->SetAttenuation(PercentToAttenuation(percent));
  return 0;
}

int32_t DSoundRender::GetVolume() {
  if (!IsOpen()) return kAudioRenderClosed;
  return AttenuationToPercent(output_->Attenuation());
}
