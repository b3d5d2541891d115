#pragma once
// The result records a check list turns its rows into when a check is
// saved, submitted or turned into store events. The fixed parts keep the
// byte layout the business layer sends (sizes and offsets asserted); the
// records holding vectors or strings are copied member by member.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace inspection {

// One picture of an item.
struct ExamResultPicture {
  int64_t pictureId = 0;  // the tile's tag when the picture has an address
  int32_t pictureOwnerId = 0;
  int32_t channel = 0;  // a snapshot's camera channel
  int32_t takenAt = 0;  // when a snapshot was taken, seconds since 1970
  int32_t pictureKind = 0;
  int32_t fileSize = 0;
  char fileName[64] = {};
  char localPath[260] = {};
  char reservedPath[260] = {};
  char url[512] = {};
  int32_t reservedC = 0;
};
static_assert(sizeof(ExamResultPicture) == 1128);
static_assert(offsetof(ExamResultPicture, pictureKind) == 20);
static_assert(offsetof(ExamResultPicture, fileName) == 28);
static_assert(offsetof(ExamResultPicture, localPath) == 92);
static_assert(offsetof(ExamResultPicture, url) == 612);
static_assert(offsetof(ExamResultPicture, reservedC) == 1124);

// One video of an item.
struct ExamResultVideo {
  int64_t tileTag = 0;
  char videoPath[512] = {};
};
static_assert(sizeof(ExamResultVideo) == 520);

// The fixed head of an item's result.
struct ExamResultItemHead {
  uint8_t unscored = 0;
  float score = 0;
  float totalScore = 0;
  int32_t excluded = 0;
  int32_t rowTag = 0;
  int32_t reservedA = 0;
  int64_t lastTileTag = 0;
  int32_t pictureOwnerId = 0;
  int32_t reservedB = 0;
  int32_t reservedC = 0;
  int32_t pictureKind = 0;
  int32_t fileSize = 0;
  char fileName[128] = {};
  char localPath[256] = {};
  int32_t itemId = 0;
  uint8_t passed = 1;
  uint8_t createEvent = 0;
  int32_t checkKind = 0;
  int32_t reservedD = -1;
  int32_t itemType = 0;
  int32_t reservedE = 0;
  float reservedF = 0;
  int32_t reservedG = 0;
  int32_t batchTag = 0;
};
static_assert(sizeof(ExamResultItemHead) == 472);
static_assert(offsetof(ExamResultItemHead, score) == 4);
static_assert(offsetof(ExamResultItemHead, lastTileTag) == 24);
static_assert(offsetof(ExamResultItemHead, fileName) == 52);
static_assert(offsetof(ExamResultItemHead, localPath) == 180);
static_assert(offsetof(ExamResultItemHead, itemId) == 436);
static_assert(offsetof(ExamResultItemHead, passed) == 440);
static_assert(offsetof(ExamResultItemHead, createEvent) == 441);
static_assert(offsetof(ExamResultItemHead, checkKind) == 444);
static_assert(offsetof(ExamResultItemHead, itemType) == 452);
static_assert(offsetof(ExamResultItemHead, batchTag) == 468);

// One item's result: the head, its pictures, the appointees (user ids
// joined by ","), the remark and the item's shown name (UTF-8).
struct ExamResultItem : ExamResultItemHead {
  std::vector<ExamResultPicture> pictures;
  std::string appointeeIds;
  std::string secondAppointeeIds;
  char remark[2048] = {};
  char itemName[2048] = {};
};

// One group's result, its items in row order.
struct ExamResultGroup {
  char name[1024] = {};
  int32_t groupKind = 0;
  int32_t redLineCount = 0;
  int32_t redLineScope = 0;
  std::vector<ExamResultItem> items;
};

// What a check list adds to an inspection's details.
struct ExamResultDetail {
  std::vector<ExamResultGroup> groups;
  std::vector<ExamResultVideo> videos;
};

// The counters a check list sets in the inspection record. The picture
// state is 1 when an item that failed has evidence, else 2.
struct StoreExamRecord {
  int32_t itemCount = 0;
  int32_t validItemCount = 0;
  int32_t pictureCount = 0;
  int32_t pictureState = 0;
};

}  // namespace inspection
