#pragma once
// The windows that run a one-minute replay of their live stream, by device
// serial. Its own lock; bounded.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <corekit/mutex.h>

inline constexpr const char* kMinutePlayPlaying = "playing";
inline constexpr const char* kMinutePlayPaused = "pause";

struct MinutePlay {
  uint32_t window = 0;
  std::string deviceSerial;
  std::string state;  // kMinutePlayPlaying or kMinutePlayPaused
  float speed = 0.0f;  // 0 normal speed
};

class MinutePlayList {
 public:
  static constexpr size_t kMaxMinutePlays = 64;

  // False when the serial already runs in that window, or names nothing.
  bool AddMinutePlay(const MinutePlay& entry);
  // The oldest entry of the serial.
  std::optional<MinutePlay> FindMinutePlay(const char* serial) const;
  // 0 when the serial runs no one-minute replay.
  uint32_t GetMinutePlayWindow(const char* serial) const;
  // Every entry of the serial pauses; false when there was none.
  bool PauseMinutePlays(const char* serial);
  // The oldest entry of the serial plays again when it was paused; true then.
  bool ResumeMinutePlay(const char* serial);
  void RemoveMinutePlays(const char* serial);
  // The speed of the serial's oldest entry; false when there is none.
  bool SetMinutePlaySpeed(const char* serial, float speed);
  void Clear();

 private:
  mutable lMutex lock_;
  std::vector<MinutePlay> entries_;
};
