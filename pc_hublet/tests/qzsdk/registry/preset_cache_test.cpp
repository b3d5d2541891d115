// The preset cache: answers whose index lies outside the channel's list
// change nothing, valid presets are counted over the set ones only, and a
// preset name is kept once.
#include <gtest/gtest.h>

#include "hublet/preset_cache.h"

namespace {

// Device 7003 and channel 2 are fixed, so dots built here all belong to one channel's list and
// differ only in number, name and status.
SdkDevDotInfo ListedDot(int32_t number, const char* name, int32_t status) {
  SdkDevDotInfo dot;
  dot.nDeviceAutoId = 7003;
  dot.nChannelId = 2;
  dot.nNumber = number;
  dot.strName = name;
  dot.nStatus = status;
  return dot;
}

TEST(PresetCache, IndexesFromAnswersAreCheckedAgainstTheChannelsList) {
  PresetCache cache;
  EXPECT_FALSE(cache.RenameDotItem(7003, 2, 0, "x")) << "no list yet";
  cache.MergeDotItem(ListedDot(1, "door", 1));
  cache.MergeDotItem(ListedDot(2, "till", 0));
  cache.MergeDotItem(ListedDot(3, "exit", 1));
  // Three merged dots make 0 to 2 the usable indexes: -1 lies below them, 3 is one past the end
  // and 1000 far outside.
  for (int index : {-1, 3, 1000}) {
    EXPECT_FALSE(cache.RenameDotItem(7003, 2, index, "x")) << index;
    EXPECT_FALSE(cache.SetDotFlag(7003, 2, index, 1)) << index;
    EXPECT_EQ(cache.DotAt(7003, 2, index), nullptr) << index;
  }
  EXPECT_TRUE(cache.RenameDotItem(7003, 2, 2, "back exit"));
  EXPECT_EQ(cache.FindDotList(7003, 2)->dots[2].name, "back exit");
  EXPECT_EQ(cache.FindDotList(7003, 3), nullptr);

  DevDot valid;
  // Positions count the set presets alone. Presets 1 and 3 are set, so position 1 is preset 3 and
  // position 2 is already past the end.
  ASSERT_TRUE(cache.GetValidDotAt(7003, 2, 1, &valid));
  EXPECT_EQ(valid.presetId, 3) << "the unset preset 2 is not counted";
  EXPECT_FALSE(cache.GetValidDotAt(7003, 2, 2, &valid));
  EXPECT_FALSE(cache.GetValidDotAt(7003, 2, -1, &valid));
}

TEST(PresetCache, APresetNameIsKeptOnceAndAWatcherIsClearedOnlyForItsPreset) {
  PresetCache cache;
  DevDotName name;
  name.point_name = "entrance";
  cache.AddDotName(name);
  name.id = "2";
  cache.AddDotName(name);
  EXPECT_EQ(cache.DotNames().size(), 1u);

  // A channel holds one watcher: the second add finds preset 5 there and changes nothing, while
  // SetWatcher replaces it with preset 6. Clearing zeroes watchPresetId and leaves the record to
  // be found.
  cache.AddWatcherIfAbsent({7003, 2, 5, 30, 1});
  cache.AddWatcherIfAbsent({7003, 2, 6, 30, 1});
  EXPECT_EQ(cache.FindWatcher(7003, 2)->watchPresetId, 5);
  cache.SetWatcher({7003, 2, 6, 40, 1});
  EXPECT_EQ(cache.FindWatcher(7003, 2)->time, 40);
  EXPECT_FALSE(cache.ClearWatcher(7003, 2, 5));
  EXPECT_TRUE(cache.ClearWatcher(7003, 2, 6));
  EXPECT_EQ(cache.FindWatcher(7003, 2)->watchPresetId, 0);
}

}  // namespace
