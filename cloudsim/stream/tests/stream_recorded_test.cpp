// Recorded video from a start-time query, and the recorder's record lists.
#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace streamtest {
namespace {

using cloudsim::stream::StreamServerConfig;
using cloudsim::stream::StreamSwitches;

constexpr uint32_t kRecordedKind = 0x01;
// Contains the kRecordedKind bit as well; bit 0x04 is what makes the login list-only.
constexpr uint32_t kListOnlyKind = 0x05;
// The base of the record times; the tests mostly give times as offsets in seconds from it.
constexpr uint32_t kRecordStart = 1'700'000'000;

// The card has spans 0 to 600 and 1000 to 1010, leaving a gap that one test queries. The
// recorder's span, 50 to 60, lies inside the card's first, so an answer drawn from the wrong list
// shows in its times.
StreamServerConfig RecordedConfig() {
  StreamServerConfig config = BaseConfig();
  config.channels[0].cardRecords = {{kRecordStart, kRecordStart + 600}, {kRecordStart + 1000, kRecordStart + 1010}};
  config.channels[0].recorderRecords = {{kRecordStart + 50, kRecordStart + 60}};
  return config;
}

// A dataSource of 0 leaves the field out: mask bit 0x04 is set only for other values, and the
// server then reports hasDataSource as true.
bool SendRecordQuery(StreamPeer& peer, uint32_t startTime, uint8_t dataSource) {
  qznet::C2STSDataQuery query;
  query.mask = dataSource ? 0x07 : 0x03;
  query.options = 0x01;
  query.deviceId = WireDeviceId(kDeviceId);
  query.channel = 1;
  query.startTime = startTime;
  query.dataSource = dataSource;
  return peer.SendRecord(query);
}

// Kind 1 asks for the card's records and kind 2 for the recorder's. The range selects spans that
// overlap it.
bool SendHistoryQuery(StreamPeer& peer, uint32_t start, uint32_t end, uint8_t kind) {
  qznet::C2SNVRHistoryListQuery query;
  query.mask = 0x07;
  query.deviceId = WireDeviceId(kDeviceId);
  query.channel = 1;
  query.startTime = start;
  query.endTime = end;
  query.queryKind = kind;
  return peer.SendRecord(query);
}

// Sends a start-time query and reads the record information it is answered with.
void QueryRecordInfo(StreamPeer& peer, uint32_t startTime, uint8_t dataSource, qznet::S2CTSDataInfoNofity* info) {
  // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  ASSERT_TRUE(SendRecordQuery(peer, startTime, dataSource));
  Bytes message;
  ASSERT_TRUE(peer.NextOf(qznet::CID_S2CTSDataInfoNofity, &message));
  ASSERT_TRUE(Decode(message, info));
}

// A recorded login alone starts nothing. The server's own counter is checked too, which would also
// catch frames sent but not assembled by the peer.
TEST(CloudsimStreamRecordedTest, NothingPlaysBeforeTheStartTimeQuery) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, kRecordedKind);
  EXPECT_TRUE(peer->Frames(1, 300).empty());
  EXPECT_EQ(server->FramesSent(), 0u);
}

TEST(CloudsimStreamRecordedTest, AQueryInsideARecordPlaysFromItsKeyPicture) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, kRecordedKind);
  qznet::S2CTSDataInfoNofity info;
  // Second 42 lies in the span 0 to 600, so the answer has option 0x01 and gives that span's
  // bounds, not the time asked for.
  ASSERT_NO_FATAL_FAILURE(QueryRecordInfo(*peer, kRecordStart + 42, 1, &info));
  EXPECT_EQ(info.options, 0x01u);
  EXPECT_EQ(info.g02Value1, kRecordStart);
  EXPECT_EQ(info.g02Value2, kRecordStart + 600);

  // Frames that came in while the record information was awaited were collected, so the first one
  // here is still the first one played.
  const std::vector<PeerFrame> frames = peer->Frames(4);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_FALSE(frames[0].audio);
  EXPECT_TRUE(frames[0].key);
  // 42 s into the record: the one-second clip's key picture at 42.000 s.
  EXPECT_EQ(frames[0].timestamp, 42000u);
  ASSERT_EQ(server->RecordQueries().size(), 1u);
  EXPECT_EQ(server->RecordQueries()[0].query.startTime, kRecordStart + 42);
  EXPECT_TRUE(server->RecordQueries()[0].query.hasDataSource);
  EXPECT_EQ(server->RecordQueries()[0].query.dataSource, 1);
}

// NextOf drops other messages that are not frames, so the waits must follow the order in which the
// server sends the extras: the unknown command, the data response, then the bitmap.
TEST(CloudsimStreamRecordedTest, ExtraMessagesTheClientReadsAndIgnores) {
  auto server = StartServer(RecordedConfig());
  StreamSwitches switches;
  switches.extraMessages = true;
  server->SetSwitches(switches);
  auto peer = LoggedIn(*server, kRecordedKind);
  Bytes message;
  ASSERT_TRUE(peer->NextOf(0x030400FF, &message)) << "an unknown command after the login";
  ASSERT_TRUE(SendRecordQuery(*peer, kRecordStart + 1, 1));
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CTSDataResponse, &message));
  qznet::S2CTSDataResponse data;
  ASSERT_TRUE(Decode(message, &data));
  EXPECT_EQ(data.data.size(), 64u);
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CHistoryDataBitmapNofity, &message));
  qznet::S2CHistoryDataBitmapNofity bitmap;
  ASSERT_TRUE(Decode(message, &bitmap));
  ASSERT_EQ(bitmap.entries.size(), 2u);
  EXPECT_EQ(bitmap.entries[0].bitmap[539], 0xFF);
  EXPECT_EQ(bitmap.entries[1].kind, 1);
  // The clip has 25 pictures and 25 audio blocks, so 50 whole frames show that the extra messages
  // did not disturb the media.
  EXPECT_EQ(peer->Frames(50).size(), 50u);
}

TEST(CloudsimStreamRecordedTest, PlayingStopsAtTheEndOfTheRecord) {
  StreamServerConfig config = RecordedConfig();
  config.loop = true;  // the clip would start over; the record's end stops it
  auto server = StartServer(config);
  auto peer = LoggedIn(*server, kRecordedKind);
  // Second 1009 is one second before the end of the span 1000 to 1010, the length of exactly one
  // pass through the clip.
  ASSERT_TRUE(SendRecordQuery(*peer, kRecordStart + 1009, 0));
  // Asks for far more frames than are due, so the call waits out its 1500 ms and would also catch
  // frames played past the record's end.
  const std::vector<PeerFrame> frames = peer->Frames(1000, 1500);
  EXPECT_EQ(frames.size(), GeneratedMedia(cloudsim::stream::VideoCodec::kH264).frames.size())
      << "one second of media is left in the record";
  EXPECT_FALSE(server->RecordQueries()[0].query.hasDataSource);
}

TEST(CloudsimStreamRecordedTest, AQueryOutsideEveryRecordPlaysNothing) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, kRecordedKind);
  qznet::S2CTSDataInfoNofity info;
  // Second 700 falls in the gap between 600 and 1000. The query is still answered, but with
  // options 0, and no media follows.
  ASSERT_NO_FATAL_FAILURE(QueryRecordInfo(*peer, kRecordStart + 700, 2, &info));
  EXPECT_EQ(info.options, 0u);
  EXPECT_TRUE(peer->Frames(1, 300).empty());
}

// Live frames may arrive during the wait; NextOf sets them aside, so only the record information
// itself could make this fail.
TEST(CloudsimStreamRecordedTest, ALiveLoginIgnoresStartTimeQueries) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, 0);
  ASSERT_TRUE(SendRecordQuery(*peer, kRecordStart + 42, 1));
  Bytes message;
  EXPECT_FALSE(peer->NextOf(qznet::CID_S2CTSDataInfoNofity, &message, 500));
}

TEST(CloudsimStreamHistoryTest, ListsOverlappingSpansOfEachKind) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, kListOnlyKind);
  // Both queries go out before either answer is read; the answers are then expected in the order
  // of the queries.
  ASSERT_TRUE(SendHistoryQuery(*peer, kRecordStart + 500, kRecordStart + 2000, 1));
  ASSERT_TRUE(SendHistoryQuery(*peer, kRecordStart, kRecordStart + 2000, 2));
  Bytes message;
  qznet::S2CNVRHistoryListNotify card, recorder;
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CNVRHistoryListNotify, &message));
  ASSERT_TRUE(Decode(message, &card));
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CNVRHistoryListNotify, &message));
  ASSERT_TRUE(Decode(message, &recorder));
  ASSERT_EQ(card.periods.size(), 2u);
  // The query began at second 500, yet the span comes back from its true start: overlapping
  // records are listed whole, not cut to the range.
  EXPECT_EQ(card.periods[0].startTime, kRecordStart);
  EXPECT_EQ(card.periods[1].endTime, kRecordStart + 1010);
  EXPECT_EQ(card.queryKind, 1);
  // A clear top bit marks the last answer of a list.
  EXPECT_EQ(card.continuation & 0x80000000u, 0u);
  ASSERT_EQ(recorder.periods.size(), 1u);
  EXPECT_EQ(recorder.periods[0].startTime, kRecordStart + 50);
  EXPECT_EQ(recorder.queryKind, 2);
  EXPECT_EQ(server->HistoryQueries().size(), 2u);
  EXPECT_TRUE(peer->Frames(1, 200).empty()) << "a list-only login gets no media";
}

TEST(CloudsimStreamHistoryTest, LongListsTravelInSeveralAnswers) {
  StreamServerConfig config = RecordedConfig();
  config.channels[0].cardRecords.clear();
  // Makes five spans of 5 seconds that do not touch: 0 to 5, 10 to 15 and so on up to 40 to 45.
  for (uint32_t i = 0; i < 5; ++i) config.channels[0].cardRecords.push_back({kRecordStart + 10 * i, kRecordStart + 10 * i + 5});
  auto server = StartServer(config);
  StreamSwitches switches;
  switches.historyPerAnswer = 2;
  server->SetSwitches(switches);
  auto peer = LoggedIn(*server, kListOnlyKind);
  ASSERT_TRUE(SendHistoryQuery(*peer, 0, 0xFFFFFFFFu, 1));
  std::vector<size_t> counts;
  std::vector<bool> more;
  Bytes message;
  // Stops after three answers or when one fails to come, so a missing answer shows as a shorter
  // list in the comparison below.
  while (counts.size() < 3 && peer->NextOf(qznet::CID_S2CNVRHistoryListNotify, &message)) {
    qznet::S2CNVRHistoryListNotify list;
    ASSERT_TRUE(Decode(message, &list));
    counts.push_back(list.periods.size());
    more.push_back((list.continuation & 0x80000000u) != 0);
  }
  // Five spans at two per answer travel as 2, 2 and 1, and the top continuation bit stays set
  // until the last.
  EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 1}));
  EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
}

TEST(CloudsimStreamHistoryTest, EmptyAndSilentAnswers) {
  auto server = StartServer(RecordedConfig());
  auto peer = LoggedIn(*server, kListOnlyKind);
  // The range 1 to 2 lies long before any record. An empty result is still answered, and the
  // answer repeats the kind asked for.
  ASSERT_TRUE(SendHistoryQuery(*peer, 1, 2, 2));
  Bytes message;
  qznet::S2CNVRHistoryListNotify list;
  ASSERT_TRUE(peer->NextOf(qznet::CID_S2CNVRHistoryListNotify, &message));
  ASSERT_TRUE(Decode(message, &list));
  EXPECT_TRUE(list.periods.empty());
  EXPECT_EQ(list.queryKind, 2);

  StreamSwitches switches;
  switches.silentHistory = true;
  // The switch is changed while the peer is logged in, so it has to act on an open connection.
  server->SetSwitches(switches);
  ASSERT_TRUE(SendHistoryQuery(*peer, 0, 0xFFFFFFFFu, 1));
  EXPECT_FALSE(peer->NextOf(qznet::CID_S2CNVRHistoryListNotify, &message, 300));
  // The second query was received and recorded, so only its answer was held back.
  EXPECT_EQ(server->HistoryQueries().size(), 2u);
}

}  // namespace
}  // namespace streamtest
