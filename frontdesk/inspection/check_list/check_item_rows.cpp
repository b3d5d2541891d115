// Building the rows of the check list: group rows, item rows (classic and
// mixed) and the closing rows of each group.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/check_texts.h"
#include "inspection/check_list/score_edit_ui.h"
#include "inspection/check_list/widget_check_item.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

constexpr const wchar_t* kItemRowLayout = L"OnlineCheck/WIDGET_OC_ITEM.xml";
constexpr const wchar_t* kGroupRowLayout = L"OnlineCheck/WIDGET_OC_GROUP_ITEM.xml";
constexpr const wchar_t* kEndRowLayout = L"OnlineCheck/WIDGET_OC_END_ITEM.xml";
constexpr const wchar_t* kMixedEndRowLayout = L"OnlineCheck/WIDGET_OC_END_ITEM_MULTIPLE.xml";
constexpr int kItemNameTipWidth = 408;
constexpr int kHelpTipWidth = 450;

using DirectUICore::CControlUI;
using DirectUICore::Node;

// A row whose layout lacks the named control is passed over silently, so the setup code below can
// name controls without testing for them first.
void ShowControl(const Node* row, const wchar_t* name, bool visible) {
  if (CControlUI* control = RowControl(row, name)) control->SetVisible(visible);
}

void EnableControl(const Node* row, const wchar_t* name, bool enabled) {
  if (CControlUI* control = RowControl(row, name)) control->SetEnabled(enabled);
}

// Reads the leading whole number and drops the rest: L"1.00" gives 1, L"0.50" gives 0, and an
// empty text gives 0. Callers use it just to tell a zero result from a non-zero one.
int WholeNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// Null means there is no text for the status. SetUpEventArea then hides the label for status 0 and
// leaves it as the layout has it for other unknown values.
const char* EventStatusKey(int status) {
  switch (status) {
    case 1: return "STRING_HAVE_DELETE";
    case 2: return "STRING_HAVE_OUTDATE";
    case 3: return "STRING_HAVE_DETAL";
    case 4: return "STRING_NO_DETAL";
    case 5: return "STRING_VERIFY";
    default: return nullptr;
  }
}

// The badge tab of a mixed item type.
int ItemTypeTab(int itemType) {
  switch (itemType) {
    case kItemRedLine: return 1;
    case kItemTabooType: return 2;
    case kItemReward: return 3;
    case kItemPassFail: return 4;
    default: return 0;
  }
}

// Whether a new row shows its inspected marker.
bool StartsInspected(const ExamItemInfo& item, int kind) {
  // A remark or a picture counts as inspection whatever the score says, so this test comes before
  // the kinds are told apart.
  if (!item.remark.empty() || !item.pictures.empty()) return true;
  switch (kind) {
    // A failed item with score 0 and no remark or picture starts without the marker, since that
    // score looks the same as an untouched one.
    case kCheckPassFail: return item.excluded == 1 || WholeNumber(item.scoreText) != 0;
    // The texts are compared, not the numbers, so L"5.0" against L"5.00" counts as changed. Both
    // have to arrive in the same format.
    case kCheckScored: return item.scoreText != item.totalText;
    case kCheckTaboo:
    case kCheckMixed:
      // A taboo item starts at L"0.00" and loses marks from there, so its untouched value is zero
      // and not the full marks.
      if (item.itemType == kItemTabooType) return item.scoreText != L"0.00";
      if (kind == kCheckMixed && item.itemType == kItemPassFail) return false;
      return item.scoreText != item.totalText;
    default: return false;
  }
}

}  // namespace

Node* CWidgetCheckItem::AddGroupItem(const ExamGroupInfo& group, int collapsed) {
  return AddGroupRow(group, collapsed, false);
}

Node* CWidgetCheckItem::AddGroupItemMultiple(const ExamGroupInfo& group, int collapsed) {
  return AddGroupRow(group, collapsed, true);
}

// Shared by both group variants. With `mixed` set, the group gets no kind badge and no tooltip
// prefix, because in a mixed check the badge stands on the item rows. Returns null when the row
// layout cannot be created.
Node* CWidgetCheckItem::AddGroupRow(const ExamGroupInfo& group, int collapsed, bool mixed) {
  CControlUI* row = groupBuilder_.Create(kGroupRowLayout, this, ownerManager_);
  if (!row) return nullptr;
  row->SetTagAt(1, static_cast<uint64_t>(group.redLineCount));
  row->SetTagAt(2, static_cast<uint64_t>(group.redLineScope));
  row->SetTagAt(3, static_cast<uint64_t>(group.groupKind));
  std::unique_ptr<Node> node = NewRowNode(row, GetRoot()->data().level + 1, group.groupKey, true);
  node->data().hasChild = group.leafGroup == 0;
  // The raw pointer serves for filling the controls while the unique_ptr still owns the node;
  // ownership passes to InsertRow at the end.
  Node* raw = node.get();

  std::wstring prefix;
  auto* pre = RowControl<DirectUICore::CLabelUI>(raw, L"LbGroupTypeNamePre");
  auto* kindName = RowControl<DirectUICore::CLabelUI>(raw, L"LbGroupTypeName");
  auto* end = RowControl<DirectUICore::CLabelUI>(raw, L"LbGroupTypeNameEnd");
  if (pre && kindName && end) {
    std::wstring text;
    const wchar_t* badge = nullptr;
    if (!mixed && group.groupKind == kGroupRedLine) {
      if (group.redLineScope == 1) text = KeyWithNumber("STRING_RED_LINE", group.redLineCount);
      if (group.redLineScope == 2) text = KeyWithNumber("STRING_RED_LINE_2", group.redLineCount);
      badge = L"BtnHongXian";
    } else if (!mixed && group.groupKind == kGroupTaboo) {
      text = LangText("STRING_TABOO");
      badge = L"BtnJinJi";
    } else if (!mixed && group.groupKind == kGroupReward) {
      text = LangText("STRING_REWARD");
      badge = L"BtnJiangli";
    }
    kindName->SetText(text);
    // The kind text goes in front of the name in the tooltip alone, as "(kind)name"; the visible
    // name stays without it.
    if (badge) prefix = L"(" + text + L")";
    // All three badges are set, not just the chosen one, so at most one is visible whatever the
    // layout starts with. The names are compared by content because equal literals need not share
    // an address.
    for (const wchar_t* name : {L"BtnHongXian", L"BtnJinJi", L"BtnJiangli"}) {
      CControlUI* control = RowControl(raw, name);
      if (!control) continue;
      const bool shown = badge && std::wcscmp(badge, name) == 0;
      control->SetVisible(shown);
      if (shown && group.groupKind == kGroupRedLine) control->SetToolTip(text);
    }
    // The three labels stay hidden; the badge button and the tooltip carry the kind instead. The
    // text set on LbGroupTypeName above remains readable on the hidden label.
    pre->SetVisible(false);
    kindName->SetVisible(false);
    end->SetVisible(false);
  }
  if (auto* name = RowControl<DirectUICore::CLabelUI>(raw, L"checkname")) {
    // The label parses markup, so the name is escaped before it is set; otherwise a "<" in it
    // would be taken as a tag. The tooltip gets the plain name.
    name->SetShowHtml(true);
    name->SetText(EscapeHtmlText(group.groupName));
    name->SetToolTip(prefix + group.groupName);
    name->SetTag(static_cast<uint64_t>(group.groupId));
  }
  if (auto* stretch = RowControl<DirectUICore::COptionUI>(raw, L"BtnStretch")) {
    // RevealRow reads this group id back from the button's tag to expand the right group.
    stretch->SetTag(static_cast<uint64_t>(group.groupId));
    stretch->Selected(collapsed == 0, false);
  }
  return InsertRow(std::move(node), nullptr);
}

Node* CWidgetCheckItem::AddCheckItem(Node* group, const ExamItemInfo& item, bool hidden, bool picturesEditable,
                                     bool editable) {
  return AddItemRow(group, item, hidden, picturesEditable, editable, false);
}

// Takes the group after the `hidden` flag, the other way round from AddCheckItem. In both, a null
// group puts the row directly under the root.
Node* CWidgetCheckItem::AddCheckItemMultiple(const ExamItemInfo& item, bool hidden, Node* group,
                                             bool picturesEditable, bool editable) {
  return AddItemRow(group, item, hidden, picturesEditable, editable, true);
}

// Creates the row, fills its controls through the helpers below and inserts it last. The order
// matters for controls set twice: SetUpEventArea has to run after the general visibility settings,
// because it hides buttons they may have shown. Returns null without using up a row id when
// creation, the event area or the insertion fails.
Node* CWidgetCheckItem::AddItemRow(Node* group, const ExamItemInfo& item, bool hidden, bool picturesEditable,
                                   bool editable, bool mixed) {
  CControlUI* row = itemBuilder_.Create(kItemRowLayout, this, ownerManager_);
  if (!row) return nullptr;
  if (hidden) row->SetVisible(false);
  Node* parent = group ? group : GetRoot();
  std::unique_ptr<Node> node = NewRowNode(row, parent->data().level + 1, item.itemKey, false);
  Node* raw = node.get();
  // The id is derived from nextRowIndex, which moves on only after the row is inserted. The
  // buttons, choices, score box and remark carry it in their tags, and rowsByIndex leads from it
  // to the node.
  const int rowId = MakeRowId(nextRowIndex);

  // Which of the two result areas the row has.
  bool scoreRow = false;
  bool passFailRow = false;
  if (mixed) {
    // This is an inclusive range over the numeric item types, so a new type numbered between the
    // two ends would also become a score row.
    scoreRow = item.itemType >= kItemPlain && item.itemType <= kItemPlain2;
    passFailRow = item.itemType == kItemPassFail;
  } else {
    scoreRow = checkKind == kCheckScored || checkKind == kCheckTaboo;
    passFailRow = checkKind == kCheckPassFail;
  }
  // The tag repeats the visibility as 1 or 0, so the kind of the row stays recorded on the area
  // itself. The pass/fail area below does the same.
  if (CControlUI* area = RowControl(raw, L"HLayOutScore")) {
    area->SetVisible(scoreRow);
    area->SetTag(scoreRow ? 1 : 0);
  }
  if (CControlUI* area = RowControl(raw, L"HLayOutNoScore")) {
    area->SetVisible(passFailRow);
    area->SetTag(passFailRow ? 1 : 0);
  }
  ShowControl(raw, L"BtnIgnoreItem", scoreRow);
  EnableControl(raw, L"BtnIgnoreItem", editable);

  // In the other event modes the marker keeps the state given by the layout.
  if (item.eventMode == 0 || item.eventMode == 3) {
    ShowControl(raw, L"BtnHaveCheck", StartsInspected(item, mixed ? kCheckMixed : checkKind));
  }
  if (auto* name = RowControl<DirectUICore::CLabelUI>(raw, L"LblExamItemName")) {
    // The user data keeps the unescaped name, as the label's own text is the escaped form.
    name->SetUserData(item.itemName);
    name->SetShowHtml(true);
    name->SetText(EscapeHtmlText(item.itemName));
    name->SetToolTip(item.itemName);
    name->SetToolTipWidth(kItemNameTipWidth);
  }
  if (CControlUI* help = RowControl(raw, L"BtnItemHelp")) {
    help->SetVisible(!item.helpText.empty());
    help->SetToolTip(item.helpText);
    help->SetToolTipWidth(kHelpTipWidth);
  }
  if (CControlUI* total = RowControl(raw, L"LblExamTotalScore")) total->SetText(item.totalText);
  if (CControlUI* related = RowControl(raw, L"BtnRelateEvent")) {
    related->SetText(KeyWithNumber("STRING_RELATE_EVENT_FORMAT", item.relatedEventCount));
    related->SetTag(static_cast<uint64_t>(item.itemId));
    // SetUpEventArea hides this button again in event modes 0 and 1, even with a count above zero.
    related->SetVisible(item.relatedEventCount > 0);
  }
  // The select buttons and the batch box carry the item id, while the create and ignore buttons
  // further down carry the row id. Handlers must not mix up the two.
  for (const wchar_t* name : {L"BtnSelect", L"BtnSelect2"}) {
    if (CControlUI* control = RowControl(raw, name)) control->SetTag(static_cast<uint64_t>(item.itemId));
  }
  if (CControlUI* batch = RowControl(raw, L"ckBatchAssign")) {
    batch->SetTag(static_cast<uint64_t>(item.itemId));
    batch->SetTagAt(1, static_cast<uint64_t>(item.batchTag));
  }
  for (const wchar_t* name : {L"BtnCreateEvent", L"BtnIgnoreItem"}) {
    if (CControlUI* control = RowControl(raw, name)) control->SetTag(static_cast<uint64_t>(rowId));
  }
  // The row has not been handed to InsertRow yet, so it is deleted here; the node is freed by its
  // unique_ptr.
  if (!SetUpEventArea(raw, item)) {
    delete row;
    return nullptr;
  }
  if (mixed) {
    if (auto* badges = RowControl<DirectUICore::CTabLayoutUI>(raw, L"lyItemType")) {
      badges->SelectItem(ItemTypeTab(item.itemType));
      badges->SetTagAt(1, static_cast<uint64_t>(item.itemType));
      // The threshold and the scope are stored on the badge tab for red line items alone; for
      // other types these fields stay unset. Scope 2 selects the second tip, any other scope the
      // first.
      if (item.itemType == kItemRedLine) {
        const char* tip = item.redLineScope == 2 ? "STRING_REDLINE_ZH_TIP2" : "STRING_REDLINE_ZH_TIP1";
        if (CControlUI* badge = RowControl(raw, L"lbItemRedLine")) badge->SetToolTip(KeyWithScore(tip, item.redLineThreshold));
        badges->SetUserData(TwoDecimals(item.redLineThreshold));
        badges->SetTag(static_cast<uint64_t>(item.redLineScope));
      }
    }
  }
  if (passFailRow) SetUpChoices(raw, item, rowId, editable);
  // Taboo items take their negative full marks up to 0, in whatever scored
  // check they stand: a range from 0 down to negative full marks would
  // take no value at all.
  const bool tabooRange = item.itemType == kItemTabooType;
  if (scoreRow) SetUpScoreBox(raw, item, rowId, editable, tabooRange);

  // A copy is needed because SetUpPictures writes the video path it finds back into each shown
  // entry. This completed copy, not the item's own list, is kept in picturesByNode.
  std::vector<ExamItemPicture> pictures = item.pictures;
  SetUpPictures(raw, pictures, item.pictureOwnerId, rowId, picturesEditable);
  if (CControlUI* standard = RowControl(raw, L"BtnNormalPic")) {
    // The clamp keeps the index within the first three entries and the lengths within tag slots 1
    // to 3. A count of 5 shows three pictures, and a negative count hides the button.
    const int count = std::clamp(item.standardPictureCount, 0, 3);
    standard->SetVisible(count > 0);
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
      joined += item.standardPictures[i];
      // The names are joined without a separator, so the lengths are what allows splitting them
      // again. For L"a.jpg" and L"bc.jpg" the user data is L"a.jpgbc.jpg" with 5 in slot 1 and 6
      // in slot 2. Slots past the count are not written.
      standard->SetTagAt(1 + i, item.standardPictures[i].size());
    }
    standard->SetUserData(joined);
  }
  if (CControlUI* remark = RowControl(raw, L"EditRemark")) {
    if (item.eventMode == 1) remark->SetBorderSize(0);
    remark->SetText(item.remark);
    remark->SetEnabled(editable);
    // This is the kind from the item record, not the list's own checkKind member; the row id goes
    // into slot 1.
    remark->SetTag(static_cast<uint64_t>(item.checkKind));
    remark->SetTagAt(1, static_cast<uint64_t>(rowId));
  }
  row->SetTagAt(1, static_cast<uint64_t>(item.rowTag));
  Node* added = InsertRow(std::move(node), parent);
  if (!added) return nullptr;
  // The lookups are filled after a successful insertion, so they hold no entry for a row that was
  // dropped. A row without pictures gets no entry in picturesByNode.
  rowsByIndex[rowId] = added;
  if (!pictures.empty()) picturesByNode[added] = pictures;
  ++nextRowIndex;
  return added;
}

// Mode 1 shows the state of an existing event and takes away the buttons for creating or ignoring.
// Mode 0 hides both the related events and the create button. The result is false in one case,
// mode 1 without a status label, and AddItemRow then gives up the row.
bool CWidgetCheckItem::SetUpEventArea(Node* row, const ExamItemInfo& item) {
  if (item.eventMode == 1) {
    CControlUI* status = RowControl(row, L"LbEventStatus");
    if (!status) return false;
    ShowControl(row, L"BtnRelateEvent", false);
    if (const char* key = EventStatusKey(item.eventStatus)) {
      // The status text below colours its second half with a <c> tag, which shows as colour only
      // when the label parses markup.
      if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(status)) label->SetShowHtml(true);
      status->SetText(LangText("STRING_RELATE_EVENT_STATUS") + L"<c #525252>" + LangText(key) + L"</c>");
      status->SetVisible(true);
    } else if (item.eventStatus == 0) {
      status->SetVisible(false);
    }
    // An event id of -1 stands for no event, so there is no detail to open.
    ShowControl(row, L"BtnEventDetail", item.eventId != -1);
    ShowControl(row, L"BtnCreateEvent", false);
    ShowControl(row, L"BtnIgnoreItem", false);
  } else if (item.eventMode == 0) {
    ShowControl(row, L"BtnRelateEvent", false);
    ShowControl(row, L"BtnCreateEvent", false);
  }
  // Applies on top of any event mode. The -1 in slot 1 records the ban on the button itself, apart
  // from its visibility.
  if (item.noCreateEvent == 1) {
    if (CControlUI* create = RowControl(row, L"BtnCreateEvent")) {
      create->SetVisible(false);
      create->SetTagAt(1, static_cast<uint64_t>(-1));
    }
  }
  return true;
}

// Does nothing unless all three options exist. An excluded item is settled first and returns
// early, so its "invalid" choice is not cleared by the no-result case at the end.
void CWidgetCheckItem::SetUpChoices(Node* row, const ExamItemInfo& item, int rowId, bool editable) {
  auto* invalid = RowControl<DirectUICore::COptionUI>(row, L"BtnInvalid");
  auto* eligible = RowControl<DirectUICore::COptionUI>(row, L"BtnEligible");
  auto* ineligible = RowControl<DirectUICore::COptionUI>(row, L"BtnIneligible");
  if (!invalid || !eligible || !ineligible) return;
  for (DirectUICore::COptionUI* choice : {invalid, eligible, ineligible}) {
    choice->SetMouseEnabled(editable);
    choice->SetTag(static_cast<uint64_t>(rowId));
  }
  ClearChoices(row);
  if (item.excluded == 1) {
    SetChoice(row, L"BtnInvalid", true);
    EnableControl(row, L"BtnCreateEvent", false);
    return;
  }
  const bool eligibleResult = WholeNumber(item.scoreText) != 0;
  SetChoice(row, eligibleResult ? L"BtnEligible" : L"BtnIneligible", true);
  // An event can be created for a failed item alone: score L"0.00" selects BtnIneligible and
  // enables the button, L"1.00" selects BtnEligible and disables it.
  EnableControl(row, L"BtnCreateEvent", !eligibleResult);
  // Without a result the choice made just above is taken back, leaving none of the three selected
  // and no event to create.
  if (item.notScored == 1 || item.resultCleared) {
    ClearChoices(row);
    EnableControl(row, L"BtnCreateEvent", false);
  }
}

void CWidgetCheckItem::SetUpScoreBox(Node* row, const ExamItemInfo& item, int rowId, bool editable, bool tabooRange) {
  auto* box = RowControl<CScoreEditUI>(row, L"EditExamScore");
  if (!box) return;
  if (item.excluded != 0) {
    if (auto* ignore = RowControl<DirectUICore::COptionUI>(row, L"BtnIgnoreItem")) ignore->Selected(true, false);
    const wchar_t* const parts[] = {L"ly_exam_score", L"lb_total_score_desc", L"LblExamTotalScore",
                                    L"lb_exam_score_desc", L"lb_exam_score_ignored"};
    // The swap to the "ignored" label happens only when all five parts exist; otherwise the score
    // parts could vanish with nothing in their place. The first four entries are hidden and the
    // last is shown, so their order in the array counts.
    bool allThere = true;
    for (const wchar_t* name : parts) allThere = allThere && RowControl(row, name) != nullptr;
    if (allThere) {
      for (int i = 0; i < 4; ++i) ShowControl(row, parts[i], false);
      ShowControl(row, parts[4], true);
    }
    ShowControl(row, L"BtnCreateEvent", false);
    // An excluded item shows zero here, whatever score it arrived with.
    box->SetText(L"0.00");
  } else {
    box->SetText(item.scoreText);
  }
  const float total = ReadScoreText(item.totalText);
  box->SetRange(0, total);
  box->SetEnabled(editable);
  // The range set above is replaced, and the minus sign has to be allowed for typing. Full marks
  // of 5.00 give 0 to 5 for a normal item; for a taboo item both 5.00 and -5.00 give -5 to 0.
  if (tabooRange) {
    box->SetAllowedChars(L"-0123456789.");
    // Full marks sent positive for a taboo item mean the same deduction.
    box->SetRange(-std::fabs(total), 0);
  }
  box->SetTag(static_cast<uint64_t>(item.itemType));
  box->SetTagAt(1, static_cast<uint64_t>(item.scoreOption));
  box->SetTagAt(2, static_cast<uint64_t>(item.redLineScope));
  box->SetTagAt(3, static_cast<uint64_t>(rowId));
  // Comes last so that an item without a result shows an empty box, overriding both the score and
  // the 0.00 of an excluded item.
  if (item.notScored == 1 || item.resultCleared) box->SetText(L"");
}

// Goes through all the slots, not just the filled ones, so unused pages are hidden and their
// buttons still get tags. Changes `pictures`: the video path returned by the tile is stored in the
// entry.
void CWidgetCheckItem::SetUpPictures(Node* row, std::vector<ExamItemPicture>& pictures, int ownerId, int rowId,
                                     bool editable) {
  for (int n = 1; n <= kPictureSlots; ++n) {
    const std::wstring number = std::to_wstring(n);
    // Slots count from 1 and the list from 0: with two pictures, slots 1 and 2 take entries 0 and
    // 1, and later slots get null.
    ExamItemPicture* picture = n - 1 < static_cast<int>(pictures.size()) ? &pictures[n - 1] : nullptr;
    const bool present = picture && picture->HasContent();
    ShowControl(row, (L"vLayoutRealPage" + number).c_str(), present);
    auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + number).c_str());
    if (!tile) continue;
    std::wstring videoPath;
    if (present) {
      videoPath = tile->ShowPicture(*picture);
      picture->videoPath = videoPath;
      tile->SetOwnerId(ownerId);
      tile->SetPictureKind(picture->pictureKind);
      tile->SetShot(picture->channel, picture->takenAt);
      tile->SetHoldsPicture(true);
      tile->SetTag(static_cast<uint64_t>(picture->pictureId));
      tile->SetTagAt(1, static_cast<uint64_t>(picture->pictureTag2));
    }
    if (CControlUI* remove = RowControl(row, (L"BtnDeleteImage" + number).c_str())) {
      remove->SetTag(static_cast<uint64_t>(rowId));
      // The slot number is stored from 1, matching the control names and not the list index.
      remove->SetTagAt(1, static_cast<uint64_t>(n));
      remove->SetVisible(editable);
    }
    if (CControlUI* video = RowControl(row, (L"btnVideoOk" + number).c_str())) {
      video->SetUserData(videoPath);
      video->SetVisible(!videoPath.empty());
    }
  }
  // Counts the entries in the list, including one without content, and is capped at the number of
  // slots. Once the list fills the slots, both add buttons disappear.
  const size_t inUse = std::min<size_t>(pictures.size(), kPictureSlots);
  for (const wchar_t* name : {L"BtnLocalImportImage", L"BtnOnlineCaptureImage"}) {
    CControlUI* button = RowControl(row, name);
    if (!button) continue;
    button->SetTag(static_cast<uint64_t>(rowId));
    button->SetTagAt(1, inUse);
    button->SetVisible(editable && pictures.size() < kPictureSlots);
  }
}

// The closing row stands beside the group's item rows, one level below the parent, with
// kEndRowText where an item has its key. It takes no row id and is not entered in rowsByIndex.
Node* CWidgetCheckItem::AddEndItem(Node* group, bool hidden) {
  CControlUI* row = endBuilder_.Create(kEndRowLayout, this, ownerManager_);
  if (!row) return nullptr;
  if (hidden) row->SetVisible(false);
  Node* parent = group ? group : GetRoot();
  std::unique_ptr<Node> node = NewRowNode(row, parent->data().level + 1, kEndRowText, false);
  FillClassicEnd(parent, row, checkKind != kCheckPassFail);
  return InsertRow(std::move(node), parent);
}

// Either flag pointer may be null. When the row cannot be created the function returns before
// writing them, so callers should initialise their variables.
Node* CWidgetCheckItem::AddEndItemMultiple(bool hidden, Node* group, bool* hasScoreRows, bool* hasPassFailRows) {
  CControlUI* row = mixedEndBuilder_.Create(kMixedEndRowLayout, this, ownerManager_);
  if (!row) return nullptr;
  if (hidden) row->SetVisible(false);
  Node* parent = group ? group : GetRoot();
  std::unique_ptr<Node> node = NewRowNode(row, parent->data().level + 1, kEndRowText, false);
  bool scoreRows = false;
  bool passFailRows = false;
  FillEndItemMultiple(parent, row, &scoreRows, &passFailRows);
  if (hasScoreRows) *hasScoreRows = scoreRows;
  if (hasPassFailRows) *hasPassFailRows = passFailRows;
  return InsertRow(std::move(node), parent);
}

}  // namespace inspection
