#pragma once
// The device road in this process: the simulator's list server, one entry
// server and one stream server on loopback, serving one device with a live
// channel and a recorded one whose memory card holds two records. The
// facade's network instance finds them through the list server's address,
// handed over as the report domain of setLocalPath. The stream server tells
// what reached it: logins, record queries, talk audio.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "QZNativeSDK.h"
#include "facade_fixture.h"
#include "player_fixture.h"
#include "cloudsim/entry/entry_server.h"
#include "cloudsim/entry/list_server.h"
#include "cloudsim/stream_server.h"
#include "vexor/testsupport/temp_dir.h"

namespace facadetest {

class RoadServers {
 public:
  // The device identifier 01 02 03 as its base64 text.
  static constexpr const char* kSerial = "AQID";
  static constexpr uint8_t kLiveChannel = 1;
  static constexpr uint8_t kRecordedChannel = 2;
  // Seconds: the memory card's records are [start, start + 600) and
  // [start + 1200, start + 1500).
  static constexpr uint32_t kRecordStart = 1700000000;

  // ffmpeg makes a 64x64 H.264 clip of `clipMs` with G.711 sound; the
  // stream server sends it unpaced, once per login, or at its timestamps.
  bool Start(uint32_t clipMs, bool paced, std::string* error);
  ~RoadServers();

  std::string ListUrl() const { return list_.BaseUrl(); }
  static DeviceChannel Channel(uint8_t channel) { return DeviceChannel{kSerial, channel, 0}; }
  cloudsim::stream::StreamServer& Stream() { return *stream_; }
  cloudsim::entry::EntryServer& Entry() { return *entry_; }

 private:
  vextest::TempDir media_;
  std::unique_ptr<cloudsim::stream::StreamServer> stream_;
  std::unique_ptr<cloudsim::entry::EntryServer> entry_;
  cloudsim::entry::ListServer list_;
};

// A facade whose network instance uses the road, with a headless window
// for its channels; the tests wait for the entry list their own way.
class RoadFacadeTest : public ::testing::Test {
 protected:
  // The road with `clipMs` of media, unpaced, and the facade over it.
  void OpenFacade(uint32_t clipMs);
  void TearDown() override;

  RoadServers servers_;
  vextest::TempDir folder_;
  playertest::CapturedAudio audio_;
  SdkEvents events_;
  IQZNativeSDK* sdk_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace facadetest
