/*
 * Records device-style streams, raw video frames with G.711 or AAC audio, into MP4 and reads the
 * file back to check it. The parametrised tests build clips with ffmpeg, configure a recorder with
 * the audio format and codec, feed both tracks, close it and compare the result with the packets
 * fed. The later tests cover recordings that must leave no file, awkward paths and a format change
 * in mid-stream. Reports are read after close(), which finishes the file.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "record_fixture.h"

namespace recordtest {
namespace {

// Two seconds of video at 40 ms a frame.
constexpr int kClipVideoFrames = 50;

// sampleRate is used twice: it is announced to the recorder and expected again in the file's AAC
// track.
struct DeviceCase {
  const char* name;
  const char* videoClip;
  int videoCodec;
  const char* audioArguments;  // ffmpeg arguments of the audio file
  int32_t audioCodec;          // VMR_PID_AUDIO_CODEC
  int32_t sampleRate;
};

// Supplies the audio and the recorder settings for each combination of video and audio codec.
class DeviceStreamRecord : public RecordTest, public ::testing::WithParamInterface<DeviceCase> {
 protected:
  // The audio of the case, stamped from `start` (ms after the first key frame).
  std::vector<MediaPacket> AudioOf(const DeviceCase& c, uint32_t firstVideo, uint32_t start) {
    const std::string file = Make(c.audioArguments, "audio.raw");
    // G.711 has one byte per sample, so 320 bytes at 8000 Hz are 40 ms, the length of one video
    // frame.
    if (c.audioCodec != QZ_AUDIO_CODEC_AAC) return G711Packets(file, firstVideo + start, 320, c.sampleRate);
    SourceFile source(file);
    std::vector<MediaPacket> packets = source.Packets();
    // The AAC packets carry the times of their own file, so they are moved onto the video's clock.
    for (MediaPacket& packet : packets) packet.timestamp += firstVideo + start;
    return packets;
  }
  void Configure(CRecord& recorder, const DeviceCase& c) {
    SetFile(recorder, Target());
    // The format has to be announced because raw G.711 carries no header that tells its rate or
    // its channels; the 1 means mono.
    SetFormat(recorder, VMR_PID_AUDIO_FORMAT, c.sampleRate, 1);
    SetInt(recorder, VMR_PID_AUDIO_CODEC, c.audioCodec);
    SetInt(recorder, VMR_PID_MEDIA_KINDS, 2);
  }
};

// G.711 has to be encoded to AAC on the way, so audio is checked by codec, rate and length, while
// video is checked frame by frame.
TEST_P(DeviceStreamRecord, WritesTheVideoAsItCameAndTheAudioAsAac) {
  const DeviceCase& c = GetParam();
  std::vector<MediaPacket> video = VideoOf(Make(c.videoClip, "video.ts"));
  ASSERT_EQ(video.size(), static_cast<size_t>(kClipVideoFrames));
  std::vector<MediaPacket> audio = AudioOf(c, video[0].timestamp, 0);
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  Configure(*recorder, c);
  Feed(*recorder, video, audio);
  EXPECT_EQ(recorder->close(), 0);

  const Mp4Report report = ReadMp4(Target());
  ASSERT_TRUE(report.ok);
  EXPECT_NE(report.format.find("mp4"), std::string::npos);
  const StreamReport* v = report.video();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->codecId, c.videoCodec);
  EXPECT_EQ(v->width, 320);
  ASSERT_EQ(v->pts.size(), static_cast<size_t>(kClipVideoFrames)) << "every frame, the tail included";
  EXPECT_EQ(v->pts.front(), 0);
  std::vector<bool> keys;
  for (const MediaPacket& packet : video) keys.push_back(packet.key);
  // The key flags must match in place and number, or players would seek to frames that do not
  // decode alone.
  EXPECT_EQ(v->keys, keys);
  for (int64_t step : Steps(v->pts)) EXPECT_EQ(step, 40);
  const StreamReport* a = report.audio();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->codecId, AV_CODEC_ID_AAC);
  EXPECT_EQ(a->sampleRate, c.sampleRate);
  ASSERT_FALSE(a->pts.empty());
  // Encoding may delay the start slightly: at 8000 Hz one AAC frame already lasts 128 ms.
  EXPECT_LE(a->pts.front(), 200);
  // An AAC frame holds 1024 samples, so 16 frames at 8000 Hz give 2048 ms. The tolerance of 300 ms
  // leaves room for two frames more or less.
  const double audioMs = 1000.0 * 1024 * static_cast<double>(a->pts.size()) / c.sampleRate;
  EXPECT_NEAR(audioMs, 2000, 300);
  EXPECT_TRUE(std::is_sorted(a->pts.begin(), a->pts.end()));
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"})) << "the side files are gone";
}

// Audio that starts a second after the first key frame: silent AAC frames
// fill the file's audio from the video's start.
TEST_P(DeviceStreamRecord, LateAudioIsPrecededBySilence) {
  const DeviceCase& c = GetParam();
  std::vector<MediaPacket> video = VideoOf(Make(c.videoClip, "video.ts"));
  ASSERT_FALSE(video.empty());
  std::vector<MediaPacket> audio = AudioOf(c, video[0].timestamp, 1000);
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  Configure(*recorder, c);
  Feed(*recorder, video, audio);
  EXPECT_EQ(recorder->close(), 0);

  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.audio(), nullptr);
  // The audio track begins with the video although the first real packet came a second later.
  EXPECT_EQ(report.audio()->pts.front(), 0);
  const std::vector<float> samples = DecodedAudio(Target());
  const size_t second = static_cast<size_t>(c.sampleRate);
  // One second of silence and two of tone were due, so more than two seconds must decode; silence
  // in place of the tone's start would fall short.
  ASSERT_GT(samples.size(), second * 2);
  // At 8000 Hz this is sample 6400, or 0.8 s. The 200 ms before the tone's start are left out
  // because the encoder can spread its onset backwards.
  const size_t leadEnd = second * 8 / 10;
  float lead = 0;
  float rest = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    // The reference selects which peak this sample may raise, so one pass measures both parts.
    float& peak = i < leadEnd ? lead : rest;
    peak = std::max(peak, std::fabs(samples[i]));
  }
  EXPECT_LT(lead, 0.01f) << "silence while the audio had not begun";
  EXPECT_GT(rest, 0.1f) << "the tone after it";
}

// The three cases cover both video codecs and each audio path: A-law and mu-law, which are
// encoded, and AAC.
INSTANTIATE_TEST_SUITE_P(
    Streams, DeviceStreamRecord,
    ::testing::Values(
        DeviceCase{"H264ALaw", kH264Clip, AV_CODEC_ID_H264,
                   "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -c:a pcm_alaw -f alaw", 3, 8000},
        DeviceCase{"H265MuLaw", kH265Clip, AV_CODEC_ID_HEVC,
                   "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -c:a pcm_mulaw -f mulaw", 4, 8000},
        DeviceCase{"H264Aac", kH264Clip, AV_CODEC_ID_H264,
                   "-f lavfi -i sine=frequency=440:sample_rate=16000 -t 2 -c:a aac -ac 1 -f adts", 1, 16000}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

// Gives the tests below a suite name of their own; they run once, without parameters.
class MediaRecordTest : public RecordTest {};

TEST_F(MediaRecordTest, WithoutAVideoKeyFrameNoFileIsLeft) {
  std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  // Only frames that depend on a missing key frame remain, so each one must be refused.
  video.erase(std::remove_if(video.begin(), video.end(), [](const MediaPacket& p) { return p.key; }), video.end());
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  SetFile(*recorder, Target());
  const std::vector<int32_t> results = Feed(*recorder, video, {});
  EXPECT_EQ(std::count(results.begin(), results.end(), RECORD_BEFORE_KEY_FRAME), static_cast<long>(video.size()));
  EXPECT_EQ(recorder->close(), 1);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(MediaRecordTest, APathThatIsNoMp4FileRecordsNothing) {
  const std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  SetFile(*recorder, folder_.File("rec.avi"));
  Feed(*recorder, video, {});
  // The frames are playable; the extension alone makes close() report 1.
  EXPECT_EQ(recorder->close(), 1);
  EXPECT_TRUE(Leftovers().empty());
}

// The side files are named from the target's own name, not from the first
// ".mp4" of its path, so a folder called x.mp4 keeps them next to it.
TEST_F(MediaRecordTest, AFolderNamedLikeAnMp4FileHoldsTheRecordingAlone) {
  const std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  const std::string folder = folder_.File("x.mp4");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  // The upper-case extension has to be accepted as well.
  SetFile(*recorder, folder + "/a.MP4");
  SetInt(*recorder, VMR_PID_MEDIA_KINDS, 1);
  Feed(*recorder, video, {});
  EXPECT_EQ(recorder->close(), 0);
  // The outer folder must hold only x.mp4 and the inner one only the recording, so a side file in
  // either place would show.
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"x.mp4"}));
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"a.MP4"}));
  EXPECT_EQ(ReadMp4(folder + "/a.MP4").video()->pts.size(), video.size());
}

// A track holds one audio configuration: a new format ends the file where
// it changed, and what came before is kept whole.
TEST_F(MediaRecordTest, AChangedAudioFormatEndsTheFile) {
  std::vector<MediaPacket> video = VideoOf(Make(kH264Clip, "video.ts"));
  std::vector<MediaPacket> audio = G711Packets(
      Make("-f lavfi -i sine=frequency=440:sample_rate=8000 -t 2 -c:a pcm_alaw -f alaw", "audio.raw"),
      video[0].timestamp, 320, 8000);
  std::unique_ptr<CRecord> recorder = Create(CreateMediaRecord);
  SetFile(*recorder, Target());
  SetFormat(*recorder, VMR_PID_AUDIO_FORMAT, 8000, 1);
  SetInt(*recorder, VMR_PID_AUDIO_CODEC, 3);
  // 25 video frames and 25 packets of 40 ms each cover the same first second.
  const std::vector<MediaPacket> firstVideo(video.begin(), video.begin() + 25);
  const std::vector<MediaPacket> firstAudio(audio.begin(), audio.begin() + 25);
  Feed(*recorder, firstVideo, firstAudio);
  SetFormat(*recorder, VMR_PID_AUDIO_FORMAT, 16000, 1);
  const std::vector<int32_t> after =
      Feed(*recorder, std::vector<MediaPacket>(video.begin() + 25, video.end()), {});
  // No audio is fed after the change, so the new format alone makes the recorder refuse all the
  // remaining video.
  EXPECT_EQ(std::count(after.begin(), after.end(), RECORD_REFUSED), static_cast<long>(after.size()));
  // Ending early is still a success: the file keeps its 25 frames and its audio at the first rate
  // of 8000 Hz.
  EXPECT_EQ(recorder->close(), 0);
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  EXPECT_EQ(report.video()->pts.size(), 25u);
  ASSERT_NE(report.audio(), nullptr);
  EXPECT_EQ(report.audio()->sampleRate, 8000);
}

}  // namespace
}  // namespace recordtest
