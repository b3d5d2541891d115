// The check list's rows built from record tables, classic and mixed: the
// row tree, the tags the other operations read back, the badges, the
// pictures and the score box's limits, and names shown as written.
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include "inspection/check_list/score_edit_ui.h"
#include "inspection/tests/check_list_fixture.h"
#include "ui/html_escape.h"

namespace {

using DirectUICore::Node;
using inspection::CWidgetCheckItem;

using FrontdeskCheckListRowsTest = CheckListTest;

// The red line group needs 2 zero items to fire and has only i-2, so it stays quiet. The second
// group has an item with an empty score, which must add nothing to the sum.
std::vector<CheckGroupFixture> ClassicTable() {
  return {
      {CheckGroup(11, L"g-red", inspection::kGroupRedLine, 2, 1),
       {ScoredItem(101, L"i-1", L"5.00", L"5.00"), ScoredItem(102, L"i-2", L"0.00", L"10.00")}},
      {CheckGroup(12, L"g-plain"), {ScoredItem(103, L"i-3", L"3.00", L"5.00"), ScoredItem(104, L"i-4", L"", L"5.00")}},
  };
}

TEST_F(FrontdeskCheckListRowsTest, AClassicListIsAGroupTreeWithTaggedRows) {
  const std::vector<Node*> items = Fill(inspection::kCheckScored, ClassicTable());
  ASSERT_EQ(items.size(), 4u);
  // Two groups of header, two items and closing row make 8 list rows, while Fill returns the 4
  // item nodes only.
  ASSERT_EQ(list().GetCount(), 8);
  // Flat order: each group's header, its items in template order, its
  // closing row, then the next group.
  const wchar_t* const texts[] = {L"g-red", L"i-1", L"i-2", CWidgetCheckItem::kEndRowText,
                                  L"g-plain", L"i-3", L"i-4", CWidgetCheckItem::kEndRowText};
  for (int i = 0; i < 8; ++i) {
    // Each list element keeps its tree node as a pointer in its first tag, and the node points
    // back to the element. Both links have to agree, because code that starts from a clicked
    // element reaches the row's data through the tag.
    auto* node = reinterpret_cast<Node*>(list().GetItemAt(i)->GetTag());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data().text, texts[i]) << i;
    EXPECT_EQ(node->data().listElement, list().GetItemAt(i));
    // Indexes 0 and 4 are the group headers at level 0. Items and closing rows are both children
    // of the header and sit at level 1, with the root above them at -1.
    EXPECT_EQ(node->data().level, i % 4 == 0 ? 0 : 1) << i;
  }
  EXPECT_EQ(list().GetRoot()->data().level, -1);
  // Row ids count item rows only, from 0 in list order. Headers and closing rows take none, so id
  // 4 is unknown although the list has 8 rows.
  for (int id = 0; id < 4; ++id) EXPECT_EQ(list().FindRowByIndex(id), items[static_cast<size_t>(id)]);
  EXPECT_EQ(list().FindRowByIndex(4), nullptr);
  // Only the first group starts open; the second group's rows are hidden.
  Node* red = list().GetRoot()->child(0);
  Node* plain = list().GetRoot()->child(1);
  EXPECT_TRUE(SelectedIn(red, L"BtnStretch"));
  EXPECT_FALSE(SelectedIn(plain, L"BtnStretch"));
  EXPECT_TRUE(items[0]->data().listElement->IsVisible());
  EXPECT_FALSE(items[2]->data().listElement->IsVisible());
  // The group row's tags and badges.
  EXPECT_EQ(red->data().listElement->GetTagAt(1), 2u);
  EXPECT_EQ(red->data().listElement->GetTagAt(2), 1u);
  EXPECT_EQ(red->data().listElement->GetTagAt(3), 2u);
  EXPECT_TRUE(VisibleIn(red, L"BtnHongXian"));
  EXPECT_FALSE(VisibleIn(red, L"BtnJinJi"));
  EXPECT_FALSE(VisibleIn(red, L"LbGroupTypeName"));
  // The 2 in the text is the group's own zero item count, and the scope of 1 makes it speak of the
  // group.
  EXPECT_EQ(inspection::RowControl(red, L"BtnHongXian")->GetToolTip(), L"Red line: 2 items at zero score the group");
  // The name label carries the group's id from the record, not a position in the list.
  EXPECT_EQ(TagIn(red, L"checkname"), 11u);
  EXPECT_FALSE(VisibleIn(plain, L"BtnHongXian"));
  // Item rows: score area, tags by row id, full marks.
  EXPECT_EQ(TagIn(items[1], L"HLayOutScore"), 1u);
  EXPECT_EQ(TagIn(items[1], L"HLayOutNoScore"), 0u);
  // Row 1 is item 102. The score box keeps the row id in slot 3, the remark box in slot 1 and the
  // ignore button in slot 0, so a reader of these tags must use the slot that belongs to the
  // control. The related events button carries the item's own id, 102, instead.
  EXPECT_EQ(TagIn(items[1], L"EditExamScore", 3), 1u);
  EXPECT_EQ(TagIn(items[1], L"EditRemark", 1), 1u);
  EXPECT_EQ(TagIn(items[1], L"BtnIgnoreItem"), 1u);
  EXPECT_EQ(TagIn(items[1], L"BtnRelateEvent"), 102u);
  EXPECT_EQ(TextOf(items[1], L"LblExamTotalScore"), L"10.00");
  // The inspected marker: a score below full marks counts as inspected.
  EXPECT_FALSE(VisibleIn(items[0], L"BtnHaveCheck"));
  EXPECT_TRUE(VisibleIn(items[1], L"BtnHaveCheck"));
  // Closing rows: 2 zero items reach the count 2 ... only one here, so
  // the red line keeps the sum.
  Node* redEnd = red->child(2);
  EXPECT_EQ(TextOf(redEnd, L"LbGroupScore"), L"5.00");
  EXPECT_EQ(TextOf(redEnd, L"LbGroupTotalScore"), L"15.00");
  // The empty score of i-4 adds nothing, so the group keeps the 3.00 of i-3.
  EXPECT_EQ(TextOf(plain->child(2), L"LbGroupScore"), L"3.00");
}

TEST_F(FrontdeskCheckListRowsTest, MixedRowsTakeTheirAreaAndBadgeFromTheItemType) {
  // A score of 4.00 lies above the threshold of 2.00, so this red line does not fire and its
  // points stay in the group sum checked below.
  ExamItemInfo redLine = ScoredItem(201, L"m-red", L"4.00", L"10.00", inspection::kItemRedLine);
  redLine.redLineScope = 2;
  redLine.redLineThreshold = 2.0f;
  const std::vector<CheckGroupFixture> table = {
      {CheckGroup(21, L"m-g"),
       {ScoredItem(200, L"m-plain", L"8.00", L"10.00"), redLine,
        ScoredItem(202, L"m-taboo", L"-1.00", L"-5.00", inspection::kItemTabooType),
        ScoredItem(203, L"m-reward", L"2.00", L"3.00", inspection::kItemReward), PassFailItem(204, L"m-pf", L"1")}},
  };
  const std::vector<Node*> rows = Fill(inspection::kCheckMixed, table);
  ASSERT_EQ(rows.size(), 5u);
  // The badge tab follows the item type in the order plain, red line, taboo, reward, pass/fail.
  const int tabs[] = {0, 1, 2, 3, 4};
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* badges = inspection::RowControl<DirectUICore::CTabLayoutUI>(rows[i], L"lyItemType");
    ASSERT_NE(badges, nullptr);
    EXPECT_EQ(badges->GetCurSel(), tabs[i]) << i;
    // The type number is kept in slot 1. It is the tab index plus one for the first four rows, but
    // 6 for the pass/fail row, so the one can't be worked out from the other.
    EXPECT_EQ(badges->GetTagAt(1), static_cast<uint64_t>(i == 4 ? 6 : i + 1)) << i;
  }
  // The threshold is kept as text with two decimals, in the same form as the tooltip shows it.
  EXPECT_EQ(inspection::RowControl(rows[1], L"lyItemType")->GetUserData(), L"2.00");
  EXPECT_EQ(TagIn(rows[1], L"lyItemType"), 2u);
  // The scope of 2 makes the tooltip speak of the whole check, where a group of scope 1 names the
  // group.
  EXPECT_EQ(inspection::RowControl(rows[1], L"lbItemRedLine")->GetToolTip(),
            L"At or below 2.00 points the check scores 0");
  // In a mixed check the answer area is chosen row by row: the pass/fail item shows its choices
  // and hides the score area and the ignore button.
  EXPECT_TRUE(VisibleIn(rows[4], L"HLayOutNoScore"));
  EXPECT_FALSE(VisibleIn(rows[4], L"HLayOutScore"));
  EXPECT_FALSE(VisibleIn(rows[4], L"BtnIgnoreItem"));
  EXPECT_TRUE(SelectedIn(rows[4], L"BtnEligible"));
  // Every taboo item of a mixed check takes scores from its negative full
  // marks up to 0.
  auto* taboo = inspection::RowControl<inspection::CScoreEditUI>(rows[2], L"EditExamScore");
  EXPECT_FLOAT_EQ(taboo->GetMinValue(), -5.0f);
  EXPECT_FLOAT_EQ(taboo->GetMaxValue(), 0.0f);
  // The mixed closing row: group score without taboo and reward full
  // marks, and the pass count without spaces.
  Node* end = list().GetRoot()->child(0)->child(5);
  // The score is 8 + 4 - 1 + 2 = 13. The full marks are 10 + 10 = 20, as the taboo item's -5.00
  // and the reward's 3.00 are left out.
  EXPECT_EQ(TextOf(end, L"LbGroupScore"), L"13.00 points of 20.00");
  EXPECT_EQ(TextOf(end, L"LbGroupScoreTotal"), L"20.00");
  EXPECT_EQ(TextOf(end, L"LbGroupItem"), L"1/1");
  // The two pass counts are also kept as numbers in the tags, next to the text.
  EXPECT_EQ(TagIn(end, L"LbGroupItem"), 1u);
  EXPECT_EQ(TagIn(end, L"LbGroupItem", 1), 1u);
  EXPECT_GT(inspection::RowControl(end, L"LbGroupScore")->GetFixedWidth(), 0);
}

TEST_F(FrontdeskCheckListRowsTest, PicturesBeyondSixAndVideosByAddress) {
  ExamItemInfo many = ScoredItem(301, L"p-many", L"1.00", L"5.00");
  // Seven pictures are one more than the row has slots for.
  for (int i = 0; i < 7; ++i) many.pictures.push_back(LocalPicture(WriteJpeg("many" + std::to_string(i) + ".jpg")));
  ExamItemInfo video = ScoredItem(302, L"p-video", L"1.00", L"5.00");
  video.pictures.push_back(UrlPicture(L"https://pics.example/clip.MOV", L"clip.mov"));
  ExamItemInfo empty = ScoredItem(303, L"p-empty", L"1.00", L"5.00");
  empty.pictures.push_back(ExamItemPicture{});
  const std::vector<Node*> rows =
      Fill(inspection::kCheckScored, {{CheckGroup(31, L"p-g"), {many, video, empty}}});
  for (int n = 1; n <= 6; ++n) {
    EXPECT_TRUE(VisibleIn(rows[0], (L"vLayoutRealPage" + std::to_wstring(n)).c_str())) << n;
    // Each delete button holds its 1-based position in slot 1, the numbering that RemoveRowPicture
    // takes.
    EXPECT_EQ(TagIn(rows[0], (L"BtnDeleteImage" + std::to_wstring(n)).c_str(), 1), static_cast<uint64_t>(n));
  }
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnLocalImportImage"));
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnOnlineCaptureImage"));
  // The count stops at 6 although the item brought 7 pictures.
  EXPECT_EQ(TagIn(rows[0], L"BtnLocalImportImage", 1), 6u);
  EXPECT_TRUE(VisibleIn(rows[1], L"btnVideoOk1"));
  EXPECT_EQ(inspection::RowControl(rows[1], L"btnVideoOk1")->GetUserData(), L"https://pics.example/clip.MOV");
  // The row's copy of the picture carries the address as its video path, with no local file behind
  // it.
  EXPECT_EQ(list().RowPictures(rows[1])->front().videoPath, L"https://pics.example/clip.MOV");
  EXPECT_FALSE(VisibleIn(rows[2], L"vLayoutRealPage1"));
  EXPECT_TRUE(VisibleIn(rows[2], L"BtnLocalImportImage"));
  // A picture without content still counts as 1 while its slot stays hidden, so this tag is not
  // the number of visible slots.
  EXPECT_EQ(TagIn(rows[2], L"BtnLocalImportImage", 1), 1u);
}

TEST_F(FrontdeskCheckListRowsTest, PassFailRowsWithoutAResultShowNoChoice) {
  // The extra 1 on the first item marks it as not answered yet. Its result "0" must then not be
  // taken for a failure, unlike the same "0" on the third item.
  const std::vector<Node*> rows = Fill(
      inspection::kCheckPassFail,
      {{CheckGroup(41, L"pf"), {PassFailItem(401, L"pf-0", L"0", 1), PassFailItem(402, L"pf-1", L"1"),
                               PassFailItem(403, L"pf-2", L"0")}}});
  for (const wchar_t* name : {L"BtnInvalid", L"BtnEligible", L"BtnIneligible"}) {
    EXPECT_FALSE(SelectedIn(rows[0], name)) << name;
    EXPECT_EQ(inspection::RowControl<DirectUICore::CLabelUI>(rows[0], name)->GetTextColor(),
              CWidgetCheckItem::kUnchosenColour);
  }
  // Only a failed item can have an event created, so the box stays disabled while there is no
  // result.
  EXPECT_FALSE(inspection::RowControl(rows[0], L"BtnCreateEvent")->IsEnabled());
  EXPECT_TRUE(SelectedIn(rows[1], L"BtnEligible"));
  EXPECT_EQ(inspection::RowControl<DirectUICore::CLabelUI>(rows[1], L"BtnEligible")->GetTextColor(),
            CWidgetCheckItem::kChosenColour);
  EXPECT_TRUE(SelectedIn(rows[2], L"BtnIneligible"));
  EXPECT_TRUE(inspection::RowControl(rows[2], L"BtnCreateEvent")->IsEnabled());
  // The unanswered item still counts as valid: one passed out of three.
  EXPECT_EQ(TextOf(list().GetRoot()->child(0)->child(3), L"LbGroupScore"), L"1 / 3");
  EXPECT_FALSE(VisibleIn(list().GetRoot()->child(0)->child(3), L"htScoreItem"));
}

// The box refuses the characters no score holds; a number beyond the range
// is taken, and the check dialog moves it into the range as it is typed.
TEST_F(FrontdeskCheckListRowsTest, AScoreBoxTakesASignOnlyFirstInATabooItemAndOneDecimalPoint) {
  // Row 0 is a taboo item and row 1 a plain one, both in the same taboo check, so the difference
  // in the sign rule comes from the item type.
  const std::vector<Node*> rows =
      Fill(inspection::kCheckTaboo, {{CheckGroup(51, L"t"), {ScoredItem(501, L"t-1", L"", L"-5.00", 3),
                                                              ScoredItem(502, L"t-2", L"", L"10.00", 1)}}});
  // In the taboo row "-3-.5" loses its second sign, and "-6" stays although it lies below -5. In
  // the plain row "-15" loses the sign and shows 15, beyond the full marks of 10, "9a9" loses the
  // letter, and "1.5." its second point.
  const struct {
    int row;
    const wchar_t* typed;
    const wchar_t* shown;
  } cases[] = {
      {0, L"-3.5", L"-3.5"}, {0, L"-3-.5", L"-3.5"}, {0, L"-6", L"-6"},   {0, L"1", L"1"},
      {1, L"-15", L"15"},    {1, L"9a9", L"99"},    {1, L"1.5.", L"1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.typed));
    // The rows are shared by all cases, so the box is emptied first and no text of the case before
    // remains.
    inspection::RowControl(rows[c.row], L"EditExamScore")->SetText(L"");
    TypeScore(rows[c.row], c.typed);
    EXPECT_EQ(TextOf(rows[c.row], L"EditExamScore"), c.shown);
  }
}

// A taboo item takes its deduction whatever scored check holds it, and
// full marks the service wrote positive mean the same deduction: a box
// ranging from 0 down to negative full marks would take no value at all.
TEST_F(FrontdeskCheckListRowsTest, ATabooItemOfAnyScoredCheckTakesItsDeduction) {
  // The cases vary the kind of check and the sign of the full marks, and each must end in the
  // range from -5 to 0.
  const struct {
    int kind;
    const wchar_t* fullMarks;
  } cases[] = {{inspection::kCheckScored, L"-5.00"}, {inspection::kCheckScored, L"5.00"}, {inspection::kCheckTaboo, L"5.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", full marks " << vexbase::WideToUtf8(c.fullMarks));
    const std::vector<Node*> rows =
        Fill(c.kind, {{CheckGroup(52, L"t"), {ScoredItem(511, L"t-1", L"", c.fullMarks, inspection::kItemTabooType)}}});
    auto* box = inspection::RowControl<inspection::CScoreEditUI>(rows[0], L"EditExamScore");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->GetMinValue(), -5.0f);
    EXPECT_FLOAT_EQ(box->GetMaxValue(), 0.0f);
    // Typing shows that the box takes the sign also in a plain scored check, which the range alone
    // would not prove.
    TypeScore(rows[0], L"-3");
    EXPECT_EQ(TextOf(rows[0], L"EditExamScore"), L"-3");
  }
}

TEST_F(FrontdeskCheckListRowsTest, TheEventAreaFollowsTheEventMode) {
  // This item already has an event, so status and detail show, and the buttons to relate or create
  // one are hidden despite two related events.
  ExamItemInfo linked = ScoredItem(701, L"e-1", L"1.00", L"5.00");
  linked.eventMode = 1;
  linked.eventStatus = 3;
  linked.eventId = 55;
  linked.relatedEventCount = 2;
  ExamItemInfo off = ScoredItem(702, L"e-2", L"1.00", L"5.00");
  // Mode 0 switches the event area off: the count of 2 must not bring the related events button
  // back.
  off.eventMode = 0;
  off.relatedEventCount = 2;
  ExamItemInfo creatable = ScoredItem(703, L"e-3", L"1.00", L"5.00");
  creatable.relatedEventCount = 1;
  // The flag takes away only the create button. Related events can still be opened.
  creatable.noCreateEvent = 1;
  const std::vector<Node*> rows = Fill(inspection::kCheckScored, {{CheckGroup(71, L"e"), {linked, off, creatable}}});
  EXPECT_TRUE(VisibleIn(rows[0], L"LbEventStatus"));
  // The label text is markup: the status word stands inside a colour tag, so a comparison must
  // include the tags.
  EXPECT_EQ(TextOf(rows[0], L"LbEventStatus"), L"Event:<c #525252>handled</c>");
  EXPECT_TRUE(VisibleIn(rows[0], L"BtnEventDetail"));
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnRelateEvent"));
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnCreateEvent"));
  EXPECT_FALSE(VisibleIn(rows[0], L"BtnIgnoreItem"));
  // The row with an event also drops the ignore button and the border of its remark box.
  EXPECT_EQ(inspection::RowControl(rows[0], L"EditRemark")->GetBorderSize(), 0);
  EXPECT_FALSE(VisibleIn(rows[1], L"BtnRelateEvent"));
  EXPECT_FALSE(VisibleIn(rows[1], L"BtnCreateEvent"));
  EXPECT_TRUE(VisibleIn(rows[1], L"BtnHaveCheck"));
  EXPECT_TRUE(VisibleIn(rows[2], L"BtnRelateEvent"));
  EXPECT_EQ(TextOf(rows[2], L"BtnRelateEvent"), L"Related events (1)");
  EXPECT_FALSE(VisibleIn(rows[2], L"BtnCreateEvent"));
  // The -1 is stored in an unsigned 64-bit tag and reads back as all bits set, so a test for a
  // negative value would never match it.
  EXPECT_EQ(TagIn(rows[2], L"BtnCreateEvent", 1), static_cast<uint64_t>(-1));
}

TEST_F(FrontdeskCheckListRowsTest, NamesFromTheServiceShowAsWritten) {
  // Both names hold text that looks like label markup. Shown unescaped, the colour tag would be
  // taken as formatting and vanish from the name.
  const std::wstring itemName = L"<c #FF0000>Shelf</c> <a x>front</a>";
  const std::wstring groupName = L"Area <f 3>one</f>";
  ExamItemInfo item = ScoredItem(601, L"n-1", L"1.00", L"5.00");
  item.itemName = itemName;
  ExamGroupInfo group = CheckGroup(61, L"n-g");
  group.groupName = groupName;
  const std::vector<Node*> rows = Fill(inspection::kCheckScored, {{group, {item}}});
  auto* name = inspection::RowControl<DirectUICore::CLabelUI>(rows[0], L"LblExamItemName");
  // Only the label text is escaped. User data and tooltip keep the name as it came, so code that
  // needs the real name must read the user data and not the text.
  EXPECT_EQ(name->GetText(), EscapeHtmlText(itemName));
  EXPECT_EQ(name->GetUserData(), itemName);
  EXPECT_EQ(name->GetToolTip(), itemName);
  auto* groupLabel = inspection::RowControl<DirectUICore::CLabelUI>(list().GetRoot()->child(0), L"checkname");
  // The group label follows the same split between escaped text and plain tooltip.
  EXPECT_EQ(groupLabel->GetText(), EscapeHtmlText(groupName));
  EXPECT_EQ(groupLabel->GetToolTip(), groupName);
}

}  // namespace
