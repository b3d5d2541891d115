#include <gtest/gtest.h>

#include <string>

#include "playercore/IVideoDecoder.h"
#include "test_media.h"
#include "vexor/testsupport/temp_dir.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// A live player decodes a picture every 40 ms on each of its streams: the
// input of each goes into the block the last one used, not a new one each.
TEST(DecoderInputTest, EveryPictureIsDecodedFromTheBlockTheFirstOneWasCopiedInto) {
  vextest::TempDir dir;
  const std::string path = dir.File("gop.h264");
  ASSERT_TRUE(playercore_test::MakeMedia(
      "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 30 -pix_fmt yuv420p -c:v libx264 -g 30 -bf 0", path));
  playercore_test::MediaFile file(path, true);
  ASSERT_TRUE(file.ok());
  const auto packets = file.Packets();
  ASSERT_EQ(packets.size(), 30u);
  IVideoDecoder* decoder = nullptr;
  ASSERT_TRUE(CreateVideoDecoder(&decoder, AV_CODEC_ID_H264));
  ASSERT_TRUE(decoder->Init());

  const uint8_t* block = nullptr;
  int pictures = 0;
  for (const auto& packet : packets) {
    ASSERT_TRUE(decoder->PushEncodedFrame(packet.data(), static_cast<int32_t>(packet.size())));
    AVFrame* frame = nullptr;
    ASSERT_TRUE(decoder->GetDecodedFrame(&frame));
    EXPECT_EQ(frame->width, 320);
    ++pictures;
    ASSERT_NE(decoder->packetBytes, nullptr);
    if (!block) block = decoder->packetBytes->data;
    EXPECT_EQ(decoder->packetBytes->data, block) << "picture " << pictures << " had a block of its own";
  }
  EXPECT_EQ(pictures, 30);
  // The key picture opened the block; a bigger one than it had room for
  // gets a bigger one and decodes all the same.
  std::vector<uint8_t> padded = packets[0];
  padded.resize(decoder->packetBytes->size + 1024, 0);
  EXPECT_TRUE(decoder->PushEncodedFrame(padded.data(), static_cast<int32_t>(padded.size())));
  EXPECT_GE(static_cast<size_t>(decoder->packetBytes->size), padded.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  EXPECT_TRUE(decoder->Release());
  EXPECT_EQ(decoder->packetBytes, nullptr) << "released with the decoder";
  delete decoder;
}

}  // namespace
