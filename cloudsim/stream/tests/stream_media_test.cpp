// The test media: ffmpeg clips split into pictures and audio blocks, and the
// filler that makes key pictures large without breaking them for a decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cloudsim/stream/stream_media.h"
#include "stream_fixture.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

using cloudsim::stream::MediaFrame;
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

INSTANTIATE_TEST_SUITE_P(Codecs, CloudsimStreamMediaTest, ::testing::Values(VideoCodec::kH264, VideoCodec::kH265),
                         [](const auto& info) { return info.param == VideoCodec::kH265 ? "H265" : "H264"; });

}  // namespace
}  // namespace streamtest
