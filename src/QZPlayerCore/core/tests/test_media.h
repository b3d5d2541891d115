#pragma once
// Test media made by the ffmpeg program, and read back with libavformat as
// FFmpeg itself sees them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecParameters;

namespace playercore_test {

// Runs "ffmpeg <arguments> <output>" quietly, once per build for the same
// arguments (vextest::MakeOnce); true when it succeeded.
bool MakeMedia(const std::string& arguments, const std::string& output);

// One opened file: its first stream of the wanted kind and its packets.
class MediaFile {
 public:
  // video: the first video stream, else the first audio stream.
  MediaFile(const std::string& path, bool video);
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  bool ok() const { return stream_ >= 0; }
  // The stream's parameters as FFmpeg found them (null when not ok).
  const AVCodecParameters* parameters() const;
  // Every packet of the stream, in file order.
  std::vector<std::vector<uint8_t>> Packets();

 private:
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
};

}  // namespace playercore_test
