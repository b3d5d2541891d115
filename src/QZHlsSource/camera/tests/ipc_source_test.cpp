/*
 * Runs the whole camera source against a simulated camera and checks the samples, record ranges
 * and status texts that reach its user. The fixture holds the camera settings, so a test changes
 * config before StartCamera, which starts the camera, opens the source on its address and runs it.
 * Samples are fetched by polling, while statuses and ranges arrive through the recording callback.
 * Faults are set in the same config, and the tests separate those that end the stream with one
 * status from those that cost a picture.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "CQZIpcSource.h"
#include "cloudsim/direct_camera.h"
#include "media_files.h"
#include "vexor/base/clock.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace camtest {
namespace {

using VEX_Common_HLS::CQZIpcSource;

// Collects what the source reports. The lock is needed because callbacks can arrive while the test
// thread is reading; the getters return copies, so the caller never holds a reference into a
// changing vector.
class RecordingCallback : public IQZMediaSourceCallback {
 public:
  void OnReserved1(void*, void*) override {}
  void OnReserved2(void*, void*) override {}
  void OnSourceStatus(void* user, int32_t kind, const char* text) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Open passes the callback object as the user pointer as well, so each status must bring the
    // same address back.
    EXPECT_EQ(user, this);
    EXPECT_EQ(kind, VMS_STATUS_FATAL);
    statuses.push_back(text);
  }
  void OnReportData(void*, void*) override { ADD_FAILURE() << "no reports expected"; }
  void OnRecordRanges(void*, int32_t count, const int32_t* ranges) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Each range is a start and an end, so a count of 3 copies six values.
    ranges_.assign(ranges, ranges + 2 * count);
  }
  std::vector<std::string> Statuses() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses;
  }
  std::vector<int32_t> Ranges() {
    std::lock_guard<std::mutex> lock(mutex);
    return ranges_;
  }

  std::mutex mutex;
  std::vector<std::string> statuses;
  std::vector<int32_t> ranges_;
};

class QZCameraSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests may rely on the generated
    // pictures being there.
    if (GeneratedCameraMedia().pictures.empty()) GTEST_SKIP() << "ffmpeg could not make the test video";
    config.login = "admin-Secret9";
  }

  void Open(const std::string& location) {
    source = std::make_unique<CQZIpcSource>();
    MediaSourceOpenParam param{MEDIA_SOURCE_TYPE_IPC, location.c_str(), &callback, &callback};
    // The result is stored instead of asserted, because the tests with a bad location expect a
    // failure here.
    openResult = source->setOpenParam(&param);
  }

  // A failed ASSERT leaves only this helper and not the calling test, which then goes on to its
  // own checks.
  void StartCamera(cloudsim::CameraMedia media) {
    camera = std::make_unique<cloudsim::DirectCamera>(config, std::move(media));
    ASSERT_TRUE(camera->Start());
    // The location has four fields separated by colons, with the host first, the login text third
    // and a number last.
    Open(camera->host() + ":x:" + config.login + ":0");
    ASSERT_EQ(openResult, 0);
    source->run();
  }

  // Returns the first status, or an empty string when none arrives in time, so a missing report
  // shows up as a text mismatch.
  std::string WaitStatus(int timeoutMs = 5000) {
    vextest::WaitUntil([&] { return !callback.Statuses().empty(); }, timeoutMs);
    auto statuses = callback.Statuses();
    return statuses.empty() ? std::string() : statuses.front();
  }

  cloudsim::DirectCameraConfig config;
  RecordingCallback callback;
  std::unique_ptr<cloudsim::DirectCamera> camera;
  // Declared after the callback and the camera, so it is destroyed before them and cannot outlive
  // the objects it works with.
  std::unique_ptr<CQZIpcSource> source;
  int32_t openResult = -1;
};

TEST_F(QZCameraSourceTest, LivePicturesBecomeSamplesFromTheFirstKeyPicture) {
  cloudsim::CameraMedia media = GeneratedCameraMedia();
  // Start on a non-key picture: it and its audio must be dropped.
  std::rotate(media.pictures.begin(), media.pictures.begin() + 20, media.pictures.end());
  StartCamera(media);
  QZMediaSample sample{};
  ASSERT_TRUE(vextest::WaitUntil([&] { return source->getSample(2, &sample) == 0; }));
  // The first sample of the track carries the track description, not a picture; pictures start
  // with the next one.
  EXPECT_EQ(sample.flags, SAMPLE_FLAG_MEDIA_HEADER);
  ASSERT_NE(sample.trackInfo, nullptr);
  EXPECT_EQ(sample.trackInfo->trackType, 2u);
  EXPECT_EQ(sample.trackInfo->codecType, QZ_VIDEO_CODEC_H264);
  ASSERT_TRUE(vextest::WaitUntil([&] { return source->getSample(2, &sample) == 0; }));
  EXPECT_EQ(sample.flags, SAMPLE_FLAG_KEY_FRAME);
  // Time and sequence start at the first key picture, so the dropped pictures before it leave no
  // gap.
  EXPECT_EQ(sample.timestamp, 0u);
  EXPECT_EQ(sample.avSeq, 1u);
  // The clip was rotated by 20, so index 5 is picture 25 of the original order, and indexes 0 to 4
  // are the ones dropped.
  const cloudsim::CameraPicture& key = media.pictures[5];  // picture 25 of the clip
  ASSERT_TRUE(key.key);
  ASSERT_EQ(sample.size, key.bytes.size());
  EXPECT_TRUE(std::equal(key.bytes.begin(), key.bytes.end(), sample.data));
  uint32_t last = 0;
  for (uint32_t n = 2; n <= 6; ++n) {
    ASSERT_TRUE(vextest::WaitUntil([&] { return source->getSample(2, &sample) == 0; }));
    EXPECT_EQ(sample.avSeq, n);
    EXPECT_EQ(sample.flags, 0u);
    // The key picture at index 5 has sequence 1, so sequence n belongs to index 4 + n: n = 2 is
    // index 6.
    EXPECT_EQ(sample.size, media.pictures[4 + n].bytes.size());
    EXPECT_GE(sample.timestamp, last);
    last = sample.timestamp;
  }
  // Five intervals of 40 ms come to about 200, so a limit of 100 leaves room for uneven timing.
  EXPECT_GT(last, 100u);  // paced in real time, 40 ms apart
  int32_t audio = 0;
  ASSERT_EQ(source->getTrackInfo(1, &audio), 0);
  // 5 pictures were dropped before the key one, and their audio with them.
  EXPECT_LE(audio, static_cast<int32_t>(camera->PicturesSent()) - 5 + 1);
  EXPECT_GT(audio, 0);
  source->stopSource();
  // A requested stop is not a failure and must not produce a status.
  EXPECT_TRUE(callback.Statuses().empty());
}

TEST_F(QZCameraSourceTest, RecordListAnswersATimeRange) {
  config.records = {{100, 200}, {300, 400}, {500, 600}};
  // Three records at two per frame need two frames, so the ranges are complete only after the
  // source has joined them.
  config.recordsPerFrame = 2;
  StartCamera(GeneratedCameraMedia());
  // The parameter takes the end before the start, while the request carries the start at offset 8
  // and the end at offset 16.
  const int32_t range[2] = {9000, 1000};  // end, start
  EXPECT_EQ(source->setParam(VMS_PID_TIME_RANGE, range), 0);
  EXPECT_EQ(source->setParam(VMS_PID_TIME_RANGE, nullptr), static_cast<int32_t>(0x80000004));
  ASSERT_TRUE(vextest::WaitUntil([&] { return !callback.Ranges().empty(); }));
  EXPECT_EQ(callback.Ranges(), (std::vector<int32_t>{100, 200, 300, 400, 500, 600}));
  auto requests = camera->Requests();
  auto query = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.msgClass == 0x35; });
  ASSERT_NE(query, requests.end());
  // Only the low bytes are compared: 1000 is 0x3E8 and 9000 is 0x2328, which is enough to notice
  // swapped fields.
  EXPECT_EQ(query->payload[8], 0xE8);  // start 1000
  EXPECT_EQ(query->payload[16], 0x28);  // end 9000
}

struct FailureCase {
  const char* name;
  uint8_t refusedResult;
  bool wrongLogin;
  cloudsim::CameraFault fault;
  const char* text;
};

class QZCameraSourceFailureTest : public QZCameraSourceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(QZCameraSourceFailureTest, IsReportedOnceWithItsText) {
  config.refusedResult = GetParam().refusedResult;
  config.fault = GetParam().fault;
  config.faultAtPicture = 3;
  camera = std::make_unique<cloudsim::DirectCamera>(config, GeneratedCameraMedia());
  ASSERT_TRUE(camera->Start());
  Open(camera->host() + "::x:" + (GetParam().wrongLogin ? "admin-wrong" : config.login) + ":0");
  source->run();
  EXPECT_EQ(WaitStatus(), GetParam().text);
  // Stopping before the count is taken means that a second report made during shutdown would be
  // noticed too.
  source->stopSource();
  EXPECT_EQ(callback.Statuses().size(), 1u);
}

// The three refusals use a wrong login and differ in the camera's result: 0 and 2 have their own
// texts, and 9 is printed as a number. A connection closed during the stream is reported with the
// same text as a wrong password.
INSTANTIATE_TEST_SUITE_P(
    Texts, QZCameraSourceFailureTest,
    ::testing::Values(
        FailureCase{"WrongPassword", 0, true, cloudsim::CameraFault::kNone, "login failed [pwd err]\n"},
        FailureCase{"TooManyUsers", 2, true, cloudsim::CameraFault::kNone, "login failed [user too much]\n"},
        FailureCase{"OtherRefusal", 9, true, cloudsim::CameraFault::kNone, "connect failed [9]\n"},
        FailureCase{"ClosedMidStream", 0, false, cloudsim::CameraFault::kCloseMidStream,
                    "login failed [pwd err]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QZCameraSourceTest, TooFewLocationFieldsFailBothAttempts) {
  // The doubled colon leaves only three non-empty fields, one short of the four a location needs.
  Open("127.0.0.1::user:pw");
  EXPECT_EQ(openResult, static_cast<int32_t>(0x80000004));
  source->run();
  // Running after the failed open reports a code of its own: -2147483642 is 0x80000006, not the
  // 0x80000004 returned by the open.
  EXPECT_EQ(WaitStatus(), "connect failed [-2147483642]\n");
}

TEST_F(QZCameraSourceTest, NoCameraListeningIsAConnectFailure) {
  Open("127.255.0.253:x:user:0");
  source->run();
  // The number is 0x80000001 printed as a signed value, which tells this failure apart from a bad
  // location.
  EXPECT_EQ(WaitStatus(), "connect failed [-2147483647]\n");
}

TEST_F(QZCameraSourceTest, FaultyFramesCostOnlyTheirPicture) {
  for (auto fault : {cloudsim::CameraFault::kGarbageBeforeMark, cloudsim::CameraFault::kWrongEndMark,
                     cloudsim::CameraFault::kOverLongLength, cloudsim::CameraFault::kTooShortLength,
                     cloudsim::CameraFault::kEndlessPicture}) {
    config.fault = fault;
    config.faultAtPicture = 2;
    StartCamera(GeneratedCameraMedia());
    int32_t count = 0;
    // Eight counted pictures lie well past the fault at picture 2, so reaching them shows that the
    // stream went on after the damaged one.
    EXPECT_TRUE(vextest::WaitUntil([&] { return source->getTrackInfo(2, &count) == 0 && count >= 8; }))
        << static_cast<int>(fault);
    source->stopSource();
    EXPECT_TRUE(callback.Statuses().empty());
    // Each pass gets a new source and camera, the source going first. The callback is shared, so a
    // status from any pass would also fail the later ones.
    source.reset();
    camera.reset();
  }
}

TEST_F(QZCameraSourceTest, ASilentCameraIsReportedAfterFiveSeconds) {
  // With a manual clock the five seconds can be skipped instead of waited for.
  vextest::ScopedManualClock clock;
  clock->SetAutoAdvance(true);
  config.fault = cloudsim::CameraFault::kSilence;
  config.faultAtPicture = 3;
  StartCamera(GeneratedCameraMedia());
  ASSERT_TRUE(vextest::WaitUntil([&] { return camera->PicturesSent() >= 3; }));
  // This is a real pause that gives the source time to report too early; the next check must still
  // find nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(callback.Statuses().empty());
  // One millisecond past five seconds is enough to cross the limit.
  clock->AdvanceMs(5001);
  EXPECT_EQ(WaitStatus(), "read_packet failed [timeout]\n");
  // The clock is local to this test while the source belongs to the fixture, so the source is
  // ended here while the manual clock is still in place.
  source.reset();
}

}  // namespace
}  // namespace camtest
