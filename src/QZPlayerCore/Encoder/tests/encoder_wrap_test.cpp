/*
 * Runs the encoder wrapper with small generated pictures and checks what reaches its callback:
 * order, timestamps, key frames and completeness. The callback is called on the wrapper's thread
 * and read from the test's thread, so its mutex guards all it has gathered. Holding it stops the
 * wrapper's thread, which lets the queue fill up in a controlled way. Picture i carries the
 * timestamp i * 66, by which the tests tell pictures apart. Each wrapper is local to its test and
 * so is gone before the callback and the settings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "encoder/CVideoEncoderWrap.h"
#include "media_check.h"
#include "vexor/testsupport/temp_dir.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Keeps every encoded frame; can hold the wrapper's thread in the callback
// until released, so the test decides when pictures pile up.
class CollectingCallback final : public IEncoderImageCallback {
 public:
  // The bytes are copied, as the sample lasts only for the call. The frame is recorded before the
  // wait, so Count() includes the one on which the thread is held.
  void onEncodedImage(QZMediaSample* sample) override {
    std::unique_lock<std::mutex> lock(mutex_);
    packets_.emplace_back(reinterpret_cast<const char*>(sample->data), sample->size);
    timestamps_.push_back(sample->timestamp);
    keys_.push_back((sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0);
    changed_.notify_all();
    // Waiting gives up the mutex, so the test can still count frames and call Release().
    changed_.wait(lock, [this] { return !holding_; });
  }
  // Takes effect at the next frame delivered; until then the wrapper's thread runs on.
  void Hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(mutex_);
    return packets_.size();
  }
  std::vector<std::string> Packets() {
    std::lock_guard<std::mutex> guard(mutex_);
    return packets_;
  }
  std::vector<uint32_t> Timestamps() {
    std::lock_guard<std::mutex> guard(mutex_);
    return timestamps_;
  }
  std::vector<bool> Keys() {
    std::lock_guard<std::mutex> guard(mutex_);
    return keys_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  std::vector<std::string> packets_;
  std::vector<uint32_t> timestamps_;
  std::vector<bool> keys_;
};

class EncoderWrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = avcodec_alloc_context3(nullptr);
    settings_->width = kWidth;
    settings_->height = kHeight;
    // A key frame is expected every 12 pictures, which is why the tests look at pictures 0 and 12.
    settings_->gop_size = 12;
    settings_->framerate = AVRational{15, 1};
  }
  void TearDown() override { avcodec_free_context(&settings_); }

  // The picture is destroyed on return, so the encoded result is right only if the wrapper made
  // its own copy.
  static void Add(CVideoEncoderWrap* wrap, int index) {
    const YuvPicture picture = GradientPicture(kWidth, kHeight, index);
    EncoderPicture handed{{picture.planes[0].data(), picture.planes[1].data(), picture.planes[2].data()},
                          {picture.lineSizes[0], picture.lineSizes[1], picture.lineSizes[2]},
                          {0, 0},
                          int64_t{index} * 66};
    wrap->addVideoBuffer(&handed);
  }

  AVCodecContext* settings_ = nullptr;
  CollectingCallback callback_;
};

TEST_F(EncoderWrapTest, EncodesThePicturesInOrderOnItsThread) {
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  // The encoder exists already, so the null settings are not looked at.
  EXPECT_TRUE(wrap.InitEncoder(nullptr, 0));
  for (int i = 0; i < 20; ++i) Add(&wrap, i);
  // All 20 must arrive without FinishQueued, so this also shows that the encoder does not hold
  // frames back for later input.
  ASSERT_TRUE(vextest::WaitUntil([this] { return callback_.Count() >= 20; }));

  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 20; ++i) expected.push_back(i * 66);
  EXPECT_EQ(callback_.Timestamps(), expected);
  const std::vector<bool> keys = callback_.Keys();
  EXPECT_TRUE(keys[0]);
  EXPECT_TRUE(keys[12]);
  const std::vector<DecodedPicture> decoded = DecodeH264(callback_.Packets());
  ASSERT_EQ(decoded.size(), 20u);
  EXPECT_EQ(decoded[19].width, kWidth);
  EXPECT_EQ(decoded[19].height, kHeight);
}

// The encoder held back (its thread waits in the callback, as a starved
// one would): a caller that meets 100 queued pictures waits for room
// instead of the recording losing pictures, and every picture comes out.
TEST_F(EncoderWrapTest, AHundredPendingPicturesHoldTheCallerBackAndNoPictureIsLost) {
  constexpr int kPictures = 150;
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  callback_.Hold();
  std::atomic<int> offered{0};
  std::thread feeder([&] {
    for (int i = 0; i < kPictures; ++i) {
      // Set before the call, because Add can block: the value 101 means that the 101st picture is
      // being handed over.
      offered = i + 1;
      Add(&wrap, i);
    }
  });
  // The thread waits in the callback with the first frame while the
  // feeder fills the queue and comes to the picture that meets it full.
  ASSERT_TRUE(vextest::WaitUntil([&] {
    return callback_.Count() == 1 && offered.load() > static_cast<int>(CVideoEncoderWrap::kMaxPendingPictures);
  }));
  // A full queue delays callers but does not close the wrapper to pictures.
  EXPECT_TRUE(wrap.Accepting());
  callback_.Release();
  feeder.join();
  // Called after the feeder has ended, since pictures offered during the finish would be refused.
  // It returns once the queue is encoded, so the count needs no further wait.
  wrap.FinishQueued();
  ASSERT_EQ(callback_.Count(), static_cast<size_t>(kPictures));
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < kPictures; ++i) expected.push_back(i * 66);
  EXPECT_EQ(callback_.Timestamps(), expected);
  EXPECT_EQ(DecodeH264(callback_.Packets()).size(), static_cast<size_t>(kPictures));
}

// A caller waiting for room is let go once the recording finishes.
TEST_F(EncoderWrapTest, FinishingLetsAWaitingCallerGo) {
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  callback_.Hold();
  std::atomic<int> returned{0};
  std::thread feeder([&] {
    for (int i = 0; i < 200; ++i) {
      Add(&wrap, i);
      returned = i + 1;
    }
  });
  ASSERT_TRUE(vextest::WaitUntil([&] { return returned.load() >= static_cast<int>(CVideoEncoderWrap::kMaxPendingPictures); }));
  // FinishQueued waits for the wrapper's thread, which is held in the callback; called on this
  // thread it would never reach the Release() below.
  std::thread finisher([&] { wrap.FinishQueued(); });
  // Joined before Release(), which proves that the feeder gets free through the finish and not
  // because the encoder made room.
  feeder.join();
  EXPECT_FALSE(wrap.Accepting());
  callback_.Release();
  finisher.join();
  EXPECT_LT(callback_.Count(), 200u) << "nothing taken once finishing";
}

TEST_F(EncoderWrapTest, IgnoresPicturesBeforeItOpensAndPicturesWithoutPlanes) {
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  Add(&wrap, 0);
  // An impossible width makes the first opening fail; the same wrapper must still open once it is
  // restored.
  settings_->width = 0;
  EXPECT_FALSE(wrap.InitEncoder(settings_, 0));
  EXPECT_FALSE(wrap.Accepting());
  Add(&wrap, 1);
  settings_->width = kWidth;
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  // The line sizes are valid, so only the missing planes can be the reason for refusing it.
  EncoderPicture empty{{nullptr, nullptr, nullptr}, {kWidth, kWidth / 2, kWidth / 2}, {0, 0}, 5};
  wrap.addVideoBuffer(&empty);
  wrap.addVideoBuffer(nullptr);
  Add(&wrap, 2);
  ASSERT_TRUE(vextest::WaitUntil([this] { return callback_.Count() >= 1; }));
  // Pictures leave in the order they were queued, so one wrongly accepted earlier would stand
  // ahead of 132.
  EXPECT_EQ(callback_.Timestamps(), std::vector<uint32_t>{2 * 66});
}

}  // namespace
