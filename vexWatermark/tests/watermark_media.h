#pragma once
// Test media for the watermark plug-in, made by the ffmpeg program at test
// time, and the plug-in's output read back with libavcodec.
#include <cstdint>
#include <string>
#include <vector>

namespace watermark_test {

// Runs "ffmpeg -v error -y <arguments...>"; true when it succeeded.
bool Ffmpeg(const std::vector<std::string>& arguments);

// One access unit of an Annex-B stream, as the host pushes it.
struct AccessUnit {
  std::vector<uint8_t> bytes;
  bool key = false;
};

enum class VideoCodec { kH264, kH265 };

// A mid-grey video of `frames` pictures with a key frame every `gop` and
// `bFrames` B-frames between references, split into access units.
std::vector<AccessUnit> MakeGreyStream(const std::string& folder, VideoCodec codec, int width, int height,
                                       int frames, int gop, int bFrames = 0);

// A PNG of one colour ("red", "blue", ...); with `lowerColour` its lower
// half has that colour instead.
bool MakePng(const std::string& path, const std::string& colour, int width, int height,
             const std::string& lowerColour = {});

struct Yuv {
  int y = 0, u = 0, v = 0;
};

// One encoded packet as the host copies it out.
struct OutputPacket {
  std::vector<uint8_t> bytes;
  int64_t pts = 0;
  int flags = 0;
};

// A decoded planar YUV 4:2:0 picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, u, v;
  Yuv At(int x, int yPos) const;
};

// Empty when every pixel of the rectangle (less a 2-pixel rim, where
// chroma subsampling blends neighbours) is near `colour`; else the first
// pixel that is not.
std::string RegionMismatch(const Picture& picture, int x, int y, int width, int height, const Yuv& colour);

// Decodes H.264 packets in order; one picture per packet that completed one.
// Without `drain`, the pictures the decoder still holds at the end stay in.
std::vector<Picture> DecodeH264(const std::vector<OutputPacket>& packets, bool drain = true);

// The colours the tests paint with, as BT.601 video levels.
Yuv GreyYuv();
Yuv RedYuv();
Yuv LimeYuv();
Yuv BlueYuv();
// Within a tolerance that encoding at the plug-in's quality stays inside.
bool Near(const Yuv& a, const Yuv& b);
std::string Describe(const Yuv& colour);

}  // namespace watermark_test
