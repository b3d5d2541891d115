/*
 * Checks the AAC encoder through its interface: how many frames come out for the bytes that go in,
 * what the stream decodes to, and which calls are refused. The fixture feeds a mono 16-bit tone in
 * chunks of chosen length; fed_ is the position in the tone and stream_ gathers the output for
 * decoding. The tests without the fixture cover failed opens and the rules for creating, closing,
 * reopening and destroying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CAACEncoder.h"
#include "encoder/IAudioEncoder.h"
#include "media_check.h"

namespace {

constexpr uint32_t kRate = 8000;
constexpr uint32_t kFrameBytes = 2048;  // 1024 mono samples

class AacEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateAACEncoder(&encoder_, kRate, 0, 1, 16)); }
  void TearDown() override { DestroyEncoder(&encoder_); }

  // Feeds the next `length` bytes of the tone; the frames that came out.
  int32_t Feed(uint32_t length) {
    // Both start at -1 so that a call which leaves them unset cannot pass for one that gave no
    // frames.
    int32_t frames = -1;
    int32_t bytes = -1;
    EXPECT_TRUE(encoder_->Process(tone_.data() + fed_, length, out_.data(), &frames, &bytes));
    fed_ += length;
    stream_.insert(stream_.end(), out_.begin(), out_.begin() + bytes);
    return frames;
  }

  // A null input of length 0 ends the stream: the partial frame and the frames held back come out,
  // and later calls to Process are refused.
  int32_t End() {
    int32_t frames = -1;
    int32_t bytes = -1;
    EXPECT_TRUE(encoder_->Process(nullptr, 0, out_.data(), &frames, &bytes));
    stream_.insert(stream_.end(), out_.begin(), out_.begin() + bytes);
    return frames;
  }

  IAudioEncoder* encoder_ = nullptr;
  std::vector<uint8_t> tone_ = ToneBytes(kRate, 1, 16 * 1024, 440);
  // Room for 16 frames of 8191 bytes, the largest value of the 13-bit ADTS frame length.
  std::vector<uint8_t> out_ = std::vector<uint8_t>(16 * 8191);
  std::vector<uint8_t> stream_;
  size_t fed_ = 0;
};

TEST_F(AacEncoderTest, FramesInFramesOutAndThePrimingFrame) {
  EXPECT_EQ(encoder_->InputSamples(), 1024u);
  EXPECT_EQ(encoder_->PrimingSamples(), 1024u);
  const struct {
    uint32_t bytes;
    int32_t framesOut;
  } rows[] = {
      {1000, 0},              // less than a frame: kept
      {1500, 0},              // one frame in, 452 bytes kept; the encoder holds it back
      {kFrameBytes - 452, 1}, // the second frame in lets the priming frame out
      {kFrameBytes, 1},
      {8 * kFrameBytes, 8},
      {1000, 0},              // a partial frame for the end
  };
  int32_t framesOut = 0;
  for (const auto& row : rows) {
    const int32_t frames = Feed(row.bytes);
    EXPECT_EQ(frames, row.framesOut) << "after " << fed_ << " bytes";
    framesOut += frames;
  }
  // The rows have given 10 frames by now, so the end has to add 3.
  framesOut += End();
  // 11 whole frames and the partial one, behind the priming frame.
  EXPECT_EQ(framesOut, 13);

  int decodedFrames = 0;
  int rate = 0;
  int channels = 0;
  const std::vector<float> decoded = DecodeAdts(stream_, &decodedFrames, &rate, &channels);
  EXPECT_EQ(decodedFrames, framesOut);
  EXPECT_EQ(rate, static_cast<int>(kRate));
  EXPECT_EQ(channels, 1);
  ASSERT_EQ(decoded.size(), size_t(framesOut) * 1024);

  // The priming frame is silence; the tone follows it sample for sample.
  double primingPeak = 0;
  // The decoder gives floats around -1 to 1; the factor 32768 brings them back to the 16-bit scale
  // of the input.
  for (uint32_t i = 0; i < encoder_->PrimingSamples(); ++i) primingPeak = std::max(primingPeak, std::fabs(decoded[i] * 32768.0));
  EXPECT_LT(primingPeak, 200.0);
  // 23528 bytes were fed, which is 11764 samples. The 12288 decoded samples behind the priming
  // frame include 524 of padding, which are not compared.
  const size_t samplesIn = fed_ / 2;
  double error = 0;
  for (size_t i = 0; i < samplesIn; ++i) {
    // The low byte comes first, and the cast restores the sign: bytes 0xFF 0xFF make 65535, which
    // becomes -1.
    const auto sample = static_cast<int16_t>(tone_[2 * i] | tone_[2 * i + 1] << 8);
    const double difference = decoded[encoder_->PrimingSamples() + i] * 32768.0 - sample;
    error += difference * difference;
  }
  // AAC is lossy, so the root mean square error is bounded instead of asking for equal samples;
  // 300 is 2.5 percent of the amplitude.
  EXPECT_LT(std::sqrt(error / samplesIn), 300.0) << "the tone's amplitude is 12000";
}

TEST_F(AacEncoderTest, RefusesInputItCannotTakeAndNothingAfterTheEnd) {
  int32_t frames = 0;
  int32_t bytes = 0;
  const std::vector<uint8_t> tooLong(IAudioEncoder::kMaxProcessInputBytes + 1);
  EXPECT_FALSE(encoder_->Process(tooLong.data(), static_cast<uint32_t>(tooLong.size()), out_.data(), &frames, &bytes));
  // A null pointer is accepted only together with length 0, where it means the end.
  EXPECT_FALSE(encoder_->Process(nullptr, 4, out_.data(), &frames, &bytes));
  // Nothing of the refused chunks was kept: the longest chunk goes in whole.
  EXPECT_EQ(Feed(IAudioEncoder::kMaxProcessInputBytes), 7);
  EXPECT_EQ(Feed(kFrameBytes - 1), 0);
  EXPECT_EQ(Feed(IAudioEncoder::kMaxProcessInputBytes), 8);
  // The frame held back, the partial frame of 2047 bytes, the encoder's tail.
  EXPECT_EQ(End(), 3);
  EXPECT_FALSE(encoder_->Process(tone_.data(), kFrameBytes, out_.data(), &frames, &bytes));
  EXPECT_FALSE(encoder_->Process(nullptr, 0, out_.data(), &frames, &bytes));
  EXPECT_TRUE(encoder_->Finish());
}

TEST(AacEncoderOpenTest, AFailedOpenFailsEveryCall) {
  const struct {
    int32_t rate;
    int32_t channels;
  } refused[] = {{7000, 1}, {0, 1}, {8000, 0}, {8000, 9}, {-44100, 2}};
  const std::vector<uint8_t> pcm(kFrameBytes * 2);
  std::vector<uint8_t> out(4 * 8191);
  for (const auto& row : refused) {
    IAudioEncoder* encoder = nullptr;
    EXPECT_FALSE(CreateAACEncoder(&encoder, row.rate, 0, row.channels, 16)) << row.rate << "/" << row.channels;
    EXPECT_EQ(encoder, nullptr);
    // Built directly, because the factory deletes an encoder that failed to open and leaves
    // nothing to call.
    CAACEncoder failed(row.rate, row.channels);
    for (int call = 0; call < 3; ++call) {
      int32_t frames = 0;
      int32_t bytes = 0;
      EXPECT_FALSE(failed.Process(pcm.data(), static_cast<uint32_t>(pcm.size()), out.data(), &frames, &bytes));
      EXPECT_FALSE(failed.Process(nullptr, 0, out.data(), &frames, &bytes));
    }
  }
}

TEST(AacEncoderOpenTest, CreationAndDestructionRules) {
  IAudioEncoder* encoder = nullptr;
  ASSERT_TRUE(CreateAACEncoder(&encoder, 44100, 0, 2, 16));
  // The count covers both channels: 2 times 1024.
  EXPECT_EQ(encoder->InputSamples(), 2048u);
  EXPECT_FALSE(encoder->Open(44100, 0, 2, 16));
  // The slot is still occupied, so creation refuses it and the first encoder is not lost.
  EXPECT_FALSE(CreateAACEncoder(&encoder, 44100, 0, 2, 16));
  EXPECT_TRUE(encoder->Close());
  int32_t frames = 0;
  int32_t bytes = 0;
  std::vector<uint8_t> out(8191);
  const std::vector<uint8_t> pcm(4096);
  EXPECT_FALSE(encoder->Process(pcm.data(), 4096, out.data(), &frames, &bytes));
  // A closed encoder can be opened again, here with another rate and channel count.
  EXPECT_TRUE(encoder->Open(16000, 0, 1, 16));
  EXPECT_TRUE(encoder->Process(pcm.data(), 4096, out.data(), &frames, &bytes));
  EXPECT_TRUE(DestroyEncoder(&encoder));
  EXPECT_EQ(encoder, nullptr);
  EXPECT_FALSE(DestroyEncoder(&encoder));
}

}  // namespace
