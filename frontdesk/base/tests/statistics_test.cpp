// Usage statistics on the fake business layer and the manual clock: the
// statistics thread's five-minute pass, the grouped list, the header, the
// encoded body, refused uploads, events that arrive during an upload and
// the queue bound.
#include <corekit/base64.h>
#include <corekit/url_code.h>
#include <vexor/testsupport/temp_dir.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "base/upload_statistics.h"
#include "testkit/fake_fixture.h"

namespace {

struct SentUpload {
  std::string address;
  std::string body;
  std::string header;
};

// Answers with `answer`; while `holdNext` is set the next send waits
// inside until Release (an upload in progress).
class RecordingSender : public IStatisticsSender {
 public:
  int Send(const std::string& address, const std::string& body, const std::string& header) override {
    std::unique_lock<std::mutex> lock(mutex_);
    sent.push_back({address, body, header});
    inside_ = true;
    changed_.notify_all();
    // While a send is held, the wait gives up mutex_, so Release and WaitInside can take it. With
    // holdNext false it returns without unlocking, so inside_ is set and cleared under one lock.
    changed_.wait(lock, [&] { return !holdNext; });
    inside_ = false;
    ++finished;
    return answer;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holdNext = false;
    changed_.notify_all();
  }
  bool WaitInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return inside_; });
  }
  std::vector<SentUpload> sent;
  int answer = 1;
  bool holdNext = false;
  // Atomic because the tests poll it without mutex_. It rises after the push into sent, so a count
  // of 1 means sent[0] is filled.
  std::atomic<int> finished{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inside_ = false;
};

// Undoes StatisticsBody in reverse order: the five characters of "data=" go first, then the URL
// encoding, then the Base64.
std::string DecodedList(const std::string& body) {
  EXPECT_EQ(body.rfind("data=", 0), 0u);
  const std::string base64 = lUrlCode::UrlDecode(body.substr(5));
  lBase64 codec;
  const char* text = codec.Base64Decode(base64.data(), static_cast<int>(base64.size()));
  return text ? text : "";
}

class FrontdeskStatisticsTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    iniPath_ = settings_.path() + "service.ini";
    std::ofstream(iniPath_) << "[service]\ntrack_base_url=http://127.0.0.1:9\n";
    const char* previous = std::getenv("VEXOR_SERVICE_INI");
    // Copied because the setenv below may invalidate the pointer from getenv; hadIni_ lets
    // TearDown tell an unset variable from an empty one.
    previousIni_ = previous ? previous : "";
    hadIni_ = previous != nullptr;
    setenv("VEXOR_SERVICE_INI", iniPath_.c_str(), 1);
    hub().login().userInfo.dwBAutoId = 77;
    hub().login().userInfo.dwUserId = 9001;
  }
  void TearDown() override {
    // The uploader a test registered was a local of its body and is already destroyed here;
    // clearing the pointer keeps later reports from reaching it.
    SetUploadStatistics(nullptr);
    if (hadIni_) setenv("VEXOR_SERVICE_INI", previousIni_.c_str(), 1);
    else unsetenv("VEXOR_SERVICE_INI");
    FrontdeskUiTest::TearDown();
  }
  int64_t NowSeconds() { return clock().WallTimeMs() / 1000; }

  vextest::TempDir settings_;
  std::string iniPath_;
  std::string previousIni_;
  bool hadIni_ = false;
  RecordingSender sender_;
};

TEST_F(FrontdeskStatisticsTest, AfterFiveMinutesOnePostCarriesTheEventsGroupedByNumber) {
  CUploadStatistics statistics(sender_);
  SetUploadStatistics(&statistics);
  const int64_t t1 = NowSeconds();
  ReportStatisticsEvent(6000018);
  clock().AdvanceMs(1000);
  ReportStatisticsEvent(6000028);
  clock().AdvanceMs(1000);
  ReportStatisticsEvent(6000018);
  // 1000 + 1000 + (kWaitPeriodMs - 2001) stops one millisecond short of the period, so the final
  // AdvanceMs(1) must trigger the pass.
  clock().AdvanceMs(apThread::kWaitPeriodMs - 2001);
  EXPECT_FALSE(vextest::WaitUntil([&] { return sender_.finished > 0; }, 100));
  clock().AdvanceMs(1);
  ASSERT_TRUE(vextest::WaitUntil([&] { return sender_.finished == 1; }));
  ASSERT_TRUE(statistics.Stop());
  ASSERT_EQ(sender_.sent.size(), 1u);
  const SentUpload& upload = sender_.sent[0];
  EXPECT_EQ(upload.address, "http://127.0.0.1:9/business/track/c3");
  EXPECT_EQ(upload.header, "U-Agent:hd|pc|4.9.1|77|9001");
  // Grouping beats time order: both 6000018 records (t1 and t1 + 2) come before 6000028 (t1 + 1),
  // because 6000018 was reported first. The clock moves in whole seconds, so the differences are
  // exact whatever millisecond t1 began at.
  const std::string expected = "[{\"event\":6000018,\"properties\":{\"time\":" + std::to_string(t1) +
                               "}},{\"event\":6000018,\"properties\":{\"time\":" + std::to_string(t1 + 2) +
                               "}},{\"event\":6000028,\"properties\":{\"time\":" + std::to_string(t1 + 1) + "}}]";
  EXPECT_EQ(DecodedList(upload.body), expected);
  // The search starts at 5 to skip the legitimate '=' of "data=".
  EXPECT_EQ(upload.body.find_first_of("+/=", 5), std::string::npos) << "the Base64 text is form-encoded";
  EXPECT_EQ(statistics.QueuedCount(), 0u);
}

TEST_F(FrontdeskStatisticsTest, NothingRecordedMeansNothingSent) {
  CUploadStatistics statistics(sender_);
  // A pass without events ends at Upload's empty-batch check, before Send, so finished stays 0
  // over two periods.
  EXPECT_TRUE(clock().StaysQuietFor(apThread::kWaitPeriodMs * 2, [&] { return sender_.finished > 0; },
                                    apThread::kWaitPeriodMs));
  EXPECT_TRUE(sender_.sent.empty());
}

TEST_F(FrontdeskStatisticsTest, ARefusedUploadKeepsEverythingForTheNext) {
  CUploadStatistics statistics(sender_, false);
  SetUploadStatistics(&statistics);
  ReportStatisticsEvent(1000001);
  sender_.answer = 0;
  EXPECT_FALSE(statistics.Upload());
  EXPECT_EQ(statistics.QueuedCount(), 1u);
  ReportStatisticsEvent(6000005);
  sender_.answer = 1;
  EXPECT_TRUE(statistics.Upload());
  // The sender records a call before it answers, so the refused upload is sent[0] and the retry
  // with both events is sent[1].
  ASSERT_EQ(sender_.sent.size(), 2u);
  EXPECT_NE(DecodedList(sender_.sent[1].body).find("1000001"), std::string::npos);
  EXPECT_NE(DecodedList(sender_.sent[1].body).find("6000005"), std::string::npos);
  EXPECT_EQ(statistics.QueuedCount(), 0u);
  EXPECT_FALSE(statistics.Upload()) << "an empty queue sends nothing";
  EXPECT_EQ(sender_.sent.size(), 2u);
}

TEST_F(FrontdeskStatisticsTest, AnEventRecordedDuringAnUploadWaitsNeitherForItNorIsLost) {
  CUploadStatistics statistics(sender_, false);
  SetUploadStatistics(&statistics);
  ReportStatisticsEvent(6000012);
  sender_.holdNext = true;
  std::thread upload([&] { statistics.Upload(); });
  ASSERT_TRUE(sender_.WaitInside());
  ReportStatisticsEvent(6000012);  // returns while the upload is held
  ReportStatisticsEvent(6000013);
  // The record being sent still counts, since Upload works on a copy: 1 + 2 = 3, then 2 after the
  // release. Repeating 6000012 checks that removal takes one record from the front of that group
  // and not the whole group.
  EXPECT_EQ(statistics.QueuedCount(), 3u);
  sender_.Release();
  upload.join();
  EXPECT_EQ(statistics.QueuedCount(), 2u) << "only the sent record went";
  EXPECT_TRUE(statistics.Upload());
  const std::string second = DecodedList(sender_.sent[1].body);
  EXPECT_NE(second.find("6000012"), std::string::npos);
  EXPECT_NE(second.find("6000013"), std::string::npos);
}

TEST_F(FrontdeskStatisticsTest, AFullQueueDropsTheOldestAndCountsThem) {
  CUploadStatistics statistics(sender_, false);
  SetUploadStatistics(&statistics);
  ReportStatisticsEvent(1);
  clock().AdvanceMs(1000);
  // With event 1 already queued, the last of these pushes makes kMaxQueuedEvents + 1 records and
  // forces exactly one drop. The clock step before the loop gives event 1 the smallest time.
  for (size_t i = 0; i < CUploadStatistics::kMaxQueuedEvents; ++i) ReportStatisticsEvent(2);
  EXPECT_EQ(statistics.QueuedCount(), CUploadStatistics::kMaxQueuedEvents);
  EXPECT_EQ(statistics.DroppedCount(), 1u);
  EXPECT_TRUE(statistics.Upload());
  // The trailing comma in the pattern keeps a longer number that starts with 1 from matching.
  EXPECT_EQ(DecodedList(sender_.sent[0].body).find("\"event\":1,"), std::string::npos) << "the oldest went";
}

}  // namespace
