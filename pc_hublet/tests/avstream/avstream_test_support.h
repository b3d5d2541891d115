#pragma once
// End to end through the record-stream module as the client drives it:
// the main module's fixture (simulator with its record server, web-API
// client, netlet, relay window), signed in, with the world's stores and
// channels loaded into the registry by the device module.
#include <apigate/sdk_records.h>

#include <string>
#include <vector>

#include <netlet/netlet.h>

#include "hublet/hublet_avstream.h"
#include "main/main_test_support.h"

namespace avtest {

// The world's device with records on its channel 1, and the web API's
// record node request.
inline constexpr int kDoorDevice = 7001;
inline constexpr int kDiscoveryService = 17;
inline constexpr char kNodePath[] = "/middleware/tws/node_sorted_get";

// A local time of a day, in seconds since 1970.
int64_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0);

class AvStreamHub : public maintest::MainHub {
 protected:
  // No client draws the watermark picture here, so the service asks for no
  // watermark and downloads compose without the watermark pass.
  void EditOptions(cloudsim::Options& options) override { options.businessWatermark = false; }
  void TearDown() override;

  HubletAVStream& Stream() { return *GetStreamPtr(); }
  // Signs in and loads the channels of the signed-in account.
  void SignInAndLoad();
  // The registry's channel of a device's channel (numbered from 1).
  SdkChannelInfo ChannelOf(int deviceAutoId, int channelId) const;
  // A list query of a channel (channel numbered from 0 for the record server).
  RecordQueryParam QueryOf(int deviceAutoId, int channelId, int64_t from, int64_t to, uint32_t purpose = 0) const;
  // Runs a list query through slot 2 up to its end (2961 or 2959).
  UINT ListAndWait(RecordQueryParam query);
  std::vector<RecordSegment> Segments() { return *Stream().GetRecordSegmentList(); }

  cloudsim::WorldRecordServer& RecordServer() { return sim_->record(); }
  // The web API's requests for a record node (not the push server's).
  size_t RecordNodeRequests() const;

  std::string downloadDir_;
};

std::string ShowName(const RecordSegment& segment);
std::string RecordId(const RecordSegment& segment);

}  // namespace avtest
