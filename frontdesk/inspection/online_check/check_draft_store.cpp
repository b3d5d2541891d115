/*
 * Reads the draft file into the store's list. The header decides the record size, then the drafts
 * are walked in sequence: a record is decoded at fixed byte offsets, its items are gathered into
 * groups, and the finished draft is appended unless its creation time is already held. Nothing in
 * the file marks where a record starts, so the bytes of a draft that is not wanted must be read as
 * well. Data that ends too early marks the file damaged, which stops the loop and has the file
 * renamed.
 */
#include "inspection/online_check/check_draft_store.h"

#include <vexor/base/text.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/helpers/app_paths.h"

namespace inspection {

namespace {

// The byte offsets of the records in the file.
namespace draft_at {
// Offsets count bytes, not units: the store name's 128 units fill 8 to 263. The 816-byte record
// ends right after kReservedC (812 + 4), so kReservedD exists only in the 824-byte one.
constexpr size_t kScoreKind = 0, kStoreId = 4, kStoreName = 8, kTemplateText = 264, kCreatedLow = 520,
                 kCreatedHigh = 524, kReservedA = 528, kReservedB = 532, kChecked = 536, kPictures = 540,
                 kScore = 544, kTotal = 548, kTemplateId = 552, kTemplateTitle = 556, kReservedC = 812,
                 kReservedD = 816;
}  // namespace draft_at
namespace item_at {
// The item text ends at 2048, and the 8 bytes up to kValue1 are not read. kInvalid at 2852 is the
// last field and ends at 2856, which is kItemBytes.
constexpr size_t kGroupName = 0, kItemText = 1024, kValue1 = 2056, kPath = 2060, kValue2 = 2580, kValue3 = 2584,
                 kReal1 = 2588, kReal2 = 2592, kNote = 2596, kInvalid = 2852;
}  // namespace item_at

// Built byte by byte, so neither the machine's byte order nor the alignment of `at` matters. The
// casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit an int.
uint32_t DraftU32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

int32_t DraftI32(const unsigned char* at) { return static_cast<int32_t>(DraftU32(at)); }

float DraftF32(const unsigned char* at) {
  const uint32_t bits = DraftU32(at);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// `units` UTF-16LE units into a field; the field's last unit stays NUL.
template <size_t N>
void DraftTextAt(const unsigned char* at, size_t units, char16_t (&field)[N]) {
  std::memset(field, 0, sizeof(field));
  // A field no longer than the source gives up its last unit to the NUL: 128 units into an array
  // of 128 copy 127, while templateText with its 130 takes all 128.
  const size_t count = units < N ? units : N - 1;
  for (size_t i = 0; i < count; ++i) field[i] = static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8);
  field[N - 1] = u'\0';
}

// A float total read by truncation towards zero; what no int holds is 0.
int32_t DraftTotal(float value) {
  // Converting a float outside the int range is undefined, hence the test first. The upper bound
  // is 2^31 itself because a float cannot represent 2147483647. -3.7 becomes -3.
  if (!std::isfinite(value) || value >= 2147483648.0f || value < -2147483648.0f) return 0;
  return static_cast<int32_t>(value);
}

CheckDraft DraftFromRecord(const unsigned char* record, bool withReservedD) {
  CheckDraft draft;
  draft.scoreKind = DraftU32(record + draft_at::kScoreKind);
  draft.storeId = DraftI32(record + draft_at::kStoreId);
  DraftTextAt(record + draft_at::kStoreName, 128, draft.storeName);
  DraftTextAt(record + draft_at::kTemplateText, 128, draft.templateText);
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301.
  draft.createdTime = static_cast<int64_t>(static_cast<uint64_t>(DraftU32(record + draft_at::kCreatedHigh)) << 32 |
                                           DraftU32(record + draft_at::kCreatedLow));
  draft.reservedA = DraftU32(record + draft_at::kReservedA);
  draft.reservedB = DraftU32(record + draft_at::kReservedB);
  draft.checkedCount = DraftU32(record + draft_at::kChecked);
  draft.pictureCount = DraftU32(record + draft_at::kPictures);
  draft.score = DraftF32(record + draft_at::kScore);
  draft.totalScore = DraftTotal(DraftF32(record + draft_at::kTotal));
  draft.templateId = DraftI32(record + draft_at::kTemplateId);
  DraftTextAt(record + draft_at::kTemplateTitle, 128, draft.templateTitle);
  draft.reservedC = DraftU32(record + draft_at::kReservedC);
  draft.reservedD = withReservedD ? DraftU32(record + draft_at::kReservedD) : 0;
  return draft;
}

CheckDraftItem ItemFromRecord(const unsigned char* record) {
  CheckDraftItem item;
  DraftTextAt(record + item_at::kGroupName, 512, item.groupName);
  DraftTextAt(record + item_at::kItemText, 512, item.itemText);
  item.itemValue1 = DraftI32(record + item_at::kValue1);
  DraftTextAt(record + item_at::kPath, 260, item.itemPath);
  item.itemValue2 = DraftI32(record + item_at::kValue2);
  item.itemValue3 = DraftI32(record + item_at::kValue3);
  item.itemReal1 = DraftF32(record + item_at::kReal1);
  item.itemReal2 = DraftF32(record + item_at::kReal2);
  DraftTextAt(record + item_at::kNote, 128, item.itemNote);
  item.invalid = DraftI32(record + item_at::kInvalid);
  return item;
}

// Groups stand in the order in which their first item appears: items of A, B, A give A with two
// items, then B with one. The whole name array is compared, including the units behind the NUL.
void AddToItsGroup(CheckDraft& draft, const CheckDraftItem& item) {
  for (CheckDraftGroup& group : draft.groups) {
    if (std::memcmp(group.name, item.groupName, sizeof(group.name)) == 0) {
      group.items.push_back(item);
      return;
    }
  }
  CheckDraftGroup group;
  std::memcpy(group.name, item.groupName, sizeof(group.name));
  group.items.push_back(item);
  draft.groups.push_back(std::move(group));
}

// Reads exactly `size` bytes; false on a short read.
bool ReadDraftBytes(std::ifstream& in, unsigned char* into, size_t size) {
  in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

bool ReadDraftCount(std::ifstream& in, uint32_t* count) {
  unsigned char bytes[4];
  if (!ReadDraftBytes(in, bytes, sizeof(bytes))) return false;
  *count = DraftU32(bytes);
  return true;
}

bool IsVersionHeader(const unsigned char* header) {
  const std::u16string version = CheckDraftStore::kVersionText;
  // One unit longer than the header's 32, so that DraftTextAt copies them all and still ends with
  // a NUL. What follows the first NUL in the header does not count.
  char16_t units[CheckDraftStore::kHeaderBytes / 2 + 1] = {};
  DraftTextAt(header, CheckDraftStore::kHeaderBytes / 2, units);
  return DraftText(units) == version;
}

// The damaged file goes aside under the first free name, so the user's
// drafts can still be recovered from it.
void PutDamagedFileAside(const std::string& path) {
  std::error_code error;
  std::string aside = path + CheckDraftStore::kDamagedSuffix;
  // exists() follows links and reports a dangling one as absent, so is_symlink is asked too. The
  // names tried are "check.data.damaged", then "check.data.damaged.1", ".2" and so on.
  for (int n = 1; std::filesystem::exists(aside, error) || std::filesystem::is_symlink(aside, error); ++n) {
    aside = path + CheckDraftStore::kDamagedSuffix + "." + std::to_string(n);
  }
  // A failed rename is not reported; the file then stays under its own name.
  std::filesystem::rename(path, aside, error);
}

}  // namespace

CheckDraftStore& CheckDraftStore::Get() {
  static CheckDraftStore store;
  return store;
}

// The file name is appended as it is, so GetUserDataPath() has to end with a separator.
std::string CheckDraftStore::FilePath() { return vexbase::WideToUtf8(GetUserDataPath()) + "check.data"; }

void CheckDraftStore::Load() { LoadFile(FilePath()); }

bool CheckDraftStore::Holds(int64_t createdTime) const {
  for (const CheckDraft& draft : drafts) {
    if (draft.createdTime == createdTime) return true;
  }
  return false;
}

void CheckDraftStore::LoadFile(const std::string& path) {
  std::error_code error;
  // A missing file is the normal case of a user without drafts, not damage; the store stays as it
  // is.
  if (!std::filesystem::is_regular_file(path, error)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return;
  bool damaged = false;
  unsigned char header[kHeaderBytes];
  uint32_t draftCount = 0;
  if (!ReadDraftBytes(in, header, sizeof(header)) || !ReadDraftCount(in, &draftCount)) {
    damaged = true;
  }
  const bool current = !damaged && IsVersionHeader(header);
  const size_t recordBytes = current ? kDraftBytes : kEarlierDraftBytes;
  std::vector<unsigned char> record(kDraftBytes);
  std::vector<unsigned char> itemRecord(kItemBytes);
  for (uint32_t d = 0; !damaged && d < draftCount; ++d) {
    // Zeroed for each draft, so that a shorter record leaves no bytes of the previous draft behind
    // it.
    std::fill(record.begin(), record.end(), 0);
    // A short read needs no test here: the stream is then at its end, so the count read below
    // fails and marks the damage.
    ReadDraftBytes(in, record.data(), recordBytes);
    CheckDraft draft = DraftFromRecord(record.data(), current);
    const bool known = Holds(draft.createdTime);
    uint32_t itemCount = 0;
    if (!ReadDraftCount(in, &itemCount)) {
      damaged = true;
      break;
    }
    for (uint32_t i = 0; i < itemCount; ++i) {
      if (!ReadDraftBytes(in, itemRecord.data(), kItemBytes)) {
        damaged = true;
        break;
      }
      // The item has been read, which keeps the stream in step with the next draft; only its
      // decoding is skipped.
      if (known) continue;
      CheckDraftItem item = ItemFromRecord(itemRecord.data());
      if (item.invalid == 1) ++draft.invalidCount;
      AddToItsGroup(draft, item);
    }
    // A draft goes in whole or not at all. When two drafts in the file share a creation time, the
    // first is kept, as Holds already finds it for the second.
    if (!damaged && !known) drafts.push_back(std::move(draft));
  }
  // Windows refuses to rename a file that this stream still holds open.
  in.close();
  if (damaged) PutDamagedFileAside(path);
}

}  // namespace inspection
