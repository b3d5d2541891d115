// GB28181 recordings end to end: the timeline and the files of a channel
// (times as local-time texts, sizes with their units), the download
// address of a recording, which serves media a reader can open, the
// transport protocol and the loss-rate watch.
#include <filesystem>

#include "apigate/device_setting_records.h"
#include "gb28181_fixture.h"
#include "vexor/base/text.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

using ApigateGbRecords = Gb28181Fixture;

// Builds a query for channel 1 over a span in Unix seconds. Kind 0 asks for the timeline and kind
// 1 for the files. The two serials have different uses: achSn, with its prefix, is sent to the
// service as sn, while the plain achDeviceSn comes back in the result's achReserved.
RecordQueryParam Query(uint32_t kind, int64_t from, int64_t to) {
  RecordQueryParam query{};
  query.key.dwQueryKind = kind;
  query.key.dwChannel = 1;
  vexbase::CopyToField(kGbDevice, query.key.achSn, sizeof(query.key.achSn));
  vexbase::CopyToField("34020000001320000005", query.key.achDeviceSn, sizeof(query.key.achDeviceSn));
  query.s_tm = from;
  query.e_tm = to;
  return query;
}

// Everything but the type and the serial stays zero, including the protocol. A -1 in an answer was
// therefore written by the request and is not left over from here.
SdkDeviceSettingParam ProtocolSetting(uint32_t type, const char* serial = kGbDevice) {
  SdkDeviceSettingParam setting{};
  setting.emType = type;
  vexbase::CopyToField(serial, setting.achDeviceSn, sizeof(setting.achDeviceSn));
  return setting;
}

TEST_F(ApigateGbRecords, TheTimelineListsEachRecordingAsAPairBeforeTheResult) {
  const RecordQueryParam query = Query(0, 1699990000, 1700002000);
  const auto notices = Run([&] { return Sdk_GB28181_QueryRecord(&query); }, SDKMSG_GB28181_QUERY_RECORD);
  ASSERT_EQ(Ids(notices), (std::vector<int>{SDKMSG_GB28181_QUERY_RECORD_ITEM, SDKMSG_GB28181_QUERY_RECORD_ITEM,
                                            SDKMSG_GB28181_QUERY_RECORD}));
  // In an item the extra holds the begin and end pair, while data holds the query it answers. In
  // the closing result the query moves to the extra.
  const auto first = Record<SdkTimelinePair>(notices[0].extra);
  const auto second = Record<SdkTimelinePair>(notices[1].extra);
  EXPECT_EQ(first.begin, 1700000000);
  EXPECT_EQ(first.end, 1700000600);
  EXPECT_EQ(second.begin, 1700001200);
  EXPECT_EQ(Record<RecordQueryParam>(notices[0].data).key.dwChannel, 1u);
  const SdkResult result = notices[2].Result();
  EXPECT_EQ(result.nCode, 0);
  // nExtra repeats the query kind: 0 for this timeline, 1 in the file list test.
  EXPECT_EQ(result.nExtra, 0);
  EXPECT_STREQ(result.achReserved, "34020000001320000005");
  EXPECT_EQ(notices[2].extra.size(), sizeof(RecordQueryParam));
}

TEST_F(ApigateGbRecords, RecordTimesAreReadAsLocalTime) {
  // 1700000000 is 06:13:20 on 15 November 2023 eight hours east of UTC.
  Script(kDomain, "GET", "/gb28181/device/bitmap_query", 0,
         R"({"list":[{"b":"2023-11-15T06:13:20","e":"2023-11-15T06:23:20","s":"1","u":"B"}]})");
  // The span asked for, 1 to 2, lies far from the scripted recording, and the recording is still
  // listed. Entries are taken as the service sends them and are not filtered by time again.
  const RecordQueryParam query = Query(0, 1, 2);
  const auto notices = Run([&] { return Sdk_GB28181_QueryRecord(&query); }, SDKMSG_GB28181_QUERY_RECORD);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(Record<SdkTimelinePair>(notices[0].extra).begin, 1700000000);
  EXPECT_EQ(Record<SdkTimelinePair>(notices[0].extra).end, 1700000600);
}

TEST_F(ApigateGbRecords, TheFileListCarriesSizesByUnit) {
  const RecordQueryParam query = Query(1, 1699990000, 1700010000);
  const auto notices = Run([&] { return Sdk_GB28181_QueryRecord(&query); }, SDKMSG_GB28181_QUERY_RECORD);
  const auto items = OfId(notices, SDKMSG_GB28181_QUERY_RECORD_ITEM);
  ASSERT_EQ(items.size(), 3u);
  // The sizes become byte counts written as text: 1.5 * 1024 = 1536 and 2 * 1048576 = 2097152.
  // Units are matched by case, so a lower-case mb gives 0 and the entry itself is still listed.
  const char* const sizes[] = {"1536", "2097152", "0"};  // 1.5 KB, 2 MB, 2 "mb" (no unit)
  for (size_t i = 0; i < items.size(); ++i) {
    const auto segment = Record<RecordSegment>(items[i].extra);
    // The size has no field of its own. It is stored inside achRecordID behind an offset, and the
    // first byte stays zero, so code that reads the field as a plain string sees an empty id. A
    // reader must add the offset to find the size.
    EXPECT_STREQ(segment.achRecordID + kGbSegmentSizeTextOffset, sizes[i]);
    EXPECT_EQ(segment.achRecordID[0], '\0') << "the record id itself stays empty";
  }
  EXPECT_EQ(Record<RecordSegment>(items[1].extra).tStart, 1700001200);
  EXPECT_EQ(Record<RecordSegment>(items[1].extra).tEnd, 1700001500);
  EXPECT_EQ(OfId(notices, SDKMSG_GB28181_QUERY_RECORD).back().Result().nExtra, 1);
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/bitmap_query", "sn"), kGbDevice);
}

TEST_F(ApigateGbRecords, AnEmptyRangeHasNoEntriesAndCodeThree) {
  // This span ends long before the first recording. An empty list is told by code 3 and not by a
  // success without items, and the serial is still filled in.
  const RecordQueryParam query = Query(1, 1600000000, 1600000100);
  const auto notices = Run([&] { return Sdk_GB28181_QueryRecord(&query); }, SDKMSG_GB28181_QUERY_RECORD);
  ASSERT_EQ(Ids(notices), std::vector<int>{SDKMSG_GB28181_QUERY_RECORD});
  EXPECT_EQ(notices[0].Result().nCode, 3);
  EXPECT_STREQ(notices[0].Result().achReserved, "34020000001320000005");
}

TEST_F(ApigateGbRecords, TheDownloadAddressServesMediaAReaderOpens) {
  // The saved amount is in milliseconds, and a resume steps back two seconds: 65 - 2 = 63, so the
  // start sent is 1700001200 + 63 = 1700001263.
  DownloadRecord record{};
  vexbase::CopyToField(kGbDevice, record.key.achSn, sizeof(record.key.achSn));
  record.key.dwChannel = 1;
  record.s_tm = 1700001200;
  record.e_tm = 1700001500;
  record.dwDownSize = 65000;  // 65 s saved: resume at 63 s
  const auto notices = Run([&] { return Sdk_GB28181_DownloadRecord(&record, true); }, SDKMSG_GB28181_DOWNLOAD_RECORD);
  const auto answer = OfId(notices, SDKMSG_GB28181_DOWNLOAD_RECORD).back();
  EXPECT_EQ(answer.Result().nCode, 0);
  EXPECT_EQ(answer.Result().nExtra, 1);
  // The channel's download stream is closed before a new one is asked for. The live value 3 names
  // the download kind, where the streams tests show 1 for live and 2 for playback.
  EXPECT_EQ(GbPaths(), (std::vector<std::string>{"/gb28181/device/close_video", "/gb28181/device/download"}));
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/close_video", "live"), "3");
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/download", "start_time"), "1700001263");
  // The end goes out 1800 seconds after e_tm: 1700001500 + 1800 = 1700003300.
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/download", "end_time"), "1700003300");
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/download", "client_id"), "501");
  // The answer reuses fields of the download record: achFileName carries the keep-alive address,
  // without a scheme, and achGroupName carries the address of the media.
  const auto copy = Record<DownloadRecord>(answer.extra);
  const std::string keepAlive = "127.0.0.1:" + std::to_string(sim_->Port(kDomain)) + "/media_keep_alive?sn=" + kGbDevice;
  EXPECT_STREQ(copy.achFileName, keepAlive.c_str());
  EXPECT_NE(ProbeStreams(copy.achGroupName).find("video"), std::string::npos) << copy.achGroupName;

  // With only 2000 saved and the flag false, the start goes out unmoved. Stepping back two seconds
  // from two would leave no offset either.
  record.dwDownSize = 2000;
  Run([&] { return Sdk_GB28181_DownloadRecord(&record, false); }, SDKMSG_GB28181_DOWNLOAD_RECORD);
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/download", "start_time"), "1700001200");
}

TEST_F(ApigateGbRecords, TheProtocolIsReadAndWrittenPerStreamKind) {
  // The simulator starts with different protocols for the two kinds, so a read that mixed them up
  // would fail in both rows.
  const struct {
    uint32_t type;
    int32_t protocol;
  } reads[] = {{emSettingGBLiveProtocol, 0}, {emSettingGBPlaybackProtocol, 1}};
  for (const auto& read : reads) {
    const SdkDeviceSettingParam setting = ProtocolSetting(read.type);
    const auto notices = Run([&] { return Sdk_Get_Device_Setting(&setting); }, SDKMSG_GET_DEVICE_SETTING);
    const auto answer = OfId(notices, SDKMSG_GET_DEVICE_SETTING).back();
    EXPECT_EQ(answer.Result().nCode, 0);
    EXPECT_EQ(Record<SdkDeviceSettingParam>(answer.extra).gbProtocol.nProtocol, read.protocol);
  }
  // Writes 0 over playback's 1 and reads it again below, which shows that the service kept the
  // change and did not merely accept it.
  SdkDeviceSettingParam write = ProtocolSetting(emSettingGBPlaybackProtocol);
  write.gbProtocol.nProtocol = 0;
  auto notices = Run([&] { return Sdk_Set_Device_Setting(&write); }, SDKMSG_SET_DEVICE_SETTING);
  EXPECT_EQ(OfId(notices, SDKMSG_SET_DEVICE_SETTING).back().Result().nCode, 0);
  // The body is compared as a whole, so the order of its keys is fixed too. Type 2 is the playback
  // kind.
  EXPECT_EQ(Sent(kDomain, "/gb28181/device/protocol/set").back().request.body,
            "protocol=0&type=2&sn=" + std::string(kGbDevice));
  const SdkDeviceSettingParam reread = ProtocolSetting(emSettingGBPlaybackProtocol);
  notices = Run([&] { return Sdk_Get_Device_Setting(&reread); }, SDKMSG_GET_DEVICE_SETTING);
  EXPECT_EQ(Record<SdkDeviceSettingParam>(OfId(notices, SDKMSG_GET_DEVICE_SETTING).back().extra).gbProtocol.nProtocol, 0);

  const SdkDeviceSettingParam unknown = ProtocolSetting(emSettingGBLiveProtocol, "Gb-unknown");
  notices = Run([&] { return Sdk_Get_Device_Setting(&unknown); }, SDKMSG_GET_DEVICE_SETTING);
  const auto refused = OfId(notices, SDKMSG_GET_DEVICE_SETTING).back();
  EXPECT_EQ(refused.Result().nCode, 300004) << "the service's code, unmapped";
  // Since 0 is a valid protocol, a failed read must not leave 0 in the record. The -1 lets a
  // caller tell no reading from protocol 0.
  EXPECT_EQ(Record<SdkDeviceSettingParam>(refused.extra).gbProtocol.nProtocol, -1);

  // The service reports success here but names no protocol, so the code must come from reading the
  // answer and not from the service's own code.
  Script(kDomain, "GET", "/gb28181/device/protocol/get", 0, R"({"other":1})");
  const SdkDeviceSettingParam empty = ProtocolSetting(emSettingGBLiveProtocol);
  notices = Run([&] { return Sdk_Get_Device_Setting(&empty); }, SDKMSG_GET_DEVICE_SETTING);
  const auto unread = OfId(notices, SDKMSG_GET_DEVICE_SETTING).back();
  EXPECT_EQ(unread.Result().nCode, 3) << "an answer without a protocol is no reading";
  EXPECT_EQ(Record<SdkDeviceSettingParam>(unread.extra).gbProtocol.nProtocol, -1);
}

TEST_F(ApigateGbRecords, TheLossRateChecksTheProtocolOnlyWhenAStreamStarts) {
  GB28181Session watched = Session();
  // A serial index above zero marks a stream that is already being watched, so the loss rate is
  // asked directly, with no protocol check before it.
  watched.iSerialIndex = 7;
  auto notices = Run([&] { return Sdk_GB28181_LossRate(&watched); }, SDKMSG_GB28181_LOSS_RATE);
  auto answer = OfId(notices, SDKMSG_GB28181_LOSS_RATE).back();
  EXPECT_EQ(answer.Result().nCode, 0);
  EXPECT_EQ(answer.Result().nExtra, 1) << "store 302 warns of loss";
  EXPECT_EQ(GbPaths(), std::vector<std::string>{"/gb28181/device/loss_rate_get"});
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/loss_rate_get", "store_id"), "302");

  // Live reads protocol 0: checked, then asked.
  sim_->ClearJournal();
  // Index 0 means the stream is only starting, and start time 0 makes it live, so its protocol is
  // looked up first.
  const GB28181Session starting = Session();
  notices = Run([&] { return Sdk_GB28181_LossRate(&starting); }, SDKMSG_GB28181_LOSS_RATE);
  EXPECT_EQ(OfId(notices, SDKMSG_GB28181_LOSS_RATE).back().Result().nExtra, 1);
  EXPECT_EQ(GbPaths(), (std::vector<std::string>{"/gb28181/device/protocol/get", "/gb28181/device/loss_rate_get"}));

  // Playback reads protocol 1: the loss rate is not kept for it.
  sim_->ClearJournal();
  // A start time makes this a playback, so the check asks for type 2 and gets protocol 1.
  const GB28181Session playback = Session(1700000000, 0);
  // Run would wait for a notice that does not come in this case. The call is made directly, and
  // WaitSent holds the test until the check has gone out.
  ASSERT_EQ(Sdk_GB28181_LossRate(&playback), 0);
  ASSERT_TRUE(WaitSent(kDomain, "/gb28181/device/protocol/get", 1));
  // A watched request follows so that there is a notice to wait for. Its answer being the only one
  // shows that the playback raised none, and the single loss-rate request below is its own.
  notices = Run([&] { return Sdk_GB28181_LossRate(&watched); }, SDKMSG_GB28181_LOSS_RATE);
  EXPECT_EQ(OfId(notices, SDKMSG_GB28181_LOSS_RATE).size(), 1u) << "only the watched stream answered";
  EXPECT_EQ(SentValue(kDomain, "/gb28181/device/protocol/get", "type"), "2");
  EXPECT_EQ(Sent(kDomain, "/gb28181/device/loss_rate_get").size(), 1u);
}

TEST_F(ApigateGbRecords, AFailedProtocolCheckTellsNothingAndAFailedLossAnswerIsReported) {
  // The connection is dropped during the protocol check. The caller gets no notice of that, so the
  // test again waits on the journal and then posts a watched request.
  sim_->InjectFault(cloudsim::RouteKey{kDomain, "GET", "/gb28181/device/protocol/get"}, cloudsim::Fault::Close());
  const GB28181Session starting = Session();
  ASSERT_EQ(Sdk_GB28181_LossRate(&starting), 0);
  ASSERT_TRUE(WaitSent(kDomain, "/gb28181/device/protocol/get", 1));
  GB28181Session watching = Session();
  watching.iSerialIndex = 9;
  auto notices = Run([&] { return Sdk_GB28181_LossRate(&watching); }, SDKMSG_GB28181_LOSS_RATE);
  const auto answers = OfId(notices, SDKMSG_GB28181_LOSS_RATE);
  ASSERT_EQ(answers.size(), 1u) << "only the watched stream answered";
  // The index 9 in the returned record proves that the answer belongs to the watched request and
  // not to the starting one.
  EXPECT_EQ(Record<GB28181Session>(answers[0].extra).iSerialIndex, 9);
  EXPECT_EQ(Sent(kDomain, "/gb28181/device/loss_rate_get").size(), 1u) << "the failed check asked no loss rate";

  sim_->ClearScripts();
  // The loss-rate answer itself is spoiled now. Unlike a failed check it is reported, with code 2,
  // because a watching caller waits for it.
  sim_->InjectFault(cloudsim::RouteKey{kDomain, "GET", "/gb28181/device/loss_rate_get"}, cloudsim::Fault::NonJson());
  GB28181Session watched = Session();
  watched.iSerialIndex = 3;
  notices = Run([&] { return Sdk_GB28181_LossRate(&watched); }, SDKMSG_GB28181_LOSS_RATE);
  EXPECT_EQ(OfId(notices, SDKMSG_GB28181_LOSS_RATE).back().Result().nCode, 2);
}

}  // namespace

namespace {

// The download test polls netlet for its state, so it has no use for the notices and drops them.
void IgnoreNetletNotice(int32_t, void*, void*, int32_t, int32_t) {}

// The record the record-stream module hands netlet for a GB28181 download:
// the address apigate returned as its token, the stream query kind, the
// save folder, and the span of the served clip.
DownloadRecord GbStreamDownload(const char* address, const std::string& saveFolder, int seconds) {
  // Starts from a fresh record and sets just what a waiting download needs. The serial, device id
  // and channel in achRecordID match those in the key, and that id is what the state is polled by
  // later.
  DownloadRecord record = FreshDownloadRecord();
  record.emRecordState = kRecordWaiting;
  record.key.emType = 2;
  vexbase::CopyToField(kGbDevice, record.key.achDeviceSn, sizeof(record.key.achDeviceSn));
  record.key.dwAutoID = kGbDeviceAutoId;
  record.key.dwChannel = 1;
  record.key.dwQueryKind = 0;
  vexbase::CopyToField("Gb34020000001320000005#7005@1&gb", record.achRecordID, sizeof(record.achRecordID));
  vexbase::CopyToField("gb_download", record.achFileName, sizeof(record.achFileName));
  vexbase::CopyToField("gb_download.mp4", record.achShowName, sizeof(record.achShowName));
  vexbase::CopyToField(saveFolder.c_str(), record.achSavePath, sizeof(record.achSavePath));
  // The media address sits in the same field in which the earlier answer delivered it.
  vexbase::CopyToField(address, record.achGroupName, sizeof(record.achGroupName));
  record.s_tm = 1700001200;
  // The span decides when the download stops, so it has to be shorter than the served clip.
  record.e_tm = record.s_tm + seconds;
  return record;
}

}  // namespace

TEST_F(ApigateGbRecords, TheDownloadAddressIsFetchedByNetletIntoAnMp4) {
  // dwDownSize stays 0, so this is a download from the beginning with nothing to resume.
  DownloadRecord asked{};
  vexbase::CopyToField(kGbDevice, asked.key.achSn, sizeof(asked.key.achSn));
  asked.key.dwChannel = 1;
  asked.s_tm = 1700001200;
  asked.e_tm = 1700001201;
  const auto notices = Run([&] { return Sdk_GB28181_DownloadRecord(&asked, true); }, SDKMSG_GB28181_DOWNLOAD_RECORD);
  const auto answer = OfId(notices, SDKMSG_GB28181_DOWNLOAD_RECORD).back();
  ASSERT_EQ(answer.Result().nCode, 0);
  const auto address = Record<DownloadRecord>(answer.extra);

  // Both folders are declared before netlet is started and removed only when the test returns, so
  // they exist for as long as netlet may write to them.
  vextest::TempDir userFolder, saveFolder;
  // The callback and the user folder are set before the first download is started.
  Net_SetNotify(&IgnoreNetletNotice);
  Net_SetUserDirPath(userFolder.path().c_str(), false);
  // The served clip lasts 3 s; a stream download ends at its record's span.
  DownloadRecord record = GbStreamDownload(address.achGroupName, saveFolder.path(), 2);
  // The server record repeats the download's key, and its token is the media address and not a
  // login token.
  NetServerParam server{};
  server.key = record.key;
  vexbase::CopyToField("pc", server.achUserName, sizeof(server.achUserName));
  vexbase::CopyToField(address.achGroupName, server.achToken, sizeof(server.achToken));
  ASSERT_EQ(Net_Start_Download_Record(&record, false, &server), 0);
  DownloadRecord state{};
  // The state is polled by record id for up to 30 seconds. The outcome is only stored here,
  // because an assertion at this point would return before netlet is shut down.
  const bool finished = vextest::WaitUntil(
      [&] { return Net_RecordDownloadState(record.achRecordID, &state) == kRecordFinished; }, 30000);
  // Netlet is stopped first and its callback removed after that. Both happen before the assertion,
  // so a timed-out download does not stay active into later tests.
  Net_Free();
  Net_SetNotify(nullptr);
  ASSERT_TRUE(finished) << "state " << state.emRecordState;
  std::string mp4;
  // The search goes through subfolders and looks at the extension alone, so it does not depend on
  // how netlet names or sorts its files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(saveFolder.path())) {
    if (entry.path().extension() == ".mp4") mp4 = entry.path().string();
  }
  ASSERT_FALSE(mp4.empty()) << "no MP4 in the save folder";
  // A finished state says only that the transfer ended. Probing the file shows that it can be read
  // and holds a video stream.
  EXPECT_NE(ProbeStreams(mp4).find("video"), std::string::npos) << mp4;
}
