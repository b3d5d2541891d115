/*
 * Checks how capability records are stored, dropped and queried. A helper turns a list of function
 * numbers into the slot layout of a record, the cache takes the record, and the queries then read
 * it back by device id text, by numeric id, or by numeric id with a second key. Arrival order
 * matters throughout: it decides which records are dropped when the cache is full and which of
 * several records with one numeric id answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/qzsdk/registry/capability_cache.h"

namespace {

// Slots in the order of the functions 4, 9, 10, 5, 6, 11, 12, 18, 20.
SdkDeviceFunctionInfo Capability(const char* deviceId, int32_t autoId, int32_t secondKey,
                                 std::initializer_list<int> functions) {
  SdkDeviceFunctionInfo record{};
  // Copying one byte less than the array holds leaves the zero from the initialiser as terminator,
  // even for an id that is too long.
  std::strncpy(record.achDeviceId, deviceId, sizeof(record.achDeviceId) - 1);
  record.nDeviceAutoId = autoId;
  record.nChannelId = secondKey;
  record.nDeviceFuncType = autoId % 10;
  // Must list as many functions as there are slots, since the loop below indexes it by slot. A
  // function that is not listed here is left out of the record without notice.
  const int order[] = {4, 9, 10, 5, 6, 11, 12, 18, 20};
  for (int function : functions) {
    for (int slot = 0; slot < kDeviceFunctionSlots; ++slot) {
      // A slot holds the function's own number when the device has it and zero otherwise.
      if (order[slot] == function) record.anFunction[slot] = function;
    }
  }
  return record;
}

void FillCapabilities(CapabilityCache& cache, int count) {
  for (int i = 0; i < count; ++i) cache.StoreCapability(Capability(("d" + std::to_string(i)).c_str(), i, 0, {4}));
}

class CapabilityCacheTest : public ::testing::Test {
 protected:
  CapabilityCache cache_;
};

TEST_F(CapabilityCacheTest, The101stRecordDropsThe50Oldest) {
  struct Case {
    int arrivals;
    int kept;
    bool firstKept;
  };
  // The 101st arrival meets 100 records, drops 50 and is added: 51. Another 49 fill the cache
  // again, so 150 arrivals leave 100, and the 151st brings it back to 51.
  const Case cases[] = {{99, 99, true}, {100, 100, true}, {101, 51, false}, {150, 100, false}, {151, 51, false}};
  for (const Case& c : cases) {
    CapabilityCache cache;
    FillCapabilities(cache, c.arrivals);
    EXPECT_EQ(cache.CountCapabilities(), c.kept) << c.arrivals;
    EXPECT_EQ(cache.HasFunction("d0", 4), c.firstKept) << c.arrivals;
    EXPECT_TRUE(cache.HasFunction(("d" + std::to_string(c.arrivals - 1)).c_str(), 4)) << c.arrivals;
  }
}

TEST_F(CapabilityCacheTest, ARecordOfACachedDeviceReplacesItAndMovesToTheEnd) {
  cache_.StoreCapability(Capability("cam", 7, 0, {18}));
  cache_.StoreCapability(Capability("other", 7, 0, {}));
  EXPECT_EQ(cache_.FunctionLevelById(7), 1) << "the last record of the id decides";
  // Had "cam" been replaced in place, "other" would still be the last record of id 7 and the level
  // would stay 1. The move to the end is what raises it to 2.
  cache_.StoreCapability(Capability("cam", 7, 0, {18, 4}));
  EXPECT_EQ(cache_.CountCapabilities(), 2);
  EXPECT_EQ(cache_.FunctionLevelById(7), 2);
  EXPECT_TRUE(cache_.HasFunction("cam", 4));
}

TEST_F(CapabilityCacheTest, QueriesAnswerPerFunction) {
  cache_.StoreCapability(Capability("cam", 7, 0, {4, 5, 11}));
  cache_.StoreCapability(Capability("nvr", 8, 3, {12}));
  struct Case {
    const char* query;
    int answer;
    int expected;
  };
  // The queries run while this table is built, so both records must be stored before it. Levels
  // have three values: 2 for a function the record has, 1 for a record without it, 0 for no
  // record. Device 8 is stored under second key 3, so asking with 0, or through
  // HasCapabilityRecord, misses it. Its type 8 comes from the helper's 8 % 10.
  const Case cases[] = {
      {"HasFunction cam 4", cache_.HasFunction("cam", 4), 1},
      {"HasFunction cam 9", cache_.HasFunction("cam", 9), 0},
      {"HasFunction unknown number", cache_.HasFunction("cam", 99), 0},
      {"HasFunction empty id", cache_.HasFunction("", 4), 0},
      {"HasFunction null id", cache_.HasFunction(nullptr, 4), 0},
      {"HasFunctionById 7 5", cache_.HasFunctionById(7, 5), 1},
      {"HasFunctionById 8 5", cache_.HasFunctionById(8, 5), 0},
      {"FunctionLevel 7 0 11", cache_.FunctionLevel(7, 0, 11), 2},
      {"FunctionLevel 7 0 20", cache_.FunctionLevel(7, 0, 20), 1},
      {"FunctionLevel 7 3 11", cache_.FunctionLevel(7, 3, 11), 0},
      {"FunctionLevel unknown device", cache_.FunctionLevel(9, 0, 11), 0},
      {"FunctionLevelById unknown", cache_.FunctionLevelById(9), 0},
      {"HasCapabilityRecord 7", cache_.HasCapabilityRecord(7), 1},
      {"HasCapabilityRecord 8 (asked by another)", cache_.HasCapabilityRecord(8), 0},
      {"DeviceFunctionType 8 3", cache_.DeviceFunctionType(8, 3), 8},
      {"DeviceFunctionType 8 0", cache_.DeviceFunctionType(8, 0), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.query;
}

}  // namespace
