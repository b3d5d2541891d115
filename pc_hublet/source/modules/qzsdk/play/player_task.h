#pragma once
// What the player module hands the command thread with a command: the
// window, the facade that plays it, and the addresses, times and speed of
// the link. Written by the player module; the command thread keeps a copy.
#include <cstddef>
#include <cstdint>

class IQZNativeSDK;

inline constexpr size_t kPlayerUrlBytes = 512;
inline constexpr int32_t kPlayModeGbLink = 1;

struct PlayerTask {
  uint32_t window = 0;
  IQZNativeSDK* sdk = nullptr;
  char sourceUrl[kPlayerUrlBytes] = {};
  int32_t playMode = 0;  // kPlayModeGbLink: a GB28181 link
  // The serial index of the window's record the command was made for;
  // the command thread's events carry it back.
  uint32_t recordSerial = 0;
  int32_t unused2 = 0;
  int32_t startSeconds = 0;
  int32_t speedLevel = 0;  // 0-4: 1x, 2x, 4x, 8x, 16x
  char audioUrl[kPlayerUrlBytes] = {};  // empty: no audio link
  int32_t audioStartSeconds = 0;
  int32_t audioSeekSeconds = 0;
  int32_t audioValue = 0;
  int32_t unused3 = 0;
};
