// The test media: ffmpeg clips split into pictures and audio blocks, and the
// filler that makes key pictures large without breaking them for a decoder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim/stream/stream_media.h"
#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::MediaFrame;
using cloudsim::stream::MediaRecipe;
using cloudsim::stream::StreamMedia;
using cloudsim::stream::VideoCodec;

class CloudsimStreamMediaTest : public ::testing::TestWithParam<VideoCodec> {};

// How many pictures ffmpeg decodes from an Annex-B file.
int DecodedPictures(VideoCodec codec, const std::string& path) {
  const std::string format = codec == VideoCodec::kH265 ? "hevc" : "h264";
  const std::string count = path + ".count";
  const std::string command = "ffprobe -v error -f " + format + " -count_frames -select_streams v:0 "
                              "-show_entries stream=nb_read_frames -of csv=p=0 '" + path + "' > '" + count + "'";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(count);
  int frames = -1;
  in >> frames;
  return frames;
}

TEST_P(CloudsimStreamMediaTest, ClipSplitsIntoPicturesAndAudioBlocks) {
  const StreamMedia& media = GeneratedMedia(GetParam());
  ASSERT_FALSE(media.empty());
  size_t pictures = 0, keys = 0, blocks = 0;
  uint32_t lastVideo = 0;
  for (const MediaFrame& frame : media.frames) {
    if (frame.audio) {
      ++blocks;
      EXPECT_EQ(frame.bytes.size(), cloudsim::stream::kAudioBlockBytes);
      continue;
    }
    if (pictures > 0) {
      EXPECT_EQ(frame.timestampMs, lastVideo + 40);
    }
    lastVideo = frame.timestampMs;
    keys += frame.key ? 1 : 0;
    ++pictures;
  }
  EXPECT_EQ(pictures, 25u);
  EXPECT_EQ(blocks, 25u);
  EXPECT_EQ(keys, 1u);
  EXPECT_TRUE(media.frames.front().key && !media.frames.front().audio);
  EXPECT_EQ(media.durationMs, 1000u);
}

TEST_P(CloudsimStreamMediaTest, PaddedPicturesStillDecode) {
  const VideoCodec codec = GetParam();
  const StreamMedia& media = GeneratedMedia(codec);
  ASSERT_FALSE(media.empty());
  vextest::TempDir folder;
  const std::string path = folder.File("padded.es");
  std::ofstream out(path, std::ios::binary);
  size_t pictures = 0;
  for (MediaFrame frame : media.frames) {
    if (frame.audio) continue;
    if (frame.key) {
      cloudsim::stream::PadPicture(codec, frame.bytes, 40000);
      EXPECT_EQ(frame.bytes.size(), 40000u);
    }
    out.write(reinterpret_cast<const char*>(frame.bytes.data()), static_cast<std::streamsize>(frame.bytes.size()));
    ++pictures;
  }
  out.close();
  EXPECT_EQ(DecodedPictures(codec, path), static_cast<int>(pictures));
}

// PATH led by a folder whose ffmpeg notes each run in a file before it runs
// the real one; the old PATH comes back with the object.
class CountedFfmpeg {
 public:
  explicit CountedFfmpeg(const std::string& real) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    const std::string script = folder_.File("ffmpeg");
    std::ofstream(script) << "#!/bin/sh\necho run >> '" << Runs() << "'\nexec '" << real << "' \"$@\"\n";
    chmod(script.c_str(), 0755);
    setenv("PATH", (folder_.path() + ":" + old_).c_str(), 1);
  }
  ~CountedFfmpeg() { setenv("PATH", old_.c_str(), 1); }
  std::string Runs() const { return folder_.File("runs"); }
  int Count() const {
    std::ifstream in(Runs());
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

 private:
  vextest::TempDir folder_;
  std::string old_;
};

// Simulators started together over one media folder (a test suite's first
// wave) each used to encode every clip themselves, and on a loaded machine
// the last was ready long after its caller gave up.
TEST(CloudsimStreamMediaMaking, MakersSharingAFolderEncodeEachFileOnceAndReadWhatTheFirstMade) {
  const std::string real = cloudsim::stream::FfmpegOnPath();
  ASSERT_FALSE(real.empty()) << "ffmpeg on PATH";
  CountedFfmpeg ffmpeg(real);
  vextest::TempDir media;
  MediaRecipe recipe;
  recipe.baseName = "shared";
  recipe.reuseFiles = true;
  recipe.bitrateKbps = 300;
  constexpr size_t kMakers = 4;
  std::vector<StreamMedia> made(kMakers);
  std::vector<std::thread> makers;
  for (size_t i = 0; i < kMakers; ++i) {
    makers.emplace_back([&, i] { made[i] = cloudsim::stream::MakeMedia(recipe, media.path()); });
  }
  for (std::thread& maker : makers) maker.join();
  EXPECT_EQ(ffmpeg.Count(), 2) << "one run for the video and one for the sound";
  for (const StreamMedia& each : made) {
    ASSERT_FALSE(each.empty());
    ASSERT_EQ(each.frames.size(), made.front().frames.size());
    EXPECT_EQ(each.frames.back().bytes, made.front().frames.back().bytes);
  }
  EXPECT_FALSE(cloudsim::stream::MakeMedia(recipe, media.path()).empty());
  EXPECT_EQ(ffmpeg.Count(), 2) << "a later maker reads the files";
  recipe.reuseFiles = false;
  EXPECT_FALSE(cloudsim::stream::MakeMedia(recipe, media.path()).empty());
  EXPECT_EQ(ffmpeg.Count(), 4) << "a maker told not to reuse the files makes them again";
}

INSTANTIATE_TEST_SUITE_P(Codecs, CloudsimStreamMediaTest, ::testing::Values(VideoCodec::kH264, VideoCodec::kH265),
                         [](const auto& info) { return info.param == VideoCodec::kH265 ? "H265" : "H264"; });

}  // namespace
}  // namespace streamtest
