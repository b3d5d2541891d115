// A client that stops reading a live stream: the media that falls due waits
// in the connection's bounded send queue, and the connection is cut off
// once the queue would outgrow its bound, never buffered without limit.
#include <gtest/gtest.h>

#include "stream_fixture.h"
#include "vexor/testsupport/scoped_clock.h"
#include "vexor/testsupport/temp_dir.h"

namespace streamtest {
namespace {

TEST(CloudsimStreamSendQueue, AClientThatStopsReadingIsCutOffAtTheQueueBound) {
  vextest::ScopedManualClock clock;
  {
    cloudsim::stream::StreamServerConfig config = BaseConfig();
    config.pace = true;
    config.loop = true;
    config.keyFramePadBytes = 1 << 20;  // a few seconds outweigh every socket buffer
    config.maxQueuedBytes = 256 * 1024;
    auto server = StartServer(config);
    auto reader = LoggedIn(*server, 0);
    auto stalled = LoggedIn(*server, 0);
    ASSERT_EQ(server->OpenConnections(), 2);
    // Twenty seconds of media, a picture and an audio block every 40 ms:
    // one client takes each pair as it falls due, the other reads nothing.
    for (int step = 0; step < 500 && server->CutOff() == 0; ++step) {
      clock->AdvanceMs(40);
      ASSERT_EQ(reader->Frames(2).size(), 2u) << "step " << step;
    }
    ASSERT_EQ(server->CutOff(), 1) << "largest queue " << server->LargestSendQueue();
    EXPECT_LE(server->LargestSendQueue(), config.maxQueuedBytes);
    EXPECT_TRUE(stalled->ClosedByServer()) << "the stalled client's connection ends";
    EXPECT_EQ(server->OpenConnections(), 1) << "the reading client stays";
    clock->AdvanceMs(40);
    EXPECT_EQ(reader->Frames(2).size(), 2u);
  }
}

}  // namespace
}  // namespace streamtest
