/*
 * Makes test clips with ffmpeg and turns them into a list of timed frames. MakeMedia builds the
 * command lines, has the video and, if wanted, the audio written to files, cuts these into
 * pictures and audio blocks, and lets MergeMedia put both on one timeline. With reuseFiles set,
 * the files are made under a lock and later calls take them as they are. PadPicture stands apart
 * and enlarges a single finished picture.
 */
#include "cloudsim/stream/stream_media.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <vexor/base/file_lock.h>

#include "cloudsim/camera_media.h"

namespace cloudsim::stream {

namespace {
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cuts to tenths of a second without rounding: 2540 ms becomes "2.5".
std::string Seconds(uint32_t ms) { return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100); }

// An empty file does not count as made, so MakeFileOnce makes it again.
bool IsMadeFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Returns where each 00 00 01 begins. For the four-byte form 00 00 00 01 that is the second zero,
// which UnitStart then steps back over.
std::vector<size_t> StartCodes(const Bytes& s) {
  std::vector<size_t> found;
  for (size_t i = 0; i + 3 <= s.size(); ++i)
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) found.push_back(i);
  return found;
}

// A four-byte start code keeps its leading zero with its unit.
size_t UnitStart(const Bytes& s, size_t code) { return code > 0 && s[code - 1] == 0 ? code - 1 : code; }

constexpr uint8_t kHevcFirstIrap = 16;
constexpr uint8_t kHevcLastIrap = 23;
constexpr uint8_t kHevcLastVcl = 31;
constexpr uint8_t kHevcFiller = 38;
constexpr uint8_t kAvcFiller = 12;
}  // namespace

// Cuts an Annex B stream into pictures. Parameter sets and other non-slice units are gathered in
// front of the next slice unit, and that unit closes the picture, so the stream is expected to
// have one slice unit per picture. Units after the last slice belong to no picture and are
// dropped.
std::vector<MediaFrame> SplitHevcPictures(const Bytes& stream) {
  std::vector<MediaFrame> pictures;
  const std::vector<size_t> codes = StartCodes(stream);
  size_t pictureStart = std::string::npos;
  bool key = false;
  for (size_t n = 0; n < codes.size(); ++n) {
    const size_t at = codes[n];
    // A start code at the very end has no header byte to read.
    if (at + 3 >= stream.size()) break;
    // The type sits in the six bits below the top bit: 0x40 gives 32, a parameter set, and 0x26
    // gives 19, a key picture.
    const uint8_t type = (stream[at + 3] >> 1) & 0x3F;
    // npos means that no picture is open; the first unit after a finished picture opens the next
    // one.
    if (pictureStart == std::string::npos) {
      pictureStart = UnitStart(stream, at);
      key = false;
    }
    if (type > kHevcLastVcl) continue;
    key = key || (type >= kHevcFirstIrap && type <= kHevcLastIrap);
    // The end is the next unit's start including its leading zero, so that zero goes to the next
    // picture and not to this one.
    const size_t end = n + 1 < codes.size() ? UnitStart(stream, codes[n + 1]) : stream.size();
    MediaFrame picture;
    picture.key = key;
    picture.bytes.assign(stream.begin() + static_cast<long>(pictureStart), stream.begin() + static_cast<long>(end));
    pictures.push_back(std::move(picture));
    pictureStart = std::string::npos;
  }
  return pictures;
}

// Gives pictures and audio blocks timestamps from their index, then merges the two lists by time.
// Both lists are in rising order by construction, which std::merge requires. On equal times the
// picture comes before the audio block, because std::merge prefers its first range.
StreamMedia MergeMedia(VideoCodec codec, std::vector<MediaFrame> pictures, const std::vector<Bytes>& audioBlocks,
                       uint32_t pictureIntervalMs) {
  StreamMedia media;
  media.codec = codec;
  for (size_t i = 0; i < pictures.size(); ++i) {
    pictures[i].audio = false;
    pictures[i].timestampMs = static_cast<uint32_t>(i) * pictureIntervalMs;
  }
  std::vector<MediaFrame> audio;
  for (size_t i = 0; i < audioBlocks.size(); ++i) {
    MediaFrame block;
    block.audio = true;
    block.timestampMs = static_cast<uint32_t>(i) * kFrameIntervalMs;
    block.bytes = audioBlocks[i];
    audio.push_back(std::move(block));
  }
  // The longer of the two tracks sets the length, so neither is cut short when the clip is
  // repeated or measured.
  media.durationMs = std::max(static_cast<uint32_t>(pictures.size()) * pictureIntervalMs,
                              static_cast<uint32_t>(audioBlocks.size()) * kFrameIntervalMs);
  media.frames.resize(pictures.size() + audio.size());
  std::merge(pictures.begin(), pictures.end(), audio.begin(), audio.end(), media.frames.begin(),
             [](const MediaFrame& a, const MediaFrame& b) { return a.timestampMs < b.timestampMs; });
  return media;
}

// Runs ffmpeg and waits for it. The output name appears only through the rename after exit status
// 0, so a reader of `output` never sees a half-written clip.
bool RunFfmpeg(std::vector<std::string> args, const std::string& output) {
  // A name of this process's own: two processes making one clip never
  // write into the same file.
  const std::string part = output + "." + std::to_string(getpid()) + ".part";
  // With -y ffmpeg overwrites a part file left under the same name instead of refusing it.
  args.insert(args.begin(), {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
  args.push_back(part);
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which therefore must not change until the
  // process is started.
  for (std::string& each : args) argv.push_back(each.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait while ffmpeg is still running, so only other errors give up.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::rename(part.c_str(), output.c_str()) == 0;
}

std::string FfmpegOnPath() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/ffmpeg").c_str(), X_OK) == 0) return folder + "/ffmpeg";
  }
  return "";
}

bool MakeFileOnce(std::vector<std::string> args, const std::string& output) {
  // The lock goes with the descriptor, also when the process dies, so a
  // maker that was killed never leaves the others waiting.
  const vexbase::FileLock making(output + ".lock", vexbase::FileLock::Kind::kExclusive, 0644);
  // The check is made with the lock held: whoever waited for another maker finds the finished file
  // here and does not run ffmpeg again.
  return IsMadeFile(output) || RunFfmpeg(std::move(args), output);
}

// A recipe with a bitrate gets a noisy picture and a rate limit, one without gets a plain pattern
// and the fastest preset. If a file cannot be made, the result has no frames and duration 0.
StreamMedia MakeMedia(const MediaRecipe& recipe, const std::string& folder) {
  const bool hevc = recipe.codec == VideoCodec::kH265;
  const std::string video = folder + "/" + recipe.baseName + (hevc ? ".h265" : ".h264");
  const std::string audio = folder + "/" + recipe.baseName + ".alaw";
  const std::string rate = std::to_string(recipe.fps);
  const std::string size = std::to_string(recipe.width) + "x" + std::to_string(recipe.height);
  const bool cameraLike = recipe.bitrateKbps > 0;
  const std::string picture = cameraLike ? "testsrc2=size=" + size + ":rate=" + rate + ",noise=alls=12:allf=t"
                                         : "testsrc=size=" + size + ":rate=" + rate;
  const std::string preset = cameraLike ? "veryfast" : "ultrafast";
  std::vector<std::string> makeVideo = {"-f", "lavfi", "-i", picture, "-t", Seconds(recipe.durationMs), "-pix_fmt",
                                        "yuv420p"};
  if (hevc) {
    // The key picture distance equals the frame rate, which gives one key picture a second.
    // Without B-frames the coded order is also the display order, and MergeMedia's timestamps by
    // index depend on that.
    makeVideo.insert(makeVideo.end(), {"-c:v", "libx265", "-preset", preset, "-x265-params",
                                       "log-level=none:keyint=" + rate + ":min-keyint=" + rate + ":bframes=0"});
  } else {
    makeVideo.insert(makeVideo.end(), {"-c:v", "libx264", "-preset", preset, "-g", rate, "-bf", "0"});
  }
  if (cameraLike) {
    const std::string kbps = std::to_string(recipe.bitrateKbps) + "k";
    // The buffer holds two seconds at the target rate: 512 kbit/s gives "512k" and "1024k".
    const std::string buffer = std::to_string(2 * recipe.bitrateKbps) + "k";
    makeVideo.insert(makeVideo.end(), {"-b:v", kbps, "-maxrate", kbps, "-bufsize", buffer});
  }
  makeVideo.insert(makeVideo.end(), {"-f", hevc ? "hevc" : "h264"});
  const std::vector<std::string> makeAudio = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", Seconds(recipe.durationMs), "-c:a",
                               "pcm_alaw", "-f", "alaw"};
  const auto make = [&](const std::vector<std::string>& args, const std::string& file) {
    return recipe.reuseFiles ? MakeFileOnce(args, file) : RunFfmpeg(args, file);
  };
  if (!make(makeVideo, video) || (recipe.withAudio && !make(makeAudio, audio))) {
    return StreamMedia{recipe.codec, {}, 0};
  }
  std::vector<MediaFrame> pictures;
  if (hevc) {
    pictures = SplitHevcPictures(ReadAll(video));
  } else {
    for (CameraPicture& each : SplitAnnexBPictures(ReadAll(video))) {
      MediaFrame picture;
      picture.key = each.key;
      picture.bytes = std::move(each.bytes);
      pictures.push_back(std::move(picture));
    }
  }
  std::vector<Bytes> blocks;
  if (recipe.withAudio) blocks = SplitG711Blocks(ReadAll(audio), kAudioBlockBytes);
  // Whole milliseconds only: 25 fps gives 40 ms, 30 fps gives 33 ms.
  return MergeMedia(recipe.codec, std::move(pictures), blocks, static_cast<uint32_t>(1000 / recipe.fps));
}

StreamMedia MakeTestMedia(VideoCodec codec, const std::string& folder, uint32_t durationMs, bool withAudio) {
  MediaRecipe recipe;
  recipe.codec = codec;
  recipe.durationMs = durationMs;
  recipe.withAudio = withAudio;
  return MakeMedia(recipe, folder);
}

// Brings a picture up to exactly `size` bytes by appending a filler data unit, which decoders
// discard. An H.264 picture of 100 bytes padded to 200 gets 4 bytes of start code, 1 of header, 94
// of fill and 1 end byte.
void PadPicture(VideoCodec codec, Bytes& picture, size_t size) {
  const bool hevc = codec == VideoCodec::kH265;
  const size_t head = hevc ? 6 : 5;  // start code and unit header
  // Without room for the unit's head, its end byte and at least one fill byte, the picture stays
  // as it is.
  if (picture.size() + head + 1 >= size) return;
  const size_t fill = size - picture.size() - head - 1;
  picture.insert(picture.end(), {0, 0, 0, 1});
  if (hevc) {
    picture.push_back(static_cast<uint8_t>(kHevcFiller << 1));
    // Second byte of the HEVC unit header: layer 0 and a temporal id plus one of 1.
    picture.push_back(1);
  } else {
    picture.push_back(kAvcFiller);
  }
  picture.insert(picture.end(), fill, 0xFF);
  // The stop bit that ends the unit's payload, followed by its alignment zeros.
  picture.push_back(0x80);
}

}  // namespace cloudsim::stream
