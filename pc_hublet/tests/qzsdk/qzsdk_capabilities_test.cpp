// Device capabilities on the bed: the answers the player caches, what the
// client is told, and the questions answered from the cache.
#include <apigate/sdk_result.h>
#include <apigate/widget_api.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hublet/wm_hub_ids.h"
#include "player_bed/player_bed.h"
#include "player_test_records.h"

namespace {

constexpr uint32_t kCapWnd = 0x50001;
// These are positions in anFunction, not function numbers. A slot holds its function's number when
// the device has it and 0 otherwise.
constexpr size_t kPtzSlot = 0;        // function 4
constexpr size_t kRecorderSlot = 7;   // function 18

// The record starts zeroed and the copy stops one byte short of the field, so a long device id is
// cut but stays terminated. Slots not named here remain 0, meaning the device lacks those
// functions.
SdkDeviceFunctionInfo Capability(int32_t deviceAutoId, const std::string& deviceId, bool ptz, bool recorder) {
  SdkDeviceFunctionInfo record{};
  record.nDeviceAutoId = deviceAutoId;
  std::strncpy(record.achDeviceId, deviceId.c_str(), sizeof(record.achDeviceId) - 1);
  record.anFunction[kPtzSlot] = ptz ? 4 : 0;
  record.anFunction[kRecorderSlot] = recorder ? 18 : 0;
  return record;
}

class Capabilities : public ::testing::Test {
 protected:
  // Code 0 is a success. The requester is the asking page's number, 0 when no page asked, and the
  // record may be null for a failed answer. Pumping afterwards lets queued work finish before the
  // test looks at the cache or the relay.
  void Answer(int code, int requester, SdkDeviceFunctionInfo* record) {
    SdkResult result{};
    result.nCode = code;
    result.nExtra = requester;
    bed_.module().OnEvent(SDKMSG_GET_DEVICE_FUNCTION_USER, &result, record);
    bed_.loop().Pump();
  }
  int CachedCount() { return bed_.module().Registry().Capabilities().CountCapabilities(); }

  playerbed::PlayerBed bed_;
};

// A live window's PTZ and sound are its device's: the stream's key the
// window plays is not the device id the answer carries.
TEST_F(Capabilities, ALiveWindowKeyedByItsStreamFindsItsDevicesCapabilitiesByTheDevicesAutoId) {
  // Until its device's record comes, PTZ and sound are let through (the
  // service answers for the device, a camera without sound plays none).
  const struct {
    int function;
    size_t slot;
    int untilKnown;
  } rows[] = {{4, kPtzSlot, 1}, {5, 3, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.function);
    playerbed::PlayerBed bed;
    // The window's stream key matches none of the device ids in the answers, so its auto id 7 is
    // the one thing that can lead to the right record.
    PlayWndInfo window = playertest::Window(kCapWnd, "sn-7", "c3RyZWFtLWtleQ==");
    window.nDeviceAutoId = 7;
    bed.AddPlaying(window);
    // The fixture's Answer talks to the fixture's bed; this one serves the bed created for the
    // row, which starts with an empty cache.
    const auto answer = [&](SdkDeviceFunctionInfo record) {
      SdkResult result{};
      bed.module().OnEvent(SDKMSG_GET_DEVICE_FUNCTION_USER, &result, &record);
      bed.loop().Pump();
    };
    SdkDeviceFunctionInfo other = Capability(8, "cam-8", false, false);
    other.anFunction[row.slot] = row.function;
    answer(other);
    EXPECT_EQ(bed.module().CheckDeviceFunction(row.function, WindowHandle(kCapWnd)), row.untilKnown)
        << "only another device's functions are known";
    // With the device's own record cached, the lenient answer for an unknown device gives way to
    // what the slot says: 0 while it is empty, 1 once it holds the function's number.
    SdkDeviceFunctionInfo own = Capability(7, "cam-7", false, false);
    answer(own);
    EXPECT_EQ(bed.module().CheckDeviceFunction(row.function, WindowHandle(kCapWnd)), 0) << "a device without it";
    own.anFunction[row.slot] = row.function;
    answer(own);
    EXPECT_EQ(bed.module().CheckDeviceFunction(row.function, WindowHandle(kCapWnd)), 1);
  }
}

TEST_F(Capabilities, AnswersAreCachedUpToAHundredAndADevicesNewAnswerReplacesItsRecord) {
  // Window leaves the auto id at 0, so what this window and the record have in common is the
  // device id cam-1. The 0 expected after the refresh shows the record was found, since an unknown
  // device would be let through with 1.
  bed_.AddPlaying(playertest::Window(kCapWnd, "sn-1", "cam-1"));
  SdkDeviceFunctionInfo first = Capability(1, "cam-1", true, false);
  Answer(0, 0, &first);
  EXPECT_EQ(bed_.module().CheckDeviceFunction(4, WindowHandle(kCapWnd)), 1);

  SdkDeviceFunctionInfo refreshed = Capability(1, "cam-1", false, false);
  Answer(0, 0, &refreshed);
  EXPECT_EQ(CachedCount(), 1);
  EXPECT_EQ(bed_.module().CheckDeviceFunction(4, WindowHandle(kCapWnd)), 0);

  // Ids 2 to 100 add 99 records to the one for device 1, which fills the cache to exactly 100.
  for (int32_t id = 2; id <= 100; ++id) {
    SdkDeviceFunctionInfo record = Capability(id, "cam-" + std::to_string(id), true, false);
    Answer(0, 0, &record);
  }
  EXPECT_EQ(CachedCount(), 100);
  SdkDeviceFunctionInfo oneMore = Capability(101, "cam-101", true, false);
  Answer(0, 0, &oneMore);
  // A record arriving at a full cache pushes out the oldest 50 before it is added: 100 - 50 + 1 =
  // 51. Ids 1 to 50 are gone, and 51 to 101 remain.
  EXPECT_EQ(CachedCount(), 51);
  EXPECT_FALSE(bed_.module().Registry().Capabilities().HasCapabilityRecord(50));
  EXPECT_TRUE(bed_.module().Registry().Capabilities().HasCapabilityRecord(51));
  EXPECT_TRUE(bed_.relay().Of(WM_HUB_DEVICE_FUNCTION_RSP).empty());
}

TEST_F(Capabilities, AFailedAnswerIsNotCachedButTheAskingPageIsStillTold) {
  SdkDeviceFunctionInfo record = Capability(3, "cam-3", true, false);
  // The first failure carries a record but no asking page, the second a page but no record.
  // Neither may reach the cache, and only the second has someone to tell.
  Answer(2, 0, &record);
  Answer(1, 77, nullptr);
  EXPECT_EQ(CachedCount(), 0);
  ASSERT_EQ(bed_.relay().Of(WM_HUB_DEVICE_FUNCTION_RSP).size(), 1u);

  SdkResult result{};
  result.nCode = 5;
  SdkQueryDeviceFunctionParam asked{};
  bed_.module().OnEvent(SDKMSG_QUERY_DEVICE_FUNCTION, &result, &asked);
  const std::vector<playerbed::Told> queried = bed_.relay().Of(WM_HUB_QUERY_DEVICE_FUNCTION_RSP);
  ASSERT_EQ(queried.size(), 1u);
  // The client is handed the address of the answer's own record, not a copy, and it is told within
  // OnEvent even though the code is an error.
  EXPECT_EQ(queried[0].lParam, reinterpret_cast<LPARAM>(&asked));
}

TEST_F(Capabilities, TheRecorderQuestionIsAnsweredForPlaybackWindowsOnly) {
  PlayWndInfo live = playertest::Window(kCapWnd, "sn-8", "cam-8");
  live.nDeviceAutoId = 8;
  bed_.AddPlaying(live);
  SdkDeviceFunctionInfo record = Capability(8, "cam-8", false, true);
  Answer(0, 0, &record);
  // The device does have function 18, yet a live window gets 0: the recorder question depends on
  // the window's state before the cache matters.
  EXPECT_EQ(bed_.module().CheckDeviceFunction(18, WindowHandle(kCapWnd)), 0);

  PlayWndInfo playback = live;
  playback.emState = em_Playback;
  playback.llPlayTime = 1700000000;
  bed_.module().Registry().UpdatePlayWnd(playback);
  // Without a playback device of its own the window falls back to nDeviceAutoId 8, whose record
  // holds 18, and the answer for a recorder is 2. Once nPlaybackDeviceAutoId is 9 that device
  // decides, and unlike PTZ or sound an unknown recorder counts as absent.
  EXPECT_EQ(bed_.module().CheckDeviceFunction(18, WindowHandle(kCapWnd)), 2);
  playback.nPlaybackDeviceAutoId = 9;  // its own recorder, not cached
  bed_.module().Registry().UpdatePlayWnd(playback);
  EXPECT_EQ(bed_.module().CheckDeviceFunction(18, WindowHandle(kCapWnd)), 0);
}

TEST_F(Capabilities, APagesQuestionIsAnsweredFromItsOwnCachedRecord) {
  SdkDeviceFunctionInfo record = Capability(4, "cam-4", false, false);
  record.nChannelId = 77;  // asked by page 77
  record.anFunction[5] = 11;
  record.nDeviceFuncType = 8;
  Answer(0, 77, &record);
  // The answers are 2 when the device has the function, 1 when its record lacks it, and 0 when no
  // record for that page is cached. The number 9999 asks for something else: it returns the
  // record's nDeviceFuncType, here 8.
  EXPECT_EQ(bed_.module().GetDeviceFunctionUser(11, 4, 77), 2);
  EXPECT_EQ(bed_.module().GetDeviceFunctionUser(12, 4, 77), 1);
  EXPECT_EQ(bed_.module().GetDeviceFunctionUser(9999, 4, 77), 8);
  EXPECT_EQ(bed_.module().GetDeviceFunctionUser(11, 4, 0), 0);  // not the page's record: asked again
}

}  // namespace
