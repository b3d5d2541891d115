#pragma once
// Records of the heat-map sections of the data cache; only the key fields
// the cache matches on are named here. The face and message sections keep
// their families' own records.
#include <cstdint>
#include <vector>

#include <apigate/face_list_api.h>

#include "hublet/face_list_page.h"

struct HotDevice {
  int32_t value;
  int32_t storeKey;
  int32_t deviceKeyA;
  int32_t deviceKeyB;
};

struct HotArea {
  char deviceKey[64];
  int32_t value;
};

struct HotPicture {
  char deviceKey[64];
  char pictureUrl[256];
};

struct HotPeopleCount {
  char deviceKey[64];
  int32_t countKind;
  int32_t count;
};

struct MuliHotStore {
  int32_t storeId;
};

struct MuliHotMark {
  int32_t storeId;
  int32_t deviceId;
};
