#include <gtest/gtest.h>
#include <vexor/testsupport/temp_dir.h>

#include <cstring>

#include "VexMSFrom.h"
#include "cloudsim/media_server.h"
#include "media_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace qzhls_test {
namespace {

constexpr int32_t kEnded = 3;
constexpr int32_t kFailed = 4;

class QZHlsSourceAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_AUDIO, nullptr, &callback_, &user_};
    ASSERT_TRUE(openMediaSource(&param, &source_));
  }
  void TearDown() override {
    closeMediaSource(source_);
    server_.Stop();
  }

  void Play(const std::string& url, int32_t seekMs = 0, int32_t durationMs = 0) {
    VexMSFrom from{};
    from._seek_ms = seekMs;
    from._duration_ms = durationMs;
    std::strncpy(from._url, url.c_str(), sizeof from._url - 1);
    ASSERT_EQ(source_->setParam(VMS_PID_MEDIA_SOURCE_FROM, &from), 0);
  }

  int32_t State() {
    int32_t state = -1;
    EXPECT_EQ(source_->getParam(VMS_PID_STATE, &state), 0);
    return state;
  }

  // Drains the audio track until the location has ended and its end sample
  // has been taken.
  bool PlayToEnd() {
    return vextest::WaitUntil([&] {
      Drain(source_, QZ_TRACK_AUDIO, &audio_);
      return !audio_.empty() && (audio_.back().flags & SAMPLE_FLAG_END_OF_STREAM) && State() == kEnded;
    });
  }

  vextest::TempDir dir_;
  cloudsim::MediaServer server_{dir_.path()};
  CallbackRecorder callback_;
  int user_ = 3;
  IQZMediaSource* source_ = nullptr;
  std::vector<Taken> audio_;
};

TEST_F(QZHlsSourceAudio, OpensWithoutALocationAndWaitsForOne) {
  EXPECT_EQ(State(), 0);
  int32_t value = 42;
  EXPECT_EQ(source_->getTrackInfo(QZ_TRACK_VIDEO, &value), 0);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(source_->getParam(VMS_PID_STATE, nullptr), static_cast<int32_t>(0x80000004u));
  EXPECT_EQ(source_->setParam(VMS_PID_DURATION, nullptr), static_cast<int32_t>(0x80000004u));
  VexMSFrom empty{};
  EXPECT_EQ(source_->setParam(VMS_PID_MEDIA_SOURCE_FROM, &empty), 0);
  EXPECT_EQ(State(), kFailed);
}

TEST_F(QZHlsSourceAudio, QueuedLocationsPlayAsOneContinuousTrack) {
  ASSERT_TRUE(MakeAudio(dir_.File("one.mp3"), 1.0));
  ASSERT_TRUE(MakeAudio(dir_.File("two.aac"), 1.0));
  Play(server_.Url("one.mp3"));
  ASSERT_TRUE(PlayToEnd());
  size_t firstEnd = audio_.size();
  ASSERT_TRUE(audio_[0].hasInfo);
  EXPECT_EQ(audio_[0].info.codecType, QZ_AUDIO_CODEC_OTHER);
  EXPECT_EQ(audio_[0].info.codecContext->codec_id, AV_CODEC_ID_MP3);
  EXPECT_EQ(audio_[0].info.sampleRate, 8000u);
  uint32_t lastOfFirst = audio_[firstEnd - 2].timestamp;
  EXPECT_GT(lastOfFirst, 800u);

  Play(server_.Url("two.aac"));
  ASSERT_TRUE(PlayToEnd());
  ASSERT_TRUE(audio_[firstEnd].hasInfo);
  EXPECT_EQ(audio_[firstEnd].info.codecType, QZ_AUDIO_CODEC_OTHER);
  EXPECT_EQ(audio_[firstEnd].info.codecContext->codec_id, AV_CODEC_ID_AAC);
  // The second location continues 1 ms after the first one's last sample.
  EXPECT_EQ(audio_[firstEnd + 1].timestamp, lastOfFirst + 1);
  // Numbers run on across both locations, end samples included.
  uint32_t expected = 0;
  for (const Taken& s : audio_) {
    if (s.flags & SAMPLE_FLAG_MEDIA_HEADER) continue;
    EXPECT_EQ(s.avSeq, ++expected);
  }
  EXPECT_TRUE(callback_.Events().empty());
}

TEST_F(QZHlsSourceAudio, PlayLimitEndsTheLocationWithAnEmptyEndSample) {
  ASSERT_TRUE(MakeAudio(dir_.File("clip.opus"), 2.0));
  Play(server_.Url("clip.opus"), 0, 500);
  ASSERT_TRUE(PlayToEnd());
  ASSERT_TRUE(audio_[0].hasInfo);
  EXPECT_EQ(audio_[0].info.codecType, QZ_AUDIO_CODEC_OPUS);
  const Taken& end = audio_.back();
  EXPECT_EQ(end.size, 0u);
  EXPECT_GT(end.timestamp, 500u);
  EXPECT_LT(end.timestamp, 600u);
  for (size_t i = 1; i + 1 < audio_.size(); ++i) {
    EXPECT_GT(audio_[i].size, 0u);
    EXPECT_LE(audio_[i].timestamp, 500u);
  }
}

TEST_F(QZHlsSourceAudio, SeekStartsTheTimeLineAtThePosition) {
  ASSERT_TRUE(MakeAudio(dir_.File("clip.mp3"), 2.0));
  Play(server_.Url("clip.mp3"), 1000, 0);
  ASSERT_TRUE(PlayToEnd());
  ASSERT_GT(audio_.size(), 3u);
  EXPECT_GE(audio_[1].timestamp, 1000u);
  // Only the second half of the clip is played.
  size_t frames = audio_.size() - 2;
  EXPECT_LT(frames, 40u);
  EXPECT_GT(audio_[audio_.size() - 2].timestamp, 1800u);
}

TEST_F(QZHlsSourceAudio, UnreachableLocationReportsAndTakesTheNext) {
  ASSERT_TRUE(MakeAudio(dir_.File("ok.mp3"), 1.0));
  Play(server_.Url("gone.mp3"));
  ASSERT_TRUE(vextest::WaitUntil([&] { return State() == kFailed; }));
  auto events = callback_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "can't open url\n");
  EXPECT_EQ(events[0].kind, VMS_STATUS_FATAL);
  EXPECT_EQ(events[0].user, &user_);
  Play(server_.Url("ok.mp3"));
  ASSERT_TRUE(PlayToEnd());
  EXPECT_TRUE(audio_[0].hasInfo);
}

TEST_F(QZHlsSourceAudio, SeekIsRefusedOnceTheWorkerHasEnded) {
  ASSERT_TRUE(MakeAudio(dir_.File("ok.mp3"), 1.0));
  Play(server_.Url("ok.mp3"));
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(source_->stop(), 0);
  EXPECT_EQ(State(), 0);
  int32_t position = 100;
  EXPECT_EQ(source_->seekTo(&position), static_cast<int32_t>(0x80000005u));
}

}  // namespace
}  // namespace qzhls_test
