/*
 * Finds a moment at which a camera's card plays a normal record, and steers the pointer along a
 * playback timeline to a time of day. The record search loads the demonstration world and tries
 * moments outwards from the wanted one against the device's record files and motion stretches. The
 * timeline part measures how many seconds a pixel covers, then corrects the pointer from the tip
 * until it is close enough to double-click. Failures come back as an empty result with the reason
 * in `problem`, which must not be null.
 */
#include "realapp_card_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cloudsim/world.h"
#include "sim_start.h"

namespace realapp {
namespace {

constexpr int64_t kFileMargin = 60;
constexpr int64_t kMotionMargin = 120;
constexpr int64_t kSearchSeconds = 3 * 3600;
constexpr int64_t kSearchStep = 10;
constexpr int kTipWaitMs = 10000;
constexpr int kTipTolerance = 60;
constexpr int kCalibrationPixels = 40;
constexpr int kTipTries = 5;

// Whether the card plays a normal record over [t, t + room]: inside one
// file (whose end the simulator, reading the world up to `heldBack`
// seconds earlier, put that much earlier) and clear of every motion
// stretch.
bool PlaysNormal(const cloudsim::Device& camera, int64_t t, int room, int64_t heldBack) {
  const bool inFile = std::any_of(camera.records.begin(), camera.records.end(), [&](const cloudsim::RecordPeriod& file) {
    return file.start + kFileMargin <= t && t + room + kFileMargin <= file.end - heldBack;
  });
  // Both stretches are widened by the margin: with motion from 1000 to 1100 and a room of 30, t
  // may be at most 850 or at least 1220.
  const bool clear = std::none_of(camera.motion.begin(), camera.motion.end(), [&](const cloudsim::RecordPeriod& motion) {
    return motion.start - kMotionMargin < t + room && t - kMotionMargin < motion.end;
  });
  return inFile && clear;
}

// The tip's time once it shows one other than `last` (the pointer moved to
// another pixel), or the one it shows when it stays.
int TipTimeAfterMove(Session& session, int x, int y, int last) {
  session.screen().Move(x, y);
  int tip = -1;
  const auto read = [&] {
    tip = DaySeconds(session.probe().Text("scaletimetip").value_or(""));
    return tip >= 0 && tip != last;
  };
  // A timeout is not an error here: the last reading is returned, equal to `last` if the tip never
  // changed, or -1 if it held no time.
  WaitUntil(read, kTipWaitMs);
  return tip;
}

}  // namespace

int DaySeconds(const std::string& text) {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d", &hours, &minutes, &seconds) != 3) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

int LocalDaySeconds(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int DaySecondsAfter(int from, int to) {
  // The remainder of a negative difference is negative, so a day is added before the half-day
  // shift. From 86390 to 10: -86380 becomes 20, then 43220, and the result is 20 seconds, not
  // nearly a day back.
  return ((to - from) % kDaySeconds + kDaySeconds + kDaySeconds / 2) % kDaySeconds - kDaySeconds / 2;
}

std::optional<std::time_t> NormalCardRecordTime(int64_t camera, std::time_t wanted, int room, std::time_t simStarted,
                                                std::string* problem) {
  cloudsim::World world;
  std::string error;
  if (!cloudsim::LoadWorldFile(cloudsim::testing::WorldFile("demo"), &world, &error)) {
    *problem = "the demonstration world: " + error;
    return std::nullopt;
  }
  const auto device = std::find_if(world.devices.begin(), world.devices.end(),
                                   [&](const cloudsim::Device& d) { return d.autoId == camera; });
  if (device == world.devices.end()) {
    *problem = "no device " + std::to_string(camera) + " in the demonstration world";
    return std::nullopt;
  }
  // Clamped so that a `simStarted` ahead of the clock cannot lengthen the files.
  const int64_t heldBack = std::max<int64_t>(0, std::time(nullptr) - simStarted);
  for (int64_t away = 0; away <= kSearchSeconds; away += kSearchStep) {
    // At equal distance the earlier moment wins; the result is the nearest on a ten-second grid
    // around `wanted`.
    for (const int64_t t : {wanted - away, wanted + away}) {
      if (PlaysNormal(*device, t, room, heldBack)) return static_cast<std::time_t>(t);
    }
  }
  *problem = "no normal record of " + std::to_string(room) + " s on the card within three hours";
  return std::nullopt;
}

std::optional<int> DoubleClickTimelineAt(Session& session, const std::string& scale, int daySeconds,
                                         std::string* problem) {
  const Rect area = session.probe().Find(scale).value_or(Control{}).rect;
  if (area.Empty()) {
    *problem = "no timeline " + scale;
    return std::nullopt;
  }
  const int y = area.CentreY();
  // Two readings a few pixels apart: the seconds a pixel stands for.
  const int before = DaySeconds(session.probe().Text("scaletimetip").value_or(""));
  int x = area.CentreX() - kCalibrationPixels / 2;
  const int first = TipTimeAfterMove(session, x, y, before);
  x += kCalibrationPixels;
  int tip = TipTimeAfterMove(session, x, y, first);
  const double perPixel = static_cast<double>(DaySecondsAfter(first, tip)) / kCalibrationPixels;
  // A zero scale would be divided by below, and a negative one would send the pointer the wrong
  // way.
  if (first < 0 || perPixel <= 0) {
    *problem = "the timeline's tip read " + std::to_string(first) + " then " + std::to_string(tip);
    return std::nullopt;
  }
  // On a narrow timeline a pixel may stand for more than the tolerance.
  const double tolerance = std::max<double>(kTipTolerance, perPixel / 2 + 1);
  for (int step = 0; step < kTipTries; ++step) {
    const int off = DaySecondsAfter(tip, daySeconds);
    if (std::abs(off) <= tolerance) {
      session.screen().DoubleClick(x, y);
      return tip;
    }
    // At 30 seconds a pixel, a tip 600 seconds early moves the pointer 20 pixels right.
    const long pixels = std::lround(off / perPixel);
    x += pixels != 0 ? static_cast<int>(pixels) : (off > 0 ? 1 : -1);
    if (x <= area.left || x >= area.right) {
      *problem = "the time " + std::to_string(daySeconds) + " lies outside the timeline's window";
      return std::nullopt;
    }
    tip = TipTimeAfterMove(session, x, y, tip);
  }
  *problem = "the timeline's tip shows " + std::to_string(tip) + " nearest " + std::to_string(daySeconds);
  return std::nullopt;
}

}  // namespace realapp
