#pragma once
// Records of the face and heat-map sections of the data cache; only the
// key fields the cache matches on are named here. The message section keeps
// the message family's own records.
#include <cstdint>
#include <vector>

struct FaceUserDetail {
  char faceKey[64];
  int32_t value;
};

struct FaceUserRecord {
  char faceKey[64];
  int32_t value;
};

struct FaceUserItem {
  char faceKey[64];
  int32_t itemId;
};

struct FaceLikeUser {
  char ownerKey[64];
  char likeKey[64];
};

struct FaceGuide {
  int32_t ownerId;
  char guideKey[64];
};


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

// A face-list page the main module fills in place: its entries live and die
// with the object.
struct FaceList {
  int32_t total = 0;
  int32_t page = 0;
  std::vector<FaceUserRecord> entries;
};
