#pragma once
// What the tours ask of the rest of hublet: the device module's tour groups
// and channels, the configuration module's tour positions, and the web
// API's play-token request. The module asks the process's modules unless a
// test installs its own peers.
#include <apigate/device_group_records.h>
#include <apigate/store_records.h>

#include <string>
#include <vector>

#include "hublet/hublet_cfg.h"

class ITourPeers {
 public:
  virtual ~ITourPeers() = default;
  // A copy of the device module's tour groups, in list order.
  virtual std::vector<PollGroupInfo> PollGroups() = 0;
  // The channel record of a tour group's channel; false when unknown.
  virtual bool ChannelOf(const SdkPollChannel& channel, SdkChannelInfo* out) = 0;
  // The channel record of a device serial; false when unknown.
  virtual bool ChannelBySerial(const char* serial, SdkChannelInfo* out) = 0;
  virtual bool IsOnlineBySerial(const std::string& serial) = 0;
  // The rotate tour's stored position and its write-back.
  virtual RotatePollState RotateState() = 0;
  virtual void SetRotateState(int groupId, int index, int state) = 0;
  // The in-group tour's runtime record, stored whole.
  virtual RotatePollState InGroupRuntime() = 0;
  virtual void SetInGroupRuntime(const RotatePollState& runtime) = 0;
  // Whether the group is chosen for rotation (an empty choice chooses all).
  virtual bool IsPollChannel(int groupId) = 0;
  // Asks for the channel's play token; the answer reaches the module.
  virtual void AskToken(const PlayRequest& request, int mode) = 0;
};

// The peers over the process's device and configuration modules and
// apigate.
ITourPeers& ModuleSetTourPeers();
