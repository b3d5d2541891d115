/*
 * Fills the days before a card's first listed period with record files of up to an hour, leaving
 * out what the card already holds. RecordDaysOnCards walks the hours of each device and
 * AddUncovered cuts each hour around the held periods.
 */
#include "world/recorded_days.h"

#include <algorithm>

namespace cloudsim {
namespace {

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kFileSeconds = 3600;
constexpr int64_t kShortestFileSeconds = 60;

// [from, to) less every period of `held`, in pieces of a minute or more.
void AddUncovered(int64_t from, int64_t to, const std::vector<RecordPeriod>& held, std::vector<RecordPeriod>* out) {
  // The cursor marks where free time begins, which needs the periods in start order. Hour 0 to
  // 3600 with 600 to 1200 held gives 0 to 600 and 1200 to 3600.
  int64_t cursor = from;
  for (const RecordPeriod& period : held) {
    if (period.end <= cursor || period.start >= to) continue;
    if (period.start - cursor >= kShortestFileSeconds) out->push_back({cursor, period.start});
    // The maximum keeps the cursor from moving back when periods overlap.
    cursor = std::max(cursor, period.end);
  }
  if (to - cursor >= kShortestFileSeconds) out->push_back({cursor, to});
}

}  // namespace

int64_t FirstStartOf(const std::vector<RecordPeriod>& periods, int64_t nowSeconds) {
  int64_t first = nowSeconds;
  for (const RecordPeriod& period : periods) first = std::min(first, period.start);
  return first;
}

void RecordDaysOnCards(World* world, int days, const std::vector<int64_t>& firstListed, int64_t nowSeconds) {
  if (days <= 0) return;
  // The division rounds down to a whole hour, so the first file may start before the exact span.
  const int64_t from = (nowSeconds - days * kDaySeconds) / kFileSeconds * kFileSeconds;
  for (size_t i = 0; i < world->devices.size() && i < firstListed.size(); ++i) {
    std::vector<RecordPeriod>& records = world->devices[i].records;
    // A copy, because the loop appends to the records while the held periods are read.
    std::vector<RecordPeriod> held = records;
    std::sort(held.begin(), held.end(), [](const RecordPeriod& a, const RecordPeriod& b) { return a.start < b.start; });
    for (int64_t hour = from; hour < firstListed[i]; hour += kFileSeconds) {
      AddUncovered(hour, std::min(hour + kFileSeconds, firstListed[i]), held, &records);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const RecordPeriod& a, const RecordPeriod& b) { return a.start < b.start; });
  }
}

}  // namespace cloudsim
