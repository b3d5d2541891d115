#include "cloudsim/stream/stream_media.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cloudsim/camera_media.h"

namespace cloudsim::stream {

namespace {
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Seconds(uint32_t ms) { return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100); }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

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

std::vector<MediaFrame> SplitHevcPictures(const Bytes& stream) {
  std::vector<MediaFrame> pictures;
  const std::vector<size_t> codes = StartCodes(stream);
  size_t pictureStart = std::string::npos;
  bool key = false;
  for (size_t n = 0; n < codes.size(); ++n) {
    const size_t at = codes[n];
    if (at + 3 >= stream.size()) break;
    const uint8_t type = (stream[at + 3] >> 1) & 0x3F;
    if (pictureStart == std::string::npos) {
      pictureStart = UnitStart(stream, at);
      key = false;
    }
    if (type > kHevcLastVcl) continue;
    key = key || (type >= kHevcFirstIrap && type <= kHevcLastIrap);
    const size_t end = n + 1 < codes.size() ? UnitStart(stream, codes[n + 1]) : stream.size();
    MediaFrame picture;
    picture.key = key;
    picture.bytes.assign(stream.begin() + static_cast<long>(pictureStart), stream.begin() + static_cast<long>(end));
    pictures.push_back(std::move(picture));
    pictureStart = std::string::npos;
  }
  return pictures;
}

StreamMedia MergeMedia(VideoCodec codec, std::vector<MediaFrame> pictures, const std::vector<Bytes>& audioBlocks) {
  StreamMedia media;
  media.codec = codec;
  for (size_t i = 0; i < pictures.size(); ++i) {
    pictures[i].audio = false;
    pictures[i].timestampMs = static_cast<uint32_t>(i) * kFrameIntervalMs;
  }
  std::vector<MediaFrame> audio;
  for (size_t i = 0; i < audioBlocks.size(); ++i) {
    MediaFrame block;
    block.audio = true;
    block.timestampMs = static_cast<uint32_t>(i) * kFrameIntervalMs;
    block.bytes = audioBlocks[i];
    audio.push_back(std::move(block));
  }
  media.durationMs = static_cast<uint32_t>(std::max(pictures.size(), audioBlocks.size())) * kFrameIntervalMs;
  media.frames.resize(pictures.size() + audio.size());
  std::merge(pictures.begin(), pictures.end(), audio.begin(), audio.end(), media.frames.begin(),
             [](const MediaFrame& a, const MediaFrame& b) { return a.timestampMs < b.timestampMs; });
  return media;
}

StreamMedia MakeTestMedia(VideoCodec codec, const std::string& folder, uint32_t durationMs, bool withAudio) {
  const bool hevc = codec == VideoCodec::kH265;
  const std::string video = folder + (hevc ? "/clip.h265" : "/clip.h264");
  const std::string audio = folder + "/clip.alaw";
  const std::string common = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i ";
  const std::string encoder = hevc ? "-c:v libx265 -x265-params log-level=none:keyint=25:min-keyint=25:bframes=0 -f hevc "
                                   : "-c:v libx264 -g 25 -bf 0 -f h264 ";
  const std::string makeVideo = common + "testsrc=size=64x64:rate=25 -t " + Seconds(durationMs) +
                                " -pix_fmt yuv420p " + encoder + "'" + video + "'";
  const std::string makeAudio = common + "sine=frequency=440:sample_rate=8000 -t " + Seconds(durationMs) +
                                " -c:a pcm_alaw -f alaw '" + audio + "'";
  if (!Run(makeVideo) || (withAudio && !Run(makeAudio))) return StreamMedia{codec, {}, 0};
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
  if (withAudio) blocks = SplitG711Blocks(ReadAll(audio), kAudioBlockBytes);
  return MergeMedia(codec, std::move(pictures), blocks);
}

void PadPicture(VideoCodec codec, Bytes& picture, size_t size) {
  const bool hevc = codec == VideoCodec::kH265;
  const size_t head = hevc ? 6 : 5;  // start code and unit header
  if (picture.size() + head + 1 >= size) return;
  const size_t fill = size - picture.size() - head - 1;
  picture.insert(picture.end(), {0, 0, 0, 1});
  if (hevc) {
    picture.push_back(static_cast<uint8_t>(kHevcFiller << 1));
    picture.push_back(1);
  } else {
    picture.push_back(kAvcFiller);
  }
  picture.insert(picture.end(), fill, 0xFF);
  picture.push_back(0x80);
}

}  // namespace cloudsim::stream
