#include <gtest/gtest.h>

#include "IQZMediaSource.h"

namespace {

TEST(QZHlsSourceExports, OpenRefusesANullRecordAndOpensEveryKind) {
  IQZMediaSource* source = reinterpret_cast<IQZMediaSource*>(0x1);
  EXPECT_FALSE(openMediaSource(nullptr, &source));
  EXPECT_EQ(source, reinterpret_cast<IQZMediaSource*>(0x1));
  // A direct camera (the type decides before an "rtmp:" location) and an RTMP
  // source open without connecting; nothing runs until run().
  MediaSourceOpenParam camera{MEDIA_SOURCE_TYPE_IPC, "rtmp://127.0.0.1/app", nullptr, nullptr};
  MediaSourceOpenParam rtmp{MEDIA_SOURCE_TYPE_STREAM, "rtmp://127.0.0.1/app", nullptr, nullptr};
  for (const MediaSourceOpenParam* param : {&camera, &rtmp}) {
    IQZMediaSource* opened = nullptr;
    ASSERT_TRUE(openMediaSource(param, &opened));
    ASSERT_NE(opened, nullptr);
    closeMediaSource(opened);
  }
  closeMediaSource(nullptr);
}

TEST(QZHlsSourceExports, StreamSourceAnswersWithoutConnecting) {
  // Upper-case RTMP is no RTMP location: an FFmpeg source.
  MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_STREAM, "RTMP://127.0.0.1:1/app", nullptr, nullptr};
  IQZMediaSource* source = nullptr;
  ASSERT_TRUE(openMediaSource(&param, &source));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->open(), 0);
  int32_t value = 42;
  EXPECT_EQ(source->getParam(VMS_PID_STATE, &value), 0);
  EXPECT_EQ(source->getParam(VMS_PID_CACHE_LENGTH, &value), 0);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(source->getTrackTime(3, &value), 0);
  EXPECT_EQ(source->getTrackInfo(3, &value), 0);
  EXPECT_EQ(value, 42);
  // Nothing has been read: no last time, no samples held.
  EXPECT_EQ(source->getTrackTime(QZ_TRACK_VIDEO, &value), static_cast<int32_t>(0x85001001u));
  EXPECT_EQ(source->getTrackInfo(QZ_TRACK_AUDIO, &value), 0);
  EXPECT_EQ(value, 0);
  QZMediaSample sample{};
  EXPECT_EQ(source->getSample(QZ_TRACK_VIDEO, &sample), 1);
  EXPECT_EQ(source->getBufferInfo(&value), static_cast<int32_t>(0x80000001u));
  int32_t position = 1000;
  EXPECT_EQ(source->seekTo(&position), 0);
  EXPECT_EQ(source->stop(), 0);
  closeMediaSource(source);
}

TEST(QZHlsSourceExports, AudioSourceOpensWithoutALocation) {
  for (const char* url : {static_cast<const char*>(nullptr), ""}) {
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_AUDIO, url, nullptr, nullptr};
    IQZMediaSource* source = nullptr;
    ASSERT_TRUE(openMediaSource(&param, &source));
    int32_t state = -1;
    EXPECT_EQ(source->getParam(VMS_PID_STATE, &state), 0);
    EXPECT_EQ(state, 0);
    int32_t value = 0;
    EXPECT_EQ(source->getTrackTime(3, &value), 0);
    closeMediaSource(source);
  }
}

}  // namespace
