// cloudsim_stream_check: opens one live stream of a running simulator the
// way the client does (sign-in and play token through apigate, the stream
// through libQZNetwork) and waits for a decoded picture. scripts/demo --check
// runs it against the demonstration world.
//
//   cloudsim_stream_check --ready READY_FILE --world WORLD_FILE
//
// Exit status 0 once a picture decoded, 1 when none did, 2 for bad usage.
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cloudsim/world.h"
#include "picture_decoder.h"
#include "service_client.h"
#include "stream_client.h"

namespace {

constexpr int kWaitMs = 30000;
// Upper limit on the pictures drawn; a decoder may need several before it puts one out.
constexpr size_t kPicturesToTry = 50;

int Fail(const std::string& why) {
  std::fprintf(stderr, "cloudsim_stream_check: %s\n", why.c_str());
  return 1;
}

// Anything but a JSON object at the top is refused, because main looks its members up by name.
bool ReadReady(const std::string& path, Json::Value* ready) {
  std::ifstream in(path);
  Json::CharReaderBuilder builder;
  std::string errors;
  return in && Json::parseFromStream(builder, in, ready, &errors) && ready->isObject();
}

// The first device channel the world has online.
bool OnlineChannel(const cloudsim::World& world, const cloudsim::Device** device, const cloudsim::Channel** channel) {
  // The results point into `world`, which must outlive them and keep its lists unchanged. Both
  // stay untouched when nothing is online.
  for (const cloudsim::Device& each : world.devices) {
    if (each.online == 0) continue;
    for (const cloudsim::Channel& one : each.channels) {
      if (one.status != 1) continue;
      *device = &each;
      *channel = &one;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string readyFile;
  std::string worldFile;
  // Options are read in pairs, and one without a value is ignored: with "--ready a --world", argc
  // is 4 and the loop ends at i = 3, so worldFile stays empty and the usage text follows. A
  // repeated option keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--ready") readyFile = argv[i + 1];
    if (option == "--world") worldFile = argv[i + 1];
  }
  if (readyFile.empty() || worldFile.empty()) {
    std::fprintf(stderr, "usage: cloudsim_stream_check --ready READY_FILE --world WORLD_FILE\n");
    return 2;
  }
  Json::Value ready;
  if (!ReadReady(readyFile, &ready)) return Fail("cannot read the ready file " + readyFile);
  cloudsim::World world;
  std::string error;
  if (!cloudsim::LoadWorldFile(worldFile, &world, &error)) return Fail(error);
  const cloudsim::Device* device = nullptr;
  const cloudsim::Channel* channel = nullptr;
  if (!OnlineChannel(world, &device, &channel)) return Fail("the world has no online channel");
  // Covers a missing member as well as an empty list, so element 0 below exists.
  if (ready["accounts"].empty()) return Fail("the ready file names no account");
  // Must come before both clients are created, since their libraries find the service settings
  // file through this variable.
  setenv("VEXOR_SERVICE_INI", ready["client_settings"].asCString(), 1);

  cloudsim::e2e::ServiceClient service;
  const int signedIn = service.SignIn(ready["accounts"][0]["account"].asString(),
                                      ready["accounts"][0]["password"].asString());
  if (signedIn != 0) return Fail("the sign-in failed with code " + std::to_string(signedIn));
  const cloudsim::e2e::PlayToken token = service.TokenOf(*device, channel->channelId);
  if (token.code != 0) return Fail("the play token request failed with code " + std::to_string(token.code));

  const std::string folder = ready["run_folder"].asString() + "/stream-check";
  std::error_code ignored;
  // The error_code form does not throw on a file system error, and a folder left by an earlier run
  // is no error.
  std::filesystem::create_directories(folder, ignored);
  // Declared after `service`, so it is destroyed first, on the early returns too.
  cloudsim::e2e::StreamClient stream(folder);
  if (!stream.Started() || !stream.WaitReady(kWaitMs)) return Fail("the entry list did not load");
  // The identifier and token both come from the live half of the play token; the playback pair is
  // separate.
  IQZRemoteCamera* camera = stream.Open(token.liveDeviceId, static_cast<uint8_t>(channel->channelId), token.liveToken);
  if (!camera || !camera->playLive()) return Fail("the camera did not open");
  bool hevc = false;
  // Blocks until 50 pictures arrived or 30 seconds passed; a shorter list still goes to the
  // decoder.
  const std::vector<cloudsim::e2e::Picture> pictures = stream.DrawPictures(camera, kPicturesToTry, kWaitMs, &hevc);
  // Created only after drawing, because the codec is known once a header sample has passed.
  cloudsim::e2e::PictureDecoder decoder(hevc);
  for (const cloudsim::e2e::Picture& picture : pictures) {
    // A successful Decode alone does not end the loop; the decoder must also have counted a
    // picture. A failed one moves on to the next picture.
    if (decoder.Decode(picture.bytes) && decoder.Pictures() > 0) break;
  }
  if (decoder.Pictures() == 0) return Fail("no picture of " + device->name + " decoded");
  std::printf("cloudsim_stream_check: decoded a %dx%d %s picture of \"%s\" channel %d\n", decoder.Width(),
              decoder.Height(), hevc ? "H.265" : "H.264", device->name.c_str(), channel->channelId);
  return 0;
}
