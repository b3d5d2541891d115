/*
 * Runs generated 16-bit stereo audio through the speed and pitch wrapper and measures what comes
 * out. Input goes in chunk by chunk, and since the wrapper holds audio back, the length tests look
 * at sums over many calls and not at single ones. Other tests check that clearing drops held
 * audio, that loud input reaches the limits of the range, and that bad arguments yield no bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "playercore/CSoundTouchWrapper.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

// `frames` stereo frames of a 440 Hz tone, continuing from frame `start`.
std::vector<int16_t> Tone(int start, int frames, double amplitude = 12000.0) {
  // The phase follows from the absolute frame number, so consecutive chunks join without a click.
  // Both channels get the same value.
  std::vector<int16_t> samples;
  for (int i = start; i < start + frames; ++i) {
    const auto value = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * 440.0 * i / kRate));
    samples.push_back(value);
    samples.push_back(value);
  }
  return samples;
}

int32_t ProcessChunk(CSoundTouchWrapper& wrapper, std::vector<int16_t> chunk, float rate, float pitch,
            std::vector<int16_t>* collected = nullptr) {
  uint8_t* data = reinterpret_cast<uint8_t*>(chunk.data());
  const int32_t bytes =
      wrapper.Process(&data, static_cast<int32_t>(chunk.size() * 2), rate, pitch, 16, kChannels, kRate);
  if (collected) {
    // The output is read through the pointer that was passed by address, as the call may have
    // moved it. The result counts bytes, two to a sample.
    const int16_t* out = reinterpret_cast<const int16_t*>(data);
    collected->insert(collected->end(), out, out + bytes / 2);
  }
  return bytes;
}

struct StretchCase {
  float rate;
  float pitch;
  int chunkFrames;
};

class SpeedChangeTest : public ::testing::TestWithParam<StretchCase> {};

TEST_P(SpeedChangeTest, OutputLengthIsTheInputOverTheSpeed) {
  CSoundTouchWrapper wrapper;
  const int chunks = 200;
  const int frames = GetParam().chunkFrames;
  int64_t out = 0;
  for (int i = 0; i < chunks; ++i) out += ProcessChunk(wrapper, Tone(i * frames, frames), GetParam().rate, GetParam().pitch);
  // The tail still held inside comes out in the call with an empty chunk after the flush; without
  // both the sum would fall short.
  wrapper.Flush();
  out += ProcessChunk(wrapper, {}, GetParam().rate, GetParam().pitch);
  // Two channels of two bytes: 200 chunks of 1152 frames are 921600 bytes, so speed 2 should give
  // 460800, within 3 percent.
  const double in = static_cast<double>(chunks) * frames * kChannels * 2;
  EXPECT_NEAR(static_cast<double>(out), in / GetParam().rate, in / GetParam().rate * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedChangeTest,
                         ::testing::Values(
                             // MP3-sized chunks, larger than an AAC frame
                             StretchCase{2.0f, 0.5f, 1152}, StretchCase{4.0f, 0.25f, 1152},
                             StretchCase{2.0f, 0.5f, 1024}, StretchCase{4.0f, 0.25f, 4096},
                             // the player's setting
                             StretchCase{1.5f, 0.8f, 1024}));

TEST(SpeedChangeTest, FirstChunksFillTheWindowThenAudioFlows) {
  CSoundTouchWrapper wrapper;
  EXPECT_EQ(ProcessChunk(wrapper, Tone(0, 1024), 1.5f, 0.8f), 0);
  int64_t later = 0;
  for (int i = 1; i <= 150; ++i) {
    const int32_t bytes = ProcessChunk(wrapper, Tone(i * 1024, 1024), 1.5f, 0.8f);
    // The first 50 chunks are left out while the output settles, which leaves 100 to average.
    if (i > 50) later += bytes;
  }
  // A chunk is 1024 * 4 = 4096 bytes, and 4096 / 1.5 is about 2730.
  EXPECT_NEAR(static_cast<double>(later) / 100, 2730.0, 2730.0 * 0.05);
}

TEST(SpeedChangeTest, ClearStartsANewStream) {
  CSoundTouchWrapper wrapper;
  for (int i = 0; i < 20; ++i) ProcessChunk(wrapper, Tone(i * 1024, 1024), 2.0f, 0.5f);
  wrapper.Clear();
  std::vector<int16_t> collected;
  for (int i = 0; i < 40; ++i) ProcessChunk(wrapper, std::vector<int16_t>(2048, 0), 2.0f, 0.5f, &collected);
  ASSERT_FALSE(collected.empty());
  // Silence in must be silence out; a sample of the tone left from before the clear would show
  // here as nonzero.
  for (int16_t sample : collected) ASSERT_EQ(sample, 0);
}

TEST(SpeedChangeTest, FullScaleInputIsClampedNotWrapped) {
  CSoundTouchWrapper wrapper;
  std::vector<int16_t> collected;
  for (int i = 0; i < 100; ++i) {
    // A full-scale square wave: filtering overshoots past the 16-bit range.
    std::vector<int16_t> square(2048);
    // The index runs over interleaved samples, so the level changes every 20 stereo frames.
    for (size_t j = 0; j < square.size(); ++j) square[j] = (j / 40) % 2 ? 32767 : -32768;
    ProcessChunk(wrapper, square, 1.5f, 0.8f, &collected);
  }
  ASSERT_FALSE(collected.empty());
  int atLimit = 0;
  for (int16_t sample : collected) atLimit += sample == 32767 || sample == -32768;
  EXPECT_GT(atLimit, 0);
}

TEST(SpeedChangeTest, UnusableArgumentsGiveNothing) {
  CSoundTouchWrapper wrapper;
  // The 4096 bytes below are this whole chunk, and each call spoils one argument: channels, speed,
  // sample rate, size or pointer.
  std::vector<int16_t> chunk = Tone(0, 1024);
  uint8_t* data = reinterpret_cast<uint8_t*>(chunk.data());
  EXPECT_EQ(wrapper.Process(&data, 4096, 1.5f, 0.8f, 16, 0, kRate), 0);
  EXPECT_EQ(wrapper.Process(&data, 4096, 1.5f, 0.8f, 16, 99, kRate), 0);
  EXPECT_EQ(wrapper.Process(&data, 4096, 0.0f, 0.8f, 16, 2, kRate), 0);
  EXPECT_EQ(wrapper.Process(&data, 4096, 1.5f, 0.8f, 16, 2, 0), 0);
  EXPECT_EQ(wrapper.Process(&data, -2, 1.5f, 0.8f, 16, 2, kRate), 0);
  EXPECT_EQ(wrapper.Process(nullptr, 4096, 1.5f, 0.8f, 16, 2, kRate), 0);
  // Refused calls leave the caller's pointer where it was.
  EXPECT_EQ(data, reinterpret_cast<uint8_t*>(chunk.data()));
}

}  // namespace
