#pragma once
// The motion-detection recordings of a memory card: the stretches a camera
// saw movement in, flagged apart from its record files. They lie inside what
// the card recorded, a few a day: the world's "device_motion" names the times
// of day ("at", local "HH:MM:SS") and how long each lasts ("seconds").
#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cloudsim/world.h"

namespace cloudsim {

struct DailyMotion {
  std::string at;       // local time of day, "HH:MM:SS"
  int64_t seconds = 0;  // how long the movement lasts
};

// The world's "device_motion" list (empty when the world has none).
std::vector<DailyMotion> ReadDailyMotion(const Json::Value& root);

// For each device, the daily stretches of every day its card holds, each cut
// to the card's record files (a stretch across two files gives one piece in
// each; a stretch outside every file gives none), in start order.
void RecordMotionOnCards(World* world, const std::vector<DailyMotion>& daily, int64_t nowSeconds);

}  // namespace cloudsim
