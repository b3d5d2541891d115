#pragma once
// What an MP4 file holds, read back with libavformat: its streams, and per
// stream the packets in file order with their times in milliseconds (the
// edit list applied, as a player sees them).
#include <string>
#include <vector>

namespace netlet::testing {

struct Mp4Stream {
  std::string codec;  // FFmpeg's codec name: "h264", "hevc", "aac"
  bool video = false;
  int packets = 0;
  int keyPackets = 0;
  std::vector<long long> ptsMs;
  long long durationMs = 0;  // the stream's duration, as the container gives it
};

struct Mp4Facts {
  bool opened = false;
  std::vector<Mp4Stream> streams;
  const Mp4Stream* Video() const;
  const Mp4Stream* Audio() const;
};

Mp4Facts ReadMp4(const std::string& path);

}  // namespace netlet::testing
