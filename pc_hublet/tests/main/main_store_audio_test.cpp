// In-store listening end to end: the slot call, the request in the
// simulator's journal, the cached answer and the notification.
#include <apigate/sdk_result.h>
#include <apigate/tymbr_api.h>
#include <cloudsim/services.h>

#include <cstring>
#include <vector>

#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "main_test_support.h"

namespace {

using maintest::Seen;

// Both paths are spelled once here because the fault injection and the journal counts must name
// exactly the same endpoint.
constexpr char kAudioPath[] = "/intel_listen/audio/audio_video_list";
constexpr char kBindPath[] = "/intel_listen/device/video_bluetooth_list";

// The struct starts zeroed and each copy stops one byte short of its buffer, so the strings stay
// terminated even if a long key is cut. The span runs from 1699999940 to 1700003600; device,
// channel and span are fixed, so two queries differ only in their key.
SdkTymbrAudioListParam ListenQuery(const char* key) {
  SdkTymbrAudioListParam query{};
  std::strncpy(query.achQueryKey, key, sizeof(query.achQueryKey) - 1);
  std::strncpy(query.bind_sn, "VXT0000001", sizeof(query.bind_sn) - 1);
  query.channel_id = 1;
  query.start_time = 1700000000 - 60;
  query.end_time = 1700000000 + 3600;
  return query;
}

// On the manual clock; the edges of both windows are pinned by the cache's
// own tests, the flows here stay well inside or past them.
class MainListening : public maintest::MainHub {
 protected:
  // SetUp reads this before it starts the simulator and the hub, so both run on the manual clock
  // from the beginning.
  bool ManualTime() const override { return true; }
  // The first dereference opens the optional, the second the scoped clock inside it. It is valid
  // only until TearDown resets the optional.
  vexbase::ManualClock& Clock() { return **manualClock_; }
};

TEST_F(MainListening, ARepeatedAudioQueryIsAnsweredFromTheCacheInsideTheCall) {
  ASSERT_TRUE(SignIn());
  const SdkTymbrAudioListParam query = ListenQuery("till-1");
  ASSERT_EQ(Main().TymbrAudioList(&query), 0);
  ASSERT_EQ(Main().TymbrAudioList(&query), 0);
  // Nothing is pumped between the two calls and this count, so the one notification seen was
  // delivered during a call. The network answer to the first call is then number 2 below.
  ASSERT_EQ(CountOf(WM_HUB_TYMBR_AUDIO_LIST_RSP), 1u) << "the repeat is told from inside its call";
  EXPECT_EQ(SeenOf(WM_HUB_TYMBR_AUDIO_LIST_RSP)[0].wParam, 0u);
  const Seen answered = WaitFor(WM_HUB_TYMBR_AUDIO_LIST_RSP, 2);
  EXPECT_EQ(answered.wParam, 0u);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, kAudioPath), 1u) << "one request for both calls";
  SdkTymbrAudioItem audio{};
  ASSERT_EQ(Main().FindTymbrAudio("till-1", "au-1", &audio), 1);
  EXPECT_STREQ(audio.alias, "Till talk");
  EXPECT_EQ(audio.end_time - audio.start_time, 120);
  // The key's clips by time, in start order: a span that only touches the
  // first clip finds nothing, one that overlaps it by a second finds it.
  std::vector<SdkTymbrAudioItem> clips;
  // The upper bound is the largest signed 32-bit value, so no clip is cut off. At least one clip
  // is asserted because front() is read right after.
  ASSERT_GE(Main().GetTymbrAudioData("till-1", 0, 0x7FFFFFFF, &clips), 1);
  for (size_t i = 1; i < clips.size(); ++i) EXPECT_LE(clips[i - 1].start_time, clips[i].start_time);
  const uint32_t first = static_cast<uint32_t>(clips.front().start_time);
  EXPECT_EQ(Main().GetTymbrAudioData("till-1", first - 600, first, &clips), 0);
  ASSERT_EQ(Main().GetTymbrAudioData("till-1", first - 600, first + 1, &clips), 1);
  EXPECT_EQ(clips[0].start_time, static_cast<int32_t>(first));
  EXPECT_EQ(Main().GetTymbrAudioData("till-2", 0, 0x7FFFFFFF, &clips), 0);
  // The vector still held one clip from the call before, so this also shows that a search without
  // a match empties it.
  EXPECT_TRUE(clips.empty());

  // 300,000 ms is five minutes of manual time, passed without any real waiting.
  Clock().AdvanceMs(300'000);
  ASSERT_EQ(Main().TymbrAudioList(&query), 0);
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, kAudioPath, 2)) << "five minutes on, asked again";
  WaitFor(WM_HUB_TYMBR_AUDIO_LIST_RSP, 3);

  Main().RemoveTymbrAudio("till-1");
  EXPECT_EQ(Main().FindTymbrAudio("till-1", "au-1", &audio), 0);
}

TEST_F(MainListening, ABindQueryAboveKeyTwoIsAskedOnceAMinuteAndAFailureIsOnlyLogged) {
  ASSERT_TRUE(SignIn());
  ASSERT_EQ(Main().TymbrBindList("301", 5), 0);
  ASSERT_EQ(Main().TymbrBindList("301", 5), 0);
  // These calls return 0 just like the ones that ask, so the return value cannot tell a skipped
  // query from a sent one; only the journal count can.
  EXPECT_EQ(Main().TymbrBindList("301", 0), 0);
  EXPECT_EQ(Main().TymbrBindList(nullptr, 7), 0);
  const Seen bound = WaitFor(WM_HUB_TYMBR_BIND_LIST_RSP);
  EXPECT_EQ(bound.wParam, 5u) << "the caller's key";
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, kBindPath), 1u) << "the repeat, key 0 and no store ask nothing";
  EXPECT_EQ(Main().FindTymbrBind(301, "BT-0001", 1), 1);
  std::vector<SdkTymbrBindItem> binds;
  Main().GetTymbrBindData(301, &binds);
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_STREQ(binds[0].device_id, "VXT0000001");

  cloudsim::Fault busy = cloudsim::Fault::ServiceCode(500, "busy");
  // The fault is spent on one request, so key 2 fails and key 1 after it gets a normal answer.
  busy.times = 1;
  sim_->InjectFault({cloudsim::kStandardService, "POST", kBindPath}, busy);
  ASSERT_EQ(Main().TymbrBindList("301", 2), 0);
  // The faulty request must be in the journal before key 1 asks, or key 1 could take the fault
  // instead.
  ASSERT_TRUE(WaitForRequests(cloudsim::kStandardService, kBindPath, 2));
  ASSERT_EQ(Main().TymbrBindList("301", 1), 0);
  // Key 5 gave notification 1. If the failed key 2 had told anything, it would be number 2 and
  // wParam would be 2.
  const Seen next = WaitFor(WM_HUB_TYMBR_BIND_LIST_RSP, 2);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, kBindPath), 3u) << "keys up to 2 are never held back";
  EXPECT_EQ(next.wParam, 1u) << "the failed answer of key 2 told the client nothing";
  Main().GetTymbrBindData(301, &binds);
  EXPECT_EQ(binds.size(), 1u) << "a binding is held once, whichever answers overlap";
}

}  // namespace
