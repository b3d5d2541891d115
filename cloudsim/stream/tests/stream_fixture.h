#pragma once
// The media and the channels the stream server tests share: the clips are
// made once per process with ffmpeg in a temporary folder.
#include <memory>
#include <string>

#include "cloudsim/stream_server.h"
#include "stream_peer.h"

namespace streamtest {

const cloudsim::stream::StreamMedia& GeneratedMedia(cloudsim::stream::VideoCodec codec);

// The device "AQIDBAUG" (bytes 01..06), channel 1, token "stream-AQIDBAUG-1".
extern const Bytes kDeviceId;
extern const char kSerial[];
extern const char kToken[];
cloudsim::stream::StreamChannel TestChannel();

// A started server over the generated media; pace off, no loop unless told.
std::unique_ptr<cloudsim::stream::StreamServer> StartServer(cloudsim::stream::StreamServerConfig config);
cloudsim::stream::StreamServerConfig BaseConfig(cloudsim::stream::VideoCodec codec = cloudsim::stream::VideoCodec::kH264);

// A connected, keyed peer.
std::unique_ptr<StreamPeer> KeyedPeer(const cloudsim::stream::StreamServer& server);
// A keyed peer logged in to the test channel with `options`.
std::unique_ptr<StreamPeer> LoggedIn(const cloudsim::stream::StreamServer& server, uint32_t options);

}  // namespace streamtest
