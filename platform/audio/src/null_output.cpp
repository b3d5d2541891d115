// The null sink: an ideal device that plays its buffer at exactly the
// format's byte rate on the process clock and hands what it played to its
// tap. A sink made without a tap (a program on a machine without sound)
// keeps nothing of what it played: a capture of every byte would grow by
// the stream's byte rate for as long as it plays. It consumes lazily: whenever it is called, it first plays everything
// up to the clock's present, so consumption and notifications follow the
// clock whatever thread looks.
#include <mutex>

#include "buffered_output.h"
#include "vexor/audio/audio_output.h"
#include "vexor/base/clock.h"

namespace vexaudio {

namespace {

class NullOutput final : public BufferedOutput {
 public:
  explicit NullOutput(std::shared_ptr<NullSinkTap> tap) : tap_(std::move(tap)) {}
  ~NullOutput() override { Close(); }

  bool Open(const AudioFormat& format, uint32_t periodBytes, uint32_t periods) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if ((tap_ && tap_->RefuseOpen()) || format.BytesPerSecond() == 0) return false;
    if (!buffer_.Allocate(periodBytes, periods)) return false;
    format_ = format;
    playing_ = false;
    return true;
  }

  void Close() override {
    std::lock_guard<std::mutex> guard(mutex_);
    PlayUpToNow();
    playing_ = false;
    buffer_.Release();
    wait_.Wake();
  }

  bool Play() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (buffer_.Empty()) return false;
    PlayUpToNow();
    playing_ = true;
    startMs_ = vexbase::Clock().MonotonicMs();
    played_ = 0;
    buffer_.RestartNotifications();
    return true;
  }

  void Stop() override {
    std::lock_guard<std::mutex> guard(mutex_);
    PlayUpToNow();
    playing_ = false;
    wait_.Wake();
  }

  bool WaitForPeriod(uint32_t timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool taken = wait_.Wait(lock, timeoutMs, [this] {
      if (!playing_) return WaitVerdict::GiveUp;
      PlayUpToNow();
      return TakeDueNotification() ? WaitVerdict::Ready : WaitVerdict::KeepWaiting;
    }, [this] { return MsUntilNextNotification(); });
    if (taken && tap_) tap_->NoteNotification();
    return taken;
  }

  bool WriteAt(uint32_t offset, const void* data, uint32_t length) override {
    std::lock_guard<std::mutex> guard(mutex_);
    PlayUpToNow();
    if (!buffer_.WriteAt(offset, data, length)) return false;
    if (tap_) tap_->NoteWrite(data != nullptr);
    return true;
  }

  void SetAttenuation(int32_t hundredthsDb) override {
    BufferedOutput::SetAttenuation(hundredthsDb);
    if (tap_) tap_->NoteAttenuation(hundredthsDb);
  }

  uint64_t PlayedBytes() override {
    std::lock_guard<std::mutex> guard(mutex_);
    PlayUpToNow();
    return played_;
  }

 private:
  uint64_t NowMs() const { return vexbase::Clock().MonotonicMs(); }

  uint64_t BytesIn(uint64_t elapsedMs) const { return elapsedMs * format_.BytesPerSecond() / 1000; }

  // With the delay fault a notification reaches the taker that much later
  // than the device reached its period.
  bool TakeDueNotification() {
    const uint64_t elapsed = NowMs() - startMs_;
    const uint32_t delayMs = NotificationDelayMs();
    return elapsed >= delayMs && buffer_.TakeNotification(BytesIn(elapsed - delayMs));
  }

  // Nothing but a call of this output changes the notifications before the
  // device reaches its next period.
  uint64_t MsUntilNextNotification() const {
    const uint64_t bytesPerSecond = format_.BytesPerSecond();
    if (bytesPerSecond == 0) return 1;
    const uint64_t dueMs =
        (buffer_.NextNotificationBytes() * 1000 + bytesPerSecond - 1) / bytesPerSecond + NotificationDelayMs();
    const uint64_t elapsed = NowMs() - startMs_;
    return dueMs > elapsed ? dueMs - elapsed : 1;
  }

  uint32_t NotificationDelayMs() const { return tap_ ? tap_->NotificationDelayMs() : 0; }

  void PlayUpToNow() {
    if (!playing_) return;
    const uint64_t target = BytesIn(NowMs() - startMs_);
    if (tap_) {
      buffer_.ForEachPiece(played_, target,
                           [this](const uint8_t* piece, size_t length) { tap_->NoteConsumed(piece, length); });
    }
    played_ = target;
  }

  std::shared_ptr<NullSinkTap> tap_;  // null: nothing kept, no faults
  uint64_t startMs_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateNullOutput(std::shared_ptr<NullSinkTap> tap) {
  return std::make_unique<NullOutput>(std::move(tap));
}

}  // namespace vexaudio
