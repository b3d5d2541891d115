/*
 * Checks how media samples are created and released: what a new sample contains with and without a
 * payload, and which attached memory goes with it on release.
 */
#include "QZMediaSample.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaBufferSample, CreatedZeroFilledWithPaddedPayload) {
  QZMediaSample* sample = createMediaSample(100);
  ASSERT_NE(nullptr, sample);
  EXPECT_EQ(100u, sample->size);
  ASSERT_NE(nullptr, sample->data);
  // Reads beyond `size` on purpose: the padding after the payload must be allocated and zeroed as
  // well.
  for (uint32_t i = 0; i < 100 + QZ_SAMPLE_PAYLOAD_PADDING; ++i) ASSERT_EQ(0, sample->data[i]) << i;
  EXPECT_EQ(0u, sample->timestamp);
  EXPECT_EQ(0u, sample->flags);
  EXPECT_EQ(0u, sample->avSeq);
  EXPECT_EQ(nullptr, sample->trackInfo);
  releaseMediaSample(sample);
}

TEST(MediaBufferSample, WithoutPayloadHasNoData) {
  QZMediaSample* sample = createMediaSample(0);
  ASSERT_NE(nullptr, sample);
  EXPECT_EQ(0u, sample->size);
  EXPECT_EQ(nullptr, sample->data);
  releaseMediaSample(sample);
  // Releasing null must be a harmless no-op.
  releaseMediaSample(nullptr);
}

TEST(MediaBufferSample, ReleaseFreesExtraDataButNotTheBorrowedCodecContext) {
  // The codec context points at memory the sample never owned: freeing it
  // would abort (and the address-sanitized build reports it).
  alignas(16) static unsigned char borrowed[64];
  QZMediaSample* sample = createMediaSample(8);
  sample->flags = SAMPLE_FLAG_MEDIA_HEADER;
  sample->trackInfo = createMediaTrackInfo(12);
  ASSERT_NE(nullptr, sample->trackInfo);
  EXPECT_EQ(12u, sample->trackInfo->extraSize);
  ASSERT_NE(nullptr, sample->trackInfo->extraData);
  sample->trackInfo->codecContext = reinterpret_cast<AVCodecContext*>(borrowed);
  borrowed[0] = 0x5A;
  // Releases the track info and its extra data along with the sample, so the test frees neither
  // itself.
  releaseMediaSample(sample);
  // The marker byte must survive, showing that release did not write over the borrowed memory.
  EXPECT_EQ(0x5A, borrowed[0]);
}

}  // namespace
