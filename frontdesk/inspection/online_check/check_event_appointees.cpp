// Store events from failed check items: the checks made when a row's
// create-event box is ticked (no event for full marks or a qualified item,
// none without a picture or video), the default appointees (the store
// manager, then the store's recent creators by role), appointees chosen
// by the user, and the batch and assignment queries of the dialogs.
#include <vexor/base/text.h>
#include <vexor/directui/button.h>

#include <cstring>
#include <cwctype>

#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_main.h>

#include "inspection/check_list/check_pic_tile.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

using DirectUICore::Node;

// Compares unit by unit; the size test first keeps b[i] in range.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// Works on the displayed texts: "5.00" of "5.00" is full, while "5" of "5.00" is not. "0.00" of
// "0.00" is not full either, since a zero score never counts. A taboo item is the reverse: it is
// full at "0.00" as long as its total is something else.
bool RowHasFullMarks(const Node* row) {
  const std::wstring score = RowScoreText(row);
  const std::wstring total = RowTotalText(row);
  if (RowItemType(row) == kItemTabooType) return SameTextIgnoringCase(score, L"0.00") && !SameTextIgnoringCase(total, L"0.00");
  return SameTextIgnoringCase(score, total) && std::wcstod(score.c_str(), nullptr) != 0;
}

// The first picture tile's file is a video or opens for reading.
bool RowHasEventEvidence(const Node* row) {
  for (int slot = 1; slot <= CWidgetCheckItem::kPictureSlots; ++slot) {
    const auto* tile = RowControl<CCheckPicTileUI>(row, (L"ExamPic" + std::to_wstring(slot)).c_str());
    if (!tile) continue;
    const std::wstring path = tile->GetUserData();
    // The first tile found decides alone; slots after it are not looked at.
    return IsVideoName(path) || LocalFileOpens(path);
  }
  return false;
}

void UntickWithNotice(DirectUICore::COptionUI* box, const char* key) {
  ShowNotifyMsg(LangText(key));
  box->Selected(false, false);
}

// The ids go into the label's user data, where IsAllAssigned looks for them. A line set with empty
// ids shows a name but still counts as not assigned.
void SetAppointeeLine(const Node* row, const wchar_t* label, const std::wstring& names, const std::wstring& ids) {
  auto* line = RowControl(row, label);
  if (!line) return;
  line->SetText(names);
  line->SetToolTip(names);
  line->SetUserData(ids);
}

// Visibility counts because OnIgnoreItemChanged hides the box without unticking it; an ignored row
// must not count as an event.
bool IsTickedEventBox(const Node* row) {
  const auto* box = RowControl<DirectUICore::COptionUI>(row, L"BtnCreateEvent");
  return box && box->IsVisible() && box->IsSelected();
}

}  // namespace

// The meaning of `tag` depends on the control: the row index for BtnCreateEvent and BtnIgnoreItem,
// the item id for BtnSelect and BtnSelect2. Null when no row matches.
Node* CWidgetCheckItem::FindRowByControlTag(const wchar_t* name, uint64_t tag) const {
  for (Node* row : ItemRows()) {
    const auto* control = RowControl(row, name);
    if (control && control->GetTag() == tag) return row;
  }
  return nullptr;
}

// Runs after the box has changed: a tick that breaks a rule is taken back with a notice, then the
// appointee area follows the state that is left. `storeId` -1 stands for the current store.
void CWidgetCheckItem::OnCreateEventChanged(int rowIndex, int storeId) {
  Node* row = FindRowByControlTag(L"BtnCreateEvent", static_cast<uint64_t>(rowIndex));
  if (!row) return;
  auto* box = RowControl<DirectUICore::COptionUI>(row, L"BtnCreateEvent");
  if (!box) return;
  const auto* noScore = RowControl(row, L"HLayOutNoScore");
  // Tag 1 on this layout marks a row judged as qualified or not; such a row is tested by its
  // BtnEligible option instead of its score.
  const bool passFail = noScore && noScore->GetTag() == 1;
  // Only a tick is checked; both checks speak, in turn.
  if (box->IsSelected()) {
    if (!passFail && RowHasFullMarks(row)) UntickWithNotice(box, "STRING_FULLSCORE_UNCREATE_EVENT");
    if (passFail && IsRowOptionSelected(row, L"BtnEligible")) UntickWithNotice(box, "STRING_ELIGIBLE_UNCREATE_EVENT");
    // Tested even when a check above has already unticked the box, so one tick can bring up two
    // notices.
    if (!RowHasEventEvidence(row)) UntickWithNotice(box, "STRING_UNIMAGE_UNCREATE_EVENT");
  }
  auto* appointees = RowControl(row, L"HLayOutAppointee");
  // The box is asked again, since the checks above may have unticked it.
  if (!box->IsSelected()) {
    if (appointees) appointees->SetVisible(false);
    return;
  }
  if (appointees) appointees->SetVisible(true);
  if (auto* batch = RowControl<DirectUICore::COptionUI>(row, L"ckBatchAssign")) batch->Selected(true, false);
  SetDefaultAppointees(row, storeId == -1 ? currentStoreId_ : storeId);
}

// Fills the lines in two steps whose order matters: the store manager's name goes in first,
// without an id, and recent creators then replace it. If the creators cannot be fetched, the
// manager's name stays.
void CWidgetCheckItem::SetDefaultAppointees(Node* row, int storeId) {
  HubletMain* main = GetMainPtr();
  SdkStoreInfo store{};
  if (main && main->GetStoreInfo(currentStoreId_, &store) == 1 && store.achUserName[0] != '\0') {
    SetAppointeeLine(row, L"LblAppointeeName", JoinWords({LangText("STRING_STORE_MANAGER"), vexbase::Utf8ToWide(store.achUserName)}),
                     L"");
  }
  HubletLogin* login = GetLoginPtr();
  std::vector<SdkRecentCreateItem> creators;
  if (!login || !login->GetRecentCreateData(storeId, &creators)) return;
  std::wstring names[2];
  std::wstring ids[2];
  for (const SdkRecentCreateItem& creator : creators) {
    if (creator.nUserType != 1 && creator.nUserType != 2) continue;
    const int line = creator.nUserType - 1;
    if (!names[line].empty()) {
      names[line] += L",";
      ids[line] += L",";
    }
    // The length is bounded by the array, so a name that fills it without a NUL is not read past
    // its end.
    const size_t nameLength = strnlen(creator.achRealName, sizeof(creator.achRealName));
    names[line] += vexbase::Utf8ToWide(std::string(creator.achRealName, nameLength));
    ids[line] += std::to_wstring(creator.nUserId);
  }
  // A line without creators is left alone, so the manager's name survives when there is no creator
  // of type 1.
  if (!ids[0].empty()) SetAppointeeLine(row, L"LblAppointeeName", names[0], ids[0]);
  if (!ids[1].empty()) SetAppointeeLine(row, L"LblAppointeeName2", names[1], ids[1]);
}

void CWidgetCheckItem::OnIgnoreItemChanged(int rowIndex, bool eventsAllowed) {
  Node* row = FindRowByControlTag(L"BtnIgnoreItem", static_cast<uint64_t>(rowIndex));
  if (!row) return;
  const bool ignored = IsRowIgnored(row);
  const wchar_t* scoreParts[] = {L"ly_exam_score", L"lb_total_score_desc", L"LblExamTotalScore", L"lb_exam_score_desc"};
  auto* ignoredLabel = RowControl(row, L"lb_exam_score_ignored");
  bool allThere = ignoredLabel != nullptr;
  // The score parts and the ignored label switch together or not at all; with one control missing,
  // the row keeps its present look.
  for (const wchar_t* name : scoreParts) allThere = allThere && RowControl(row, name) != nullptr;
  if (allThere) {
    for (const wchar_t* name : scoreParts) RowControl(row, name)->SetVisible(!ignored);
    ignoredLabel->SetVisible(ignored);
  }
  auto* box = RowControl(row, L"BtnCreateEvent");
  // A box with -1 at GetTagAt(1) keeps its visibility whatever the arguments say.
  if (box && static_cast<int64_t>(box->GetTagAt(1)) != -1) box->SetVisible(!ignored && eventsAllowed);
}

// An item id that no row carries is passed over silently. The new names and ids replace the
// defaults.
void CWidgetCheckItem::SetAppointee(int itemId, const std::wstring& names, const std::wstring& ids) {
  if (Node* row = FindRowByControlTag(L"BtnSelect", static_cast<uint64_t>(itemId))) {
    SetAppointeeLine(row, L"LblAppointeeName", names, ids);
  }
}

void CWidgetCheckItem::SetSecondAppointee(int itemId, const std::wstring& names, const std::wstring& ids) {
  if (Node* row = FindRowByControlTag(L"BtnSelect2", static_cast<uint64_t>(itemId))) {
    SetAppointeeLine(row, L"LblAppointeeName2", names, ids);
  }
}

// Counts through GetBatchChecked, so the number cannot differ from the list of ids.
int CWidgetCheckItem::CountBatchChecked() {
  std::vector<int> ids;
  GetBatchChecked(ids);
  return static_cast<int>(ids.size());
}

// Appends to `itemIds` without clearing it. A row lacking BtnSelect adds a 0, so the list still
// has one entry per checked row.
void CWidgetCheckItem::GetBatchChecked(std::vector<int>& itemIds) {
  for (Node* row : ItemRows()) {
    if (!IsTickedEventBox(row) || !IsRowOptionSelected(row, L"ckBatchAssign")) continue;
    const auto* select = RowControl(row, L"BtnSelect");
    itemIds.push_back(select ? static_cast<int>(select->GetTag()) : 0);
  }
}

// False when no row has a ticked event box. Only the first appointee line is looked at; an empty
// second one does not matter.
bool CWidgetCheckItem::IsAllAssigned() {
  bool counted = false;
  bool allAssigned = true;
  for (Node* row : ItemRows()) {
    if (!IsTickedEventBox(row)) continue;
    counted = true;
    const auto* line = RowControl(row, L"LblAppointeeName");
    if (!line || line->GetUserData().empty()) allAssigned = false;
  }
  return counted && allAssigned;
}

void CWidgetCheckItem::EnableCreateEventButtons() {
  for (Node* row : ItemRows()) {
    if (auto* box = RowControl(row, L"BtnCreateEvent")) box->SetEnabled(true);
  }
}

}  // namespace inspection
