#include <gtest/gtest.h>

#include <typeinfo>

#include "CodecContextStore.h"
#include "MediaSourceFactory.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace VEX_Common_HLS {
namespace {

struct Parameters {
  Parameters() : value(avcodec_parameters_alloc()) {}
  ~Parameters() { avcodec_parameters_free(&value); }
  AVCodecParameters* value;
};

TEST(QZHlsSourceCodecStore, SameFormatReusesAndNewFormatKeepsTheOld) {
  CodecContextStore store;
  Parameters h264;
  h264.value->codec_type = AVMEDIA_TYPE_VIDEO;
  h264.value->codec_id = AV_CODEC_ID_H264;
  h264.value->width = 64;
  h264.value->height = 64;
  AVCodecContext* first = store.publish(h264.value, AVRational{1, 90000});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->codec_id, AV_CODEC_ID_H264);
  EXPECT_EQ(store.publish(h264.value, AVRational{1, 90000}), first);

  Parameters aac;
  aac.value->codec_type = AVMEDIA_TYPE_AUDIO;
  aac.value->codec_id = AV_CODEC_ID_AAC;
  aac.value->sample_rate = 8000;
  AVCodecContext* audio = store.publish(aac.value, AVRational{1, 90000});
  // Another track's context does not hide the video one.
  EXPECT_EQ(store.publish(h264.value, AVRational{1, 90000}), first);

  h264.value->width = 128;
  AVCodecContext* wider = store.publish(h264.value, AVRational{1, 90000});
  EXPECT_NE(wider, first);
  EXPECT_EQ(wider->width, 128);
  EXPECT_EQ(store.size(), 3u);
  // The earlier contexts stay as they were for headers that still name them.
  EXPECT_EQ(first->width, 64);
  EXPECT_EQ(audio->sample_rate, 8000);
  EXPECT_EQ(store.publish(nullptr, AVRational{1, 1}), nullptr);
}

TEST(QZHlsSourceFactory, TypeDecidesBeforeTheLocation) {
  struct Case {
    int32_t type;
    const char* url;
    SourceKind kind;
  } cases[] = {
      {4, "rtmp://h/app", SourceKind::DirectCamera},
      {2, nullptr, SourceKind::Audio},
      {2, "", SourceKind::Audio},
      {1, "rtmp://h/app", SourceKind::Rtmp},
      {0, "rtmp:x", SourceKind::Rtmp},
      {1, "RTMP://h/app", SourceKind::Stream},
      {1, "http://h/a.m3u8", SourceKind::Stream},
      {1, nullptr, SourceKind::Stream},
  };
  for (const auto& c : cases) {
    MediaSourceOpenParam param{c.type, c.url, nullptr, nullptr};
    EXPECT_EQ(ClassifySource(param), c.kind) << c.type << " " << (c.url ? c.url : "null");
  }
  for (SourceKind kind : {SourceKind::Stream, SourceKind::Audio, SourceKind::DirectCamera, SourceKind::Rtmp}) {
    CQZSourceBase* source = CreateSource(kind);
    ASSERT_NE(source, nullptr) << static_cast<int>(kind);
    // Each kind is its own class, and each closes like any other source.
    for (SourceKind other : {SourceKind::Stream, SourceKind::Audio, SourceKind::DirectCamera, SourceKind::Rtmp}) {
      if (other == kind) continue;
      CQZSourceBase* second = CreateSource(other);
      EXPECT_NE(typeid(*source), typeid(*second));
      delete second;
    }
    delete source;
  }
}

}  // namespace
}  // namespace VEX_Common_HLS
