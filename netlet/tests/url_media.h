#pragma once
// Media for the downloads by URL, made by the ffmpeg program at test time,
// and what FFmpeg itself says about it: the packets of a file and the ADTS
// stream FFmpeg's own muxer makes of its AAC packets.
#include <string>
#include <vector>

namespace netlet::testing {

struct ClipRecipe {
  std::string videoEncoder = "libx264";  // or "libx265"
  int seconds = 4;
  bool transportStream = false;  // MPEG-TS instead of MP4 (moov first)
  int offsetSeconds = 0;         // where its timestamps start (segments that follow each other)
  std::string drawBox;           // a drawbox filter's colour over the whole picture (plain pictures)
};

// Makes `path` (320x240, 25 pictures a second, one key picture a second,
// AAC 44.1 kHz stereo); false when ffmpeg failed.
bool MakeClip(const std::string& path, const ClipRecipe& recipe);

struct ClipPackets {
  int video = 0;
  int audio = 0;
  std::string videoCodec;  // FFmpeg's name
};
ClipPackets CountPackets(const std::string& path);

// FFmpeg's ADTS muxer output for the file's AAC packets, one frame each.
std::vector<std::string> MuxerAdtsFrames(const std::string& path);

}  // namespace netlet::testing

namespace netlet::testing {

struct PixelPoint {
  int x, y;
};
struct Yuv {
  int y, u, v;
};

// Every picture of the file's video stream, decoded, sampled at `points`.
std::vector<std::vector<Yuv>> SamplePictures(const std::string& path, const std::vector<PixelPoint>& points);

// A still picture made by ffmpeg: `width` x `height`, transparent but for a
// `colour` box over its top-left `boxWidth` x `boxHeight`.
bool MakePicture(const std::string& path, int width, int height, int boxWidth, int boxHeight, const std::string& colour);

// What the ffprobe program reads of the file's first video stream, counting
// its pictures: "codec,width,height,pictures" ("h264,320,240,75"), empty
// when it read none.
std::string ProbedVideoStream(const std::string& path);

}  // namespace netlet::testing
