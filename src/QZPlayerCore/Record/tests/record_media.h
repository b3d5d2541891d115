#pragma once
// Test media for the recorders: packets read back from files that the
// ffmpeg program made, and what FFmpeg itself finds in a recorded MP4.
#include <cstdint>
#include <string>
#include <vector>

#include "QZMediaSample.h"

struct AVCodecParameters;
struct AVFormatContext;

namespace recordtest {

struct MediaPacket {
  bool video = false;
  uint32_t timestamp = 0;  // ms
  bool key = false;
  std::vector<uint8_t> data;
};

// A sample that borrows the packet's payload.
QZMediaSample SampleOf(const MediaPacket& packet);

// Every packet of a file, with its first video and first audio stream.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  bool ok() const { return format_ != nullptr; }
  const AVCodecParameters* video() const;
  const AVCodecParameters* audio() const;
  std::vector<MediaPacket> Packets();

 private:
  AVFormatContext* format_ = nullptr;
  int video_ = -1;
  int audio_ = -1;
};

// Raw G.711 bytes cut into payloads of `bytes`, stamped from `start` on.
std::vector<MediaPacket> G711Packets(const std::string& path, uint32_t start, size_t bytes, int sampleRate);

struct StreamReport {
  int type = -1;     // AVMediaType
  int codecId = 0;   // AVCodecID
  int sampleRate = 0;
  int channels = 0;
  int width = 0;
  std::vector<uint8_t> extradata;
  std::vector<int64_t> pts;  // ms
  std::vector<bool> keys;
  std::vector<std::vector<uint8_t>> payloads;
  int64_t durationMs = 0;  // as the container states it
};

struct Mp4Report {
  bool ok = false;
  std::string format;
  std::vector<StreamReport> streams;
  const StreamReport* Of(int type) const;
  const StreamReport* video() const;
  const StreamReport* audio() const;
};
Mp4Report ReadMp4(const std::string& path);

// The luma of the first decoded picture of the file's video at (x, y);
// -1 when nothing decodes.
int FirstPictureLuma(const std::string& path, int x, int y);
// Decoded audio samples of the file's audio (first channel, as floats).
std::vector<float> DecodedAudio(const std::string& path);

bool FileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace recordtest
