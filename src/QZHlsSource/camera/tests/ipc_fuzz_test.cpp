// A short bounded fuzz run: 2000 frames from a fixed seed, valid and mangled,
// through a real loopback connection. Every unit handed out must fit its
// unit and carry a known tag, and the good frame at the end must arrive.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "session_fixture.h"

namespace camtest {
namespace {

using QZCameraFuzzTest = SessionTest;

// Keeps the low 8 bits of each draw, one draw per byte, so the count also decides how far the
// generator moves on.
Bytes RandomBytes(std::mt19937& random, size_t count) {
  Bytes out(count);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Picks one of six frame kinds with equal chance. Some calls draw several numbers as arguments,
// whose evaluation order C++ leaves open, so the same seed can give other frames under another
// compiler.
Bytes RandomFrame(std::mt19937& random) {
  switch (random() % 6) {
    case 0: {
      Bytes chunk = RandomBytes(random, random() % 3000);
      // Plants 0, 0, 1 at bytes 1 to 3 in about half of the longer chunks, a sequence that random
      // bytes would rarely hold.
      if (chunk.size() > 8 && random() % 2) chunk[1] = 0, chunk[2] = 0, chunk[3] = 1;
      // Two draws in three use media 1; the third takes a random media byte.
      return LiveVideo(static_cast<uint8_t>(random() % 3 ? 1 : random()), chunk);
    }
    case 1:
      return LiveAudio(RandomBytes(random, random() % 2100));
    case 2: {
      std::vector<std::pair<uint32_t, uint32_t>> entries(random() % 300);
      for (auto& e : entries) e = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random())};
      // The total is drawn apart from the number of entries, so a list may claim more or fewer
      // than it brings. Three times in four it starts at index 0.
      return RecordList(random() % 400, random() % 4 ? 0 : random() % 400, entries);
    }
    case 3:
      // Total and chunk size are independent too, so a chunk can exceed its unit or leave it
      // unfinished.
      return PlaybackVideo(static_cast<uint16_t>(random() % 3), random() % 2, random() % 8000,
                           RandomBytes(random, random() % 4000));
    case 4:
      return PlaybackAudio(static_cast<uint16_t>(random() % 2 ? 0x20 : random()), 8000, 16, 1, random() % 3000,
                           RandomBytes(random, random() % 1500));
    default:
      return Frame(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), RandomBytes(random, random() % 200));
  }
}

// Four of the eight draws fall to the default, so about half of the frames stay as built. The
// incoming frame must not be empty, because its size is used as a divisor; Frame produces at least
// 10 bytes.
void Mangle(std::mt19937& random, Bytes& frame) {
  switch (random() % 8) {
    case 0:  // a random length field
      for (int i = 2; i < 6; ++i) frame[i] = static_cast<uint8_t>(random());
      break;
    case 1:  // a random byte anywhere
      frame[random() % frame.size()] = static_cast<uint8_t>(random());
      break;
    case 2:  // cut short
      // The new size is 0 to size - 1, so at least one byte is lost and the next frame's bytes
      // move into its place.
      frame.resize(random() % frame.size());
      break;
    case 3: {  // garbage in front
      Bytes garbage = RandomBytes(random, random() % 64);
      frame.insert(frame.begin(), garbage.begin(), garbage.end());
      break;
    }
    default:
      break;
  }
}

TEST_F(QZCameraFuzzTest, TwoThousandMangledFramesNeverOverflowOrStall) {
  ASSERT_EQ(Login(LoginAnswer(1, 3, 1, 2)), 0);
  std::mt19937 random(20261215);
  Bytes wire;
  for (int i = 0; i < 2000; ++i) {
    Bytes frame = RandomFrame(random);
    Mangle(random, frame);
    wire.insert(wire.end(), frame.begin(), frame.end());
  }
  // Zeros longer than any frame close whatever is pending, then the sentinel.
  wire.insert(wire.end(), ipc_tcp::kMaxFrameBytes + 16, 0);
  Bytes sentinel = LiveAudio({0xAB, 0xCD, 0xEF});
  wire.insert(wire.end(), sentinel.begin(), sentinel.end());
  // Send blocks once the socket buffers are full, so it runs beside the reading loop that drains
  // them. The thread uses wire by reference and must be joined before wire goes out of scope.
  std::thread writer([&] { peer.Send(wire); });

  // This is the sentinel as a unit: tag 16 for login audio codec 1, rate 0x1F40 = 8000, 16 bits,
  // one channel, then its three bytes.
  const Bytes expected{16, 0, 0x40, 0x1F, 16, 1, 0xAB, 0xCD, 0xEF};
  bool sentinelSeen = false;
  int units = 0;
  // The deadline ends the loop when the sentinel never arrives, which the check after the join
  // then reports.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!sentinelSeen && std::chrono::steady_clock::now() < deadline) {
    int step = ipc_tcp_read_packet(session);
    ASSERT_GE(step, 0);
    ASSERT_LE(session->writeCursor, ipc_tcp::kReceiveBufferBytes);
    ASSERT_LE(session->videoLength, ipc_tcp::kVideoUnitBytes);
    ASSERT_LE(session->audioLength, ipc_tcp::kAudioUnitBytes);
    ASSERT_LE(session->listLength, ipc_tcp::kListUnitFill);
    const uint8_t* bytes = nullptr;
    int count = 0;
    // Step 0 means a unit is ready to fetch; a positive step only means that reading goes on.
    if (step != 0 || ipc_tcp_get_packet(session, &bytes, &count) != 0) continue;
    ++units;
    ASSERT_GE(count, 2);
    uint8_t tag = bytes[0];
    ASSERT_TRUE(tag == 1 || tag == 2 || tag == 16 || tag == 17 || tag == 32) << int(tag);
    // A list unit is a 6-byte head plus 8 bytes per range, so the remainder must divide evenly.
    if (tag == 32) {
      ASSERT_EQ((count - 6) % 8, 0);
    }
    if (Bytes(bytes, bytes + count) == expected) sentinelSeen = true;
  }
  writer.join();
  EXPECT_TRUE(sentinelSeen);
  // Guards against a run that passes because nearly everything was dropped.
  EXPECT_GT(units, 100);
}

}  // namespace
}  // namespace camtest
