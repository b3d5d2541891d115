#include <gtest/gtest.h>
#include <vexor/base/debug_output.h>
#include <vexor/testsupport/scoped_clock.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstdio>
#include <chrono>
#include <functional>
#include <thread>

#include "cloudsim/media_server.h"
#include "VexMSFrom.h"
#include "media_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qzhls_test {
namespace {

using cloudsim::MediaServer;

class QZHlsSourceStream : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override {
    closeMediaSource(source_);
    server_.Stop();
  }

  void Open(const std::string& url) {
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, url.c_str(), &callback_, &user_};
    ASSERT_TRUE(openMediaSource(&param, &source_));
    ASSERT_EQ(source_->open(), 0);
    ASSERT_EQ(source_->run(), 0);
  }

  // Drains both tracks until `done` holds (or a few seconds pass).
  bool CollectUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    return vextest::WaitUntil(
        [&] {
          Drain(source_, QZ_TRACK_VIDEO, &video_);
          Drain(source_, QZ_TRACK_AUDIO, &audio_);
          return done();
        },
        timeoutMs);
  }

  static size_t Headers(const std::vector<Taken>& samples) {
    size_t count = 0;
    for (const Taken& s : samples) count += (s.flags & SAMPLE_FLAG_MEDIA_HEADER) ? 1 : 0;
    return count;
  }

  vextest::TempDir dir_;
  MediaServer server_{dir_.path()};
  CallbackRecorder callback_;
  int user_ = 7;
  IQZMediaSource* source_ = nullptr;
  std::vector<Taken> video_;
  std::vector<Taken> audio_;
};

TEST_F(QZHlsSourceStream, HeadersComeFirstAndSequencesCountFromOne) {
  ASSERT_TRUE(MakeTransportStream(dir_.File("a.ts"), 1.0, 0));
  server_.AddPlaylist("a.m3u8", {{"a.ts", 1.0}});
  Open(server_.Url("a.m3u8"));
  ASSERT_TRUE(CollectUntil([&] { return video_.size() >= 8 && audio_.size() >= 6; }));

  ASSERT_TRUE(video_[0].hasInfo);
  EXPECT_EQ(video_[0].avSeq, 0u);
  EXPECT_EQ(video_[0].size, 0u);
  EXPECT_EQ(video_[0].info.trackType, 2u);
  EXPECT_EQ(video_[0].info.codecType, QZ_VIDEO_CODEC_H264);
  ASSERT_NE(video_[0].info.codecContext, nullptr);
  EXPECT_EQ(video_[0].info.codecContext->codec_id, AV_CODEC_ID_H264);
  EXPECT_EQ(video_[0].info.codecContext->width, 64);

  ASSERT_TRUE(audio_[0].hasInfo);
  EXPECT_EQ(audio_[0].info.trackType, 1u);
  EXPECT_EQ(audio_[0].info.codecType, QZ_AUDIO_CODEC_AAC);
  EXPECT_EQ(audio_[0].info.sampleRate, 8000u);
  EXPECT_EQ(audio_[0].info.channels, 1u);
  EXPECT_EQ(audio_[0].info.sampleBits, 16u);
  ASSERT_NE(audio_[0].info.codecContext, nullptr);
  EXPECT_EQ(audio_[0].info.codecContext->codec_id, AV_CODEC_ID_AAC);

  // The first frame is a key frame; frames count 1, 2, 3 ... per track and
  // carry their payload.
  EXPECT_TRUE(video_[1].flags & SAMPLE_FLAG_KEY_FRAME);
  for (size_t i = 1; i < 8; ++i) {
    EXPECT_EQ(video_[i].avSeq, i);
    EXPECT_GT(video_[i].size, 0u);
  }
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(audio_[i].avSeq, i);
  // Video keeps its raw time line (1 ms up), frames 100 ms apart.
  EXPECT_LT(video_[1].timestamp, 200u);
  EXPECT_EQ(video_[2].timestamp - video_[1].timestamp, 100u);
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(QZHlsSourceStream, AudioTimestampsUseTheAudioTimeBase) {
  // MP4 gives video 1/10240 and audio 1/8000: read with the video's time
  // base, audio would run at 0.78 of real time.
  ASSERT_TRUE(MakeMp4(dir_.File("a.mp4"), 2.0));
  Open(server_.Url("a.mp4"));
  ASSERT_TRUE(CollectUntil([&] { return audio_.size() > 12; }));
  // Audio frames are 1024 samples of 8 kHz: 128 ms each.
  double perFrame = static_cast<double>(audio_[12].timestamp - audio_[2].timestamp) / 10.0;
  EXPECT_NEAR(perFrame, 128.0, 2.0);
}

TEST_F(QZHlsSourceStream, TracksStayAlignedAcrossATimestampReset) {
  // The first segment's clock runs at 20 s with audio 300 ms behind video;
  // the second segment's clock restarts at 0.
  ASSERT_TRUE(MakeTransportStream(dir_.File("s0.ts"), 1.0, 20.0, 0.3));
  ASSERT_TRUE(MakeTransportStream(dir_.File("s1.ts"), 1.5, 0));
  server_.AddPlaylist("reset.m3u8", {{"s0.ts", 1.0}, {"s1.ts", 1.5}});
  Open(server_.Url("reset.m3u8"));
  auto afterReset = [](const std::vector<Taken>& samples) {
    size_t count = 0;
    for (const Taken& s : samples) count += (s.size > 0 && s.timestamp < 5000) ? 1 : 0;
    return count;
  };
  ASSERT_TRUE(CollectUntil([&] { return afterReset(video_) >= 10 && afterReset(audio_) >= 8; }));

  // Before the reset the tracks run together near 20 s.
  ASSERT_GT(video_.size(), 3u);
  EXPECT_GT(video_[1].timestamp, 19000u);
  // After it video restarts near 0 and audio follows it there, instead of
  // keeping the old 300 ms offset (which would wrap below zero).
  uint32_t videoAfter = 0, audioAfter = 0;
  for (const Taken& s : video_)
    if (s.size > 0 && s.timestamp < 5000 && videoAfter == 0) videoAfter = s.timestamp;
  for (const Taken& s : audio_) {
    if (s.size == 0 || s.avSeq == 0) continue;
    EXPECT_TRUE(s.timestamp < 5000 || (s.timestamp > 19000 && s.timestamp < 23000))
        << "audio timestamp " << s.timestamp;
    if (s.timestamp < 5000 && audioAfter == 0) audioAfter = s.timestamp;
  }
  EXPECT_LT(videoAfter, 300u);
  EXPECT_LT(audioAfter, 400u);
  // Sequence numbers keep counting through the reset.
  for (size_t i = 2; i < video_.size(); ++i) EXPECT_EQ(video_[i].avSeq, video_[i - 1].avSeq + 1);
}

TEST_F(QZHlsSourceStream, LocationWithoutVideoYieldsOnlyItsHeader) {
  // Nothing opens the key-frame gate without a video stream.
  ASSERT_TRUE(MakeAudio(dir_.File("a.mp3"), 1.0));
  Open(server_.Url("a.mp3"));
  // A second request means the whole file was read and the source reconnected.
  ASSERT_TRUE(CollectUntil([&] { return server_.Requests().size() >= 2 && Headers(audio_) >= 2; }));
  EXPECT_TRUE(video_.empty());
  for (const Taken& s : audio_) EXPECT_TRUE(s.flags & SAMPLE_FLAG_MEDIA_HEADER);
}

TEST_F(QZHlsSourceStream, PausedSourceReadsNothingUntilResumed) {
  ASSERT_TRUE(MakeTransportStream(dir_.File("a.ts"), 1.0, 0));
  vextest::ScopedManualClock clock;
  MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, nullptr, &callback_, &user_};
  std::string url = server_.Url("a.ts");
  param.url = url.c_str();
  ASSERT_TRUE(openMediaSource(&param, &source_));
  source_->pause();
  source_->run();
  // The worker opens, sends its headers and then idles in its pause sleeps.
  int32_t held = -1;
  for (int turn = 0; turn < 5; ++turn) {
    ASSERT_TRUE(clock->WaitForSleepers(1));
    ASSERT_EQ(source_->getTrackInfo(QZ_TRACK_VIDEO, &held), 0);
    EXPECT_EQ(held, 1) << "only the video header is queued";
    clock->AdvanceMs(20);
  }
  source_->resume();
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done.load()) {
      clock->AdvanceMs(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  bool read = CollectUntil([&] { return video_.size() >= 3; });
  // Closed while the clock still moves: the worker may sleep on it.
  closeMediaSource(source_);
  source_ = nullptr;
  done.store(true);
  ticker.join();
  EXPECT_TRUE(read);
}

TEST_F(QZHlsSourceStream, StopReturnsAtOnceOnAServerThatNeverAnswers) {
  server_.SetFault(MediaServer::Fault::Silent);
  // A frozen clock: the opening budget can never run out by time, so only
  // stop's abort can end the blocked open.
  vextest::ScopedManualClock frozen;
  Open(server_.Url("a.m3u8"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return server_.Accepted() >= 1; }));
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(source_->stop(), 0);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_LT(took.count(), 1000);
  EXPECT_TRUE(callback_.Events().empty());
  EXPECT_EQ(server_.Accepted(), 1);
}

TEST_F(QZHlsSourceStream, SpentOpeningBudgetsEndInCantOpenUrl) {
  server_.SetFault(MediaServer::Fault::Silent);
  vextest::ScopedManualClock clock;
  Open(server_.Url("a.m3u8"));
  // Each silent opening gives up once its 6000 ms have passed on the clock.
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done.load()) {
      clock->AdvanceMs(250);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  bool reported = vextest::WaitUntil([&] { return callback_.Count() >= 1; }, 10000);
  done.store(true);
  ticker.join();
  closeMediaSource(source_);
  source_ = nullptr;
  ASSERT_TRUE(reported);
  auto events = callback_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, VMS_STATUS_FATAL);
  EXPECT_EQ(events[0].text, "can't open url\n");
  EXPECT_EQ(events[0].user, &user_);
  // Fast, fast, plain.
  EXPECT_EQ(server_.Accepted(), 3);
}

TEST_F(QZHlsSourceStream, NotFoundEndsInCantOpenUrlAfterThreeAttempts) {
  Open(server_.Url("missing.m3u8"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return callback_.Count() >= 1; }));
  auto events = callback_.Events();
  EXPECT_EQ(events[0].kind, VMS_STATUS_FATAL);
  EXPECT_EQ(events[0].text, "can't open url\n");
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>(3, "GET missing.m3u8")));
  // The worker has ended; no samples and no second report.
  QZMediaSample sample{};
  EXPECT_EQ(source_->getSample(QZ_TRACK_VIDEO, &sample), 1);
  EXPECT_EQ(callback_.Count(), 1u);
}

TEST_F(QZHlsSourceStream, RunAfterTheReportStartsFromTheFirstAttempt) {
  Open(server_.Url("missing.ts"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return callback_.Count() >= 1; }));
  // Once the worker has ended with its report, run makes three attempts again.
  ASSERT_EQ(source_->run(), 0);
  ASSERT_TRUE(vextest::WaitUntil([&] { return callback_.Count() >= 2; }));
  EXPECT_EQ(server_.Requests().size(), 6u);
}

TEST_F(QZHlsSourceStream, StopThenRunPlaysAgainWithNumbersRunningOn) {
  ASSERT_TRUE(MakeTransportStream(dir_.File("a.ts"), 1.0, 0));
  Open(server_.Url("a.ts"));
  ASSERT_TRUE(CollectUntil([&] { return video_.size() >= 4; }));
  EXPECT_EQ(source_->run(), 0);  // already running: nothing happens
  ASSERT_EQ(source_->stop(), 0);
  size_t requests = server_.Requests().size();
  uint32_t lastSeq = video_.back().avSeq;
  ASSERT_EQ(source_->run(), 0);
  ASSERT_TRUE(CollectUntil([&] { return server_.Requests().size() > requests && Headers(audio_) >= 2; }));
  ASSERT_TRUE(CollectUntil([&] { return video_.back().avSeq > lastSeq; }));
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(QZHlsSourceStream, ANewLocationRestartsTheWorkerOnIt) {
  ASSERT_TRUE(MakeTransportStream(dir_.File("a.ts"), 3.0, 0));
  ASSERT_TRUE(MakeTransportStream(dir_.File("b.ts"), 1.0, 0));
  Open(server_.Url("a.ts"));
  ASSERT_TRUE(CollectUntil([&] { return video_.size() >= 4; }));
  EXPECT_EQ(source_->setParam(VMS_PID_MEDIA_SOURCE_FROM, nullptr), VMS_E_INVALID_ARG);

  VexMSFrom from{};
  std::snprintf(from._url, sizeof from._url, "%s", server_.Url("b.ts").c_str());
  ASSERT_EQ(source_->setParam(VMS_PID_MEDIA_SOURCE_FROM, &from), 0);
  const size_t before = video_.size();
  ASSERT_TRUE(CollectUntil([&] { return Headers(video_) >= 2 && Headers(audio_) >= 2 && video_.size() > before + 3; }));
  ASSERT_FALSE(server_.Requests().empty());
  EXPECT_NE(server_.Requests().back().find("b.ts"), std::string::npos);
  // The new location's headers reach the taker, numbered on like every
  // sample across the switch, and a key frame follows the header.
  for (size_t i = 1; i < video_.size(); ++i) EXPECT_EQ(video_[i].avSeq, video_[i - 1].avSeq + 1) << "sample " << i;
  size_t header = 1;
  while (header < video_.size() && !video_[header].hasInfo) ++header;
  ASSERT_LT(header + 1, video_.size());
  EXPECT_TRUE(video_[header + 1].flags & SAMPLE_FLAG_KEY_FRAME);
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(QZHlsSourceStream, ReconnectsAfterTheServerDiesMidStream) {
  ASSERT_TRUE(MakeTransportStream(dir_.File("long.ts"), 3.0, 0));
  std::string bytes = vextest::ReadFile(dir_.File("long.ts"));
  server_.SetFault(MediaServer::Fault::CloseMidStream);
  server_.SetCloseAfterBytes(bytes.size() / 3);
  Open(server_.Url("long.ts"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return !server_.Requests().empty(); }));
  server_.SetFault(MediaServer::Fault::None);
  // Each connection sends its headers again, numbered on, so the buffer
  // manager's gap rule lets the repeated video header through to the player.
  ASSERT_TRUE(CollectUntil([&] { return Headers(audio_) >= 2 && Headers(video_) >= 2 && video_.size() > 40; },
                           15000))
      << "video samples " << video_.size();
  EXPECT_GE(server_.Requests().size(), 2u);

  // The first header's codec context outlived the demuxer it came from.
  const AVCodecContext* first = video_[0].info.codecContext;
  ASSERT_NE(first, nullptr);
  AVCodecParameters* parameters = avcodec_parameters_alloc();
  ASSERT_GE(avcodec_parameters_from_context(parameters, first), 0);
  EXPECT_EQ(parameters->codec_id, AV_CODEC_ID_H264);
  EXPECT_EQ(parameters->width, 64);
  avcodec_parameters_free(&parameters);

  // Video sequence numbers, the later header's among them, continue across
  // the reconnect.
  EXPECT_EQ(video_[0].avSeq, 0u);
  for (size_t i = 1; i < video_.size(); ++i) EXPECT_EQ(video_[i].avSeq, video_[i - 1].avSeq + 1) << "sample " << i;
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(QZHlsSourceStream, TokensAreMaskedInDebugLines) {
  vexbase::DebugOutputCapture capture;
  Open(server_.Url("missing.m3u8?token=s3cr3t&ch=1"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return callback_.Count() >= 1; }));
  bool named = false;
  for (const std::string& line : capture.Lines()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    named = named || line.find("missing.m3u8?token=***&ch=1") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace qzhls_test
