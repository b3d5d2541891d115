#pragma once
// Checks shared by the video and audio decoder tests.
#include <gtest/gtest.h>

#include <cstdint>

struct AVFrame;

// A decoder that could not open answers false to everything after.
template <typename Decoder>
void ExpectDeadDecoder(Decoder* decoder) {
  ASSERT_NE(decoder, nullptr);
  const uint8_t packet[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
  AVFrame* frame = nullptr;
  EXPECT_FALSE(decoder->IsOpen());
  EXPECT_FALSE(decoder->PushEncodedFrame(packet, sizeof(packet)));
  EXPECT_FALSE(decoder->GetDecodedFrame(&frame));
  EXPECT_EQ(frame, nullptr);
  EXPECT_FALSE(decoder->DrainFrame());
}
