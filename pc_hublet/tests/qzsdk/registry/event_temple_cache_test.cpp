// The event levels and template items the device module keeps: one level
// per name, one item per (template, parent, own id), the later of two items
// that share template and own id, and a zeroed record for an absent one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/qzsdk/registry/event_temple_cache.h"

namespace {

EventLevelInfo Level(int32_t priority, const char* title) {
  EventLevelInfo level{};
  level.nPriority = priority;
  // The record is zeroed first and its last byte is never written, so a long title is cut and
  // still terminated.
  std::strncpy(level.achTitle, title, sizeof(level.achTitle) - 1);
  return level;
}

EventTempleItem Item(int32_t templateId, int32_t parentId, int32_t id, const char* title) {
  EventTempleItem item{};
  item.nTemplateId = templateId;
  item.nParentId = parentId;
  item.nId = id;
  std::strncpy(item.achTitle, title, sizeof(item.achTitle) - 1);
  return item;
}

TEST(EventTempleCache, TwoLevelsWithOneNameKeepTheFirst) {
  EventTempleCache cache;
  EXPECT_TRUE(cache.AddLevel(Level(1, "Urgent")));
  EXPECT_TRUE(cache.AddLevel(Level(2, "Normal")));
  // The title alone decides: a different priority does not make this a new level, and the refused
  // record leaves priority 1 in place.
  EXPECT_FALSE(cache.AddLevel(Level(3, "Urgent")));
  const std::vector<EventLevelInfo> levels = cache.GetAll();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].nPriority, 1);
  EXPECT_STREQ(levels[1].achTitle, "Normal");
}

TEST(EventTempleCache, ItemsAreKeptOncePerKeyAndTheLaterOfTwoWithOneIdIsRead) {
  EventTempleCache cache;
  EXPECT_TRUE(cache.AddItem(Item(11, 0, 5, "Shelf")));
  EXPECT_TRUE(cache.AddItem(Item(11, 5, 51, "Empty shelf")));
  EXPECT_FALSE(cache.AddItem(Item(11, 5, 51, "Empty shelf again")));
  // Parent 6 instead of 5 makes this a new key, so it is stored beside the item above. Template 11
  // then has three items and template 12 one, four in all.
  EXPECT_TRUE(cache.AddItem(Item(11, 6, 51, "Empty shelf, second category")));
  EXPECT_TRUE(cache.AddItem(Item(12, 0, 5, "Till")));
  EXPECT_EQ(cache.CountItems(), 4u);

  const std::vector<EventTempleItem> items = cache.GetItems(11);
  ASSERT_EQ(items.size(), 3u);
  // The refused duplicate has not overwritten the title of the item it collided with.
  EXPECT_STREQ(items[1].achTitle, "Empty shelf");
  // This lookup takes no parent, so the items under parents 5 and 6 both match, and the one added
  // later is returned.
  EXPECT_STREQ(cache.GetItem(11, 51).achTitle, "Empty shelf, second category");
  EXPECT_STREQ(cache.GetItem(12, 5).achTitle, "Till");

  const EventTempleItem absent = cache.GetItem(11, 99);
  const std::vector<char> zero(sizeof(EventTempleItem), 0);
  // Pins the record's size at compile time; a changed field or packing stops the build here. The
  // comparison below covers all 2084 bytes, padding included.
  static_assert(sizeof(EventTempleItem) == 2084);
  EXPECT_EQ(std::memcmp(&absent, zero.data(), zero.size()), 0);

  cache.ClearItems();
  EXPECT_EQ(cache.CountItems(), 0u);
  EXPECT_EQ(cache.GetAll().size(), 0u);
}

}  // namespace
