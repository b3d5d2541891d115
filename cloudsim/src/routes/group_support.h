#pragma once
// Readers the tour-group and custom-channel routes share: strict decimal
// parameters, the owner's channels checked against the world, and the
// refusals they answer with.
#include <cstdint>
#include <string>

#include "cloudsim/simulator.h"
#include "cloudsim/world.h"

namespace cloudsim::groups {

// A whole decimal text (sign allowed), nothing else.
bool ReadNumber(const std::string& text, int64_t* value);
bool ReadSmall(const std::string& text, int* value);

// The world's device holding that channel; null with the refusal (device or
// channel not found) otherwise.
const Device* FindChannelDevice(const World& world, int64_t deviceAutoId, int channelId, Answer* refusal);

Answer Missing(const std::string& what);
Answer Done(const std::string& dataJson = "{}");

}  // namespace cloudsim::groups
