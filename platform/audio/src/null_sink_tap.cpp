/*
 * Gathers what a sink reports through the Note calls, such as bytes, write counts and the last
 * attenuation, and hands it back through getters, along with two stored settings. One mutex guards
 * all of it, so threads can share a tap. Each getter locks for itself, so two getters called in a
 * row may see different moments.
 */
#include "vexor/audio/audio_output.h"

namespace vexaudio {

std::vector<uint8_t> NullSinkTap::Consumed() {
  std::lock_guard<std::mutex> guard(mutex_);
  return consumed_;
}

uint32_t NullSinkTap::Writes() {
  std::lock_guard<std::mutex> guard(mutex_);
  return writes_;
}

uint32_t NullSinkTap::SoundWrites() {
  std::lock_guard<std::mutex> guard(mutex_);
  return soundWrites_;
}

int32_t NullSinkTap::LastAttenuation() {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastAttenuation_;
}

uint32_t NullSinkTap::Notifications() {
  std::lock_guard<std::mutex> guard(mutex_);
  return notifications_;
}

void NullSinkTap::SetNotificationDelayMs(uint32_t delayMs) {
  std::lock_guard<std::mutex> guard(mutex_);
  delayMs_ = delayMs;
}

uint32_t NullSinkTap::NotificationDelayMs() {
  std::lock_guard<std::mutex> guard(mutex_);
  return delayMs_;
}

void NullSinkTap::SetRefuseOpen(bool refuse) {
  std::lock_guard<std::mutex> guard(mutex_);
  refuseOpen_ = refuse;
}

bool NullSinkTap::RefuseOpen() {
  std::lock_guard<std::mutex> guard(mutex_);
  return refuseOpen_;
}

void NullSinkTap::NoteConsumed(const uint8_t* data, size_t length) {
  // Tested before locking; with the flag off the bytes are dropped and what Consumed returns does
  // not change.
  if (!keepConsumed_) return;
  std::lock_guard<std::mutex> guard(mutex_);
  consumed_.insert(consumed_.end(), data, data + length);
}

void NullSinkTap::NoteWrite(bool sound) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++writes_;
  // A sound write raises both counters.
  if (sound) ++soundWrites_;
}

void NullSinkTap::NoteAttenuation(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> guard(mutex_);
  lastAttenuation_ = hundredthsDb;
}

void NullSinkTap::NoteNotification() {
  std::lock_guard<std::mutex> guard(mutex_);
  ++notifications_;
}

}  // namespace vexaudio
