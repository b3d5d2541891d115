// Record lists through the record-stream module end to end: the web API's
// record node, netlet's list query against the simulator's record server,
// the day completed by continuation queries, GB28181 recordings cut into
// hours, and the lists of one account not reaching the next.
#include <gtest/gtest.h>

#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>

#include <algorithm>

#include "avstream_test_support.h"
#include "hub/notify_queue.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "vexor/base/text.h"

namespace avtest {
namespace {

// EditWorld gives this device type id 28181, so its recordings come from the world's gb28181 part
// and not from a device's records; its record ids hold it as "#7005@1".
constexpr int kGateDevice = 7005;

// Fixture for the list tests. EditWorld reads records_ while the world is being set up, so a
// derived fixture that wants other records must replace records_ before it calls this SetUp. The
// gate device's GB28181 recording is there in every test, whatever records_ holds.
class AvStreamLists : public AvStreamHub {
 protected:
  void EditWorld(cloudsim::World& world) override {
    for (cloudsim::Device& device : world.devices) {
      if (device.autoId == kDoorDevice) device.records = records_;
      if (device.autoId == kGateDevice) device.typeId = 28181;
    }
    // One recording of two and a half hours, 10:00 to 12:30, so that cutting it by the hour gives
    // two full segments and a shorter last one.
    world.gb28181.recordings.push_back(
        {"Gb34020000001320000005", 1, LocalTime(2026, 3, 10, 10, 0), LocalTime(2026, 3, 10, 12, 30), "9000", "B"});
  }
  void SetUp() override {
    AvStreamHub::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before signing in on a hub that did not come up.
    if (!HasFatalFailure()) SignInAndLoad();
  }

  // The starts in the order the module lists them, unsorted, so that comparing them checks the
  // order as well as the content.
  std::vector<int64_t> Starts() {
    std::vector<int64_t> starts;
    for (const RecordSegment& segment : Segments()) starts.push_back(segment.tStart);
    return starts;
  }

  // Deliberately out of order: 10:00 stands before 08:00, so a sorted list proves that sorting
  // took place. Of the six records four reach the list, two for each day.
  std::vector<cloudsim::RecordPeriod> records_ = {
      {LocalTime(2026, 3, 10, 10, 0), LocalTime(2026, 3, 10, 11, 0)},
      {LocalTime(2026, 3, 10, 8, 0), LocalTime(2026, 3, 10, 9, 0)},
      {LocalTime(2026, 3, 10, 8, 0), LocalTime(2026, 3, 10, 8, 30)},  // the same start: dropped
      {LocalTime(2026, 3, 10, 12, 0), LocalTime(2026, 3, 10, 12, 0)},  // no bytes: dropped
      {LocalTime(2026, 3, 11, 9, 0), LocalTime(2026, 3, 11, 10, 0)},
      {LocalTime(2026, 3, 11, 15, 0), LocalTime(2026, 3, 11, 16, 0)},
  };
};

TEST_F(AvStreamLists, ADeviceListOverTwoDaysIsSortedNamedAndEndsOnce) {
  const UINT end = ListAndWait(QueryOf(kDoorDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 11, 23, 59, 59)));
  ASSERT_EQ(end, static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
  // A zero lParam is the plain end of a list; the limited-list test below shows the other case, an
  // end that carries a result.
  EXPECT_EQ(SeenOf(WM_HUB_RECORD_QUERY_FIN).back().lParam, 0);
  EXPECT_EQ(Starts(), (std::vector<int64_t>{LocalTime(2026, 3, 10, 8, 0), LocalTime(2026, 3, 10, 10, 0),
                                            LocalTime(2026, 3, 11, 9, 0), LocalTime(2026, 3, 11, 15, 0)}));
  const std::vector<RecordSegment> segments = Segments();
  // netlet hands the records over sorted by their ends: of the two that
  // start at 08:00 the shorter comes first and stays.
  EXPECT_EQ(segments[0].tEnd, LocalTime(2026, 3, 10, 8, 30));
  // Store "North One", device channel "Door" of "North One entrance": no spaces.
  const std::string alias = vexbase::FieldText(ChannelOf(kDoorDevice, 1).achAlias);
  // The name is store, channel alias, a dash and the local start time. Blanks are erased only
  // after the alias is appended, since the alias can hold some too.
  std::string expected = "NorthOne" + alias + "-20260310080000.mp4";
  expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
  EXPECT_EQ(ShowName(segments[0]), expected);
  EXPECT_EQ(vexbase::FieldText(segments[0].achLabel), expected) << "the second name is the show name";
  // The id of a device record ends in its start as seconds since the epoch, while a GB28181 id
  // ends in the local time written as digits.
  EXPECT_EQ(RecordId(segments[0]), vexbase::FieldText(ChannelOf(kDoorDevice, 1).achSerial) + "#7001@0&VXT0000001_1_" +
                                       std::to_string(LocalTime(2026, 3, 10, 8, 0)));
  EXPECT_EQ(segments[0].reserved1, 0u) << "no download task of the record";
  EXPECT_EQ(RecordServer().Queries().size(), 1u) << "the listed days need no continuation";
  // Polled, because the server may notice the close later than the client hears of the end.
  // Connections that never sent a list query are left out, and the count of exactly one keeps
  // all_of from passing when no connection has queried at all.
  EXPECT_TRUE(hubtest::PumpUntil([&] {
    const auto connections = RecordServer().server().Connections();
    const auto queried = [](const cloudsim::RecordConnectionInfo& c) {
      return std::find(c.commands.begin(), c.commands.end(), "query_record_req") != c.commands.end();
    };
    return std::count_if(connections.begin(), connections.end(), queried) == 1 &&
           std::all_of(connections.begin(), connections.end(),
                       [&](const auto& c) { return !queried(c) || c.closed; });
  })) << "the query connection is closed when its answer ends";
}

// With two records to an answer, the first query yields 08:00 and 10:00 and the second 13:00 and
// 20:00. The rest of the day is then measured up to the asked end, 23:59:59: from 23:54:59 it is
// 300 s and the list ends, from 23:54:58 it is 301 s and a third query goes out, which finds
// nothing.
TEST_F(AvStreamLists, ALimitedListIsContinuedToTheEndOfItsDay) {
  struct Row {
    const char* name;
    int64_t lastEnd;          // the end of the day's last record
    size_t queries;           // list queries the record server sees
    bool endCarriesResult;    // the last continuation found nothing
  };
  const Row rows[] = {
      {"ends_300_s_before_midnight", LocalTime(2026, 3, 10, 23, 54, 59), 2, false},
      {"ends_301_s_before_midnight", LocalTime(2026, 3, 10, 23, 54, 58), 3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both rows run on one simulator and one hub, whose counts keep growing, so each row compares
    // against the counts at its own start.
    const size_t queriesBefore = RecordServer().Queries().size();
    const size_t finsBefore = CountOf(WM_HUB_RECORD_QUERY_FIN);
    // Replaces the fixture's records in the running simulator; the next query sees the new day
    // without a new sign-in.
    sim_->EditWorld([&](cloudsim::World& world) {
      for (cloudsim::Device& device : world.devices) {
        if (device.autoId != kDoorDevice) continue;
        device.records = {{LocalTime(2026, 3, 10, 8, 0), LocalTime(2026, 3, 10, 9, 0)},
                          {LocalTime(2026, 3, 10, 10, 0), LocalTime(2026, 3, 10, 11, 0)},
                          {LocalTime(2026, 3, 10, 13, 0), LocalTime(2026, 3, 10, 14, 0)},
                          {LocalTime(2026, 3, 10, 20, 0), row.lastEnd}};
      }
    });
    RecordServer().SetListingCap(2);
    ASSERT_EQ(ListAndWait(QueryOf(kDoorDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 10, 23, 59, 59))),
              static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
    EXPECT_EQ(CountOf(WM_HUB_RECORD_QUERY_FIN), finsBefore + 1) << "one end for the whole day";
    // When the last continuation comes back empty, its result travels with the end notification,
    // yet the segments already listed stay, as the count of four below shows.
    EXPECT_EQ(SeenOf(WM_HUB_RECORD_QUERY_FIN).back().lParam != 0, row.endCarriesResult);
    const std::vector<cloudsim::RecordQuery> queries = RecordServer().Queries();
    // Fatal on a mismatch, because the next line indexes the second query of this row.
    ASSERT_EQ(queries.size(), queriesBefore + row.queries);
    const cloudsim::RecordQuery& second = queries[queriesBefore + 1];
    EXPECT_EQ(second.start, LocalTime(2026, 3, 10, 11, 0, 1)) << "a second after the last listed record";
    EXPECT_EQ(second.end, LocalTime(2026, 3, 10, 23, 59, 59));
    // The continuation answers are added to the first one's segments and do not replace them.
    EXPECT_EQ(Segments().size(), 4u);
  }
}

TEST_F(AvStreamLists, AGb28181RecordingBecomesSegmentsOfAnHour) {
  const SdkChannelInfo gate = ChannelOf(kGateDevice, 1);
  RecordQueryParam query = QueryOf(kGateDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 10, 23, 59, 59));
  ASSERT_EQ(ListAndWait(query), static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
  const std::vector<RecordSegment> segments = Segments();
  ASSERT_EQ(segments.size(), 3u);
  const int64_t ten = LocalTime(2026, 3, 10, 10, 0);
  const int64_t starts[] = {ten, ten + 3600, ten + 7200};
  // A full hour ends one second before the next segment starts, 10:59:59 against 11:00:00, so
  // neighbours do not overlap. The last segment keeps the recording's own end, 9000 s after ten.
  const int64_t ends[] = {ten + 3599, ten + 7199, ten + 9000};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(segments[i].tStart, starts[i]);
    EXPECT_EQ(segments[i].tEnd, ends[i]);
    EXPECT_EQ(segments[i].key.dwQueryKind, 0u);
  }
  // Checked first, since the two size comparisons below would also hold if all sizes were zero.
  ASSERT_GT(segments[0].dwFileSize, 0u);
  EXPECT_EQ(segments[0].dwFileSize, segments[1].dwFileSize);
  // The recording's size is shared out by duration, so the half-hour segment has half the size of
  // a full one. The tolerance of 2 allows for whole-number rounding, which the doubling magnifies.
  EXPECT_NEAR(segments[2].dwFileSize * 2.0, segments[0].dwFileSize, 2.0) << "3600 : 3600 : 1800";
  std::string base = "SouthOne" + vexbase::FieldText(gate.achAlias);
  base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
  EXPECT_EQ(ShowName(segments[1]), base + "-20260310110000.mp4");
  EXPECT_EQ(vexbase::FieldText(segments[1].achRecordName), "20260310110000");
  EXPECT_EQ(RecordId(segments[1]),
            vexbase::FieldText(gate.achSerial) + "#7005@1&20260310110000");
}

TEST_F(AvStreamLists, ThreeGb28181DownloadsWaitInTheListAndOnlyTheFirstAsksForItsUrl) {
  ASSERT_EQ(ListAndWait(QueryOf(kGateDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 10, 23, 59, 59))),
            static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
  const std::vector<RecordSegment> segments = Segments();
  ASSERT_EQ(segments.size(), 3u);
  // The play-back address is held back, so nothing starts meanwhile.
  sim_->InjectFault({0, "GET", "/gb28181/device/download"}, cloudsim::Fault::Delay(60000));
  std::vector<DownloadRecord> tasks(3, FreshDownloadRecord());
  for (size_t i = 0; i < 3; ++i)
    vexbase::CopyToField(RecordId(segments[i]), tasks[i].achRecordID, sizeof(tasks[i].achRecordID));
  EXPECT_EQ(Stream().AddDownloadRecord(&tasks, 0), 0);
  // Waits until the first request has reached the simulator, so the states read below are those of
  // a download whose address is asked for but not yet known.
  ASSERT_TRUE(WaitForRequests(0, "/gb28181/device/download", 1));
  std::vector<DownloadRecord> list;
  // Read from netlet's own list, which holds every task with its device type and state. The first
  // task counts as waiting too, because it cannot start without its address.
  Net_GetDownloadFileList(&list);
  ASSERT_EQ(list.size(), 3u);
  for (const DownloadRecord& task : list) {
    EXPECT_EQ(task.nDeviceType, 28181);
    EXPECT_EQ(task.emRecordState, kRecordWaiting);
    EXPECT_EQ(task.key.emType, 2);
  }
  // Lets all pending messages run first, so that a second request, if one were made, would be in
  // the count.
  hubtest::PumpIdle();
  EXPECT_EQ(RequestsOf(0, "/gb28181/device/download"), 1u) << "the others are started by the finish chain";
  sim_->ReleaseHeld();
}

// The refusal comes from the web service before any media is asked for, and must still end the
// task, or it would sit in the list as waiting.
TEST_F(AvStreamLists, AGb28181DownloadTheServiceRefusesReachesTheClientAsFailed) {
  ASSERT_EQ(ListAndWait(QueryOf(kGateDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 10, 23, 59, 59))),
            static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
  cloudsim::Fault refused;
  refused.kind = cloudsim::Fault::Kind::ServiceCode;
  refused.serviceCode = 300004;
  refused.message = "device not found";
  sim_->InjectFault({0, "GET", "/gb28181/device/download"}, refused);
  std::vector<DownloadRecord> tasks(1, FreshDownloadRecord());
  vexbase::CopyToField(RecordId(Segments()[0]), tasks[0].achRecordID, sizeof(tasks[0].achRecordID));
  EXPECT_EQ(Stream().AddDownloadRecord(&tasks, 0), 0);
  const maintest::Seen failed = WaitFor(WM_HUB_RECORD_DOWNLOAD_FAILED);
  ASSERT_NE(failed.wParam, 0);
  EXPECT_EQ(failed.result.nCode, 1) << "a code other than -984 and -986 reaches the client as 1";
  // The service's own text, "device not found", is not handed on to the client.
  EXPECT_EQ(failed.result.achReserved[0], '\0');
  EXPECT_EQ(Stream().GetRecordDownloadState(RecordId(Segments()[0]).c_str()), kRecordFailed)
      << "the refused download fails instead of waiting for ever";
}

TEST_F(AvStreamLists, ALostMessageServerConnectionFetchesItsAddressAgain) {
  // Counts the requests for a node other than those of type_id 10001, which would otherwise blur
  // the count of address requests. Signing in may have made some already, hence the count taken
  // before the notifications.
  const auto pushNodeRequests = [&] {
    size_t count = 0;
    for (const cloudsim::JournalEntry& entry : sim_->JournalFor(kDiscoveryService, kNodePath))
      if (entry.request.Value("type_id") != "10001") ++count;
    return count;
  };
  const size_t before = pushNodeRequests();
  RecordSessionKey download{};
  download.emType = 2;
  RecordSessionKey push{};
  push.emType = 3;
  // A download connection's loss asks for nothing; the message server's
  // loss asks for its address once (the main module asks).
  OnHubNotify(NET_NTF_KEEPALIVE_FAILED, &download, nullptr, sizeof(download), 0);
  OnHubNotify(NET_NTF_KEEPALIVE_FAILED, &push, nullptr, sizeof(push), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return pushNodeRequests() > before; }, 10000));
  hubtest::PumpIdle();
  EXPECT_EQ(pushNodeRequests(), before + 1);
}

TEST_F(AvStreamLists, ADeviceOutsideTheRegistryIsNotQueried) {
  RecordQueryParam query = QueryOf(kDoorDevice, 1, 0, 100);
  vexbase::CopyToField("no-such-device", query.key.achDeviceSn, sizeof(query.key.achDeviceSn));
  const size_t nodeRequests = RecordNodeRequests();
  // The call still returns 0, so a caller cannot tell from the result that nothing was asked; the
  // unchanged number of node requests is what shows it.
  EXPECT_EQ(Stream().QueryRecordList(&query), 0);
  EXPECT_EQ(RecordNodeRequests(), nodeRequests);
}

TEST_F(AvStreamLists, AnAnswerToThePreviousAccountsQueryIsNotShownAfterANewLogin) {
  ASSERT_EQ(ListAndWait(QueryOf(kDoorDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 11, 23, 59, 59))),
            static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
  ASSERT_FALSE(Segments().empty());
  // Nothing visible may happen when the late answer arrives, so the probe is the only sign that it
  // did arrive; without it the checks at the end could pass too early.
  hubtest::ProbeModule nodeAnswers({SDKMSG_QUERY_RECORD});
  hubtest::JoinDriver(&nodeAnswers);
  const size_t nodeRequests = RecordNodeRequests();
  Fault(kDiscoveryService, kNodePath, cloudsim::Fault::Delay(60000));
  RecordQueryParam query = QueryOf(kDoorDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 11, 23, 59, 59));
  ASSERT_EQ(Stream().QueryRecordList(&query), 0);
  // The new login must come only after the request has reached the simulator, so that the query
  // truly belongs to the first account and is still open when the account changes.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return RecordNodeRequests() > nodeRequests; }, 10000));
  const size_t fins = CountOf(WM_HUB_RECORD_QUERY_FIN);
  const size_t serverQueries = RecordServer().Queries().size();
  ASSERT_TRUE(SignInAs("bob@testmart.example", "small-pass-2"));
  EXPECT_TRUE(Segments().empty()) << "the last account's segments are gone";
  sim_->ReleaseHeld();
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !nodeAnswers.Calls().empty(); }, 10000));
  // The probe having seen the answer does not mean the record-stream module has finished with it;
  // the queue is emptied before the counts are compared.
  hubtest::PumpIdle();
  EXPECT_EQ(CountOf(WM_HUB_RECORD_QUERY_FIN), fins);
  EXPECT_TRUE(Segments().empty());
  EXPECT_EQ(RecordServer().Queries().size(), serverQueries) << "the stale answer starts no list";
}

// Records from 08:00 to 08:20 and from 08:20 to 09:00, and 10:00 to 10:30.
class AvStreamCustom : public AvStreamLists {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which builds the world from records_. The first two records touch
    // at 08:20, so a range can run across both, and 09:00 to 10:00 is left empty.
    records_ = {{LocalTime(2026, 3, 10, 8, 0), LocalTime(2026, 3, 10, 8, 20)},
                {LocalTime(2026, 3, 10, 8, 20), LocalTime(2026, 3, 10, 9, 0)},
                {LocalTime(2026, 3, 10, 10, 0), LocalTime(2026, 3, 10, 10, 30)}};
    AvStreamLists::SetUp();
    if (HasFatalFailure()) return;
    // The list is loaded up front because the tests compare the pieces with these segments by id,
    // name and size.
    ASSERT_EQ(ListAndWait(QueryOf(kDoorDevice, 1, LocalTime(2026, 3, 10, 0, 0), LocalTime(2026, 3, 10, 23, 59, 59))),
              static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
    ASSERT_EQ(Segments().size(), 3u);
  }
  // Takes the pieces of custom downloads, record kind 1, from netlet's list, where each piece is a
  // task of its own; the module's GetDownloadFileList shows a whole custom download as one entry.
  std::vector<DownloadRecord> Pieces() {
    std::vector<DownloadRecord> list;
    Net_GetDownloadFileList(&list);
    std::vector<DownloadRecord> pieces;
    for (const DownloadRecord& task : list)
      if (task.nRecordKind == 1) pieces.push_back(task);
    return pieces;
  }
};

TEST_F(AvStreamCustom, ARangeOverTwoRecordsBecomesTwoPiecesOfOneFile) {
  const std::string folder = "/tmp/avstream-custom/";
  const int64_t from = LocalTime(2026, 3, 10, 8, 10);
  const int64_t to = LocalTime(2026, 3, 10, 8, 40);
  // The range is passed as 32-bit seconds, which hold times up to January 2038.
  ASSERT_EQ(Stream().InitCustomDownloadRecord(0, folder, static_cast<int32_t>(from), static_cast<int32_t>(to)), 0);
  const std::vector<DownloadRecord> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  const std::vector<RecordSegment> segments = Segments();
  // Everything before the first dash of a segment's name, that is store and alias; the custom name
  // puts the range straight behind it, with no dash between.
  const std::string head = ShowName(segments[0]).substr(0, ShowName(segments[0]).find('-'));
  const std::string name = head + "20260310081000-084000";
  // 08:10 to 08:20 is 10 of the first record's 20 minutes, and 08:20 to 08:40 is 20 of the
  // second's 40, so each gives half its size.
  const int64_t total = segments[0].dwFileSize / 2 + segments[1].dwFileSize / 2;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i].fileIndex, i + 1);
    EXPECT_EQ(pieces[i].fileCount, 2u);
    EXPECT_EQ(vexbase::FieldText(pieces[i].achShowName), name + ".mp4");
    EXPECT_EQ(vexbase::FieldText(pieces[i].achFileName), name);
    const std::string range = "~" + std::to_string(from) + "-" + std::to_string(to);
    EXPECT_EQ(vexbase::FieldText(pieces[i].achRecordID), RecordId(segments[i]) + range) << "the record's id and the range";
    EXPECT_EQ(vexbase::FieldText(pieces[i].achGroupName), RecordId(segments[0]) + range) << "the group is the first piece";
    EXPECT_EQ(vexbase::FieldText(pieces[i].achSavePath), folder);
    // Each piece carries the size of the whole file, not its own share.
    EXPECT_EQ(static_cast<int64_t>(pieces[i].dwFileSize), total);
    EXPECT_EQ(pieces[i].emRecordState, kRecordWaiting);
  }
  EXPECT_EQ(pieces[0].start_i_timestamp, static_cast<uint32_t>(from)) << "the file starts inside the first record";
  EXPECT_EQ(pieces[0].dwGroupStart, static_cast<int32_t>(from));
  // The first piece also keeps the bounds of the whole range: its start in dwGroupStart and its
  // end, 08:40, in dwReserved.
  EXPECT_EQ(pieces[0].dwReserved, static_cast<uint32_t>(to));
  EXPECT_EQ(pieces[1].e_tm, to) << "and ends inside the second";
  std::vector<DownloadRecord> view;
  Stream().GetDownloadFileList(&view);
  EXPECT_EQ(view.size(), 1u) << "the download list shows the custom download once";

  EXPECT_EQ(Stream().InitCustomDownloadRecord(0, folder, static_cast<int32_t>(from), static_cast<int32_t>(to)), 2)
      << "a custom download of that name exists";
  // 09:30 lies in the gap between 09:00 and 10:00.
  EXPECT_EQ(Stream().InitCustomDownloadRecord(0, folder, static_cast<int32_t>(LocalTime(2026, 3, 10, 9, 30)),
                                              static_cast<int32_t>(LocalTime(2026, 3, 10, 9, 40))),
            1)
      << "no record holds the start";
  // Neither refused call has left a piece behind.
  EXPECT_EQ(Pieces().size(), 2u);
}

// A second range of the same records is a download of its own: its pieces
// stand beside the first range's, which keep their state.
TEST_F(AvStreamCustom, ASecondRangeOfTheSameRecordIsADownloadOfItsOwn) {
  const std::string folder = "/tmp/avstream-custom/";
  // Both ranges lie inside the record from 08:00 to 08:20, and both starts are well over 120 s
  // from its end, so neither is moved.
  ASSERT_EQ(Stream().InitCustomDownloadRecord(0, folder, static_cast<int32_t>(LocalTime(2026, 3, 10, 8, 5)),
                                              static_cast<int32_t>(LocalTime(2026, 3, 10, 8, 10))),
            0);
  ASSERT_EQ(Stream().InitCustomDownloadRecord(0, folder, static_cast<int32_t>(LocalTime(2026, 3, 10, 8, 12)),
                                              static_cast<int32_t>(LocalTime(2026, 3, 10, 8, 15))),
            0);
  const std::vector<DownloadRecord> pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u) << "one piece of one record each";
  // The ids share the record's part and differ only by the range appended to it, which keeps the
  // second download from being taken for the first.
  EXPECT_NE(vexbase::FieldText(pieces[0].achRecordID), vexbase::FieldText(pieces[1].achRecordID));
  EXPECT_NE(vexbase::FieldText(pieces[0].achShowName), vexbase::FieldText(pieces[1].achShowName));
  for (const DownloadRecord& piece : pieces) EXPECT_EQ(piece.emRecordState, kRecordWaiting);
  std::vector<DownloadRecord> view;
  Stream().GetDownloadFileList(&view);
  EXPECT_EQ(view.size(), 2u) << "two downloads listed";
}

// 08:58 is exactly 120 s before 09:00, so the limit itself counts as near, and the moved start,
// 09:00, no longer counts as inside the record ending then. The end, 10:10, lies in a record, so
// the refusal is due to the start alone.
TEST_F(AvStreamCustom, AStartNearARecordsEndMovesTwoMinutesLater) {
  const int64_t from = LocalTime(2026, 3, 10, 8, 58);
  const int64_t to = LocalTime(2026, 3, 10, 10, 10);
  ASSERT_EQ(Stream().InitCustomDownloadRecord(0, "/tmp/avstream-custom/", static_cast<int32_t>(from),
                                              static_cast<int32_t>(to)),
            1)
      << "08:58 lies within 120 s of the end of 08:20-09:00: the start moves to 09:00, which no record holds";
  EXPECT_TRUE(Pieces().empty());
}

}  // namespace
}  // namespace avtest
