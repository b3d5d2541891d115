#pragma once
// What a world device streams: the clip the simulator program makes for it
// with the ffmpeg program (looped endlessly on live sessions) and the
// periods it has on record (played from the same clip).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct DeviceMedia {
  std::string codec = "h264";  // "h264" or "h265"
  int width = 320;
  int height = 240;
  int fps = 25;
  bool audio = true;  // a G.711 A-law tone beside the pictures
  int seconds = 2;    // length of one pass of the clip
  // 0: a plain test picture encoded as fast as it goes (small tests).
  // Above 0: a moving picture with sensor-like noise at this rate, so a
  // decoder works as hard as on a camera's stream.
  int bitrateKbps = 0;
  // The clip's name in a folder: every parameter is in it, so a clip made
  // once serves every later start that asks for the same.
  std::string ClipName() const;
  // The sub stream a camera sends beside this one: 360 lines high at the
  // same aspect (even sizes), frame rate and length, at most 512 kbit/s.
  // A clip no taller than that is its own sub stream.
  DeviceMedia SubStream() const;
  // The same scene two thirds the size (even sizes; 1080 lines become 720),
  // which a stream switches to when its resolution changes midway.
  DeviceMedia SwitchedResolution() const;
};

struct RecordPeriod {
  int64_t start = 0;  // seconds since 1970
  int64_t end = 0;
};

}  // namespace cloudsim
