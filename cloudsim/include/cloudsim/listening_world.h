#pragma once
// The part of the world that the in-store listening lists answer from:
// the audio recordings of the audio devices bound to a store's cameras and
// the bindings themselves. Read from the world file's optional "listening"
// object (see README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace cloudsim {

struct ListeningAudio {
  std::string id;
  std::string bindSn;  // serial of the camera the audio device is bound to
  int channelId = 0;
  int64_t start = 0;  // seconds since 1970, answered as local time text
  int64_t duration = 0;
  int64_t fileSize = -1;  // -1: the answer carries no "file_size"
  std::string audioDeviceSn;  // empty: no "audio_device_sn"
  std::string alias;
  std::string clip;  // file name below the recorded-segments folder; "" no url
};

struct ListeningBinding {
  std::string sn;
  std::string deviceId;
  int channelId = 0;
  int64_t storeId = 0;
};

struct ListeningWorld {
  std::vector<ListeningAudio> audio;
  std::vector<ListeningBinding> bindings;
};

}  // namespace cloudsim
