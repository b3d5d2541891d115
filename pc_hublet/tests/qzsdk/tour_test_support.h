#pragma once
// The tours on the player bed: tour peers that hold a small world of tour
// groups and channels (device N: store 1, serial "sn-N", stream "cam-N"),
// keep the asked play tokens, and answer them through the module's token
// event; and a count of the fake facade's starts and stops per stream.
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modules/qzsdk/play/play_request_access.h"
#include "modules/qzsdk/tours/tour_peers.h"
#include "player_bed/player_bed.h"

namespace tourtest {

inline constexpr uint32_t kFirstLayoutWnd = 0x50001;

inline std::string SerialOf(int device) { return "sn-" + std::to_string(device); }
inline std::string StreamOf(int device) { return "cam-" + std::to_string(device); }

class FakeTourPeers final : public ITourPeers {
 public:
  struct Asked {
    PlayRequest request;
    int mode;
  };

  // A group of the given devices (channel 1 of each), online unless listed
  // in the world as offline.
  void AddGroup(int groupId, const std::string& name, int interval, const std::vector<int>& devices) {
    PollGroupInfo group{};
    std::strncpy(group.group_name, name.c_str(), sizeof(group.group_name) - 1);
    group.group_id = groupId;
    group.time_interval = interval;
    for (int device : devices) {
      group.channels.push_back(SdkPollChannel{device, 1, 1});
      if (channels_.count(device) == 0) SetOnline(device, true);
    }
    groups.push_back(group);
  }
  bool Knows(int device) const { return channels_.count(device) != 0; }
  void SetOnline(int device, bool online) {
    SdkChannelInfo& channel = channels_[device];
    channel.nStoreId = 1;
    channel.nDeviceAutoId = device;
    channel.nChannelId = 1;
    channel.nUploadRate = 1;
    std::strncpy(channel.achSerial, SerialOf(device).c_str(), sizeof(channel.achSerial) - 1);
    channel.nChannelStatus = online ? 1 : 0;
  }
  // The layout of `count` windows from kFirstLayoutWnd on, for both tours;
  // `previous` is the window count of the step before.
  void SetLayout(int count, int previous) {
    for (RotatePollState* state : {&rotate, &runtime}) {
      state->curId = count;
      state->prevId = previous;
      // The page's window list keeps the windows of a larger previous layout.
      const int listed = count > previous ? count : previous;
      for (int i = 0; i < 25; ++i) state->ids[i] = i < listed ? static_cast<int32_t>(kFirstLayoutWnd + i) : 0;
    }
  }

  std::vector<PollGroupInfo> PollGroups() override { return groups; }
  bool ChannelOf(const SdkPollChannel& channel, SdkChannelInfo* out) override {
    const auto found = channels_.find(channel.device_auto_id);
    if (found == channels_.end()) return false;
    *out = found->second;
    return true;
  }
  bool ChannelBySerial(const char* serial, SdkChannelInfo* out) override {
    for (const auto& [device, channel] : channels_) {
      if (SerialOf(device) == serial) {
        *out = channel;
        return true;
      }
    }
    return false;
  }
  bool IsOnlineBySerial(const std::string& serial) override {
    SdkChannelInfo channel{};
    return ChannelBySerial(serial.c_str(), &channel) && channel.nChannelStatus != 0;
  }
  RotatePollState RotateState() override { return rotate; }
  void SetRotateState(int groupId, int index, int state) override {
    rotate.groupId = groupId;
    rotate.index = index;
    rotate.state = state;
  }
  RotatePollState InGroupRuntime() override { return runtime; }
  void SetInGroupRuntime(const RotatePollState& state) override { runtime = state; }
  bool IsPollChannel(int groupId) override { return chosen.empty() || chosen.count(groupId) != 0; }
  void AskToken(const PlayRequest& request, int mode) override { asked.push_back({request, mode}); }

  std::vector<PollGroupInfo> groups;
  std::set<int> chosen;
  RotatePollState rotate{};
  RotatePollState runtime{};
  std::vector<Asked> asked;

 private:
  std::map<int, SdkChannelInfo> channels_;
};

// Starts and stops of each stream at the fake facade.
struct StreamCounts {
  std::map<std::string, int> starts;
  std::map<std::string, int> stops;
  int Running() const {
    int running = 0;
    for (const auto& [stream, count] : starts) running += count;
    for (const auto& [stream, count] : stops) running -= count;
    return running;
  }
};

inline std::string StreamOfCall(const std::string& call) {
  const size_t space = call.find(' ');
  const size_t slash = call.find('/');
  return call.substr(space + 1, slash - space - 1);
}

inline StreamCounts CountStreams(playerbed::FakeNativeSdk& native) {
  StreamCounts counts;
  for (const std::string& call : native.CallsOf("startPlay")) ++counts.starts[StreamOfCall(call)];
  for (const std::string& call : native.CallsOf("stopPlay")) ++counts.stops[StreamOfCall(call)];
  return counts;
}

// The device number of a request's channel.
inline int DeviceOf(const PlayRequest& request) { return request.stChannel.nDeviceAutoId; }

// Answers every asked token with the device's stream and token; the
// windows' players start. Returns the answered requests.
inline std::vector<FakeTourPeers::Asked> AnswerAll(playerbed::PlayerBed& bed, FakeTourPeers& peers) {
  const std::vector<FakeTourPeers::Asked> asked = peers.asked;
  peers.asked.clear();
  for (FakeTourPeers::Asked answer : asked) {
    PlayRequest& request = answer.request;
    const int device = DeviceOf(request);
    DeviceTokenInfo& token = request.stToken;
    token.nDeviceAutoId = device;
    token.nLiveChannelId = 1;
    std::strncpy(token.achLiveDeviceId, StreamOf(device).c_str(), sizeof(token.achLiveDeviceId) - 1);
    std::strncpy(token.achLiveToken, "tok", sizeof(token.achLiveToken) - 1);
    token.nRateCount = 1;
    token.nRates[0] = 1;
    SdkResult result{};
    result.nExtra = answer.mode;
    bed.module().OnEvent(SDKMSG_GET_DEVICE_TOKEN, &result, &request);
  }
  bed.loop().Pump();
  return asked;
}

// Window → device of the asked requests.
inline std::map<uint32_t, int> AskedWindows(const std::vector<FakeTourPeers::Asked>& asked) {
  std::map<uint32_t, int> windows;
  for (const FakeTourPeers::Asked& answer : asked) windows[play_request::Window(answer.request)] = DeviceOf(answer.request);
  return windows;
}

}  // namespace tourtest
