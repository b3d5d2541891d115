// Record downloads through the record-stream module end to end: a segment
// of a device list becomes a task, the web API names the record node,
// netlet fetches the record from the simulator's record server and
// composes the MP4 file, which libavformat reads back; pause and resume,
// recycle and restore, a failed composition and its retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include <cloudsim/stream/stream_media.h>
#include <vexor/testsupport/temp_dir.h>

#include "avstream_test_support.h"
#include "hub/notify_queue.h"
#include "hublet/hublet.h"
#include "hublet/wm_hub_ids.h"
#include "mp4_check.h"
#include "vexor/base/text.h"

namespace avtest {
namespace {

// Generous: a wait ends with its event, and under a full suite on a busy
// machine a download runs many times slower than alone.
constexpr int kDownloadWaitMs = 120000;


std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class AvStreamDownloads : public AvStreamHub {
 protected:
  // A store name that would climb out of the record folder as a path.
  void EditWorld(cloudsim::World& world) override {
    for (cloudsim::Store& store : world.stores)
      if (store.id == 301) store.name = "../North One";
  }
  void SetUp() override {
    AvStreamHub::SetUp();
    if (HasFatalFailure()) return;
    SignInAndLoad();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ListAndWait(QueryOf(kDoorDevice, 1, 1699990000, 1700010000)),
              static_cast<UINT>(WM_HUB_RECORD_QUERY_FIN));
    ASSERT_FALSE(Segments().empty());
    segment_ = Segments().front();
  }

  std::string SegmentId() const { return RecordId(segment_); }

  // Adds the first segment of the list as a download.
  void AddFirstSegment() {
    std::vector<DownloadRecord> tasks(1, FreshDownloadRecord());
    vexbase::CopyToField(SegmentId(), tasks[0].achRecordID, sizeof(tasks[0].achRecordID));
    EXPECT_EQ(Stream().AddDownloadRecord(&tasks, 0), 0);
  }

  DownloadRecord Task() {
    DownloadRecord task = FreshDownloadRecord();
    Stream().GetDownloadRecord(SegmentId().c_str(), &task);
    return task;
  }
  int State() { return Stream().GetRecordDownloadState(SegmentId().c_str()); }
  bool WaitForState(int state) {
    return hubtest::PumpUntil([&] { return State() == state; }, kDownloadWaitMs);
  }
  std::string Mp4Path() {
    const DownloadRecord task = Task();
    return vexbase::FieldText(task.achSavePath) + vexbase::FieldText(task.achShowName);
  }
  std::string VideoSidePath() {
    const DownloadRecord task = Task();
    return vexbase::FieldText(task.achSavePath) + vexbase::FieldText(task.achFileName) + ".h264";
  }
  // Adds the segments, in one call as the client does.
  void AddSegments(const std::vector<RecordSegment>& segments) {
    std::vector<DownloadRecord> tasks(segments.size(), FreshDownloadRecord());
    for (size_t i = 0; i < segments.size(); ++i)
      vexbase::CopyToField(RecordId(segments[i]), tasks[i].achRecordID, sizeof(tasks[i].achRecordID));
    EXPECT_EQ(Stream().AddDownloadRecord(&tasks, 0), 0);
  }
  std::vector<cloudsim::RecordDownloadAsk> DownloadAsks() {
    std::vector<cloudsim::RecordDownloadAsk> asks;
    for (const auto& connection : RecordServer().server().Connections())
      asks.insert(asks.end(), connection.downloads.begin(), connection.downloads.end());
    return asks;
  }

  // The first segment downloads until the record server stalls after
  // `pictures`, then is paused: it waits again, those pictures held.
  void PauseTheFirstSegmentAfter(int pictures) {
    cloudsim::RecordFaults stall;
    stall.stallAfterPictures = pictures;
    RecordServer().server().FaultNextDownloadConnections({stall});
    AddFirstSegment();
    ASSERT_TRUE(
        hubtest::PumpUntil([&] { return Task().lastVideoEntry.frameIndex == pictures - 1; }, kDownloadWaitMs));
    ASSERT_EQ(Stream().PauseDownloadRecord(SegmentId().c_str()), 0);
    ASSERT_TRUE(WaitForState(kRecordWaiting));
  }
  // The web API names no record node for the next request of one.
  void RefuseTheNextRecordNode() {
    cloudsim::Fault refused;
    refused.kind = cloudsim::Fault::Kind::ServiceCode;
    refused.serviceCode = 300004;
    refused.message = "no node";
    refused.times = 1;
    Fault(kDiscoveryService, kNodePath, refused);
  }
  // A clip of the test media for the record server's answers.
  std::shared_ptr<const cloudsim::stream::StreamMedia> MadeMedia() {
    return std::make_shared<const cloudsim::stream::StreamMedia>(
        cloudsim::stream::MakeTestMedia(cloudsim::stream::VideoCodec::kH264, mediaDir_.path()));
  }

  RecordSegment segment_{};
  vextest::TempDir mediaDir_;
};

// The record id of the segment starting at `start`, or "".
std::string IdOfStart(const std::vector<RecordSegment>& segments, int64_t start) {
  for (const RecordSegment& segment : segments)
    if (segment.tStart == start) return RecordId(segment);
  return {};
}

TEST_F(AvStreamDownloads, ASegmentDownloadsIntoAnMp4InTheUsersRecordFolder) {
  const size_t nodeRequests = RecordNodeRequests();
  AddFirstSegment();
  const maintest::Seen added = WaitFor(WM_HUB_ADD_DOWN_RECORD_NTF);
  const maintest::Seen finished = WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 1, kDownloadWaitMs);
  ASSERT_NE(finished.wParam, 0);
  const DownloadRecord task = Task();
  EXPECT_EQ(task.emRecordState, kRecordFinished);
  EXPECT_EQ(task.key.emType, 2);
  EXPECT_EQ(vexbase::FieldText(task.achShowName), ShowName(segment_));
  EXPECT_EQ(ShowName(segment_).find('/'), std::string::npos);
  EXPECT_EQ(ShowName(segment_).rfind(".._NorthOne", 0), 0u) << ShowName(segment_);
  EXPECT_EQ(vexbase::FieldText(task.achSavePath), downloadDir_ + (downloadDir_.back() == '/' ? "" : "/"));
  EXPECT_EQ(task.s_tm, segment_.tStart);
  EXPECT_EQ(task.dwFileSize, segment_.dwFileSize);
  const netlet::testing::Mp4Facts mp4 = netlet::testing::ReadMp4(Mp4Path());
  ASSERT_TRUE(mp4.opened) << Mp4Path();
  EXPECT_EQ(std::filesystem::path(Mp4Path()).parent_path(), std::filesystem::path(task.achSavePath).parent_path())
      << "the file lies in the record folder itself";
  ASSERT_TRUE(mp4.Video() && mp4.Audio());
  EXPECT_GT(mp4.Video()->packets, 0);
  EXPECT_EQ(mp4.Audio()->codec, "aac");
  EXPECT_EQ(RecordNodeRequests(), nodeRequests + 1) << "one node for the download";
  std::vector<DownloadRecord> view;
  Stream().GetDownloadFileList(&view);
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(vexbase::FieldText(view[0].achRecordID), SegmentId());
}

TEST_F(AvStreamDownloads, ASecondDownloadOfTheSameRecordStartsNoSecondTransfer) {
  cloudsim::RecordFaults stall;
  stall.stallAfterPictures = 10;
  RecordServer().server().FaultNextDownloadConnections({stall});
  const size_t nodeRequests = RecordNodeRequests();
  AddFirstSegment();
  AddFirstSegment();  // before the node's answer
  ASSERT_TRUE(hubtest::PumpUntil([&] { return Task().lastVideoEntry.frameIndex == 9; }, kDownloadWaitMs));
  AddFirstSegment();  // while it runs
  EXPECT_EQ(Stream().StartDownloadRecord(SegmentId().c_str(), false), 0);
  hubtest::PumpIdle();
  EXPECT_EQ(DownloadAsks().size(), 1u);
  EXPECT_EQ(RecordNodeRequests(), nodeRequests + 1) << "one node asked for";
  std::vector<DownloadRecord> view;
  Stream().GetDownloadFileList(&view);
  EXPECT_EQ(view.size(), 1u);
}

TEST_F(AvStreamDownloads, APausedDownloadResumesWhereItStopped) {
  ASSERT_NO_FATAL_FAILURE(PauseTheFirstSegmentAfter(20));
  EXPECT_EQ(Stream().PauseDownloadRecord(SegmentId().c_str()), -1) << "a task that is not downloading";
  EXPECT_EQ(Stream().StartDownloadRecord(SegmentId().c_str(), false), 0);
  WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 1, kDownloadWaitMs);
  const std::vector<cloudsim::RecordDownloadAsk> asks = DownloadAsks();
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[0].videoFrameIndex, -1);
  EXPECT_EQ(asks[1].videoFrameIndex, 19) << "the resumed download goes on behind the last picture held";
  const netlet::testing::Mp4Facts mp4 = netlet::testing::ReadMp4(Mp4Path());
  ASSERT_TRUE(mp4.Video());
  EXPECT_GT(mp4.Video()->packets, 20);
}

// The user starts a paused download again and recycles it before the web
// API has named its record node: the late answer starts nothing.
TEST_F(AvStreamDownloads, ADownloadRecycledWhileItsRestartIsAskedForStaysRecycled) {
  ASSERT_NO_FATAL_FAILURE(PauseTheFirstSegmentAfter(20));
  hubtest::ProbeModule nodeAnswers({SDKMSG_DOWNLOAD_RECORD});
  hubtest::JoinDriver(&nodeAnswers);
  const size_t nodeRequests = RecordNodeRequests();
  const size_t asks = DownloadAsks().size();
  Fault(kDiscoveryService, kNodePath, cloudsim::Fault::Delay(60000));
  EXPECT_EQ(Stream().StartDownloadRecord(SegmentId().c_str(), false), 0);
  ASSERT_TRUE(hubtest::PumpUntil([&] { return RecordNodeRequests() > nodeRequests; }, kDownloadWaitMs));
  EXPECT_EQ(Stream().DustbinDownloadRecord(SegmentId().c_str()), 0);
  WaitFor(WM_HUB_DUSTBIN_DOWN_RECORD_NTF);
  sim_->ReleaseHeld();
  ASSERT_TRUE(hubtest::PumpUntil([&] { return !nodeAnswers.Calls().empty(); }, kDownloadWaitMs));
  hubtest::PumpIdle();
  EXPECT_EQ(State(), kRecordDustbin);
  EXPECT_EQ(DownloadAsks().size(), asks) << "the record server is not asked for the recycled record";
}

TEST_F(AvStreamDownloads, ARecycledDownloadIsRestoredAsWaiting) {
  AddFirstSegment();
  WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 1, kDownloadWaitMs);
  EXPECT_EQ(Stream().DustbinDownloadRecord(SegmentId().c_str()), 0);
  WaitFor(WM_HUB_DUSTBIN_DOWN_RECORD_NTF);
  EXPECT_EQ(State(), kRecordDustbin);
  EXPECT_EQ(Stream().ReductionDownloadRecord(SegmentId().c_str()), 0);
  WaitFor(WM_HUB_REDUCTION_DOWN_RECORD_NTF);
  EXPECT_EQ(State(), kRecordWaiting);
  EXPECT_EQ(Stream().ReductionDownloadRecord(SegmentId().c_str()), -1) << "only a recycled task is restored";
  EXPECT_EQ(Stream().DustbinDownloadRecord(SegmentId().c_str()), 0);
  WaitFor(WM_HUB_DUSTBIN_DOWN_RECORD_NTF, 2);
  EXPECT_EQ(Stream().RemoveDownloadRecord(SegmentId().c_str()), 0);
  WaitFor(WM_HUB_REMOVE_DOWN_RECORD_NTF);
  EXPECT_EQ(State(), 0);
}

TEST_F(AvStreamDownloads, AFailedCompositionKeepsTheMediaAndARetrySucceeds) {
  ASSERT_NO_FATAL_FAILURE(PauseTheFirstSegmentAfter(30));
  const std::string sidePath = VideoSidePath();
  const std::string video = ReadBytes(sidePath);
  ASSERT_FALSE(video.empty());
  // The compose request waits on the session's clock: it is moved by hand.
  manualClock_.emplace();
  // The client hears of a failed composition as a compose notification
  // (state 7), of a composed file as the end of the download (state 4).
  const auto composeUntil = [&](int state, UINT told) {
    const size_t before = CountOf(told);
    EXPECT_EQ(Stream().StartDownloadRecord(SegmentId().c_str(), true), 0);
    return hubtest::PumpUntil([&] {
      (*manualClock_)->AdvanceMs(2000);
      return CountOf(told) > before && State() == state;
    }, kDownloadWaitMs);
  };
  WriteBytes(sidePath, std::string(video.size(), '\x5A'));
  ASSERT_TRUE(composeUntil(kRecordComposeFailed, WM_HUB_DOWNLOAD_RECORD_COMPOSE_NTF));
  EXPECT_TRUE(std::filesystem::exists(sidePath)) << "a failed composition keeps the downloaded media";
  WriteBytes(sidePath, video);
  ASSERT_TRUE(composeUntil(kRecordFinished, WM_HUB_DOWNLOAD_RECORD_FIN_NTF));
  const netlet::testing::Mp4Facts mp4 = netlet::testing::ReadMp4(Mp4Path());
  ASSERT_TRUE(mp4.Video());
  EXPECT_GE(mp4.Video()->packets, 30);
  EXPECT_FALSE(std::filesystem::exists(sidePath));
  manualClock_.reset();
}

TEST_F(AvStreamDownloads, APreviousAccountsDownloadIsNotShownAfterANewLogin) {
  AddFirstSegment();
  WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 1, kDownloadWaitMs);
  DownloadRecord owners = Task();
  const auto deliver = [&](int id) {
    OnHubNotify(id, &owners, nullptr, sizeof(owners), 0);
    hubtest::PumpIdle();
  };
  // While the owner is signed in, their task's notifications are shown.
  const size_t updates = CountOf(WM_HUB_UPDATE_DOWNING_RECORD_NTF);
  deliver(NET_NTF_UPDATE_DOWNING_RECORD);
  EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNING_RECORD_NTF), updates + 1);

  ASSERT_TRUE(SignInAs("bob@testmart.example", "small-pass-2"));
  std::vector<DownloadRecord> view;
  Stream().GetDownloadFileList(&view);
  EXPECT_TRUE(view.empty()) << "the download list is the new account's";
  const size_t finished = CountOf(WM_HUB_DOWNLOAD_RECORD_FIN_NTF);
  const size_t added = CountOf(WM_HUB_ADD_DOWN_RECORD_NTF);
  for (int id : {NET_NTF_UPDATE_DOWNING_RECORD, NET_NTF_DOWNLOAD_RECORD_FIN, NET_NTF_DOWNLOAD_RECORD_COMPOSE,
                 NET_NTF_ADD_DOWN_RECORD})
    deliver(id);
  EXPECT_EQ(CountOf(WM_HUB_UPDATE_DOWNING_RECORD_NTF), updates + 1);
  EXPECT_EQ(CountOf(WM_HUB_DOWNLOAD_RECORD_FIN_NTF), finished);
  EXPECT_EQ(CountOf(WM_HUB_DOWNLOAD_RECORD_COMPOSE_NTF), 0u);
  EXPECT_EQ(CountOf(WM_HUB_ADD_DOWN_RECORD_NTF), added);
  EXPECT_TRUE(Segments().empty()) << "nor are the last account's segments";
}

TEST_F(AvStreamDownloads, ADownloadThatCannotStartIsReportedAsFailed) {
  struct Row {
    const char* name;
    bool nodeRefused;  // the web API names no record node
    int32_t code;      // of the 2960 result
  };
  const Row rows[] = {
      {"no_record_node", true, 1},
      {"record_server_has_no_media", false, static_cast<int32_t>(kNetServerError)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t failures = CountOf(WM_HUB_RECORD_DOWNLOAD_FAILED);
    if (row.nodeRefused) {
      RefuseTheNextRecordNode();
    } else {
      RecordServer().server().SetMediaSource([](const cloudsim::RecordDownloadAsk&) { return nullptr; });
    }
    AddFirstSegment();
    const maintest::Seen failed = WaitFor(WM_HUB_RECORD_DOWNLOAD_FAILED, failures + 1, 20000);
    ASSERT_NE(failed.wParam, 0);
    EXPECT_EQ(failed.result.nCode, row.code);
    Net_Dustbin_Download_Record(SegmentId().c_str());
    Net_Remove_Download_Record(SegmentId().c_str());
  }
}

TEST_F(AvStreamDownloads, AnEventClipTheDeviceHoldsIsDownloadedFromIt) {
  const int64_t from = segment_.tStart + 100;
  RecordQueryParam query = QueryOf(kDoorDevice, 1, from, from + 120, 2);
  vexbase::CopyToField("Door open", query.key.achSecondText, sizeof(query.key.achSecondText));
  ASSERT_EQ(Stream().QueryRecordList(&query), 0);
  std::vector<DownloadRecord> list;
  ASSERT_TRUE(hubtest::PumpUntil([&] {
    list.clear();
    Net_GetDownloadFileList(&list);
    return list.size() == 1 && list[0].emRecordState == kRecordFinished;
  }, kDownloadWaitMs));
  const DownloadRecord& clip = list[0];
  EXPECT_EQ(clip.key.dwQueryKind, 2u);
  EXPECT_EQ(clip.key.emType, 2);
  EXPECT_EQ(clip.s_tm, from) << "the record cut to the asked range";
  EXPECT_EQ(clip.e_tm, from + 120);
  std::tm local{};
  const time_t shown = static_cast<time_t>(from + 60);
  localtime_r(&shown, &local);
  char digits[16];
  std::strftime(digits, sizeof digits, "%Y%m%d%H%M%S", &local);
  const std::string name = vexbase::FieldText(clip.achShowName);
  EXPECT_NE(name.find(std::string("-Dooropen-") + digits + ".mp4"), std::string::npos) << name;
  const netlet::testing::Mp4Facts mp4 =
      netlet::testing::ReadMp4(vexbase::FieldText(clip.achSavePath) + vexbase::FieldText(clip.achShowName));
  ASSERT_TRUE(mp4.Video());
  EXPECT_GT(mp4.Video()->packets, 0);
  EXPECT_EQ(RequestsOf(cloudsim::kStandardService, "/pos/download/get"), 0u) << "no cloud fall-back";
}

TEST_F(AvStreamDownloads, TheDownloadsOfAChannelRunOneAfterAnother) {
  const std::vector<RecordSegment> segments = Segments();
  ASSERT_EQ(segments.size(), 2u);
  AddSegments(segments);
  WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 2, kDownloadWaitMs);
  for (const RecordSegment& segment : segments)
    EXPECT_EQ(Stream().GetRecordDownloadState(RecordId(segment).c_str()), kRecordFinished);
  EXPECT_EQ(DownloadAsks().size(), 2u);
}

// How the first download of the channel ends without a file.
enum class FirstEnd { kRecycled, kRefused, kUnanswered };

// The record server's media for every download but the first one asked
// for, which can be held (on the server's connection thread) until
// released, and refused or served. It keeps the start of every record asked
// for, in the order asked.
class FirstAskGate {
 public:
  FirstAskGate(bool held, bool served, std::shared_ptr<const cloudsim::stream::StreamMedia> media)
      : held_(held), served_(served), media_(std::move(media)) {}

  cloudsim::RecordMediaSource Source(const std::shared_ptr<FirstAskGate>& self) {
    return [self](const cloudsim::RecordDownloadAsk& ask) { return self->Answer(ask); };
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<int64_t> AskedStarts() {
    std::lock_guard<std::mutex> guard(lock_);
    return asked_;
  }

 private:
  std::shared_ptr<const cloudsim::stream::StreamMedia> Answer(const cloudsim::RecordDownloadAsk& ask) {
    std::unique_lock<std::mutex> guard(lock_);
    asked_.push_back(ask.start);
    if (asked_.size() != 1) return media_;
    if (held_) changed_.wait_for(guard, std::chrono::milliseconds(kDownloadWaitMs), [&] { return released_; });
    return served_ ? media_ : nullptr;
  }

  const bool held_;
  const bool served_;
  const std::shared_ptr<const cloudsim::stream::StreamMedia> media_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<int64_t> asked_;
};

// The channel's first download ends without a file; the one waiting behind
// it must still run, and the first keeps the state it ended in. Once the
// second has finished, a failed first is tried again (a finish hands the
// channel to a failed task of the same record key when none waits), a
// recycled one is not: each case ends with nothing of its channel under
// way, so the next case starts from a quiet channel.
TEST_F(AvStreamDownloads, ADownloadThatEndsWithoutAFileLetsTheNextOneOfItsChannelRun) {
  struct Row {
    const char* name;
    FirstEnd end;
    int endState;
    int32_t code;  // of the failure the client is told of
    const char* text;
  };
  // The recycle runs on the world's own media, so it comes first.
  const Row rows[] = {
      {"recycled_while_running", FirstEnd::kRecycled, kRecordDustbin, 0, ""},
      {"start_refused", FirstEnd::kRefused, kRecordFailed, static_cast<int32_t>(kNetServerError), "record not found"},
      {"start_not_answered", FirstEnd::kUnanswered, kRecordFailed, static_cast<int32_t>(kNetTimeout),
       "Download Req Timeout!"},
  };
  const std::vector<RecordSegment> segments = Segments();
  ASSERT_EQ(segments.size(), 2u);
  const auto media = MadeMedia();
  ASSERT_FALSE(media->empty()) << "ffmpeg made no clip";
  const auto idOfStart = [&](int64_t start) { return IdOfStart(segments, start); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const RecordSegment& segment : segments) {
      Net_Dustbin_Download_Record(RecordId(segment).c_str());
      Net_Remove_Download_Record(RecordId(segment).c_str());
    }
    hubtest::PumpIdle();
    const size_t asks = DownloadAsks().size();
    const size_t failures = CountOf(WM_HUB_RECORD_DOWNLOAD_FAILED);
    const size_t finishes = CountOf(WM_HUB_DOWNLOAD_RECORD_FIN_NTF);
    // The first start is refused at once, or not answered until the
    // client has given up on it.
    const auto gate = std::make_shared<FirstAskGate>(row.end == FirstEnd::kUnanswered, false, media);
    if (row.end == FirstEnd::kRecycled) {
      cloudsim::RecordFaults stall;
      stall.stallAfterPictures = 10;
      RecordServer().server().FaultNextDownloadConnections({stall, cloudsim::RecordFaults{}});
    } else {
      RecordServer().server().SetMediaSource(gate->Source(gate));
    }
    AddSegments(segments);
    std::string firstId;
    if (row.end == FirstEnd::kRecycled) {
      // The stalled first stays downloading until it is recycled.
      ASSERT_TRUE(hubtest::PumpUntil([&] {
        for (const RecordSegment& segment : segments) {
          DownloadRecord task = FreshDownloadRecord();
          Stream().GetDownloadRecord(RecordId(segment).c_str(), &task);
          if (task.emRecordState == kRecordDownloading && task.lastVideoEntry.frameIndex == 9)
            firstId = RecordId(segment);
        }
        return !firstId.empty();
      }, kDownloadWaitMs));
      EXPECT_EQ(Stream().DustbinDownloadRecord(firstId.c_str()), 0);
    } else {
      const maintest::Seen failed = WaitFor(WM_HUB_RECORD_DOWNLOAD_FAILED, failures + 1, kDownloadWaitMs);
      gate->Release();
      ASSERT_NE(failed.wParam, 0);
      EXPECT_EQ(failed.result.nCode, row.code);
      EXPECT_STREQ(failed.result.achReserved, row.text);
      ASSERT_FALSE(gate->AskedStarts().empty());
      firstId = idOfStart(gate->AskedStarts().front());
      ASSERT_FALSE(firstId.empty());
      EXPECT_EQ(Stream().GetRecordDownloadState(firstId.c_str()), row.endState);
    }
    std::string secondId;
    for (const RecordSegment& segment : segments)
      if (RecordId(segment) != firstId) secondId = RecordId(segment);
    const maintest::Seen finished = WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, finishes + 1, kDownloadWaitMs);
    ASSERT_NE(finished.wParam, 0) << "the waiting download ran";
    EXPECT_EQ(Stream().GetRecordDownloadState(secondId.c_str()), kRecordFinished);
    if (row.end == FirstEnd::kRecycled) {
      EXPECT_EQ(Stream().GetRecordDownloadState(firstId.c_str()), row.endState);
      EXPECT_EQ(DownloadAsks().size(), asks + 2) << "the recycled download is not asked for again";
      continue;
    }
    ASSERT_NE(WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, finishes + 2, kDownloadWaitMs).wParam, 0)
        << "the failed download was tried again once the channel was free";
    EXPECT_EQ(Stream().GetRecordDownloadState(firstId.c_str()), kRecordFinished);
    const std::vector<std::string> order = {firstId, secondId, firstId};
    std::vector<std::string> asked;
    for (int64_t start : gate->AskedStarts()) asked.push_back(idOfStart(start));
    EXPECT_EQ(asked, order) << "the failed download is tried again only after the next one of its channel";
  }
}

// A third record on the door camera's channel, so that a download waits
// behind the one the queue starts next.
class AvStreamQueuedDownloads : public AvStreamDownloads {
 protected:
  void EditWorld(cloudsim::World& world) override {
    AvStreamDownloads::EditWorld(world);
    for (cloudsim::Device& device : world.devices)
      if (device.autoId == kDoorDevice) device.records.push_back({1700002400, 1700002700});
  }
};

// When a download finishes, the queue starts the next one of its channel by
// itself; a refusal of that start's record node fails the download (the
// user told, the list showing it failed with its retry) and hands the
// channel on to the one behind it. The refused one is tried again once
// the channel is free, and nothing is asked for twice in between.
TEST_F(AvStreamQueuedDownloads, ARefusedStartOfTheQueueFailsItsDownloadAndHandsTheChannelOn) {
  const std::vector<RecordSegment> segments = Segments();
  ASSERT_EQ(segments.size(), 3u);
  const auto media = MadeMedia();
  ASSERT_FALSE(media->empty()) << "ffmpeg made no clip";
  // The first download is held until the refusal is set up, so that the
  // queue's own start is the one refused.
  const auto gate = std::make_shared<FirstAskGate>(true, true, media);
  RecordServer().server().SetMediaSource(gate->Source(gate));
  AddSegments(segments);
  const auto states = [&] {
    std::vector<int> all;
    for (const RecordSegment& segment : segments)
      all.push_back(Stream().GetRecordDownloadState(RecordId(segment).c_str()));
    return all;
  };
  const auto countOf = [](const std::vector<int>& all, int state) {
    return static_cast<size_t>(std::count(all.begin(), all.end(), state));
  };
  // Every task is listed once its record node is answered.
  ASSERT_TRUE(hubtest::PumpUntil([&] { return countOf(states(), kRecordNew) == 0 && !gate->AskedStarts().empty(); },
                                 kDownloadWaitMs));
  RefuseTheNextRecordNode();
  gate->Release();

  const maintest::Seen failed = WaitFor(WM_HUB_RECORD_DOWNLOAD_FAILED, 1, kDownloadWaitMs);
  ASSERT_NE(failed.wParam, 0);
  EXPECT_EQ(failed.result.nCode, 1);
  const std::vector<int> atRefusal = states();
  EXPECT_EQ(countOf(atRefusal, kRecordFinished), 1u);
  ASSERT_EQ(countOf(atRefusal, kRecordFailed), 1u) << "the refused download fails";
  std::string refusedId;
  for (size_t i = 0; i < segments.size(); ++i)
    if (atRefusal[i] == kRecordFailed) refusedId = RecordId(segments[i]);

  ASSERT_NE(WaitFor(WM_HUB_DOWNLOAD_RECORD_FIN_NTF, 3, kDownloadWaitMs).wParam, 0)
      << "the channel went on past the refused download, which was tried again at its end";
  EXPECT_EQ(countOf(states(), kRecordFinished), 3u);
  const std::vector<int64_t> asked = gate->AskedStarts();
  ASSERT_EQ(asked.size(), 3u) << "each record asked for once";
  EXPECT_EQ(IdOfStart(segments, asked.back()), refusedId) << "the refused download is tried again last";
  EXPECT_EQ(CountOf(WM_HUB_RECORD_DOWNLOAD_FAILED), 1u);
}

}  // namespace
}  // namespace avtest
