#pragma once
// A client's playback speed command, which rides in its device data as a
// JSON text ({"control":"50031","channel":..,"level":..,"userid":..}, the
// level the speed's power of two), and the device's answer to it.
#include <optional>
#include <string>

#include "cloudsim/stream/stream_messages.h"

namespace cloudsim::stream {

struct SpeedCommand {
  int exponent = 0;
  std::string channel;
  std::string user;  // "0": the speed without full frame rate
};

// The command, when the device data is one (a NUL ends the text).
std::optional<SpeedCommand> ParseSpeedCommand(const Bytes& deviceData);
// The device's answer: the speed in force; a command of a user is
// answered to that user.
Bytes SpeedAnswer(const SpeedCommand& command);

}  // namespace cloudsim::stream
