// An inspection flattened for its save, byte by byte against golden
// records: the template items and pictures the web-API client's create
// request takes, with every byte not named zero and every text cut to its
// field at a character boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "modules/qzsdk/features/exam_flattening.h"

namespace {

// A zeroed record of `size` bytes written at explicit offsets.
class Golden {
 public:
  // Every byte starts at zero, so an offset that no later call names is still checked: the
  // flattened record must hold zero there, gaps between fields included.
  explicit Golden(size_t size) : bytes_(size, 0) {}
  Golden& Int(size_t at, int32_t value) { return Put(at, &value, sizeof value); }
  Golden& Long(size_t at, int64_t value) { return Put(at, &value, sizeof value); }
  Golden& Float(size_t at, float value) { return Put(at, &value, sizeof value); }
  // Copies the characters without a terminator; the zero fill supplies it, and also demands that
  // the rest of the field be zero.
  Golden& Text(size_t at, const std::string& text) { return Put(at, text.data(), text.size()); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  // There is no bounds check, so the caller keeps at + size within the record. Returning the
  // object is what lets the writes be chained.
  Golden& Put(size_t at, const void* data, size_t size) {
    std::memcpy(bytes_.data() + at, data, size);
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

// Takes the record's raw memory, so a comparison also covers padding and fields the test never
// mentions.
std::vector<uint8_t> BytesOf(const void* record, size_t size) {
  const auto* first = static_cast<const uint8_t*>(record);
  return {first, first + size};
}

// The fixed values here reappear in the golden items: ignore flag at offset 0, category 100 at 12,
// score at 20, type 3 at 40. The score 4.5 is exact in binary, so it can be compared by bytes.
SdkExamResultItem SubItem(int32_t itemId, const char* title, const char* remark) {
  SdkExamResultItem sub;
  sub.nIgnore = 1;
  sub.nScoreEmpty = 0;
  sub.fScore = 4.5f;
  sub.nCategoryId = 100;
  sub.nItemId = itemId;
  sub.nItemType = 3;
  std::strcpy(sub.achTitle, title);
  std::strcpy(sub.achRemark, remark);
  return sub;
}

// The address decides the picture's fate when flattened: empty drops it, a web address marks it as
// stored, and a local path marks it as a local file.
SdkExamItemPicture Picture(int64_t examinePicId, const char* name, const std::string& address) {
  SdkExamItemPicture picture;
  picture.nExaminePicId = examinePicId;
  picture.nDeviceAutoId = 7003;
  picture.nChannelId = 2;
  picture.nScreenshotTime = 1797500000;  // when the snapshot was taken
  std::strcpy(picture.achFileName, name);
  std::strncpy(picture.achUrl, address.c_str(), sizeof(picture.achUrl) - 1);
  return picture;
}

// Two categories with one sub-item each, and three pictures of which one has no address, so
// flattening is expected to give two items and two pictures.
class ExamFlattening : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&exam_, 0, sizeof(exam_));
    exam_.nReserved1 = 1001;  // the record's template id
    SdkExamCategory first;
    std::strcpy(first.achTitle, "Shop floor");
    first.lstItems.push_back(SubItem(10010, "Clean aisles", "ok"));
    first.lstItems.back().lstPictures.push_back(Picture(55, "a.jpg", "https://files.example/a.jpg"));
    // Sits between the two usable pictures, so dropping it moves the Till picture to index 1 of
    // the flat list.
    first.lstItems.back().lstPictures.push_back(Picture(0, "none.jpg", ""));
    SdkExamCategory second;
    std::strcpy(second.achTitle, "Till");
    second.lstItems.push_back(SubItem(10020, "Cash counted", ""));
    second.lstItems.back().lstPictures.push_back(Picture(0, "b.jpg", "/home/u/shot.jpg"));
    detail_.lstCategories = {first, second};
    SdkUserInfo assessor{};
    assessor.dwUserId = 501;
    detail_.lstAssessors.push_back(assessor);
  }

  SdkStoreExamInfo exam_;
  SdkStoreExamDetail detail_;
};

TEST_F(ExamFlattening, EachSubItemBecomesAGoldenTemplateItem) {
  const FlatExam flat = FlattenExamDetail(exam_, detail_);
  ASSERT_EQ(flat.items.size(), 2u);
  // The chain returns a reference to a temporary, which is copied into the constant before the
  // temporary dies.
  const Golden first = Golden(sizeof(SdkExamItem))
                           .Int(0, 1)  // ignore flag
                           .Int(4, 1001)
                           .Int(8, 0)  // index of its check item
                           .Int(12, 100)
                           .Int(16, 0)  // a score was given
                           .Float(20, 4.5f)
                           .Int(28, 10010)
                           .Int(40, 3)
                           .Text(124, "Shop floor")
                           .Text(1148, "Clean aisles")
                           .Text(3196, "ok");
  EXPECT_EQ(BytesOf(&flat.items[0], sizeof(SdkExamItem)), first.Bytes());
  // The 1 at offset 8 shows that the index does not restart in each category, as this is the first
  // sub-item of its own. The empty remark and the zero score-empty flag need no write.
  const Golden second = Golden(sizeof(SdkExamItem))
                            .Int(0, 1)
                            .Int(4, 1001)
                            .Int(8, 1)
                            .Int(12, 100)
                            .Float(20, 4.5f)
                            .Int(28, 10020)
                            .Int(40, 3)
                            .Text(124, "Till")
                            .Text(1148, "Cash counted");
  EXPECT_EQ(BytesOf(&flat.items[1], sizeof(SdkExamItem)), second.Bytes());
  EXPECT_EQ(flat.assessorIds, std::vector<int32_t>{501});
}

TEST_F(ExamFlattening, PicturesWithAnAddressBecomeGoldenRecordsAndALocalFileHasNoStoredAddress) {
  const FlatExam flat = FlattenExamDetail(exam_, detail_);
  ASSERT_EQ(flat.pictures.size(), 2u) << "the picture without a file or address is left out";
  // The byte comparison stops where strKey begins, and that member is compared as text. The
  // assertion breaks the build if the layout moves, before the offsets below could mislead.
  constexpr size_t kPlainBytes = offsetof(ExamPicture, strKey);
  static_assert(kPlainBytes == 2808);
  // A web address is expected twice, at 296 and at 2344, with the flag at 32 left zero.
  const Golden stored = Golden(kPlainBytes)
                            .Int(0, 10010)
                            .Long(8, 55)
                            .Int(16, 7003)
                            .Int(20, 2)
                            .Int(28, 1797500000)
                            .Int(32, 0)
                            .Text(36, "a.jpg")
                            .Text(296, "https://files.example/a.jpg")
                            .Text(2344, "https://files.example/a.jpg");
  EXPECT_EQ(BytesOf(&flat.pictures[0], kPlainBytes), stored.Bytes());
  EXPECT_EQ(flat.pictures[0].strKey, "Clean aisles");
  // For a local path the flag at 32 is 1 and the text at 2344 stays empty. The picture id is 0, so
  // offset 8 goes unnamed.
  const Golden local = Golden(kPlainBytes)
                           .Int(0, 10020)
                           .Int(16, 7003)
                           .Int(20, 2)
                           .Int(28, 1797500000)
                           .Int(32, 1)
                           .Text(36, "b.jpg")
                           .Text(296, "/home/u/shot.jpg");
  EXPECT_EQ(BytesOf(&flat.pictures[1], kPlainBytes), local.Bytes());
  EXPECT_EQ(flat.pictures[1].strKey, "Cash counted");
}

TEST_F(ExamFlattening, ATextLongerThanItsFieldIsCutAtACharacterBoundaryAndTerminated) {
  SdkExamCategory& category = detail_.lstCategories.front();
  // 1022 ASCII bytes and a three-byte character: the character does not fit.
  std::string title(1022, 'a');
  // The title is now 1025 bytes. The flat field has 1024, so 1023 remain for text, and a plain cut
  // would keep the lead byte E5 alone; the whole character must go, leaving 1022.
  title += "\xE5\xBA\x97";
  std::memset(category.achTitle, 0, sizeof(category.achTitle));
  std::memcpy(category.achTitle, title.data(), sizeof(category.achTitle));
  SdkExamItemPicture& picture = category.lstItems.front().lstPictures.front();
  // The address is 22 + 300 = 322 characters, and it must be at least as long as the copy below
  // reads.
  const std::string longAddress = "https://files.example/" + std::string(300, 'p');
  std::memset(picture.achUrl, 0, sizeof(picture.achUrl));
  std::memcpy(picture.achUrl, longAddress.data(), sizeof(picture.achUrl) - 1);

  const FlatExam flat = FlattenExamDetail(exam_, detail_);
  EXPECT_EQ(std::string(flat.items[0].achCategoryTitle), std::string(1022, 'a'));
  EXPECT_EQ(flat.items[0].achCategoryTitle[1023], '\0');
  // The address is plain ASCII, so every byte is a character boundary and the cut text fills all
  // of the field but its terminator.
  EXPECT_EQ(std::strlen(flat.pictures[0].achUrl), sizeof(flat.pictures[0].achUrl) - 1);
  EXPECT_EQ(std::string(flat.pictures[0].achUrl), longAddress.substr(0, sizeof(flat.pictures[0].achUrl) - 1));
}

}  // namespace
