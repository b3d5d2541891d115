// The pump's pace through a clip: a record played faster sends only key
// pictures, at most one every 100 ms, their timestamps and due times at the
// new pace; every frame of a record carries its wall-clock second.
#include <gtest/gtest.h>

#include "media_pump.h"

namespace {

using cloudsim::stream::FrameHead;
using cloudsim::stream::MediaFrame;
using cloudsim::stream::MediaPump;
using cloudsim::stream::StreamMedia;

constexpr uint32_t kPumpRecordStart = 1'700'000'000;

// Two seconds of 25 pictures with a key picture every third, and audio
// beside each picture.
StreamMedia PumpClip() {
  StreamMedia media;
  for (uint32_t i = 0; i < 50; ++i) {
    media.frames.push_back(MediaFrame{false, i % 3 == 0, i * 40, {1}});
    media.frames.push_back(MediaFrame{true, false, i * 40, {2}});
  }
  media.durationMs = 2000;
  return media;
}

struct Sent {
  FrameHead head;
  uint64_t atMs;
};

// Everything the pump sends up to `untilMs`, asked every millisecond.
std::vector<Sent> PumpUntil(MediaPump& pump, uint64_t fromMs, uint64_t untilMs) {
  std::vector<Sent> sent;
  FrameHead head;
  for (uint64_t now = fromMs; now < untilMs; ++now) {
    while (pump.Next(now, &head)) sent.push_back({head, now});
  }
  return sent;
}

TEST(CloudsimMediaPumpTest, ARecordAt4XSendsKeyPicturesAtAQuarterOfTheirPaceWithTheirRecordsTime) {
  const StreamMedia clip = PumpClip();
  MediaPump pump(clip, true, true);
  pump.Start(0, 0, 0, 0, kPumpRecordStart);
  const std::vector<Sent> normal = PumpUntil(pump, 0, 1000);
  ASSERT_EQ(normal.size(), 50u) << "a second of pictures and sound at 1X";
  EXPECT_EQ(normal.back().head.timestamp, 960u);
  EXPECT_EQ(normal.back().head.absoluteSeconds, kPumpRecordStart);

  pump.SetSpeed(1000, 2);
  const std::vector<Sent> fast = PumpUntil(pump, 1000, 2000);
  ASSERT_FALSE(fast.empty());
  for (size_t i = 0; i < fast.size(); ++i) {
    EXPECT_TRUE(fast[i].head.key && !fast[i].head.audio) << i;
    if (i > 0) {
      EXPECT_GE(fast[i].head.timestamp - fast[i - 1].head.timestamp, 100u) << i;
    }
    // Due as its timestamp says: the timestamps run at the wall's pace.
    EXPECT_EQ(fast[i].atMs - 1000, fast[i].head.timestamp - 1000) << i;
  }
  // A second at 4X is four seconds of the record.
  EXPECT_GE(fast.back().head.absoluteSeconds, kPumpRecordStart + 4);
  EXPECT_LE(fast.back().head.absoluteSeconds, kPumpRecordStart + 5);

  pump.SetSpeed(2000, 0);
  const std::vector<Sent> again = PumpUntil(pump, 2000, 2400);
  ASSERT_EQ(again.size(), 20u) << "every frame at 1X again";
}

TEST(CloudsimMediaPumpTest, ALiveStreamCarriesNoWallClockTime) {
  const StreamMedia clip = PumpClip();
  MediaPump pump(clip, true, true);
  pump.Start(0, 0, 1000);
  FrameHead head;
  ASSERT_NE(pump.Next(0, &head), nullptr);
  EXPECT_EQ(head.absoluteSeconds, 0u);
  EXPECT_EQ(head.timestamp, 1000u);
}

}  // namespace
