/*
 * Feeds hand-made bytes to two parsers: ScanFrame, which tells what stands at the front of a
 * buffer and how many bytes to take off it, and RtpDepacketizer, which joins RTP payloads into
 * frames. Rtp builds a packet, Collector::Feed hands it over and the callback keeps the resulting
 * frames for comparison. The depacketizer keeps state between packets, so the order of the Feed
 * calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/frame_reader.h"
#include "wire/rtp_depacketizer.h"

namespace netlet {
namespace {

// A 4-byte header announcing 0x8000 bytes needs 32772 and may still fit; one announcing 0xFFFF
// needs 65539 and never can.
constexpr size_t kCapacity = 65536;

FrameStep Scan(const std::string& bytes, bool rtpOn = false) {
  return ScanFrame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kCapacity, rtpOn);
}

TEST(NetletFraming, StepsOfTheFrontOfTheBuffer) {
  struct Case {
    std::string bytes;
    bool rtpOn;
    FrameStep::Kind kind;
    size_t consumed;
  };
  const std::string login = "{\"cmd\":\"client_login_download_ack\",\"error\":5,\"reason\":\"%s\"}";
  // Literals holding NUL bytes carry an explicit length, or they would end at the first NUL. Bad
  // text is consumed with its 4-byte terminator (10 + 4 = 14), garbage up to the next brace (2 + 7
  // = 9).
  const std::vector<Case> cases = {
      {login + "\r\n\r\n{\"cmd\":\"x\"}\r\n\r\n{\"cm", false, FrameStep::kText, login.size() + 4},
      {login + "\r\n\r", false, FrameStep::kNeedMore, 0},
      {"{not json}\r\n\r\n{\"cmd\":\"a\"}\r\n\r\n", false, FrameStep::kBadText, 14},
      {"{\"nocmd\":1}\r\n\r\n", false, FrameStep::kBadText, 15},
      {"\x01\x02garbage{\"cmd\":\"a\"}", false, FrameStep::kGarbage, 9},
      {std::string("$\0\0\x10", 4), false, FrameStep::kGarbage, 4},
      {std::string("$\x00\x00\x02", 4) + "ab", true, FrameStep::kBinary, 6},
      {std::string("$\x00\x80\x00", 4) + "ab", true, FrameStep::kNeedMore, 0},
      {std::string("$\x00\xFF\xFF", 4), true, FrameStep::kImpossible, 0},
      {"{" + std::string(kCapacity - 1, 'x'), false, FrameStep::kImpossible, 0},
  };
  for (const Case& c : cases) {
    const FrameStep step = Scan(c.bytes, c.rtpOn);
    EXPECT_EQ(step.kind, c.kind) << c.bytes.substr(0, 40);
    EXPECT_EQ(step.consumed, c.consumed) << c.bytes.substr(0, 40);
  }
  const FrameStep first = Scan(cases[0].bytes);
  EXPECT_EQ(first.message.cmd, "client_login_download_ack");
  EXPECT_EQ(first.message.error, 5);
  EXPECT_EQ(first.message.reason, "%s");
}

// Writes a 12-byte header, numbers big-endian, then extension and payload. A non-empty extension
// sets the X bit (0x90) and must bring its own 4-byte header.
std::string Rtp(int pt, bool marker, uint16_t seq, uint32_t ts, const std::string& payload,
                const std::string& extension = {}) {
  std::string p;
  p.push_back(static_cast<char>(extension.empty() ? 0x80 : 0x90));
  p.push_back(static_cast<char>((marker ? 0x80 : 0) | pt));
  p.push_back(static_cast<char>(seq >> 8));
  p.push_back(static_cast<char>(seq & 0xFF));
  for (int i = 3; i >= 0; --i) p.push_back(static_cast<char>((ts >> (8 * i)) & 0xFF));
  p.append(4, '\x11');
  return p + extension + payload;
}

struct Collector {
  std::vector<std::pair<int, std::string>> frames;
  std::vector<uint32_t> firstExtension;
  // The callback captures this, so a Collector must not be copied or moved. Both vectors grow
  // together, so one index serves both.
  RtpDepacketizer rtp{[this](const RtpFrame& f) {
    frames.emplace_back(f.id, std::string(reinterpret_cast<const char*>(f.data), f.length));
    firstExtension.push_back(f.extension[0]);
  }};
  void Feed(const std::string& packet) { rtp.Packet(reinterpret_cast<const uint8_t*>(packet.data()), packet.size()); }
};

const std::string kStart("\0\0\0\1", 4);

TEST(NetletRtp, H264ParameterSetsAndFuAFragmentsMakeOneFrame) {
  Collector c;
  c.Feed(Rtp(96, false, 1, 90, "\x67SPS"));
  c.Feed(Rtp(96, false, 2, 90, "\x68PPS"));
  // 0x7C is type 28, FU-A; 0x85 is the start bit with type 5, 0x45 the end bit with type 5. The
  // NAL header is rebuilt as (0x7C & 0xE0) | 5 = 0x65.
  c.Feed(Rtp(96, false, 3, 90, "\x7C\x85one"));
  c.Feed(Rtp(96, true, 4, 90, "\x7C\x45two"));
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0].first, kEvtH264Frame);
  EXPECT_EQ(c.frames[0].second, kStart + "\x67SPS" + kStart + "\x68PPS" + kStart + "\x65onetwo");
}

TEST(NetletRtp, H265ParameterSetsLeadTheNextPicture) {
  Collector c;
  c.Feed(Rtp(97, false, 1, 90, std::string("\x40\x01VPS", 5)));
  c.Feed(Rtp(97, false, 2, 90, std::string("\x4E\x01sei", 5)));  // type 39: dropped
  // 0x62 >> 1 = 49, a fragment. 0x93 is the start bit with type 19, 0x53 the end bit with 19, and
  // 19 << 1 gives the header byte 0x26. No packet has the marker, so the end bit alone closes the
  // picture.
  c.Feed(Rtp(97, false, 3, 90, std::string("\x62\x01\x93pic", 6)));
  c.Feed(Rtp(97, false, 4, 90, std::string("\x62\x01\x53" "end", 6)));
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0].first, kEvtH265Frame);
  EXPECT_EQ(c.frames[0].second, kStart + std::string("\x40\x01VPS", 5) + kStart + std::string("\x26\x01", 2) + "picend");
}

TEST(NetletRtp, H265ParameterSetsLeadAPictureOfOnePacketToo) {
  Collector c;
  c.Feed(Rtp(97, false, 1, 90, std::string("\x42\x01SPS", 5)));
  c.Feed(Rtp(97, false, 2, 90, std::string("\x62\x01\xA7sei", 6)));  // a fragmented SEI: dropped
  // This end bit must neither emit a frame nor use up the waiting SPS.
  c.Feed(Rtp(97, false, 3, 90, std::string("\x62\x01\x67sei", 6)));
  c.Feed(Rtp(97, true, 4, 90, std::string("\x26\x01idr", 5)));
  c.Feed(Rtp(97, true, 5, 130, std::string("\x02\x01trail", 7)));
  ASSERT_EQ(c.frames.size(), 2u);
  EXPECT_EQ(c.frames[0].second, kStart + std::string("\x42\x01SPS", 5) + kStart + std::string("\x26\x01idr", 5));
  EXPECT_EQ(c.frames[1].second, kStart + std::string("\x02\x01trail", 7)) << "the sets lead one picture only";
}

TEST(NetletRtp, ShortPacketsAreDroppedBeforeAnyFieldIsRead) {
  Collector c;
  c.Feed(Rtp(96, true, 1, 90, ""));                                   // header only
  c.Feed(Rtp(96, true, 2, 90, "", std::string(15, '\0')).substr(0, 27));  // extension cut short
  c.Feed(Rtp(96, true, 3, 90, "", std::string(16, '\0')));            // extension, no payload
  c.Feed(Rtp(97, true, 4, 90, "\x62"));                               // H.265 header cut short
  c.Feed(Rtp(97, true, 5, 90, "\x62\x01"));                           // FU header missing
  EXPECT_TRUE(c.frames.empty());
  // Length 3 means three 4-byte words behind the extension header, 16 bytes in all; the first
  // word, 0x0000002A, is 42.
  const std::string extension = std::string("\0\1\0\3", 4) + std::string("\0\0\0\x2A", 4) + std::string(8, '\0');
  c.Feed(Rtp(96, true, 6, 91, "\x65" "slice", extension));
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.firstExtension[0], 42u);
}

TEST(NetletRtp, AudioAndIFrameInformationAreWholePayloads) {
  Collector c;
  c.Feed(Rtp(96, false, 1, 90, "\x7C\x85" "part"));
  c.Feed(Rtp(8, false, 1, 160, "alaw"));
  c.Feed(Rtp(100, false, 2, 160, std::string(12, '\x01')));
  ASSERT_EQ(c.frames.size(), 2u);
  EXPECT_EQ(c.frames[0], std::make_pair(kEvtAudioFrame, std::string("alaw")));
  EXPECT_EQ(c.frames[1].first, kEvtIFrameInfo);
  EXPECT_EQ(c.frames[1].second.size(), 12u);
}

TEST(NetletRtp, AFrameCannotGrowPastItsBuffer) {
  Collector c;
  const std::string fragment(60000, 'f');
  c.Feed(Rtp(96, false, 1, 90, "\x7C\x85" + fragment));
  // 0x05 has neither start nor end bit. With the first and last, 80 fragments of 60000 bytes make
  // 4,800,000; the picture is dropped whole, not cut short.
  for (uint16_t seq = 2; seq < 80; ++seq) c.Feed(Rtp(96, false, seq, 90, "\x7C\x05" + fragment));
  c.Feed(Rtp(96, true, 80, 90, "\x7C\x45" + fragment));
  EXPECT_TRUE(c.frames.empty());
  c.Feed(Rtp(96, true, 81, 120, "\x65" "next"));
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0].second, kStart + "\x65" "next");
}

}  // namespace
}  // namespace netlet
