/*
 * Checks the process-wide table that counts decoded and presented pictures for each window. The
 * tests write through the counting calls and read back through CountOf, which copies the table and
 * searches it by handle value. Because the table outlives each test, every test uses a handle
 * range of its own and none expects an exact number of windows.
 */
#include "vexor/win32/picture_counts.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

// The table is the process's: each test counts windows of its own handle
// values (no window needs to exist) and reads them back by value.
std::optional<VexPictureCount> CountOf(uint32_t window) {
  // The first call, with no buffer, gives the number of entries to make room for, and the second
  // fills them and sets the final size.
  std::vector<VexPictureCount> counts(VexGetPictureCounts(nullptr, 0));
  counts.resize(static_cast<size_t>(VexGetPictureCounts(counts.data(), static_cast<int32_t>(counts.size()))));
  for (const VexPictureCount& count : counts) {
    if (count.window == window) return count;
  }
  return std::nullopt;
}

// The first window decodes 1920x1080 and then 640x360, so it must show two decoded pictures and
// the size 640x360. The second window's later 1920x1080 must not disturb that.
TEST(PictureCounts, EachWindowCountsItsOwnPicturesAndKeepsTheLastDecodedSize) {
  const HWND first = VexHandleFromValue(0x7A0001);
  const HWND second = VexHandleFromValue(0x7A0002);
  VexCountDecodedPicture(first, 1920, 1080);
  VexCountDecodedPicture(first, 640, 360);
  VexCountPresentedPicture(first);
  VexCountDecodedPicture(second, 1920, 1080);
  VexCountDecodedPicture(nullptr, 1920, 1080);
  VexCountPresentedPicture(nullptr);

  const std::optional<VexPictureCount> one = CountOf(0x7A0001);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->decoded, 2u);
  EXPECT_EQ(one->presented, 1u);
  EXPECT_EQ(one->width, 640);
  EXPECT_EQ(one->height, 360);
  const std::optional<VexPictureCount> two = CountOf(0x7A0002);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->decoded, 1u);
  EXPECT_EQ(two->presented, 0u);
  EXPECT_FALSE(CountOf(0).has_value()) << "a null window is never counted";
}

TEST(PictureCounts, AShortReadCopiesWhatFitsAndTellsHowManyWindowsThereAre) {
  VexCountPresentedPicture(VexHandleFromValue(0x7B0001));
  VexCountPresentedPicture(VexHandleFromValue(0x7B0002));
  const int32_t windows = VexGetPictureCounts(nullptr, 0);
  // Other tests in the same process may have added windows already, so two is a lower bound.
  ASSERT_GE(windows, 2);
  VexPictureCount guard[2] = {};
  // The second element is a sentinel: a read with capacity 1 that wrote two entries would
  // overwrite 0xFEED.
  guard[1].window = 0xFEED;
  // The return value is the number of windows in the table, not the number copied, so a caller can
  // notice a short read.
  EXPECT_EQ(VexGetPictureCounts(guard, 1), windows);
  EXPECT_NE(guard[0].window, 0u);
  EXPECT_EQ(guard[1].window, 0xFEEDu) << "nothing written past the capacity";
}

TEST(PictureCounts, PlayersOnManyThreadsLoseNoCount) {
  constexpr int kThreads = 8;
  constexpr int kPictures = 2000;
  std::vector<std::thread> players;
  for (int t = 0; t < kThreads; ++t) {
    players.emplace_back([t] {
      // Eight threads share two handles by parity, so four threads compete for each entry. Each
      // entry must end at 4 * 2000 = 8000 decoded and 8000 presented, and a lost update would
      // leave it lower.
      const HWND own = VexHandleFromValue(0x7C0000 + static_cast<uint32_t>(t % 2));
      for (int i = 0; i < kPictures; ++i) {
        VexCountDecodedPicture(own, 1920, 1080);
        VexCountPresentedPicture(own);
      }
    });
  }
  for (std::thread& player : players) player.join();
  for (uint32_t window : {0x7C0000u, 0x7C0001u}) {
    const std::optional<VexPictureCount> count = CountOf(window);
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->decoded, static_cast<uint64_t>(kThreads / 2 * kPictures));
    EXPECT_EQ(count->presented, static_cast<uint64_t>(kThreads / 2 * kPictures));
  }
}

}  // namespace
