#pragma once
// The records the check list builds its rows from. The caller owns them;
// the list copies what it needs into the row controls.
#include <cstdint>
#include <string>
#include <vector>

// One picture or video of a check item. It has content when its local
// path or its address is set.
struct ExamItemPicture {
  int64_t pictureId = 0;
  int32_t pictureValue1 = 0;
  int32_t pictureTag2 = 0;
  int32_t pictureKind = 0;
  std::wstring localPath;
  std::wstring savePath;  // the cache file name when only the address is known
  std::wstring url;
  std::wstring videoPath;
  // A snapshot's camera channel and the moment it was taken (seconds since
  // 1970); 0 for an imported file.
  int32_t channel = 0;
  int64_t takenAt = 0;

  bool HasContent() const { return !localPath.empty() || !url.empty(); }
};

namespace inspection {

// Kinds of a check.
enum CheckKind : int { kCheckScored = 0, kCheckPassFail = 1, kCheckTaboo = 2, kCheckMixed = 3 };
// Item types of a mixed check (and of taboo items of kind 2).
enum CheckItemType : int {
  kItemPlain = 1,
  kItemRedLine = 2,
  kItemTabooType = 3,
  kItemReward = 4,
  kItemPlain2 = 5,
  kItemPassFail = 6,
};
// Group kinds of the classic checks.
enum CheckGroupKind : int { kGroupRedLine = 2, kGroupTaboo = 3, kGroupReward = 4 };

}  // namespace inspection

struct ExamItemInfo {
  uint8_t resultCleared = 0;
  int32_t checkKind = 0;
  int32_t pictureOwnerId = 0;
  int32_t excluded = 0;
  int32_t itemId = 0;
  int32_t batchTag = 0;
  int32_t relatedEventCount = 0;
  std::wstring itemKey;
  std::wstring itemName;
  std::wstring helpText;
  std::wstring scoreText;
  std::wstring totalText;
  std::wstring remark;
  std::wstring standardPictures[3];
  int32_t standardPictureCount = 0;
  int32_t itemType = 0;
  int32_t scoreOption = 0;
  int32_t redLineScope = 0;
  float redLineThreshold = 0;
  int32_t eventStatus = 0;
  int32_t notScored = 0;
  int32_t eventMode = 0;
  int32_t eventId = -1;
  int32_t noCreateEvent = 0;
  int32_t rowTag = 0;
  std::vector<ExamItemPicture> pictures;
};

struct ExamGroupInfo {
  int32_t groupId = 0;
  uint8_t leafGroup = 0;  // 0: the node is expandable
  std::wstring groupKey;
  std::wstring groupName;
  int32_t groupKind = 0;
  int32_t redLineCount = 0;
  int32_t redLineScope = 0;
};
