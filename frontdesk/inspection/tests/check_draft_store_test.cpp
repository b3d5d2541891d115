// The check draft file written here field by field at its offsets, then
// loaded: the current and the earlier layout, groups rebuilt from the
// items, drafts already held passed over, damaged files put aside with
// the drafts read before the damage kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "inspection/online_check/check_draft_store.h"

namespace {

using inspection::CheckDraft;
using inspection::CheckDraftStore;
using inspection::DraftText;

using DraftBytes = std::vector<unsigned char>;

// Writes the low byte first: 0x12345678 becomes 78 56 34 12. The buffer is not grown, so at + 4
// must lie within it.
void PutDraftU32(DraftBytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Copies the float's bits instead of converting its value: 87.5 is 0x42AF0000 and is stored as 00
// 00 AF 42.
void PutDraftF32(DraftBytes& bytes, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  PutDraftU32(bytes, at, bits);
}

// Two bytes per unit, low byte first, so "G" is 47 00. No terminator is written; the text ends
// because the rest of the zero-filled field follows it.
void PutDraftText(DraftBytes& bytes, size_t at, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[at + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    bytes[at + 2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
}

// The values that differ between drafts; AddDraft writes the other fields with fixed numbers.
// totalScore is a float in the file although it is loaded as a whole number.
struct DraftFields {
  int64_t createdTime;
  int32_t storeId;
  std::u16string storeName;
  float totalScore;
};

struct ItemFields {
  std::u16string group;
  std::u16string text;
  int32_t invalid;
};

// Builds a draft file as the client of an earlier release wrote it.
class DraftFileWriter {
 public:
  // The header text fills the first 64 bytes, padded with zeros, and the draft count follows at
  // 64, so a file without drafts has 68 bytes. The count is taken as given; the caller must add
  // that many drafts.
  explicit DraftFileWriter(const std::u16string& header, uint32_t drafts) : bytes_(64) {
    PutDraftText(bytes_, 0, header);
    AppendU32(drafts);
  }
  bool Current() const { return current_; }
  // Must be set before AddDraft, which picks the record size by it. It does not alter the header,
  // so the test has to keep the two in step.
  void SetCurrent(bool on) { current_ = on; }

  void AddDraft(const DraftFields& fields, const std::vector<ItemFields>& items) {
    // The layouts share their first 816 bytes; the current one has eight more at the end. The
    // vector starts zeroed, so unwritten bytes read as 0.
    DraftBytes record(current_ ? 824 : 816);
    PutDraftU32(record, 0, 7);
    PutDraftU32(record, 4, static_cast<uint32_t>(fields.storeId));
    PutDraftText(record, 8, fields.storeName);
    PutDraftText(record, 264, u"Morning round");
    // The 64-bit time is split, low half first: 0x123456789A gives 0x3456789A at 520 and 0x12 at
    // 524.
    PutDraftU32(record, 520, static_cast<uint32_t>(fields.createdTime));
    PutDraftU32(record, 524, static_cast<uint32_t>(static_cast<uint64_t>(fields.createdTime) >> 32));
    PutDraftU32(record, 528, 0xA1);
    PutDraftU32(record, 532, 0xB2);
    PutDraftU32(record, 536, 12);
    PutDraftU32(record, 540, 3);
    PutDraftF32(record, 544, 87.5f);
    PutDraftF32(record, 548, fields.totalScore);
    PutDraftU32(record, 552, 1001);
    PutDraftText(record, 556, u"Hygiene");
    PutDraftU32(record, 812, 0xC3);
    // The earlier record ends at 816, so this write would run past its buffer.
    if (current_) PutDraftU32(record, 816, 0xD4);
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    // The item count stands between the draft record and its items; the reader needs it to find
    // where the next draft starts.
    AppendU32(static_cast<uint32_t>(items.size()));
    for (const ItemFields& item : items) AddItem(item, fields.createdTime);
  }
  void AddItem(const ItemFields& fields, int64_t createdTime) {
    // Fixed-size item record. Group and text have 1024 bytes each, room for 512 units, and the
    // last field at 2852 ends exactly at 2856.
    DraftBytes record(2856);
    PutDraftText(record, 0, fields.group);
    PutDraftText(record, 1024, fields.text);
    PutDraftU32(record, 2048, static_cast<uint32_t>(createdTime));
    PutDraftU32(record, 2056, 41);
    PutDraftText(record, 2060, u"/pictures/a.jpg");
    PutDraftU32(record, 2580, 42);
    PutDraftU32(record, 2584, 43);
    PutDraftF32(record, 2588, 1.5f);
    PutDraftF32(record, 2592, -2.25f);
    PutDraftText(record, 2596, u"note");
    PutDraftU32(record, 2852, static_cast<uint32_t>(fields.invalid));
    bytes_.insert(bytes_.end(), record.begin(), record.end());
  }
  void AppendU32(uint32_t value) {
    bytes_.resize(bytes_.size() + 4);
    PutDraftU32(bytes_, bytes_.size() - 4, value);
  }
  // Shortens the finished bytes without correcting the counts inside, which is what makes the file
  // damaged.
  void CutTo(size_t size) { bytes_.resize(size); }
  size_t Size() const { return bytes_.size(); }
  void WriteTo(const std::string& path) const {
    // Binary mode keeps byte values such as 0x0A unchanged, and truncation drops what an earlier
    // loop pass left at the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  }

 private:
  DraftBytes bytes_;
  bool current_ = true;
};

class FrontdeskCheckDraftStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "check-draft-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the name of the
    // folder really created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/check.data";
  }
  void TearDown() override {
    std::error_code error;
    // The overload taking an error code keeps a failed clean-up from throwing out of TearDown.
    std::filesystem::remove_all(folder_, error);
  }
  std::string folder_;
  std::string path_;
};

TEST_F(FrontdeskCheckDraftStoreTest, CurrentFileLoadsEveryFieldAndRebuildsTheGroups) {
  DraftFileWriter file(u"Check Version 1.4", 1);
  // Items come as Floor, Shelf, Floor. Groups follow first appearance, so Floor gets "clean" and
  // "dry" and Shelf gets "full". The invalid flags 0, 1 and 1 add up to an invalidCount of 2.
  file.AddDraft({0x123456789ALL, 77, u"North store", 100.0f},
                {{u"Floor", u"clean", 0}, {u"Shelf", u"full", 1}, {u"Floor", u"dry", 1}});
  file.WriteTo(path_);
  CheckDraftStore store;
  store.LoadFile(path_);
  ASSERT_EQ(store.Drafts().size(), 1u);
  const CheckDraft& draft = store.Drafts()[0];
  EXPECT_EQ(draft.scoreKind, 7u);
  EXPECT_EQ(draft.storeId, 77);
  EXPECT_EQ(DraftText(draft.storeName), u"North store");
  // The writer stores no store code, so the loaded field has to be empty.
  EXPECT_EQ(DraftText(draft.storeCode), u"");
  EXPECT_EQ(DraftText(draft.templateText), u"Morning round");
  // Needs more than 32 bits, so it matches only if both halves were read and joined in the right
  // order.
  EXPECT_EQ(draft.createdTime, 0x123456789ALL);
  EXPECT_EQ(draft.reservedA, 0xA1u);
  EXPECT_EQ(draft.reservedB, 0xB2u);
  EXPECT_EQ(draft.checkedCount, 12u);
  EXPECT_EQ(draft.pictureCount, 3u);
  EXPECT_FLOAT_EQ(draft.score, 87.5f);
  EXPECT_EQ(draft.totalScore, 100);
  EXPECT_EQ(draft.templateId, 1001);
  EXPECT_EQ(DraftText(draft.templateTitle), u"Hygiene");
  EXPECT_EQ(draft.reservedC, 0xC3u);
  EXPECT_EQ(draft.reservedD, 0xD4u);
  EXPECT_EQ(draft.invalidCount, 2u);
  ASSERT_EQ(draft.groups.size(), 2u);
  EXPECT_EQ(DraftText(draft.groups[0].name), u"Floor");
  ASSERT_EQ(draft.groups[0].items.size(), 2u);
  EXPECT_EQ(DraftText(draft.groups[0].items[0].itemText), u"clean");
  EXPECT_EQ(DraftText(draft.groups[0].items[1].itemText), u"dry");
  EXPECT_EQ(DraftText(draft.groups[1].name), u"Shelf");
  // The writer gives the items the same fixed values, so checking one of them covers the remaining
  // offsets.
  const auto& item = draft.groups[0].items[0];
  EXPECT_EQ(item.itemValue1, 41);
  EXPECT_EQ(DraftText(item.itemPath), u"/pictures/a.jpg");
  EXPECT_EQ(item.itemValue2, 42);
  EXPECT_EQ(item.itemValue3, 43);
  EXPECT_FLOAT_EQ(item.itemReal1, 1.5f);
  EXPECT_FLOAT_EQ(item.itemReal2, -2.25f);
  EXPECT_EQ(DraftText(item.itemNote), u"note");
  EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(FrontdeskCheckDraftStoreTest, AnyOtherHeaderReadsTheEarlierRecords) {
  // The header is compared exactly: another version, the same text in lower case and an empty
  // header all lead to the shorter record.
  for (const std::u16string header : {u"Check Version 1.3", u"check version 1.4", u""}) {
    DraftFileWriter file(header, 2);
    file.SetCurrent(false);
    // Scores lose their fraction towards zero: 10.9 becomes 10 and -3.7 becomes -3, where rounding
    // would give 11 and -4.
    file.AddDraft({1000, 1, u"A", 10.9f}, {{u"G", u"one", 0}, {u"G", u"two", 0}});
    file.AddDraft({2000, 2, u"B", -3.7f}, {});
    file.WriteTo(path_);
    CheckDraftStore store;
    store.LoadFile(path_);
    ASSERT_EQ(store.Drafts().size(), 2u);
    // The earlier record has no such field, so it keeps 0 instead of taking bytes from the item
    // count behind it.
    EXPECT_EQ(store.Drafts()[0].reservedD, 0u);
    EXPECT_EQ(store.Drafts()[0].totalScore, 10);
    EXPECT_EQ(store.Drafts()[1].totalScore, -3);
    ASSERT_EQ(store.Drafts()[0].groups.size(), 1u);
    EXPECT_EQ(store.Drafts()[0].groups[0].items.size(), 2u);
    EXPECT_TRUE(store.Drafts()[1].groups.empty());
  }
}

TEST_F(FrontdeskCheckDraftStoreTest, DraftsAlreadyHeldArePassedOver) {
  DraftFileWriter file(u"Check Version 1.4", 3);
  file.AddDraft({5, 1, u"first", 1}, {{u"G", u"a", 0}});
  // Has the creation time of the first draft, which alone marks it as already held; the store and
  // its name differ. Its two items must still be read past, or the third draft would be read from
  // the wrong place.
  file.AddDraft({5, 2, u"again", 1}, {{u"G", u"b", 1}, {u"G", u"c", 0}});
  file.AddDraft({6, 3, u"third", 1}, {{u"H", u"d", 0}});
  file.WriteTo(path_);
  CheckDraftStore store;
  store.LoadFile(path_);
  ASSERT_EQ(store.Drafts().size(), 2u);
  EXPECT_EQ(DraftText(store.Drafts()[0].storeName), u"first");
  // The passed-over draft has an invalid item, which must not be counted towards the draft that
  // was kept.
  EXPECT_EQ(store.Drafts()[0].invalidCount, 0u);
  EXPECT_EQ(DraftText(store.Drafts()[1].storeName), u"third");
  EXPECT_EQ(DraftText(store.Drafts()[1].groups.at(0).items.at(0).itemText), u"d");
  // Loading again adds nothing.
  store.LoadFile(path_);
  EXPECT_EQ(store.Drafts().size(), 2u);
}

TEST_F(FrontdeskCheckDraftStoreTest, DamagedFilesArePutAsideAndEarlierDraftsKept) {
  struct DamageCase {
    const char* what;
    size_t cutTo;  // 0: the whole two-draft file
    size_t draftsKept;
  };
  DraftFileWriter whole(u"Check Version 1.4", 2);
  whole.AddDraft({10, 1, u"kept", 1}, {{u"G", u"a", 0}});
  // Comes to 68 + 824 + 4 + 2856 = 3752, the end of the first draft with its one item.
  const size_t secondDraftAt = whole.Size();
  whole.AddDraft({11, 2, u"cut", 1}, {{u"G", u"b", 0}, {u"G", u"c", 0}, {u"G", u"d", 0}});
  // Past the second draft's record, its item count and two whole items: 3752 + 824 + 4 + 5712 =
  // 10292.
  const size_t thirdItemAt = secondDraftAt + 824 + 4 + 2 * 2856;
  // The cuts fall inside the 64-byte header, halfway through the draft count, halfway through an
  // item count, and inside an item. In the last case two items of the second draft are complete,
  // yet the whole draft is dropped.
  const DamageCase cases[] = {
      {"header cut", 40, 0},
      {"count cut", 66, 0},
      {"second item count cut", secondDraftAt + 824 + 2, 1},
      {"inside the third item of the second draft", thirdItemAt + 1000, 1},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from an empty folder, as a ".damaged" file left by the case before would make the
    // next one take a numbered name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    DraftFileWriter file = whole;
    file.CutTo(c.cutTo);
    file.WriteTo(path_);
    // Measured before loading, because loading moves the file away. The equal size afterwards
    // shows that the file was put aside uncut.
    const auto size = std::filesystem::file_size(path_);
    CheckDraftStore store;
    store.LoadFile(path_);
    EXPECT_EQ(store.Drafts().size(), c.draftsKept);
    if (c.draftsKept == 1) {
      EXPECT_EQ(DraftText(store.Drafts()[0].storeName), u"kept");
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
    ASSERT_TRUE(std::filesystem::exists(path_ + ".damaged"));
    EXPECT_EQ(std::filesystem::file_size(path_ + ".damaged"), size);
  }
  // A second damaged file does not replace the first one put aside.
  DraftFileWriter again = whole;
  // Ten bytes end within the header. The last case of the loop left its ".damaged" file in place,
  // so this one has to become ".damaged.1".
  again.CutTo(10);
  again.WriteTo(path_);
  CheckDraftStore store;
  store.LoadFile(path_);
  EXPECT_TRUE(std::filesystem::exists(path_ + ".damaged"));
  EXPECT_TRUE(std::filesystem::exists(path_ + ".damaged.1"));
}

TEST_F(FrontdeskCheckDraftStoreTest, AnEmptyOrMissingFileLoadsNothingAndStays) {
  CheckDraftStore store;
  // Nothing has been written yet, so this is the missing-file case; the same store then loads a
  // complete file that declares zero drafts.
  store.LoadFile(path_);
  EXPECT_TRUE(store.Drafts().empty());
  DraftFileWriter file(u"Check Version 1.4", 0);
  file.WriteTo(path_);
  store.LoadFile(path_);
  EXPECT_TRUE(store.Drafts().empty());
  EXPECT_TRUE(std::filesystem::exists(path_));
  // The default of a new draft, different from the 7 the writer stores, so the field test above
  // cannot pass on an unread value.
  EXPECT_EQ(CheckDraft().scoreKind, 10u);
  EXPECT_TRUE(CheckDraftStore::FilePath().ends_with("/check.data"));
}

}  // namespace
