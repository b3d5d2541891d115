/*
 * Fills the list sections of CDataCache with small records and reads them back, to pin down what
 * identifies an entry and what a repeated one does. Most sections replace or ignore a repeat,
 * while SKUs and heat pictures keep both. The helpers build zeroed records with only the fields a
 * test needs. Everything goes through the one object that GetInstance returns, and the tests clear
 * nothing beforehand, so each relies on finding its sections empty. Null keys, unknown keys and
 * swapped arguments are tried beside the normal reads, since sections answer them differently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/main/data_cache.h"

namespace {

// A cashier row of a trade flagged as `kind`; a sale (trade type 1) unless
// told otherwise.
SdkCashHouseItem House(const char* trade, int kind, int tradeType = 1) {
  SdkCashHouseItem item{};
  // The record starts zeroed and the copy stops one byte short of the field, so a name that is too
  // long is cut but still terminated. The other helpers rely on the same pattern.
  std::strncpy(item.stHead.achTradeId, trade, sizeof(item.stHead.achTradeId) - 1);
  item.stHead.nType = kind;
  item.nTradeType = tradeType;
  return item;
}

// Only the store id is set, because that is what the analysis and ranking lists tell entries apart
// by.
SdkCashStoreAnalysisItem AnalysedStore(int storeId) {
  SdkCashStoreAnalysisItem item{};
  item.nStoreId = storeId;
  return item;
}

// The key separates cameras of one store; the device list built from them shows store ids only.
SdkCheliuDeviceInfo Camera(int storeId, const char* key) {
  SdkCheliuDeviceInfo device{};
  device.store_id = storeId;
  std::strncpy(device.cardevice_id, key, sizeof(device.cardevice_id) - 1);
  return device;
}

// One struct serves two roles: with an empty record it is a definition that gives a tag id its
// name, and with a record it is a tag attached to that record.
SdkCheliuTagInfo Tag(const char* record, int id, const char* name) {
  SdkCheliuTagInfo tag{};
  std::strncpy(tag.id, record, sizeof(tag.id) - 1);
  tag.tag_id = id;
  std::strncpy(tag.tag_name, name, sizeof(tag.tag_name) - 1);
  return tag;
}

// A case's trade list filters on the case's kind, never on the trade's own
// type: a sale flagged as kind 7 stays, a trade of type 7 flagged as 9 goes.
TEST(HubletCacheSections, TheCashierFilterDropsItemsOfAnotherKind) {
  CDataCache* cache = CDataCache::GetInstance();
  // With filter 7, t1 is dropped for its kind 9 although its trade type is 7, and t4 stays
  // although its trade type is 5. t3 stays as well: kind 0 passes the filter.
  cache->SetCashierFilter(7);
  for (const SdkCashHouseItem& item :
       {House("t1", 9, 7), House("t2", 7), House("t3", 0), House("t2", 7), House("t4", 7, 5)})
    cache->AddCashHouseItem(&item);
  std::vector<SdkCashHouseItem> list;
  cache->GetCashHouseList(&list);
  ASSERT_EQ(list.size(), 3u) << "kind 9 dropped; the second t2 replaced the first";
  // The repeated t2 arrived after t3 but still comes first, so a replacement keeps the place of
  // the entry it replaces.
  EXPECT_STREQ(list[0].stHead.achTradeId, "t2");
  EXPECT_STREQ(list[1].stHead.achTradeId, "t3");
  EXPECT_STREQ(list[2].stHead.achTradeId, "t4");
  const SdkCashStoreAnalysisItem store = AnalysedStore(4);
  cache->AddCashStoreItem(&store);
  cache->AddCashStoreItem(&store);
  std::vector<SdkCashStoreAnalysisItem> stores;
  cache->GetCashStoreList(&stores);
  // The same store added twice gives one entry, as with trades.
  EXPECT_EQ(stores.size(), 1u);
}

TEST(HubletCacheSections, PlateCameraListsAndResets) {
  CDataCache* cache = CDataCache::GetInstance();
  // Starting with text in the string shows that the builder empties it and does not append.
  std::string text = "old";
  EXPECT_EQ(*cache->BuildCheliuDeviceList(&text), "");
  SdkCheliuDeviceInfo a = Camera(12, "k1"), b = Camera(12, "k2");
  cache->SetCheliuDevice(&a);
  cache->SetCheliuDevice(&b);
  // Two cameras of store 12 give one "12": a store is listed once, however many cameras it has.
  EXPECT_EQ(*cache->BuildCheliuDeviceList(&text), "12");
  SdkCheliuDeviceInfo c = Camera(15, "k3");
  cache->SetCheliuDevice(&c);
  EXPECT_EQ(*cache->BuildCheliuDeviceList(&text), "12,15");

  SdkCheliuRecordInfo record{};
  std::strcpy(record.id, "P1");
  cache->SetCheliuRecord(&record);
  cache->SetCheliuRecord(&record);
  // The second record list is separate from the first, so each can be reset without the other.
  cache->SetCheliuRecord2(&record);
  // One counter is marked for each list: slot 0 goes with the records, slot 4 with the second
  // records. A reset that reached too far would show up in the other slot.
  cache->CheliuCounters()[0] = 5;
  cache->CheliuCounters()[4] = 6;
  cache->ResetCheliuCache(1);
  EXPECT_EQ(cache->CheliuRecordCount(), 1u) << "type 1 changes nothing";
  EXPECT_EQ(cache->CheliuCounters()[0], 5);
  // Type 4 clears the second list and slot 4 and must leave the first list and slot 0 as they
  // were.
  cache->ResetCheliuCache(4);
  EXPECT_EQ(cache->CheliuRecord2Count(), 0u);
  EXPECT_EQ(cache->CheliuCounters()[4], 0);
  EXPECT_EQ(cache->CheliuRecordCount(), 1u);
  EXPECT_EQ(cache->CheliuCounters()[0], 5);
  // Type 3 is the counterpart: it clears the first list and slot 0.
  cache->ResetCheliuCache(3);
  EXPECT_EQ(cache->CheliuRecordCount(), 0u);
  EXPECT_EQ(cache->CheliuCounters()[0], 0);
  // Type 0 empties the camera list too, so the store text is empty again.
  cache->ResetCheliuCache(0);
  EXPECT_EQ(*cache->BuildCheliuDeviceList(&text), "");
}

TEST(HubletCacheSections, PlateTagsTakeTheirNamesFromTheDefinitions) {
  CDataCache* cache = CDataCache::GetInstance();
  SdkCheliuTagInfo definition = Tag("", 3, "regular");
  cache->UpdateCheliuTag(&definition);
  SdkCheliuTagInfo item = Tag("P9", 3, "");
  // Resolving does two things: it copies the name of the definition with the same tag id into the
  // item, and it stores the item under its record.
  cache->ResolveCheliuTag(&item);
  EXPECT_STREQ(item.tag_name, "regular");
  // Id 8 has no definition, so the tag keeps the name it came with and is stored all the same.
  SdkCheliuTagInfo unknown = Tag("P9", 8, "kept");
  cache->ResolveCheliuTag(&unknown);
  // Resolving the same tag again adds no second entry, which is why P9 ends with two tags from
  // three calls.
  cache->ResolveCheliuTag(&item);
  std::vector<SdkCheliuTagInfo> tags;
  EXPECT_EQ(cache->GetCheliuTags(nullptr, &tags), -1);
  EXPECT_EQ(cache->GetCheliuTags("P9", &tags), 0);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_STREQ(tags[1].tag_name, "kept");

  // Both parkings have sort 1 and differ by device, so sort alone cannot be the key. Storing p1
  // again leaves the count at 2.
  SdkCheliuParkingInfo p1{}, p2{};
  std::strcpy(p1.cardevice_id, "k1");
  p1.sort = 1;
  std::strcpy(p2.cardevice_id, "k2");
  p2.sort = 1;
  cache->SetCheliuParking(&p1);
  cache->SetCheliuParking(&p2);
  cache->SetCheliuParking(&p1);
  std::vector<SdkCheliuParkingInfo> parkings;
  // A null device asks for the parkings of every device; a device key narrows the list. The result
  // is the number found.
  EXPECT_EQ(cache->GetCheliuParkings(&parkings, nullptr), 2);
  EXPECT_EQ(cache->GetCheliuParkings(&parkings, "k2"), 1);
}

}  // namespace

namespace {

// The age serves as a marker that tells which of two writes under one key was kept.
SdkFaceUserDetailInfo Detail(const char* key, int age) {
  SdkFaceUserDetailInfo detail{};
  std::strncpy(detail.id, key, sizeof(detail.id) - 1);
  detail.age = age;
  return detail;
}

// The id is the user's key when the item is attached to a face user, but plays no part when the
// item defines a tag.
SdkFaceTagItem Item(const char* key, int id) {
  SdkFaceTagItem item{};
  std::strncpy(item.id, key, sizeof(item.id) - 1);
  item.tag_id = id;
  return item;
}

SdkFaceConsumptionInfo Consumption(const char* key, const char* count) {
  SdkFaceConsumptionInfo record{};
  std::strncpy(record.user_id, key, sizeof(record.user_id) - 1);
  std::strncpy(record.order_count, count, sizeof(record.order_count) - 1);
  return record;
}

TEST(HubletCacheSections, FaceUsersAreUpsertedAndRemovedByKey) {
  CDataCache* cache = CDataCache::GetInstance();
  SdkFaceUserDetailInfo first = Detail("f1", 1), second = Detail("f1", 2), other = Detail("f2", 3);
  // The second "f1" comes after "f2", so the update has to find an entry that is not the last one.
  for (const SdkFaceUserDetailInfo* d : {&first, &other, &second}) cache->SetFaceUserDetail(d);
  SdkFaceUserDetailInfo out{};
  EXPECT_EQ(cache->GetFaceUserDetail("f1", &out), 0);
  EXPECT_EQ(out.age, 2) << "one entry with the second content";
  EXPECT_EQ(cache->GetFaceUserDetail(nullptr, &out), -1);
  SdkFaceTagItem a = Item("f1", 1), b = Item("f1", 2), c = Item("f2", 1);
  // Items are told apart by user and tag id together: f1 with 1, f1 with 2 and f2 with 1 are three
  // entries, and the repeated first one adds nothing.
  for (const SdkFaceTagItem* i : {&a, &b, &c, &a}) cache->AddFaceUserItem(i);
  std::vector<SdkFaceTagItem> items(4);
  EXPECT_EQ(cache->GetFaceUserItems(nullptr, &items), -1);
  EXPECT_EQ(items.size(), 4u) << "untouched for a null key";
  // An unknown key is a valid question with an empty answer, so the list is emptied and 0
  // returned; a null key fails and leaves the list alone.
  EXPECT_EQ(cache->GetFaceUserItems("f9", &items), 0);
  EXPECT_TRUE(items.empty());
  cache->GetFaceUserItems("f1", &items);
  EXPECT_EQ(items.size(), 2u);
  cache->RemoveFaceUser("f1");
  EXPECT_EQ(cache->GetFaceUserDetail("f1", &out), -1);
  cache->GetFaceUserItems("f1", &items);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(cache->GetFaceUserDetail("f2", &out), 0);
  // A null key is not ignored here: f2 was never named and is gone afterwards.
  cache->RemoveFaceUser(nullptr);
  EXPECT_EQ(cache->GetFaceUserDetail("f2", &out), -1);
}

TEST(HubletCacheSections, HeatCamerasAreHeldByStoreAndFoundByDeviceAndChannel) {
  CDataCache* cache = CDataCache::GetInstance();
  // The question has a side effect. The first ask for a store answers false and marks the store,
  // so later asks answer true even before a camera is added.
  EXPECT_FALSE(cache->IsHotDeviceCached(4)) << "the first ask of a store";
  EXPECT_TRUE(cache->IsHotDeviceCached(4));
  EXPECT_TRUE(cache->IsHotDeviceCached(4));
  EXPECT_FALSE(cache->IsHotDeviceCached(5));
  SdkHotDeviceItem out{};
  EXPECT_EQ(cache->FindHotDevice(1, 2, &out), -1);
  // In this order the values give device 1, store 4 and channel 2, which is why the search uses
  // (1, 2) and the removal uses 4.
  SdkHotDeviceItem device{"sn-9", 1, 4, 0, 2};
  cache->AddHotDevice(&device);
  EXPECT_EQ(cache->FindHotDevice(1, 2, &out), 0);
  EXPECT_STREQ(out.sn, "sn-9");
  EXPECT_EQ(cache->FindHotDevice(2, 1, &out), -1);
  cache->RemoveHotDevices(4);
  EXPECT_EQ(cache->FindHotDevice(1, 2, &out), -1);

  SdkHotDeviceMarkInfo mark{};
  mark.store_id = 3;
  mark.id = 8;
  cache->UpsertMuliHotMark(&mark);
  cache->UpsertMuliHotMark(&mark);
  // The mark id comes first and the store second; the swapped call below shows that the order
  // matters.
  EXPECT_EQ(cache->FindMuliHotDeviceMark(8, 3), 0);
  EXPECT_EQ(cache->FindMuliHotDeviceMark(3, 8), -1);
  std::vector<SdkHotDeviceMarkInfo> marks;
  EXPECT_TRUE(cache->GetMuliHotDeviceMarks(&marks, 3));
  EXPECT_EQ(marks.size(), 1u) << "a mark is kept once by store and mark id";
  // 8 is the id of the mark and not a store, so no marks are found.
  EXPECT_FALSE(cache->GetMuliHotDeviceMarks(&marks, 8));

  // The first two messages share local id 1 and differ in category, so a search by id alone could
  // return the wrong one. Category 3 matches the last two.
  std::vector<SdkMsgInfo> list(3);
  list[0].local_id = 1, list[0].category = 2;
  list[1].local_id = 1, list[1].category = 3;
  list[2].local_id = 2, list[2].category = 3;
  SdkMsgInfo msg{};
  EXPECT_EQ(CDataCache::FindMsg(list, 3, 1, &msg), 1);
  EXPECT_EQ(CDataCache::FindMsg(list, 4, 1, &msg), -1);
  std::vector<SdkMsgInfo> typed;
  CDataCache::GetMsgListByType(&typed, list, 3);
  EXPECT_EQ(typed.size(), 2u);
}

// A heat record of one camera.
template <class Record>
Record OfDevice(const char* sn) {
  Record record{};
  std::strncpy(record.sn, sn, sizeof(record.sn) - 1);
  return record;
}

TEST(HubletCacheSections, FaceRecordsTagsAndListObjectsFollowTheirKeys) {
  CDataCache* cache = CDataCache::GetInstance();
  // The flag selects one of two separate pages. Each is created on first use, and the caller gets
  // the cache's own object, so changes made through the pointer persist.
  FaceListPage* first = cache->GetFaceList(false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->nTotal, 0);
  EXPECT_TRUE(first->entries.empty());
  first->nTotal = 5;
  EXPECT_EQ(cache->GetFaceList(false), first) << "made once, then kept";
  EXPECT_NE(cache->GetFaceList(true), first);

  SdkFaceConsumptionInfo r1 = Consumption("f1", "1"), r1b = Consumption("f1", "2"), r2 = Consumption("f2", "3");
  for (const SdkFaceConsumptionInfo* r : {&r1, &r2, &r1b}) cache->SetFaceUserRecord(r);
  SdkFaceConsumptionInfo out{};
  EXPECT_EQ(cache->GetFaceUserRecord("f1", &out), 0);
  EXPECT_STREQ(out.order_count, "2");
  EXPECT_EQ(cache->GetFaceUserRecord(nullptr, &out), -1);
  cache->RemoveFaceUser("f1");
  EXPECT_EQ(cache->GetFaceUserRecord("f1", &out), -1) << "removing a user takes its record too";
  EXPECT_EQ(cache->GetFaceUserRecord("f2", &out), 0);

  // Both tags with id 7 have different id texts, yet the later one replaces the earlier and keeps
  // its place at index 0.
  SdkFaceTagItem tagA = Item("ignored-a", 7), tagB = Item("ignored-b", 7), tagC = Item("x", 8);
  for (const SdkFaceTagItem* t : {&tagA, &tagC, &tagB}) cache->UpdateFaceTag(t);
  ASSERT_EQ(cache->FaceTags().size(), 2u) << "tags are keyed by the tag id alone";
  EXPECT_STREQ(cache->FaceTags()[0].id, "ignored-b");
}

TEST(HubletCacheSections, SecondMessagesPicturesCountsAndMultiHeatStores) {
  CDataCache* cache = CDataCache::GetInstance();
  // The ten values can be read before any answer has arrived and are then zero, so the caller
  // needs no null check.
  const int32_t* values = cache->MessageCentreValues();
  EXPECT_EQ(std::vector<int32_t>(values, values + 10), std::vector<int32_t>(10, 0)) << "no days before the answer";
  SdkMsgUnreadInfo unread{};
  unread.count = 3;
  unread.items[0] = {13, 4};
  unread.items[1] = {9, 5};  // no slot of its own
  unread.items[2] = {2, 6};
  cache->SetUnreadCounts(unread);
  // Each slot holds a type and its count. Type 13 goes to slot 9 and type 2 to slot 1, while type
  // 9 has no slot and is dropped; it must not end up in slot 9 by its number.
  EXPECT_EQ(cache->UnreadCounters()[9][0], 13);
  EXPECT_EQ(cache->UnreadCounters()[9][1], 4);
  EXPECT_EQ(cache->UnreadCounters()[1][1], 6);
  EXPECT_EQ(cache->UnreadCounters()[0][1], 0);
  unread.count = 100;  // more than the record holds
  // The three items are unchanged, so slot 1 must still read 6; the oversized count must not lead
  // past the end of the array.
  cache->SetUnreadCounts(unread);
  EXPECT_EQ(cache->UnreadCounters()[1][1], 6);

  std::vector<SdkMsgImageInfo> list(3);
  list[0].category = 1, list[0].local_id = 2;
  list[1].category = 1, list[1].local_id = 3;
  list[2].category = 1, list[2].local_id = 2;
  SdkMsgImageInfo found{};
  EXPECT_EQ(CDataCache::FindMsg2(list, 1, 3, &found), 1);
  // Category comes before local id: (1, 3) finds the second message, while the swapped (3, 1)
  // finds nothing.
  EXPECT_EQ(CDataCache::FindMsg2(list, 3, 1, &found), -1);
  std::vector<SdkMsgImageInfo> same(1);
  CDataCache::GetMsgList2ByKey(&same, list, 1, 2);
  EXPECT_EQ(same.size(), 2u) << "emptied first, then both matches";

  SdkHotBkInfo a = OfDevice<SdkHotBkInfo>("d1"), b = OfDevice<SdkHotBkInfo>("d1");
  a.back_img_width = 640;
  b.back_img_width = 1280;
  cache->AddHotPic(&a);
  // Pictures of one device are both kept, and the read returns the first, hence 640. After the
  // removal, a leftover second picture would show as 1280.
  cache->AddHotPic(&b);
  SdkHotBkInfo picture{};
  cache->GetHotPic("d1", &picture);
  EXPECT_EQ(picture.back_img_width, 640);
  cache->RemoveHotPic("d1");
  // The output is zeroed first because a miss is recognised here by the record staying untouched.
  picture = SdkHotBkInfo{};
  cache->GetHotPic("d1", &picture);
  EXPECT_EQ(picture.back_img_width, 0) << "every picture of the device went";

  SdkHotKeliuItem count = OfDevice<SdkHotKeliuItem>("d2");
  count.area_id = 4;
  count.keliu_count = 11;
  cache->AddHotKeliu(&count);
  SdkHotKeliuItem got{};
  // Counts are read by device and area, but the removal takes the device alone.
  cache->GetHotKeliu("d2", 4, &got);
  EXPECT_EQ(got.keliu_count, 11);
  cache->RemoveHotKeliu("d2");
  got = SdkHotKeliuItem{};
  cache->GetHotKeliu("d2", 4, &got);
  EXPECT_EQ(got.keliu_count, 0);

  SdkMuliHotCadInfo s1{}, s2{};
  s1.store_id = 5;
  s2.store_id = 6;
  cache->UpsertMuliHotStore(&s1);
  cache->UpsertMuliHotStore(&s2);
  s2.cad_x = 9;
  cache->UpsertMuliHotStore(&s2);
  SdkMuliHotCadInfo plan{};
  EXPECT_EQ(cache->FindMuliHotStore(6, &plan), 1);
  EXPECT_EQ(plan.cad_x, 9) << "replaced by store id";
  // The output argument may be left out when only the presence of the store matters.
  EXPECT_EQ(cache->FindMuliHotStore(7), -1);
}

TEST(HubletCacheSections, CashRankingSkusStoreListsAndAbnormalTypes) {
  CDataCache* cache = CDataCache::GetInstance();
  const SdkCashStoreAnalysisItem s4 = AnalysedStore(4), s5 = AnalysedStore(5);
  for (const SdkCashStoreAnalysisItem* s : {&s4, &s5, &s4}) cache->AddCashStoreRankItem(s);
  std::vector<SdkCashStoreAnalysisItem> ranking;
  cache->GetCashStoreRankList(&ranking);
  EXPECT_EQ(ranking.size(), 2u);
  std::vector<SdkCashStoreAnalysisItem> analysis;
  cache->GetCashStoreList(&analysis);
  EXPECT_TRUE(analysis.empty()) << "the ranking and the analysis are separate lists";

  // SKUs are not compared with those already held, so the same one twice gives two entries, unlike
  // the store lists above.
  const SdkCashSkuItem sku{"s1", "Milk"};
  cache->AddCashSku(&sku);
  cache->AddCashSku(&sku);
  std::vector<SdkCashSkuItem> skus;
  cache->GetCashSkuList(&skus);
  EXPECT_EQ(skus.size(), 2u) << "SKUs are appended";

  // Indexes 0 and 2 give a list; 3 and -1 lie outside the range and give null, which a caller must
  // check.
  EXPECT_NE(cache->CashStoreIds(0), nullptr);
  EXPECT_NE(cache->CashStoreIds(2), nullptr);
  EXPECT_EQ(cache->CashStoreIds(3), nullptr);
  EXPECT_EQ(cache->CashStoreIds(-1), nullptr);

  // Both accessors return references into the cache, so this append and the assignment below
  // change the cache itself.
  cache->AbnormalTypes().push_back(SdkCashAbnormalItem{1, "void"});
  cache->AbnormalRequestAllowed() = false;
  // The reset empties the list and also allows requests again, so the types can be asked for
  // afresh.
  cache->ResetAbnormalTypes();
  EXPECT_TRUE(cache->AbnormalTypes().empty());
  EXPECT_TRUE(cache->AbnormalRequestAllowed());
}

}  // namespace
