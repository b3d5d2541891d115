// Every decoder limit: the value at the limit decodes, one above it fails,
// and a length that claims more bytes than the message holds fails without
// reading past it.
#include <gtest/gtest.h>

#include <functional>

#include "codec/entry_messages.h"
#include "codec/frame_messages.h"
#include "codec/login_messages.h"
#include "codec/record_messages.h"
#include "codec/status_messages.h"
#include "codec/user_data_messages.h"
#include "codec_suite.h"
#include "tests/wire.h"

using namespace qznet;
using codectest::DecodeExact;
using codectest::Wire;

namespace {

// One row per limited value. Both functions get the same n, so decode can compare what the record
// kept with what was sent, and the tests can run a row at its limit, one above it and at zero.
struct LimitCase {
  const char* name;
  uint32_t limit;
  // Builds a body whose limited value is n, with all the bytes n asks for.
  std::function<Wire(uint32_t n)> body;
  // Decodes; after a failure also checks what the record kept.
  std::function<bool(const Wire&, uint32_t n)> decode;
};

// For rows where the decode result says enough: n is ignored and the record is thrown away.
template <typename Record>
std::function<bool(const Wire&, uint32_t)> Plain() {
  return [](const Wire& w, uint32_t) {
    Record r;
    return DecodeExact(w.bytes, r);
  };
}

// Each body opens with the group mask and the options word, and the mask names just the groups the
// row needs. A new row must supply the full n bytes or elements, or the one-above check could fail
// for lack of data instead of for the limit.
const LimitCase kCases[] = {
    {"entry servers in an answer", 5,
     [](uint32_t n) {
       Wire w;
       w.U32(0x08).U32(0).U8(n);
       for (uint32_t i = 0; i < n; ++i) w.Ip(10, 0, 0, 1, 1);
       return w;
     },
     Plain<MsgClientQueryDeviceResponse>()},
    {"device id length", 21,
     [](uint32_t n) {
       Wire w;
       // The id sits in the middle of its group. When the short-message test drops the last byte,
       // it is the closing U32 that is cut, so the id length still reads as n.
       w.U32(0x01).U32(0).Text("").Id(n, 1).U8(0).U16(0).U32(0).Text("").U32(0);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       ClientLoginResponse r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.deviceId.length, n) << "the length read is kept";
       return ok;
     }},
    {"stream token length", 128,
     [](uint32_t n) {
       Wire w;
       w.U32(0x04).U32(0).Id(1, 1).U8(0).U16(0).Ip(1, 1, 1, 1, 1).U16(n).Fill(n, 't');
       return w;
     },
     [](const Wire& w, uint32_t n) {
       MsgClientQueryDeviceResponse r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.streamToken.length, n) << "the length read is kept";
       return ok;
     }},
    {"status answer device data", 8192,
     [](uint32_t n) {
       Wire w;
       w.U32(0x02).U32(0).U16(n).Fill(n, 1);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       C2SStatusReportRes r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.deviceData.size(), ok ? n : 0u);
       return ok;
     }},
    {"frame info data", 16384,
     [](uint32_t n) {
       Wire w;
       w.U32(0x04).U32(0).U32(n).Fill(n, 2);
       return w;
     },
     Plain<S2CFrameInfoNofity>()},
    {"frame piece", 16384,
     [](uint32_t n) {
       Wire w;
       w.U32(0x03).U32(0).U8(0).U16(0).U32(0).U32(0).U32(n).Fill(n, 3);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       C2SFrameDataResponse r;
       bool ok = DecodeExact(w.bytes, r);
       // Tied to n and not to ok: a message one byte short fails too, but keeps the length 16384
       // it read.
       EXPECT_EQ(r.dataLength, n <= 16384 ? n : 0u) << "an over-limit length becomes 0";
       return ok;
     }},
    {"direct frame piece", 16384,
     [](uint32_t n) {
       Wire w;
       w.U32(0x03).U32(0).U8(0).U16(0).U32(0).U32(0).U32(n).Fill(n, 3);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       D2CStreamFrameDataResponse r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.dataLength, n <= 16384 ? n : 0u);
       return ok;
     }},
    {"other user data length", 16384,
     [](uint32_t n) {
       Wire w;
       // The total of 100000 is far above 16385, so the check of the end against the total cannot
       // be what refuses the piece.
       w.U32(0x03).U32(0).Text("a").Id(1, 1).U8(0).U16(0).U32(0).U32(100000);
       w.U32(0).U32(n).Fill(n, 4);
       return w;
     },
     Plain<S2COtherUserDataNotify>()},
    {"other user data end within total", 50,
     [](uint32_t n) {
       Wire w;
       // Offset 100 plus 50 ends exactly at the total of 150 and passes; 51 bytes would end at
       // 151. Both lengths are far below 16384, so the length limit plays no part.
       w.U32(0x03).U32(0).Text("a").Id(1, 1).U8(0).U16(0).U32(0).U32(150);
       w.U32(100).U32(n).Fill(n, 4);
       return w;
     },
     Plain<S2COtherUserDataNotify>()},
    {"recorded data info", 16384,
     [](uint32_t n) {
       Wire w;
       w.U32(0x04).U32(0).U32(n).Fill(n, 5);
       return w;
     },
     Plain<S2CTSDataInfoNofity>()},
    {"recorded data piece", 16384,
     [](uint32_t n) {
       Wire w;
       w.U32(0x03).U32(0).U8(0).U16(0).U32(0).U32(0).U32(n).Fill(n, 6);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       S2CTSDataResponse r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.dataLength, n <= 16384 ? n : 0u);
       return ok;
     }},
    {"bitmap entries", 30,
     [](uint32_t n) {
       Wire w;
       w.U32(0x02).U32(0).U16(n);
       // Kind 1 entries have no bitmap and take 5 bytes each, which keeps the body small.
       for (uint32_t i = 0; i < n; ++i) w.U32(i).U8(1);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       S2CHistoryDataBitmapNofity r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.entryCount, n) << "the count read is kept";
       return ok;
     }},
    {"bitmap tail", 45,
     [](uint32_t n) {
       Wire w;
       w.U32(0x04).U32(0).U32(1).U32(n).Fill(n, 7);
       return w;
     },
     [](const Wire& w, uint32_t n) {
       S2CHistoryDataBitmapNofity r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.tailLength, n <= 45 ? n : 0u);
       return ok;
     }},
    {"record list periods", 128,
     [](uint32_t n) {
       Wire w;
       w.U32(0x04).U32(0).U32(n);
       for (uint32_t i = 0; i < n; ++i) w.U32(i).U32(i + 1);
       // The continuation word closes the group even when there are no periods. It is also what
       // the short-message test cuts, after all periods have been read.
       return w.U32(0);
     },
     [](const Wire& w, uint32_t n) {
       S2CNVRHistoryListNotify r;
       bool ok = DecodeExact(w.bytes, r);
       EXPECT_EQ(r.periodCount, n);
       return ok;
     }},
    {"device status bytes", 16,
     [](uint32_t n) {
       Wire w;
       w.U32(0x10).U32(0).U8(n).Fill(n, 8);
       return w;
     },
     Plain<D2CStatusReport>()},
    {"device status data", 8192,
     [](uint32_t n) {
       Wire w;
       w.U32(0x20).U32(0).U16(n).Fill(n, 9);
       return w;
     },
     Plain<D2CStatusReport>()},
    {"device status pairs", 128,
     [](uint32_t n) {
       Wire w;
       w.U32(0x40).U32(0).U16(n);
       for (uint32_t i = 0; i < n; ++i) w.U16(i).U32(i);
       return w;
     },
     Plain<D2CStatusReport>()},
};

}  // namespace

// The body holds all the bytes its length asks for, so the one-above failure comes from the limit
// and not from a short message. Zero must pass because an empty field is valid.
TEST(CODEC_SUITE(DecoderLimits), AtLimitPassesAboveFails) {
  for (const LimitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.decode(c.body(c.limit), c.limit)) << "at the limit";
    EXPECT_FALSE(c.decode(c.body(c.limit + 1), c.limit + 1)) << "one above";
    EXPECT_TRUE(c.decode(c.body(0), 0)) << "zero";
  }
}

// Runs at the limit itself, a length the decoder accepts, so the missing byte is the one thing
// that can make the decode fail.
TEST(CODEC_SUITE(DecoderLimits), LengthsClaimingMoreThanTheMessageFail) {
  for (const LimitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Wire w = c.body(c.limit);
    w.bytes.pop_back();
    EXPECT_FALSE(c.decode(w, c.limit)) << "one byte short of what the length claims";
  }
}

// Looks at the record after the failure, which the table row for this limit does not do. The count
// stays 6, while the first entry keeps port 0 although port 1 was sent.
TEST(CODEC_SUITE(DecoderLimits), SixEntryServersFailTheAnswer) {
  Wire w;
  w.U32(0x08).U32(0).U8(6);
  for (int i = 0; i < 6; ++i) w.Ip(10, 0, 0, 1, 1);
  MsgClientQueryDeviceResponse r;
  EXPECT_FALSE(DecodeExact(w.bytes, r));
  EXPECT_EQ(r.entryCount, 6);
  EXPECT_EQ(r.entries[0].port, 0) << "nothing is read after the failing count";
}

TEST(CODEC_SUITE(DecoderLimits), HugeLengthsFailWithoutAllocating) {
  Wire w;
  // The length is followed by no bytes at all; it has to be refused before a buffer of that size
  // is made.
  w.U32(0x04).U32(0).U32(0xFFFFFFFF);
  S2CFrameInfoNofity r;
  EXPECT_FALSE(DecodeExact(w.bytes, r));
  EXPECT_TRUE(r.data.empty());
  Wire u;
  u.U32(0x03).U32(0).Text("a").Id(1, 1).U8(0).U16(0).U32(0).U32(0xFFFFFFFF);
  // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would pass as below the total. The length 0x20 is
  // within its own limit and its bytes are present, so the end check alone can refuse this body.
  u.U32(0xFFFFFFF0).U32(0x20).Fill(0x20, 1);
  S2COtherUserDataNotify o;
  EXPECT_FALSE(DecodeExact(u.bytes, o)) << "offset + length must not wrap around";
}

TEST(CODEC_SUITE(DecoderLimits), FailedReaderStopsLaterGroups) {
  Wire w;
  // Mask 0x06 selects groups 0x02 and 0x04. The 9000 bytes exceed the limit of 8192 but are all
  // there, followed by a well-formed group 0x04 holding 5 and 6, so zeros in the record show that
  // reading stopped.
  w.U32(0x06).U32(0).U16(9000).Fill(9000, 1).U8(5).U32(6);
  C2SStatusReportRes r;
  EXPECT_FALSE(DecodeExact(w.bytes, r));
  EXPECT_EQ(r.g04Byte, 0) << "group 0x04 follows the failed group and stays unread";
  EXPECT_EQ(r.g04Value, 0u);
}
