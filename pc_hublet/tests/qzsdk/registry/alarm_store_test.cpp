/*
 * Drives one alarm store through its three holdings: the alarm list with its selection, the list
 * of items to play, and texts kept under a number. The fixture builds a fresh store for each test,
 * so every case starts empty. An alarm enters by id, can be selected, loses its selection when
 * treated, and leaves with the others of its status. The two helpers build records whose unchecked
 * fields stay the same, so a failed expectation points at the field a test varied.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "modules/qzsdk/registry/alarm_store.h"

namespace {

SdkAlarmNightInfo Alarm(int32_t id, int32_t type, int32_t status, int32_t times = 0) {
  SdkAlarmNightInfo alarm{};
  alarm.nId = id;
  alarm.nType = type;
  alarm.nStatus = status;
  alarm.nTimes = times;
  std::strcpy(alarm.achMsg, "motion");
  return alarm;
}

AlarmPlayItem AlarmItem(const char* serial, int32_t channel) {
  AlarmPlayItem item;
  item.storeId = 3;
  item.channelId = channel;
  item.deviceSerial = serial;
  item.playTime = 1700000000;
  return item;
}

class AlarmStoreTest : public ::testing::Test {
 protected:
  AlarmStore store_;
};

TEST_F(AlarmStoreTest, SelectedIdsAreJoinedInListOrder) {
  // The ids arrive unsorted and are selected in a third order, 7 before 12. "12,7" therefore can
  // come neither from sorting nor from the order of selection, only from the order of arrival.
  for (int32_t id : {12, 5, 7}) store_.AddAlarm(Alarm(id, 1, 0));
  EXPECT_EQ(store_.SelectedAlarmIds(), "");
  EXPECT_TRUE(store_.SetAlarmSelected(7, 1));
  EXPECT_TRUE(store_.SetAlarmSelected(12, 1));
  EXPECT_FALSE(store_.SetAlarmSelected(99, 1));
  EXPECT_EQ(store_.SelectedAlarmIds(), "12,7");
}

TEST_F(AlarmStoreTest, AKnownAlarmKeepsItsPlaceAndSelectionAndTakesOnlyItsTimes) {
  store_.AddAlarm(Alarm(1, 2, 0, 1));
  store_.AddAlarm(Alarm(2, 3, 0, 1));
  store_.SetAlarmSelected(1, 1);
  // The second arrival of id 1 differs in type, status, count and text, so each field shows
  // whether it was taken over. Had status 1 been taken, the query for status 0 would return one
  // record, not two.
  SdkAlarmNightInfo again = Alarm(1, 9, 1, 5);
  std::strcpy(again.achMsg, "changed");
  store_.AddAlarm(again);
  const std::vector<SdkAlarmNightInfo> untreated = store_.AlarmsOfStatus(0);
  ASSERT_EQ(untreated.size(), 2u);
  EXPECT_EQ(untreated[0].nId, 1);
  EXPECT_EQ(untreated[0].nTimes, 5);
  EXPECT_EQ(untreated[0].nType, 2);
  EXPECT_STREQ(untreated[0].achMsg, "motion");
  EXPECT_TRUE(store_.IsAlarmSelected(1));
  EXPECT_EQ(store_.FirstUntreatedAlarmType(), 2);
}

TEST_F(AlarmStoreTest, TreatingAnAlarmUnselectsItAndRemovalGoesByStatus) {
  EXPECT_EQ(store_.FirstUntreatedAlarmType(), -1);
  store_.AddAlarm(Alarm(12, 1, 0));
  store_.AddAlarm(Alarm(15, 2, 0));
  store_.AddAlarm(Alarm(20, 3, 1));
  store_.SetAlarmSelected(12, 1);
  // Treating 12 sets its status to 1, which leaves 15 as the first alarm of status 0, hence type 2
  // below.
  EXPECT_TRUE(store_.MarkAlarmTreated(12));
  EXPECT_FALSE(store_.MarkAlarmTreated(99));
  EXPECT_FALSE(store_.IsAlarmSelected(12));
  EXPECT_EQ(store_.FindAlarm(12)->nStatus, 1);
  EXPECT_EQ(store_.FirstUntreatedAlarmType(), 2);
  // Takes out 12, treated above, and 20, added with status 1. The repeat finds none left and
  // returns false, while 15 stays.
  EXPECT_TRUE(store_.RemoveAlarmsOfStatus(1));
  EXPECT_FALSE(store_.RemoveAlarmsOfStatus(1));
  EXPECT_FALSE(store_.FindAlarm(20));
  EXPECT_EQ(store_.AlarmsOfStatus(0).size(), 1u);
}

TEST_F(AlarmStoreTest, ThePlayListHoldsOneItemPerDeviceAndPopsZerosWhenEmpty) {
  EXPECT_TRUE(store_.AddAlarmPlayItem(AlarmItem("sn", 1)));
  EXPECT_FALSE(store_.AddAlarmPlayItem(AlarmItem("sn", 2))) << "another channel of the same device";
  EXPECT_FALSE(store_.AddAlarmPlayItem(AlarmItem("", 1)));
  EXPECT_TRUE(store_.HasAlarmPlayItem("sn"));
  EXPECT_FALSE(store_.HasAlarmPlayItem(nullptr));
  EXPECT_EQ(store_.AlarmPlayCount(), 1);
  EXPECT_EQ(store_.PopAlarmPlayItem().channelId, 1);
  // Popping an empty list is allowed and yields a zeroed item, so a caller has to look at the
  // serial or the count to tell it from a real one.
  const AlarmPlayItem empty = store_.PopAlarmPlayItem();
  EXPECT_EQ(empty.storeId, 0);
  EXPECT_EQ(empty.playTime, 0);
  EXPECT_TRUE(empty.deviceSerial.empty());
  EXPECT_EQ(store_.AlarmPlayCount(), 0);
  store_.AddAlarmPlayItem(AlarmItem("sn", 1));
  store_.EmptyAlarmPlayList();
  EXPECT_EQ(store_.AlarmPlayCount(), 0);
}

TEST_F(AlarmStoreTest, TheLastTextOfAKeyAnswers) {
  EXPECT_EQ(store_.GetAlarmText(0), "");
  store_.AppendAlarmText(0, "d1");
  store_.AppendAlarmText(1, "x");
  store_.AppendAlarmText(0, "d2");
  EXPECT_EQ(store_.GetAlarmText(0), "d2");
  EXPECT_TRUE(store_.RemoveAlarmText("d2", 0));
  EXPECT_FALSE(store_.RemoveAlarmText("d2", 0));
  EXPECT_FALSE(store_.RemoveAlarmText(nullptr, 0));
  // Removing "d2" uncovers the earlier text of the same key: texts pile up under a key and do not
  // overwrite each other.
  EXPECT_EQ(store_.GetAlarmText(0), "d1");
  // The limit is shared by all keys. Filling it under key 5 pushes out "d1", though key 0 gained
  // nothing.
  for (size_t i = 0; i < AlarmStore::kMaxAlarmTexts; ++i) store_.AppendAlarmText(5, "f");
  EXPECT_EQ(store_.GetAlarmText(0), "") << "the oldest texts made room";
}

}  // namespace
