// Recording of streams that the player's decoders describe (FFmpeg-demuxed
// sources): parameters from the decoders, frames copied unchanged.
#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "playercore/IAudioDecoder.h"
#include "playercore/IVideoDecoder.h"
#include "record_fixture.h"

namespace recordtest {
namespace {

// The arguments build the source with ffmpeg, file is the name it gets, and videoCodec is what the
// recording must report.
struct DescribedCase {
  const char* name;
  const char* arguments;
  const char* file;
  int videoCodec;
};

// The fixture owns the decoders and the recorder only gets their pointers. A recorder local to a
// test is destroyed at the end of the test body, before TearDown deletes them.
class DescribedRecord : public RecordTest, public ::testing::WithParamInterface<DescribedCase> {
 protected:
  void TearDown() override {
    // Either pointer may still be null when opening failed early; delete accepts that.
    delete videoDecoder_;
    delete audioDecoder_;
  }
  // Decoders as the player builds them from a demuxer's parameters.
  void OpenDecoders(const SourceFile& source) {
    ASSERT_TRUE(CreateVideoDecoderFromParameters(&videoDecoder_, source.video()));
    ASSERT_TRUE(CreateAudioDecoderFromParameters(&audioDecoder_, source.audio()));
    ASSERT_TRUE(videoDecoder_ && videoDecoder_->IsOpen() && audioDecoder_ && audioDecoder_->IsOpen());
    videoDecoder_->readyFlag = 1;
    audioDecoder_->readyFlag = 1;
  }
  // The packets by track; audio from the first video frame on (a recording
  // begins at its key frame).
  static void Split(std::vector<MediaPacket> all, std::vector<MediaPacket>* video, std::vector<MediaPacket>* audio) {
    // Packets are moved, not copied, and keep their order within each track.
    for (MediaPacket& packet : all) (packet.video ? video : audio)->push_back(std::move(packet));
    // Without video the start is 0, and since no unsigned timestamp is below 0, all audio is kept.
    const uint32_t start = video->empty() ? 0 : video->front().timestamp;
    audio->erase(std::remove_if(audio->begin(), audio->end(),
                                [start](const MediaPacket& packet) { return packet.timestamp < start; }),
                 audio->end());
  }

  // Null until OpenDecoders fills them.
  IVideoDecoder* videoDecoder_ = nullptr;
  IAudioDecoder* audioDecoder_ = nullptr;
};

// The source is demuxed once for the expected values and fed to the recorder as packets. The
// decoders supply the stream parameters, so the file can be compared with the source byte for
// byte.
TEST_P(DescribedRecord, CopiesTheFramesUnderTheDecodersDescription) {
  SourceFile source(Make(GetParam().arguments, GetParam().file));
  ASSERT_TRUE(source.ok());
  OpenDecoders(source);
  std::vector<MediaPacket> video;
  std::vector<MediaPacket> audio;
  Split(source.Packets(), &video, &audio);
  std::unique_ptr<CRecord> recorder = Create(CreateRtmpRecord);
  SetFile(*recorder, Target());
  // The decoders are handed over before the first frame, so the recorder has both descriptions
  // when the file begins.
  recorder->setParam(VMR_PID_VIDEO_DECODER, videoDecoder_);
  recorder->setParam(VMR_PID_AUDIO_DECODER, audioDecoder_);
  SetInt(*recorder, VMR_PID_MEDIA_KINDS, 2);
  Feed(*recorder, video, audio);
  EXPECT_EQ(recorder->close(), 0);

  const Mp4Report report = ReadMp4(Target());
  const StreamReport* v = report.video();
  const StreamReport* a = report.audio();
  ASSERT_TRUE(v && a);
  EXPECT_EQ(v->codecId, GetParam().videoCodec);
  EXPECT_EQ(v->width, 320);
  // The codec's parameter sets must be those of the source, since the copied frames decode only
  // with them.
  EXPECT_EQ(v->extradata, std::vector<uint8_t>(source.video()->extradata,
                                               source.video()->extradata + source.video()->extradata_size));
  ASSERT_EQ(v->payloads.size(), video.size());
  for (size_t i = 0; i < video.size(); ++i) {
    // Equal bytes show that the video was neither encoded again nor reframed on its way into the
    // file.
    EXPECT_EQ(v->payloads[i], video[i].data) << "video frame " << i << " copied unchanged";
    EXPECT_EQ(v->keys[i], video[i].key) << i;
  }
  EXPECT_EQ(v->pts.front(), 0);
  EXPECT_EQ(a->codecId, AV_CODEC_ID_AAC);
  ASSERT_EQ(a->payloads.size(), audio.size());
  // For audio the count and the two end packets are compared, which catches a lost head or tail.
  EXPECT_EQ(a->payloads.front(), audio.front().data);
  EXPECT_EQ(a->payloads.back(), audio.back().data);
  // Split dropped the audio before the first video frame, so the first kept packet may start a
  // little after 0. At 44100 Hz an AAC frame of 1024 samples lasts about 23 ms, well within the
  // 100 ms allowed.
  EXPECT_LE(a->pts.front(), 100);
  EXPECT_NEAR(static_cast<double>(v->durationMs), 2000, 100);
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

// A track does not mix audio configurations: a decoder of another
// configuration ends the file there.
TEST_P(DescribedRecord, AnotherAudioConfigurationEndsTheFile) {
  SourceFile source(Make(GetParam().arguments, GetParam().file));
  OpenDecoders(source);
  std::vector<MediaPacket> video;
  std::vector<MediaPacket> audio;
  Split(source.Packets(), &video, &audio);
  // Both the rate, 22050 Hz, and the two channels are chosen here to differ from the sources of
  // the cases.
  SourceFile other(Make("-f lavfi -i sine=sample_rate=22050 -t 1 -c:a aac -ac 2 -f mp4", "other.mp4"));
  IAudioDecoder* otherDecoder = nullptr;
  ASSERT_TRUE(CreateAudioDecoderFromParameters(&otherDecoder, other.audio()));
  std::unique_ptr<CRecord> recorder = Create(CreateRtmpRecord);
  SetFile(*recorder, Target());
  recorder->setParam(VMR_PID_VIDEO_DECODER, videoDecoder_);
  recorder->setParam(VMR_PID_AUDIO_DECODER, audioDecoder_);
  SetInt(*recorder, VMR_PID_MEDIA_KINDS, 2);
  // A source of 2 s at 25 frames per second has 50 frames, so half is 25: frames 0 to 24 go in
  // first, frame 25 after the repeated decoder and frame 26 after the other one.
  const size_t half = video.size() / 2;
  Feed(*recorder, std::vector<MediaPacket>(video.begin(), video.begin() + static_cast<long>(half)), {});
  recorder->setParam(VMR_PID_AUDIO_DECODER, audioDecoder_);
  QZMediaSample same = SampleOf(video[half]);
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_VIDEO, &same), RECORD_QUEUED) << "the same configuration goes on";
  recorder->setParam(VMR_PID_AUDIO_DECODER, otherDecoder);
  QZMediaSample next = SampleOf(video[half + 1]);
  // The refusal shows on the next video frame, although it was the audio that changed.
  EXPECT_EQ(recorder->addSample(RECORD_TRACK_VIDEO, &next), RECORD_REFUSED);
  EXPECT_EQ(recorder->close(), 0);
  // Deleted only after close(), because the recorder was given this pointer.
  delete otherDecoder;
  ASSERT_NE(ReadMp4(Target()).video(), nullptr);
  // The 25 frames of the first half and the one queued after the repeated decoder make 26; the
  // refused frame is not among them.
  EXPECT_EQ(ReadMp4(Target()).video()->pts.size(), half + 1);
}

// Both encoders run without B-frames, so decoding order is display order and packets can be
// matched to the file by index. A key frame comes at least every 25 frames.
INSTANTIATE_TEST_SUITE_P(
    Sources, DescribedRecord,
    ::testing::Values(DescribedCase{"FlvH264Aac",
                                    "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
                                    "-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -c:a aac -f flv",
                                    "clip.flv", AV_CODEC_ID_H264},
                      DescribedCase{"Mp4H265Aac",
                                    "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 "
                                    "-c:v libx265 -x265-params bframes=0:keyint=25:log-level=error -pix_fmt yuv420p "
                                    "-c:a aac -f mp4",
                                    "clip.mp4", AV_CODEC_ID_HEVC}),
    [](const ::testing::TestParamInfo<DescribedCase>& info) { return info.param.name; });

// G.711 as an FFmpeg source describes it cannot go into MP4: the file
// keeps its video instead of failing as a whole.
TEST_F(RecordTest, AudioTheContainerCannotHoldIsLeftOut) {
  SourceFile source(Make("-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=8000 -t 2 "
                         "-c:v libx264 -bf 0 -g 25 -pix_fmt yuv420p -c:a pcm_alaw -f matroska",
                         "clip.mkv"));
  // This test uses the plain RecordTest fixture, so it holds its decoders itself and deletes them
  // after close().
  IVideoDecoder* video = nullptr;
  IAudioDecoder* audio = nullptr;
  ASSERT_TRUE(CreateVideoDecoderFromParameters(&video, source.video()));
  ASSERT_TRUE(CreateAudioDecoderFromParameters(&audio, source.audio()));
  std::unique_ptr<CRecord> recorder = Create(CreateRtmpRecord);
  SetFile(*recorder, Target());
  recorder->setParam(VMR_PID_VIDEO_DECODER, video);
  recorder->setParam(VMR_PID_AUDIO_DECODER, audio);
  // Audio is asked for and fed like the video, so its absence from the file comes from the
  // container's limits and not from the setup.
  SetInt(*recorder, VMR_PID_MEDIA_KINDS, 2);
  std::vector<MediaPacket> packets = source.Packets();
  std::vector<MediaPacket> videoPackets;
  std::vector<MediaPacket> audioPackets;
  for (MediaPacket& packet : packets) (packet.video ? videoPackets : audioPackets).push_back(std::move(packet));
  Feed(*recorder, videoPackets, audioPackets);
  EXPECT_EQ(recorder->close(), 0);
  delete video;
  delete audio;
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  // Dropping the audio must not cost a single video frame, and close() still reports success.
  EXPECT_EQ(report.video()->pts.size(), videoPackets.size());
  EXPECT_EQ(report.audio(), nullptr);
}

// Without a video description the stream is analysed from a side file
// named after the whole target, removed afterwards.
TEST_F(RecordTest, WithoutAVideoDescriptionASideFileDescribesTheVideo) {
  const std::vector<MediaPacket> video = VideoOf(Make(kH265Clip, "video.ts"));
  std::unique_ptr<CRecord> recorder = Create(CreateRtmpRecord);
  SetFile(*recorder, Target());
  // No decoder is set, so the codec has to be found from the frames themselves.
  SetInt(*recorder, VMR_PID_MEDIA_KINDS, 1);
  Feed(*recorder, video, {});
  EXPECT_EQ(recorder->close(), 0);
  const Mp4Report report = ReadMp4(Target());
  ASSERT_NE(report.video(), nullptr);
  EXPECT_EQ(report.video()->codecId, AV_CODEC_ID_HEVC);
  EXPECT_EQ(report.video()->pts.size(), video.size());
  EXPECT_EQ(report.audio(), nullptr);
  // The side file must be gone by the time close() returns.
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"rec.mp4"}));
}

}  // namespace
}  // namespace recordtest
