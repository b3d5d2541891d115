// The shared library through its factory exports only, end to end against
// the simulator's list server and entry servers.
#include <gtest/gtest.h>

#include <cstring>

#include "cloudsim/entry/list_cipher.h"
#include "entry_fixture.h"
#include "null_source_callback.h"
#include "qznetwork/qz_network.h"
#include "vexor/testsupport/temp_dir.h"

namespace qznet::testing {
namespace {

// Zeroing the whole struct first and copying at most size - 1 characters keeps the serial
// terminated, even when the text given is too long for the field.
DeviceChannel Channel(const char* serial, uint8_t channel, uint16_t linkWord) {
  DeviceChannel value;
  std::memset(&value, 0, sizeof(value));
  std::strncpy(value.serial, serial, sizeof(value.serial) - 1);
  value.channel = channel;
  value.linkWord = linkWord;
  return value;
}

class QZNetworkInstance : public ::testing::Test {
 protected:
  // The clock is released before the instance is destroyed. network is still null in a test that
  // did not call Create.
  void TearDown() override {
    clock->Release();
    if (network) destroyQZNetworkInstance(network);
  }
  // Brings up an instance whose entry list has been loaded from the simulated server. A failed
  // ASSERT here leaves this function and not the calling test, which would then go on with an
  // unusable instance.
  void Create() {
    // Both strings are named locals because the parameters hold bare c_str() pointers, which must
    // stay valid through the factory call.
    const std::string path = folder.path();  // ends in '/', which goes
    const std::string base = world.list.BaseUrl();
    NetworkInitParam param{path.c_str(), base.c_str(), nullptr, &notices, &source};
    ASSERT_TRUE(createQZNetworkInstance(&param, &network));
    ASSERT_TRUE(network->isReady());
    ASSERT_TRUE(StepUntil(*clock, [&] { return notices.Has(play_state::kEntryConfigFirstLoad); }, 30, 600, 2));
  }
  bool Answered() { return notices.Has(play_state::kStreamServerAddress, "Stream Server ip=127.0.0.1 port=7100"); }

  ScopedSteppedClock clock;
  vextest::TempDir folder;
  RecordingCameraCallback notices;
  NullSourceCallback source;
  EntryWorld world;
  // Destroyed in TearDown, before the members above go, so the callbacks and servers it was given
  // outlive it.
  IQZNetwork* network = nullptr;
};

// A refused creation leaves the output pointer null. A missing output pointer is refused as well,
// and destroying a null instance is allowed.
TEST_F(QZNetworkInstance, FactoryRefusesAnInstanceWithoutACameraCallback) {
  NetworkInitParam param{folder.path().c_str(), nullptr, nullptr, nullptr, nullptr};
  IQZNetwork* out = nullptr;
  EXPECT_FALSE(createQZNetworkInstance(&param, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_FALSE(createQZNetworkInstance(&param, nullptr));
  destroyQZNetworkInstance(nullptr);
}

TEST_F(QZNetworkInstance, PlayLiveAsksTheEntryServerAndReportsTheStreamServer) {
  Create();
  // The downloaded list is kept in the local folder byte for byte as the server sent it.
  EXPECT_EQ(world.list.File(), vextest::ReadFile(folder.File("entry_config.dat")));
  const DeviceChannel channel = Channel(kSerial, 2, 5);
  // The host hands the token over as base64, and the request checked below carries the decoded
  // text "login".
  const std::string token = cloudsim::entry::Base64({'l', 'o', 'g', 'i', 'n'});
  RemoteCameraParam param{&channel, nullptr, token.c_str()};
  IQZRemoteCamera* camera = nullptr;
  ASSERT_TRUE(network->createRemoteCamera(&param, &camera));
  ASSERT_NE(nullptr, camera);
  ASSERT_TRUE(camera->playLive());
  ASSERT_TRUE(StepUntil(*clock, [&] { return Answered(); }, 30, 80, 2));

  const std::vector<int> codes = notices.Codes();
  const std::vector<int> expected = {103, 1, 101, 103, 111, 114, 121, 301};
  ASSERT_GE(codes.size(), expected.size());
  // The first eight codes are compared and no more, because the session made from the answer can
  // go on reporting. The size check before it keeps the iterator range valid.
  EXPECT_EQ(expected, std::vector<int>(codes.begin(), codes.begin() + expected.size()));
  EXPECT_FALSE(notices.Has(play_state::kSessionCreateFailed)) << "the answer creates a live session";
  EXPECT_TRUE(notices.Has(play_state::kOpenVideo));
  EXPECT_EQ("AQID", notices.Notices().back().serial);
  const cloudsim::entry::EntryServer::Received request = world.servers[0]->Requests().front();
  EXPECT_EQ("owner", request.request.userName);
  EXPECT_EQ("login", std::string(request.request.token.begin(), request.request.token.end()));
  network->destroyRemoteCamera(camera);
}

TEST_F(QZNetworkInstance, ACameraRegisteredAgainKeepsTheNewOneReachable) {
  Create();
  const DeviceChannel channel = Channel(kSerial, 1, 0);
  RemoteCameraParam param{&channel, "bob", "dG9rZW4="};
  IQZRemoteCamera* older = nullptr;
  IQZRemoteCamera* newer = nullptr;
  ASSERT_TRUE(network->createRemoteCamera(&param, &older));
  // Both cameras have the same serial, channel and link word, so the second takes the first one's
  // place in the registry. Removal therefore has to compare the camera itself and not just its
  // key, or the answer below would find no camera.
  ASSERT_TRUE(network->createRemoteCamera(&param, &newer));
  ASSERT_NE(older, newer);
  // Destroying the replaced camera must not unregister its successor.
  network->destroyRemoteCamera(older);
  ASSERT_TRUE(newer->playLive());
  ASSERT_TRUE(StepUntil(*clock, [&] { return Answered(); }, 30, 80, 2));
  EXPECT_TRUE(notices.Has(play_state::kStreamServerFound));
  // The instance deletes the cameras still registered when it goes.
}

TEST_F(QZNetworkInstance, AFailedQueryTellsTheCamera) {
  Create();
  world.servers[0]->SetSwitches(Switch([](auto& s) { s.silent = true; }));
  world.servers[0]->Stop();  // neither UDP nor TCP answers
  const DeviceChannel channel = Channel(kSerial, 3, 0);
  RemoteCameraParam param{&channel, "carol", nullptr};
  IQZRemoteCamera* camera = nullptr;
  ASSERT_TRUE(network->createRemoteCamera(&param, &camera));
  // Without a session, 2049 bytes are refused outright and nothing is held.
  EXPECT_FALSE(camera->transferUserData(std::string(2049, 'x').data(), 2049));
  // No play call comes first: speak holds the block and starts the entry query by itself, which is
  // the query that fails here.
  ASSERT_TRUE(camera->speak("pcm", 3));
  EXPECT_FALSE(camera->speak("pcm", 3));  // one held block at a time
  // The two checks that follow do not wait, so they rely on both failure notices being in by the
  // time the stop notice arrives.
  ASSERT_TRUE(StepUntil(*clock, [&] { return notices.Has(play_state::kStopVideo); }, 30, 80, 2));
  EXPECT_TRUE(notices.Has(play_state::kStreamServerQueryFailed));
  EXPECT_TRUE(notices.Has(play_state::kSessionCreateFailed));
  // The held talk audio was dropped with the failure, so a new block is taken.
  EXPECT_TRUE(camera->speak("pcm", 3));
}

}  // namespace
}  // namespace qznet::testing
