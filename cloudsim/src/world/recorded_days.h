#pragma once
// A memory card that records around the clock: the world's
// "device_record_days" fills the days before each device's listed periods
// with record files of whole hours.
#include "cloudsim/world.h"

#include <cstdint>
#include <vector>

namespace cloudsim {

// For each device, record files over [`nowSeconds` - `days` days, its
// first listed start) (`firstListed`, one per device in the world's order),
// cut on whole hours and around every period the card already holds (a
// trade's or a pass's recording stays a file of its own); pieces shorter
// than a minute are left out. The device's periods end up in start order.
void RecordDaysOnCards(World* world, int days, const std::vector<int64_t>& firstListed, int64_t nowSeconds);

// The earliest start of `periods`, or `nowSeconds` when there is none.
int64_t FirstStartOf(const std::vector<RecordPeriod>& periods, int64_t nowSeconds);

}  // namespace cloudsim
