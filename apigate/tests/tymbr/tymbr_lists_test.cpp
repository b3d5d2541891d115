// The in-store listening lists end to end: the audio recordings of a range
// (local-time texts converted in the fixed zone, entries without an address
// dropped, every entry keyed by its query) and the camera bindings of a
// store.
#include "gb28181/gb28181_fixture.h"

namespace {

using ApigateTymbrLists = Gb28181Fixture;

// The range runs 2000 seconds, from 1699999000 to 1700001000, around the recording the tests
// expect at 1700000000. The braces zero the record first, so a field not set here reads as empty
// or 0, and snprintf cuts a long key to its field and still ends it with a NUL.
SdkTymbrAudioListParam AudioQuery(const char* key) {
  SdkTymbrAudioListParam query{};
  std::snprintf(query.achQueryKey, sizeof(query.achQueryKey), "%s", key);
  std::snprintf(query.bind_sn, sizeof(query.bind_sn), "VXT0000001");
  query.channel_id = 1;
  query.start_time = 1699999000;
  query.end_time = 1700001000;
  return query;
}

// The items come first and the list notice closes the run, so a receiver can gather items until
// that last id. The query key is in the items and in the closing notice's echo of the query, which
// lets a receiver tell the answers of several queries apart.
TEST_F(ApigateTymbrLists, AudioEntriesCarryTheirQueryKeyAndLocalTimes) {
  const SdkTymbrAudioListParam query = AudioQuery("query-a");
  const auto notices = Run([&] { return Sdk_Tymbr_AudioList(&query); }, SDKMSG_TYMBR_AUDIO_LIST);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_TYMBR_AUDIO_ITEM, SDKMSG_TYMBR_AUDIO_ITEM, SDKMSG_TYMBR_AUDIO_LIST}))
      << "the entry without an address is dropped";
  const auto first = Record<SdkTymbrAudioItem>(notices[0].data);
  EXPECT_STREQ(first.id, "au-1");
  EXPECT_STREQ(first.achQueryKey, "query-a");
  EXPECT_EQ(first.start_time, 1700000000);
  EXPECT_EQ(first.end_time, 1700000120);
  EXPECT_EQ(first.file_size, 2048);
  EXPECT_STREQ(first.audio_device_sn, "BT-0001");
  EXPECT_NE(std::string(first.url).find("/listen.aac"), std::string::npos);
  const auto second = Record<SdkTymbrAudioItem>(notices[1].data);
  EXPECT_STREQ(second.achQueryKey, "query-a");
  EXPECT_EQ(second.file_size, 0);
  EXPECT_STREQ(second.audio_device_sn, "");
  EXPECT_EQ(notices[2].Result().nCode, 0);
  EXPECT_STREQ(Record<SdkTymbrAudioListParam>(notices[2].extra).achQueryKey, "query-a");
  // The newest matching request is the one this run sent. All four filters are set in the query,
  // so all four must appear, in this fixed order after the common parameters.
  const std::string query_text = Sent(kStandard, "/intel_listen/audio/audio_video_list").back().request.rawQuery;
  EXPECT_NE(query_text.find("&av=1&platform=pc&start_time=1699999000&end_time=1700001000&bind_sn=VXT0000001&channel_id=1"),
            std::string::npos)
      << query_text;
}

TEST_F(ApigateTymbrLists, StartTextsAreLocalTimeAndFullTextsEndInTheirField) {
  // The alias is meant to outgrow its field: of the 700 letters, the record keeps sizeof(alias) -
  // 1 and leaves the last byte for the NUL.
  const std::string longAlias(700, 'a');
  // The second entry is null rather than an object. It must be passed over without an item and
  // without spoiling the rest, which is why two notices are expected: one item and the result.
  Script(kStandard, "GET", "/intel_listen/audio/audio_video_list", 0,
         R"({"list":[{"id":"x","alias":")" + longAlias +
             R"(","url":"http://h/a.aac","start_time":"2023-11-15 06:13:20","duration":"30"},null]})");
  // A zeroed query has no start, serial or channel, and such filters are left out of the request
  // altogether instead of being sent as 0 or as empty text.
  SdkTymbrAudioListParam query{};
  const auto notices = Run([&] { return Sdk_Tymbr_AudioList(&query); }, SDKMSG_TYMBR_AUDIO_LIST);
  ASSERT_EQ(notices.size(), 2u);
  const auto item = Record<SdkTymbrAudioItem>(notices[0].data);
  EXPECT_EQ(item.start_time, 1700000000) << "06:13:20 eight hours east of UTC";
  // The duration is given as the text "30" and still counts as a number: 1700000000 + 30 =
  // 1700000030.
  EXPECT_EQ(item.end_time, 1700000030);
  EXPECT_EQ(std::string(item.alias), longAlias.substr(0, sizeof(item.alias) - 1));
  const std::string bare = Sent(kStandard, "/intel_listen/audio/audio_video_list").back().request.rawQuery;
  EXPECT_EQ(bare.find("start_time"), std::string::npos);
  EXPECT_EQ(bare.find("bind_sn"), std::string::npos);
  EXPECT_EQ(bare.find("channel_id"), std::string::npos);
  EXPECT_NE(bare.find("&av=1&platform=pc"), std::string::npos);
}

// A duration past the largest signed 64-bit integer reads as none, so that
// entry ends where it starts and the list still answers; the largest signed
// one makes an end whose low 32 bits the field keeps.
TEST_F(ApigateTymbrLists, ADurationPastEverySignedIntegerEndsTheEntryWhereItStarts) {
  Script(kStandard, "GET", "/intel_listen/audio/audio_video_list", 0,
         R"({"list":[{"id":"x","url":"http://h/a.aac","start_time":"2023-11-15 06:13:20",)"
         R"("duration":18446744073709551615},)"
         R"({"id":"y","url":"http://h/b.aac","start_time":"2023-11-15 06:13:20",)"
         R"("duration":9223372036854775807}]})");
  SdkTymbrAudioListParam query{};
  const auto notices = Run([&] { return Sdk_Tymbr_AudioList(&query); }, SDKMSG_TYMBR_AUDIO_LIST);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_TYMBR_AUDIO_ITEM, SDKMSG_TYMBR_AUDIO_ITEM, SDKMSG_TYMBR_AUDIO_LIST}));
  const auto beyond = Record<SdkTymbrAudioItem>(notices[0].data);
  EXPECT_EQ(beyond.start_time, 1700000000);
  EXPECT_EQ(beyond.end_time, 1700000000);
  // 2^63 - 1 has all of its low 32 bits set, which as a signed 32-bit number is -1, so adding it
  // moves the kept part of the start back by one second to 1699999999.
  const auto largest = Record<SdkTymbrAudioItem>(notices[1].data);
  EXPECT_EQ(largest.end_time, 1700000000 - 1) << "2^63 - 1 seconds on: the low 32 bits";
  EXPECT_EQ(notices[2].Result().nCode, 0);
}

// Sent unescaped, the ampersand in this serial would end bind_sn after "VXT" and start a second
// channel_id of 9. Reading both values back shows the serial whole and the channel still 1.
// Nothing was recorded under such a serial, so the result comes alone.
TEST_F(ApigateTymbrLists, ASerialIsOneValueWhateverItHolds) {
  SdkTymbrAudioListParam query = AudioQuery("q");
  std::snprintf(query.bind_sn, sizeof(query.bind_sn), "VXT&channel_id=9");
  const auto notices = Run([&] { return Sdk_Tymbr_AudioList(&query); }, SDKMSG_TYMBR_AUDIO_LIST);
  ASSERT_EQ(Ids(notices), std::vector<int>{SDKMSG_TYMBR_AUDIO_LIST});
  EXPECT_EQ(SentValue(kStandard, "/intel_listen/audio/audio_video_list", "bind_sn"), "VXT&channel_id=9");
  EXPECT_EQ(SentValue(kStandard, "/intel_listen/audio/audio_video_list", "channel_id"), "1");
}

// The store is given as text and the second argument is the caller's own value, which returns in
// the result's nExtra on success and on failure alike.
TEST_F(ApigateTymbrLists, BindingsComeBeforeTheResultWhichEchoesTheValue) {
  auto notices = Run([&] { return Sdk_Tymbr_BindList("301", 42); }, SDKMSG_TYMBR_BIND_LIST);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_BIND_LIST_ITEM, SDKMSG_TYMBR_BIND_LIST}));
  const auto binding = Record<SdkTymbrBindItem>(notices[0].data);
  EXPECT_STREQ(binding.sn, "BT-0001");
  EXPECT_STREQ(binding.device_id, "VXT0000001");
  EXPECT_EQ(binding.channel_id, 1);
  EXPECT_EQ(binding.store_id, 301);
  EXPECT_EQ(notices[1].Result().nExtra, 42);
  EXPECT_EQ(Sent(kStandard, "/intel_listen/device/video_bluetooth_list").back().request.body, "store_id=301");

  // Numbers may also come as texts with leading zeros, and they are read as decimal: "0301" must
  // give 301, where an octal reading would give 193.
  sim_->Script(cloudsim::RouteKey{kStandard, "POST", "/intel_listen/device/video_bluetooth_list"},
               cloudsim::Answer::Envelope(0, "ok", R"([{"sn":"s","device_id":"d","channel_id":"007","store_id":"0301"}])"));
  notices = Run([&] { return Sdk_Tymbr_BindList("301", 1); }, SDKMSG_TYMBR_BIND_LIST);
  EXPECT_EQ(Record<SdkTymbrBindItem>(notices[0].data).channel_id, 7);
  EXPECT_EQ(Record<SdkTymbrBindItem>(notices[0].data).store_id, 301);

  // The scripted answer is dropped before the connection is cut, so that the fault alone decides
  // what the next request meets.
  sim_->ClearScripts();
  sim_->InjectFault(cloudsim::RouteKey{kStandard, "POST", "/intel_listen/device/video_bluetooth_list"},
                    cloudsim::Fault::Close());
  notices = Run([&] { return Sdk_Tymbr_BindList("301", 9); }, SDKMSG_TYMBR_BIND_LIST);
  ASSERT_EQ(Ids(notices), std::vector<int>{SDKMSG_TYMBR_BIND_LIST});
  EXPECT_EQ(notices[0].Result().nCode, 1);
  EXPECT_EQ(notices[0].Result().nExtra, 9) << "the value comes back with a failure too";
  // A null argument is refused by the return value itself, -1, unlike the failures above, which
  // arrive as a notice.
  EXPECT_EQ(Sdk_Tymbr_BindList(nullptr, 1), -1);
  EXPECT_EQ(Sdk_Tymbr_AudioList(nullptr), -1);
}

}  // namespace
