#pragma once
// The media a simulated stream server sends: whole video pictures (H.264 or
// H.265, Annex-B) and G.711 A-law audio blocks, merged in timestamp order.
// Tests make them with the ffmpeg program at run time (a tiny clip in a
// temporary folder); nothing of it is kept in the source tree.
#include <cstdint>
#include <string>
#include <vector>

#include "cloudsim/stream/stream_wire.h"

namespace cloudsim::stream {

enum class VideoCodec { kH264, kH265 };

struct MediaFrame {
  bool audio = false;
  bool key = false;          // a picture that starts a group (IDR / IRAP)
  uint32_t timestampMs = 0;  // from the start of the clip
  Bytes bytes;               // Annex-B for video, raw A-law for audio
};

struct StreamMedia {
  VideoCodec codec = VideoCodec::kH264;
  std::vector<MediaFrame> frames;  // timestamp order, video first at a tie
  uint32_t durationMs = 0;         // one pass of the clip
  bool empty() const { return frames.empty(); }
};

constexpr uint32_t kFrameIntervalMs = 40;  // 25 pictures a second
constexpr size_t kAudioBlockBytes = 320;   // 40 ms of A-law at 8000 Hz

// What MakeMedia asks the ffmpeg program for.
struct MediaRecipe {
  VideoCodec codec = VideoCodec::kH264;
  int width = 64;
  int height = 64;
  int fps = 25;
  uint32_t durationMs = 1000;
  bool withAudio = true;
  // 0: the fastest encoding of a plain test picture. Above 0: a moving test
  // picture with sensor-like noise at this rate, as a camera sends it.
  int bitrateKbps = 0;
  std::string baseName = "clip";  // the files are <baseName>.h264 / .h265 / .alaw
  bool reuseFiles = false;        // files of that name made before are read, not made again (MakeFileOnce)
};

// Runs ffmpeg in `folder`: a test picture of the recipe's size and rate
// with a key picture every second, no B-pictures, and (withAudio) a 440 Hz
// tone as A-law. Empty media when ffmpeg fails.
StreamMedia MakeMedia(const MediaRecipe& recipe, const std::string& folder);
// Runs the ffmpeg program (found on PATH, no shell reads the arguments)
// with `args` and a part file of its own as its output, renamed to output
// once whole, so an interrupted run never leaves a file that looks made.
bool RunFfmpeg(std::vector<std::string> args, const std::string& output);
// The ffmpeg program RunFfmpeg starts, as found on PATH; "" when there is none.
std::string FfmpegOnPath();
// RunFfmpeg unless `output` is a file made before. Processes and threads
// that share a folder make each file once: the first takes the file's lock
// (output + ".lock", left in the folder) and makes it, and the others wait
// for it and read what it made, instead of all encoding the same clip at
// once, which on a loaded machine outlasts their callers' patience.
bool MakeFileOnce(std::vector<std::string> args, const std::string& output);
// MakeMedia of a 64x64 clip at 25 fps.
StreamMedia MakeTestMedia(VideoCodec codec, const std::string& folder, uint32_t durationMs = 1000,
                          bool withAudio = true);

// H.265 Annex-B into pictures, one per VCL unit (the encoder writes one
// slice per picture); parameter sets and SEI ride with the next picture.
std::vector<MediaFrame> SplitHevcPictures(const Bytes& stream);
// Pictures (pictureIntervalMs apart) and audio blocks (40 ms apart) on one
// time line.
StreamMedia MergeMedia(VideoCodec codec, std::vector<MediaFrame> pictures, const std::vector<Bytes>& audioBlocks,
                       uint32_t pictureIntervalMs = kFrameIntervalMs);

// Appends a filler unit so a picture reaches at least `size` bytes (large
// pictures travel in several pieces); decoders skip filler units.
void PadPicture(VideoCodec codec, Bytes& picture, size_t size);

}  // namespace cloudsim::stream
