/*
 * Spreads a few daily movement stretches over the days a memory card holds. ReadDailyMotion checks
 * the stretches once; RecordMotionOnCards then dates each one on each day and keeps the parts that
 * lie inside record files. The device's records must therefore be complete before motion is added.
 */
#include "world/motion_records.h"

#include <algorithm>

#include "server/json_readers.h"
#include "world/recent_day.h"
#include "world/recorded_days.h"

namespace cloudsim {

using namespace worldread;

namespace {

constexpr int64_t kSecondsADay = 86400;

DailyMotion ReadOneDailyMotion(const Json::Value& entry, const std::string& at) {
  DailyMotion motion{Text(entry, "at", at), Number(entry, "seconds", at)};
  if (motion.seconds < 1 || motion.seconds >= kSecondsADay) throw WorldError(at + ".seconds must be from 1 to 86399");
  int64_t checked = 0;
  // Putting today's date in front lets the usual time parser judge the text; the parsed seconds
  // are not used.
  if (!LocalTextSeconds(RecentDayTime(0, motion.at, at), &checked)) throw WorldError(at + ".at must be HH:MM:SS");
  return motion;
}

// The stretch [start, end) cut to each of the card's files.
void AddInsideRecords(int64_t start, int64_t end, const std::vector<RecordPeriod>& records,
                      std::vector<RecordPeriod>* out) {
  // A stretch 100 to 200 over files 0 to 150 and 150 to 300 gives 100 to 150 and 150 to 200.
  for (const RecordPeriod& file : records) {
    const int64_t from = std::max(start, file.start);
    const int64_t to = std::min(end, file.end);
    if (from < to) out->push_back({from, to});
  }
}

}  // namespace

std::vector<DailyMotion> ReadDailyMotion(const Json::Value& root) {
  std::vector<DailyMotion> daily;
  ForEachOf(root, "device_motion", "world",
            [&](const Json::Value& entry, const std::string& at) { daily.push_back(ReadOneDailyMotion(entry, at)); });
  return daily;
}

void RecordMotionOnCards(World* world, const std::vector<DailyMotion>& daily, int64_t nowSeconds) {
  if (daily.empty()) return;
  for (Device& device : world->devices) {
    // FirstStartOf never returns a moment after now, so the day count below is at least 1; an
    // empty card runs the loop but gets no motion.
    const int64_t first = FirstStartOf(device.records, nowSeconds);
    // One day more than the span, so the first card day is reached in any
    // time zone.
    const int days = static_cast<int>((nowSeconds - first) / kSecondsADay) + 1;
    for (int back = days; back >= 0; --back) {
      for (const DailyMotion& motion : daily) {
        int64_t start = 0;
        if (!LocalTextSeconds(RecentDayTime(back, motion.at, "device_motion"), &start)) continue;
        AddInsideRecords(start, start + motion.seconds, device.records, &device.motion);
      }
    }
    // The world may list its times of day in any order, so the pieces need sorting.
    std::sort(device.motion.begin(), device.motion.end(),
              [](const RecordPeriod& a, const RecordPeriod& b) { return a.start < b.start; });
  }
}

}  // namespace cloudsim
