#pragma once
// An unfinished online check as the draft file keeps it, and as the
// online check dialog uses it for the check under way (store, template
// and creation time). Texts are NUL-terminated UTF-16 in fixed arrays; a
// text is at most one unit shorter than its array.
#include <cstdint>
#include <string>
#include <vector>

namespace inspection {

struct CheckDraftItem {
  char16_t groupName[512] = {};  // the name of the group that holds the item
  char16_t itemText[512] = {};
  int32_t itemValue1 = 0;
  char16_t itemPath[260] = {};
  int32_t itemValue2 = 0;
  int32_t itemValue3 = 0;
  float itemReal1 = 0;
  float itemReal2 = 0;
  char16_t itemNote[128] = {};
  int32_t invalid = 0;  // 1 marks the item invalid
};

struct CheckDraftGroup {
  char16_t name[512] = {};
  std::vector<CheckDraftItem> items;
};

struct CheckDraft {
  // 0: points out of the total; any other value: a percentage.
  uint32_t scoreKind = 10;
  uint32_t reservedA = 0;
  uint32_t reservedB = 0;
  int32_t storeId = 0;
  char16_t storeName[128] = {};
  char16_t storeCode[128] = {};  // never stored in the file
  char16_t templateText[130] = {};
  int64_t createdTime = 0;  // seconds since 1970 UTC; the draft's key
  uint32_t checkedCount = 0;
  uint32_t pictureCount = 0;
  float score = 0;
  int32_t totalScore = 0;
  int32_t templateId = 0;
  char16_t templateTitle[128] = {};
  uint32_t reservedC = 0;
  uint32_t invalidCount = 0;  // recomputed on load, never stored
  uint32_t reservedD = 0;
  std::vector<CheckDraftGroup> groups;
};

// A fixed UTF-16 field as text, up to its first NUL.
template <size_t N>
std::u16string DraftText(const char16_t (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length] != u'\0') ++length;
  return std::u16string(field, length);
}

}  // namespace inspection
