/*
 * Brings up the simulator's stream, entry and list servers on loopback and opens a facade over
 * them. The order of the start matters: the entry server is built with the stream server's port,
 * and the list then names the entry server's port. The facade in turn gets only the list server's
 * address.
 */
#include "road_servers.h"

#include "vexor/win32/windows.h"

namespace facadetest {

namespace {

cloudsim::stream::StreamChannel RoadChannel(uint8_t channel) {
  cloudsim::stream::StreamChannel entry;
  entry.serial = RoadServers::kSerial;
  entry.channel = channel;
  entry.token = cloudsim::entry::StreamToken(RoadServers::kSerial, channel);
  const uint32_t start = RoadServers::kRecordStart;
  // The gap runs from 600 to 1200 s, so a seek to start + 1250 lands 50 s into the second record.
  entry.cardRecords = {{start, start + 600}, {start + 1200, start + 1500}};
  return entry;
}

}  // namespace

bool RoadServers::Start(uint32_t clipMs, bool paced, std::string* error) {
  cloudsim::stream::StreamServerConfig config;
  config.media = cloudsim::stream::MakeTestMedia(cloudsim::stream::VideoCodec::kH264, media_.path(), clipMs, true);
  if (config.media.empty()) {
    *error = "ffmpeg made no media";
    return false;
  }
  config.channels = {RoadChannel(kLiveChannel), RoadChannel(kRecordedChannel)};
  config.pace = paced;
  config.loop = false;
  stream_ = std::make_unique<cloudsim::stream::StreamServer>(config);
  if (!stream_->Start(error)) return false;
  cloudsim::World world;
  cloudsim::Device device;
  device.serial = std::string("\x01\x02\x03", 3);
  // These three bytes are what kSerial spells in base64, so the entry directory and the stream
  // channels name the same device.
  world.devices.push_back(device);
  entry_ = std::make_unique<cloudsim::entry::EntryServer>(
      cloudsim::entry::DirectoryFromWorld(world, cloudsim::entry::LoopbackEndpoint(stream_->Port())));
  if (!entry_->Start(error) || !list_.Start(error)) return false;
  list_.SetList(cloudsim::entry::ListJson({{{"127.0.0.1", "", entry_->Port()}}}));
  return true;
}

// After a Start that failed early either pointer may still be null.
RoadServers::~RoadServers() {
  list_.Stop();
  if (entry_) entry_->Stop();
  if (stream_) stream_->Stop();
}

void RoadFacadeTest::OpenFacade(uint32_t clipMs) {
  std::string error;
  ASSERT_TRUE(servers_.Start(clipMs, false, &error)) << error;
  ASSERT_TRUE(CreateQZNativeSDKInstance(&sdk_));
  // The callback is set before setLocalPath hands over the list address, so the notice that the
  // entry list is loaded finds a listener.
  sdk_->setCallback(&events_);
  sdk_->setUserName("carol");
  sdk_->setLocalPath(folder_.path().c_str(), servers_.ListUrl().c_str());
  window_ = playertest::MakeVideoWindow(160, 120);
}

void RoadFacadeTest::TearDown() {
  if (sdk_) sdk_->setCallback(nullptr);
  DestroyQZNativeSDKInstance(&sdk_);
  // The window goes last, after the facade whose player draws into it.
  if (window_) DestroyWindow(window_);
}

}  // namespace facadetest
