// Check lists filled and driven through the test window, then turned into
// result records: scored, pass/fail and mixed checks, ignored and invalid
// items, local pictures (kept and generated names), address-only pictures,
// videos and the counters of the inspection record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "inspection/tests/check_list_fixture.h"
#include "testkit/fake_hublet.h"

namespace {

using DirectUICore::Node;
using inspection::ExamResultDetail;
using inspection::ExamResultItem;
using inspection::StoreExamRecord;

// Fills a check list with groups and items, works the row buttons as a user would, then has
// BuildExamResult turn the list into a StoreExamRecord and an ExamResultDetail. Clicks must come
// before the build, which reads the state of the rows. Item values are compared by
// ExpectResultItem, while group names, picture names, videos and counters are checked in the tests
// themselves. The user id below is shared by the set-up and the name helpers, because generated
// picture names carry it.
constexpr int kResultUserId = 4711;

class FrontdeskCheckResultBuildTest : public CheckListTest {
 protected:
  void SetUp() override {
    CheckListTest::SetUp();
    FakeHublet::Get().login().userInfo.dwUserId = kResultUserId;
  }
  static std::string GeneratedPrefix(int number) {
    return "pc_" + std::to_string(kResultUserId) + "_" + std::to_string(number) + "_";
  }
  // Accepts the prefix, one or more digits and .jpg, and nothing else. For number 0 the prefix
  // pc_4711_0_ has 10 characters, so pc_4711_0_1700000000.jpg, 24 characters long, leaves 24 - 10
  // - 4 = 10 digits to check. Only the form of the seconds is tested, not their value.
  static bool IsGeneratedName(const char* name, int number) {
    const std::string text(name);
    const std::string prefix = GeneratedPrefix(number);
    // The size test must come before the substr below: it ensures at least one character between
    // prefix and extension, and keeps the unsigned subtraction from wrapping round.
    if (text.rfind(prefix, 0) != 0 || text.size() <= prefix.size() + 4) return false;
    const std::string seconds = text.substr(prefix.size(), text.size() - prefix.size() - 4);
    return seconds.find_first_not_of("0123456789") == std::string::npos && text.ends_with(".jpg");
  }
};

// Expected values of one item record.
struct ExpectedResultItem {
  const char* name;
  uint8_t unscored;
  float score;
  float totalScore;
  // 1 for a row that was ignored or marked invalid. Its score is then 0 whatever its box holds;
  // Item c has 5 there.
  int excluded;
  uint8_t passed;
  uint8_t createEvent;
  int itemId;
  size_t pictures;
};

void ExpectResultItem(const ExamResultItem& item, const ExpectedResultItem& want, int kind) {
  SCOPED_TRACE(want.name);
  EXPECT_STREQ(item.itemName, want.name);
  EXPECT_EQ(item.unscored, want.unscored);
  EXPECT_FLOAT_EQ(item.score, want.score);
  EXPECT_FLOAT_EQ(item.totalScore, want.totalScore);
  EXPECT_EQ(item.excluded, want.excluded);
  EXPECT_EQ(item.passed, want.passed);
  EXPECT_EQ(item.createEvent, want.createEvent);
  EXPECT_EQ(item.itemId, want.itemId);
  EXPECT_EQ(item.pictures.size(), want.pictures);
  EXPECT_EQ(item.checkKind, kind);
  EXPECT_EQ(item.reservedD, -1);
}

TEST_F(FrontdeskCheckResultBuildTest, ScoredCheckGivesItemsPicturesVideosAndCounters) {
  const std::string generated = WriteJpeg("shot#1.jpg");
  const std::string kept = WriteJpeg("pc_99_3_1700000000.jpg");
  // No file is written under this path, so the picture that names it can only be taken through its
  // address.
  const std::string gone = TempFolder() + "deleted.jpg";
  ExamItemInfo a = ScoredItem(11, L"a", L"8", L"10");
  a.pictures = {LocalPicture(generated), LocalPicture(kept)};
  a.pictureOwnerId = 23;
  a.pictures[1].pictureKind = 2;
  a.remark = L"dirty floor";
  a.rowTag = 501;
  a.batchTag = 9;
  ExamItemInfo b = ScoredItem(12, L"b", L"", L"5");
  ExamItemPicture remote = UrlPicture(L"http://127.0.0.1:1/p.jpg", L"remote.jpg");
  remote.localPath = vexbase::Utf8ToWide(gone);
  remote.pictureId = 0x55667788LL;
  // The clip sits among the item's pictures but has a video path, so the build moves it to
  // detail.videos and leaves Item b with one picture.
  ExamItemPicture clip = LocalPicture(TempFolder() + "clip.mp4");
  clip.pictureId = 0x99LL;
  clip.videoPath = vexbase::Utf8ToWide(TempFolder() + "clip.mp4");
  b.pictures = {remote, clip};
  ExamItemInfo c = ScoredItem(13, L"c", L"5", L"5");
  // The second group has no items. It adds no row, so 3 rows come back, but it must still appear
  // in the result.
  std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(1, L"First"), {a, b, c}},
                                                            {CheckGroup(2, L"Empty"), {}}});
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(ClickInRow(rows[2], L"BtnIgnoreItem"));
  ASSERT_TRUE(SelectedIn(rows[2], L"BtnIgnoreItem"));

  StoreExamRecord record;
  ExamResultDetail detail;
  ASSERT_TRUE(list().BuildExamResult(record, detail, inspection::kCheckScored));

  ASSERT_EQ(detail.groups.size(), 2u);
  EXPECT_STREQ(detail.groups[0].name, "First");
  EXPECT_STREQ(detail.groups[1].name, "Empty");
  EXPECT_TRUE(detail.groups[1].items.empty());
  const auto& items = detail.groups[0].items;
  ASSERT_EQ(items.size(), 3u);
  ExpectResultItem(items[0], {"Item a", 0, 8.0f, 10.0f, 0, 0, 0, 11, 2}, 0);
  ExpectResultItem(items[1], {"Item b", 1, 0.0f, 5.0f, 0, 0, 0, 12, 1}, 0);
  ExpectResultItem(items[2], {"Item c", 0, 0.0f, 5.0f, 1, 0, 0, 13, 0}, 0);

  EXPECT_STREQ(items[0].remark, "dirty floor");
  EXPECT_EQ(items[0].rowTag, 501);
  EXPECT_EQ(items[0].batchTag, 9);
  // The first local picture gets a generated name numbered 0, the second
  // keeps its own; the item holds the last one's values.
  EXPECT_TRUE(IsGeneratedName(items[0].pictures[0].fileName, 0)) << items[0].pictures[0].fileName;
  EXPECT_EQ(items[0].pictures[0].pictureId, 0);
  EXPECT_EQ(items[0].pictures[0].fileSize, static_cast<int32_t>(std::filesystem::file_size(generated)));
  EXPECT_STREQ(items[0].pictures[0].localPath, generated.c_str());
  EXPECT_STREQ(items[0].pictures[1].fileName, "pc_99_3_1700000000.jpg");
  EXPECT_EQ(items[0].pictures[1].pictureOwnerId, 23);
  EXPECT_EQ(items[0].pictures[1].pictureKind, 2);
  EXPECT_STREQ(items[0].fileName, "pc_99_3_1700000000.jpg");
  EXPECT_STREQ(items[0].localPath, kept.c_str());
  EXPECT_EQ(items[0].fileSize, static_cast<int32_t>(std::filesystem::file_size(kept)));
  EXPECT_EQ(items[0].pictureOwnerId, 23);

  // The deleted local file still counts through its address, with the
  // tile's tag as its id and the third number of the check.
  const auto& byAddress = items[1].pictures.at(0);
  EXPECT_EQ(byAddress.pictureId, 0x55667788LL);
  EXPECT_STREQ(byAddress.url, "http://127.0.0.1:1/p.jpg");
  // Numbers run through the whole check and do not restart with each item: Item a's two pictures
  // take 0 and 1, the kept name using up its number too, so this one gets 2.
  EXPECT_TRUE(IsGeneratedName(byAddress.fileName, 2)) << byAddress.fileName;
  ASSERT_EQ(detail.videos.size(), 1u);
  EXPECT_EQ(detail.videos[0].tileTag, 0x99LL);
  EXPECT_STREQ(detail.videos[0].videoPath, (TempFolder() + "clip.mp4").c_str());

  EXPECT_EQ(record.itemCount, 3);
  // Item c is ignored yet still counted as valid. In the pass/fail test below it is the invalid
  // row that lowers this number.
  EXPECT_EQ(record.validItemCount, 3);
  EXPECT_EQ(record.pictureCount, 3);
  // Item a lost points and has a readable picture.
  EXPECT_EQ(record.pictureState, 1);
}

TEST_F(FrontdeskCheckResultBuildTest, PassFailCheckScoresChoicesAndCountsInvalidItems) {
  // Three rows get one click each and the last is left alone, so it must come out as unscored
  // while still counting as valid.
  std::vector<Node*> rows = Fill(inspection::kCheckPassFail,
                                 {{CheckGroup(1, L"G"), {PassFailItem(21, L"yes", L""), PassFailItem(22, L"no", L""),
                                                         PassFailItem(23, L"void", L""), PassFailItem(24, L"open", L"", 1)}}});
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnEligible"));
  ASSERT_TRUE(ClickInRow(rows[1], L"BtnIneligible"));
  ASSERT_TRUE(ClickInRow(rows[2], L"BtnInvalid"));

  StoreExamRecord record;
  ExamResultDetail detail;
  ASSERT_TRUE(list().BuildExamResult(record, detail, inspection::kCheckPassFail));
  ASSERT_EQ(detail.groups.size(), 1u);
  const auto& items = detail.groups[0].items;
  ASSERT_EQ(items.size(), 4u);
  ExpectResultItem(items[0], {"Item yes", 0, 1.0f, 0.0f, 0, 1, 0, 21, 0}, 1);
  ExpectResultItem(items[1], {"Item no", 0, 0.0f, 0.0f, 0, 0, 0, 22, 0}, 1);
  ExpectResultItem(items[2], {"Item void", 0, 0.0f, 0.0f, 1, 0, 0, 23, 0}, 1);
  ExpectResultItem(items[3], {"Item open", 1, 0.0f, 0.0f, 0, 0, 0, 24, 0}, 1);
  EXPECT_EQ(record.itemCount, 4);
  EXPECT_EQ(record.validItemCount, 3);
  EXPECT_EQ(record.pictureCount, 0);
  EXPECT_EQ(record.pictureState, 2);
}

// One build handles both types of row: the score row keeps its full score of 10, while pass/fail
// rows have a full score of 0 and score 1 or 0 by their choice. The kind in every item stays that
// of the check, 3.
TEST_F(FrontdeskCheckResultBuildTest, MixedCheckDecidesPerRowAndAlwaysAnswersTrue) {
  ExamItemInfo scored = ScoredItem(31, L"s", L"", L"10", inspection::kItemRedLine);
  ExamItemInfo passFail = PassFailItem(32, L"p", L"");
  ExamItemInfo eligible = PassFailItem(33, L"e", L"");
  std::vector<Node*> rows = Fill(inspection::kCheckMixed, {{CheckGroup(1, L"M"), {scored, passFail, eligible}}});
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_TRUE(ClickInRow(rows[0], L"BtnIgnoreItem"));
  // The option is selected directly and not clicked, after the row has been ignored, so the wish
  // for an event has to survive on an excluded row.
  auto* create = inspection::RowControl<DirectUICore::COptionUI>(rows[0], L"BtnCreateEvent");
  ASSERT_NE(create, nullptr);
  create->Selected(true);
  ASSERT_TRUE(ClickInRow(rows[1], L"BtnInvalid"));
  ASSERT_TRUE(ClickInRow(rows[2], L"BtnEligible"));

  StoreExamRecord record;
  ExamResultDetail detail;
  ASSERT_TRUE(list().BuildExamResult(record, detail, inspection::kCheckMixed));
  ASSERT_EQ(detail.groups.size(), 1u);
  const auto& items = detail.groups[0].items;
  ASSERT_EQ(items.size(), 3u);
  // An ignored score row with an empty box still asks for its event.
  ExpectResultItem(items[0], {"Item s", 1, 0.0f, 10.0f, 1, 0, 1, 31, 0}, 3);
  ExpectResultItem(items[1], {"Item p", 0, 0.0f, 0.0f, 1, 0, 0, 32, 0}, 3);
  ExpectResultItem(items[2], {"Item e", 0, 1.0f, 0.0f, 0, 1, 0, 33, 0}, 3);
  EXPECT_EQ(items[0].itemType, inspection::kItemRedLine);
  EXPECT_EQ(items[1].itemType, inspection::kItemPassFail);
  EXPECT_EQ(record.itemCount, 3);
  // Of 3 items one is ignored and one invalid, yet 2 count as valid, so just one is taken off. The
  // scored test, where an ignored row leaves the count alone, points to the invalid one.
  EXPECT_EQ(record.validItemCount, 2);
}

TEST_F(FrontdeskCheckResultBuildTest, ANegativeKindBuildsNothing) {
  // The list is filled so that the refusal can only come from the kind, and not from a list
  // without rows.
  Fill(inspection::kCheckScored, {{CheckGroup(1, L"G"), {ScoredItem(1, L"a", L"1", L"5")}}});
  StoreExamRecord record;
  // A mark to show that the record is left untouched: a reset or a fresh count would replace 42.
  record.itemCount = 42;
  ExamResultDetail detail;
  EXPECT_FALSE(list().BuildExamResult(record, detail, -1));
  EXPECT_TRUE(detail.groups.empty());
  EXPECT_TRUE(detail.videos.empty());
  EXPECT_EQ(record.itemCount, 42);
}

}  // namespace
