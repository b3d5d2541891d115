#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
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
  void onEncodedImage(QZMediaSample* sample) override {
    std::unique_lock<std::mutex> lock(mutex_);
    packets_.emplace_back(reinterpret_cast<const char*>(sample->data), sample->size);
    timestamps_.push_back(sample->timestamp);
    keys_.push_back((sample->flags & SAMPLE_FLAG_KEY_FRAME) != 0);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
  }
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
    settings_->gop_size = 12;
    settings_->framerate = AVRational{15, 1};
  }
  void TearDown() override { avcodec_free_context(&settings_); }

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
  EXPECT_TRUE(wrap.InitEncoder(nullptr, 0));
  for (int i = 0; i < 20; ++i) Add(&wrap, i);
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

TEST_F(EncoderWrapTest, AtAHundredPendingPicturesItTakesNoMoreAndEndsOnceDrained) {
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  callback_.Hold();
  Add(&wrap, 0);
  // The thread now waits in the callback with the first frame.
  ASSERT_TRUE(vextest::WaitUntil([this] { return callback_.Count() == 1; }));
  for (int i = 1; i <= 120; ++i) {
    EXPECT_EQ(wrap.Accepting(), i <= 100) << i;
    Add(&wrap, i);
  }
  EXPECT_FALSE(wrap.Accepting());
  callback_.Release();
  ASSERT_TRUE(vextest::WaitUntil([&wrap] { return !wrap.isRunning(); }));
  EXPECT_EQ(callback_.Count(), 101u);
  EXPECT_EQ(callback_.Timestamps().back(), 100u * 66);
}

TEST_F(EncoderWrapTest, IgnoresPicturesBeforeItOpensAndPicturesWithoutPlanes) {
  CVideoEncoderWrap wrap;
  wrap.SetCallback(&callback_);
  Add(&wrap, 0);
  settings_->width = 0;
  EXPECT_FALSE(wrap.InitEncoder(settings_, 0));
  EXPECT_FALSE(wrap.Accepting());
  Add(&wrap, 1);
  settings_->width = kWidth;
  ASSERT_TRUE(wrap.InitEncoder(settings_, 0));
  EncoderPicture empty{{nullptr, nullptr, nullptr}, {kWidth, kWidth / 2, kWidth / 2}, {0, 0}, 5};
  wrap.addVideoBuffer(&empty);
  wrap.addVideoBuffer(nullptr);
  Add(&wrap, 2);
  ASSERT_TRUE(vextest::WaitUntil([this] { return callback_.Count() >= 1; }));
  EXPECT_EQ(callback_.Timestamps(), std::vector<uint32_t>{2 * 66});
}

}  // namespace
