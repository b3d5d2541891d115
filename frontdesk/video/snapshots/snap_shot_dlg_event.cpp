// The snapshot and event dialog's event fields and submission (layout
// L"SNAP_SHOT_DLG.xml"): event type from the templates, score, priority,
// assignees and followers, description, and the event handed to the
// business layer.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <cstring>
#include <filesystem>

#include "base/event_type_dialogs.h"
#include "base/stores/template_item_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/error_texts.h"
#include "ui/file_ops.h"
#include "ui/lang_text.h"
#include "video/snapshots/snap_shot_dlg.h"
#include "video/snapshots/snap_shot_rules.h"

namespace {

// Values of nUserType in the recent creator records, used to sort them into assignees and
// followers.
constexpr int32_t kAssigneeKind = 1;
constexpr int32_t kFollowerKind = 2;
constexpr int kAssigneePickerMode = 0;
constexpr int kFollowerPickerMode = 5;
constexpr int kHumanAlarmOperation = 1013;
constexpr int kHumanAlarmOperationDetail = 1001;

std::wstring EventUserName(const SdkUserInfo& user) { return vexbase::Utf8ToWide(vexbase::FieldText(user.achRealName)); }

// The ids of `users` into the record: inline up to 20, else the array
// (kept by the caller until the call returned).
void FillEventIds(const std::vector<SdkUserInfo>& users, uint32_t* count, int32_t* inlineIds,
                  const int32_t** array, std::vector<int32_t>* held) {
  // The list is filled completely before its address is taken, because a later push_back could
  // move the storage and leave the record with a dangling pointer.
  held->clear();
  for (const SdkUserInfo& user : users) held->push_back(user.dwUserId);
  *count = static_cast<uint32_t>(held->size());
  *array = nullptr;
  // With exactly 20 ids the inline array is used and the pointer stays null; with 21 the pointer
  // is set and nothing is copied inline. The count is right in both cases.
  if (held->size() <= kEventInlineIds) {
    std::copy(held->begin(), held->end(), inlineIds);
  } else {
    *array = held->data();
  }
}

}  // namespace

// Resets the event fields for the current store and touches no picture. The store id must be set
// beforehand, since the default assignee and the recent creators both depend on it. Anything
// chosen or scored before the call is lost.
void CSnapShotDlg::LoadPictures() {
  eventType_ = EventTempleItem{};
  ShowEventType();
  ShowScoreFields();
  FillLevels();
  roleGroups_.clear();
  groupWords_.clear();
  assignees_.clear();
  assigneeWords_.clear();
  ShowNames(false);
  ApplyRecentCreators();
  followers_.clear();
  followerWords_.clear();
  ShowNames(true);
  HubletLogin* login = GetLoginPtr();
  const std::vector<RoleUserEntry>* roles = login ? login->GetUserListData() : nullptr;
  // A null list becomes an empty one, so the body runs only if login is not null. The loop walks a
  // copy of the list, not the login object's own.
  for (const RoleUserEntry& role : roles ? *roles : std::vector<RoleUserEntry>{}) {
    UserRoleGroup group{role, {}};
    login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &group.users);
    roleGroups_.push_back(std::move(group));
    // One word per role group keeps the two vectors the same length.
    groupWords_.push_back(0);
  }
  SdkStoreInfo store{};
  HubletMain* main = GetMainPtr();
  // Non-zero means success here, the reverse of GetEventTempleItem below. On failure no default
  // assignee is set.
  if (main && main->GetStoreInfo(storeId_, &store) != 0) {
    // The store's own user becomes the default assignee. Someone listed under several roles is
    // taken from the first matching group, and the break keeps the list at one entry.
    for (const UserRoleGroup& group : roleGroups_) {
      const auto found = std::find_if(group.users.begin(), group.users.end(),
                                      [&store](const SdkUserInfo& user) { return user.dwUserId == store.nUserId; });
      if (found == group.users.end()) continue;
      assignees_ = {*found};
      break;
    }
  }
  ShowNames(false);
  // Runs last so that recent assignees replace the store's default. If there are none, the default
  // stays, and followers remain empty unless recent ones exist.
  ApplyRecentCreators();
}

// Serves both lists; the flag picks the list and its label. It must be called after each change of
// a list, as the labels do not follow the data by themselves.
void CSnapShotDlg::ShowNames(bool followers) {
  std::vector<std::wstring> names;
  for (const SdkUserInfo& user : followers ? followers_ : assignees_) names.push_back(EventUserName(user));
  auto* label = FindControl(followers ? L"LbConcernName" : L"LbUserName");
  if (!label) return;
  const std::wstring text = snapshot_rules::NamesText(names);
  label->SetText(text);
  label->SetToolTip(snapshot_rules::NamesTooltip(text));
}

// Replaces a list only when the recent records hold someone of that kind, so a store with recent
// assignees but no followers keeps its present followers. Also runs on the refresh message, where
// it can override a choice already made.
void CSnapShotDlg::ApplyRecentCreators() {
  HubletLogin* login = GetLoginPtr();
  std::vector<SdkRecentCreateItem> creators;
  if (!login || !login->GetRecentCreateData(storeId_, &creators)) return;
  std::vector<SdkUserInfo> assignees;
  std::vector<SdkUserInfo> followers;
  for (const SdkRecentCreateItem& creator : creators) {
    // Only id and name are filled, the rest stays zero. That is enough here: the label needs the
    // name and the submitted record needs the id.
    SdkUserInfo user{};
    user.dwUserId = creator.nUserId;
    vexbase::CopyToField(vexbase::FieldText(creator.achRealName), user.achRealName, sizeof(user.achRealName));
    if (creator.nUserType == kAssigneeKind) assignees.push_back(user);
    if (creator.nUserType == kFollowerKind) followers.push_back(user);
  }
  if (!assignees.empty()) {
    assignees_ = assignees;
    assigneeWords_.clear();
    ShowNames(false);
  }
  if (!followers.empty()) {
    followers_ = followers;
    ShowNames(true);
  }
}

// One routine for both pickers. Without role groups, which LoadPictures fills, there is nobody to
// offer and a notice appears instead.
void CSnapShotDlg::ChooseUsers(bool followers) {
  if (roleGroups_.empty()) {
    return NoticeHere(followers ? "STRING_NONE_CONCERNER_SGP" : "STRING_NONE_ASSIGNER_SGP");
  }
  // References to the members, so the assignments after the dialog change the real lists. Any
  // result other than 1 returns before them and leaves the earlier choice as it was.
  std::vector<SdkUserInfo>& users = followers ? followers_ : assignees_;
  std::vector<int32_t>& words = followers ? followerWords_ : assigneeWords_;
  CUserSelDlg picker;
  if (!picker.Create(GetHWND(), L"users", WS_POPUP, 0)) return;
  picker.SetSelectType(followers ? kFollowerPickerMode : kAssigneePickerMode, roleGroups_, users, words);
  picker.CenterWindow();
  if (picker.ShowModal() != 1) return;
  users = picker.chosenUsers;
  words = picker.idsOrFlags;
  ShowNames(followers);
}

// --- event type and score

void CSnapShotDlg::OnChooseEventType(DirectUICore::TNotifyUI&) {
  if (HubletDevice* device = GetDevicePtr()) {
    // The window handle goes along as a number so the answer can come back to this window as
    // WM_UI_EVENT_TEMPLATES.
    device->GetEventTemple(static_cast<int>(VexHandleValue(GetHWND())));
  }
  // Stays disabled until OnEventTemplates has dealt with the answer, so a second click cannot
  // start another request meanwhile.
  if (auto* button = FindControl(L"BtnEventChoose")) button->SetEnabled(false);
}

void CSnapShotDlg::OnEventTemplates(WPARAM code) {
  if (code != 0) {
    NoticeHere("STRING_ERR_TEMPLE_SGP");
  } else if (PickEventTemplateItem(GetHWND(), &eventType_, false) == 1) {
    // Button and detail record are reset before the lookup; otherwise an item missing from the
    // cache would still offer the previous item's standard.
    if (auto* detail = FindControl(L"btnShowDetail")) detail->SetVisible(false);
    itemDetail_ = SdkExamItem{};
    if (inspection::TemplateItemCache::Get().Find(eventType_.nTemplateId, eventType_.nId, &itemDetail_)) {
      if (auto* detail = FindControl(L"btnShowDetail")) detail->SetVisible(inspection::HasItemStandard(itemDetail_));
    }
    // Both depend on the new event type. The second also empties the score box, because a score
    // typed for the former type may not fit the new range.
    ShowEventType();
    ShowScoreFields();
  }
  // Reached after an error, a cancelled pick and a successful one alike, so the user can try again
  // in each case.
  if (auto* button = FindControl(L"BtnEventChoose")) button->SetEnabled(true);
}

void CSnapShotDlg::OnShowDetail(DirectUICore::TNotifyUI&) { ShowTemplateItemDetail(itemDetail_, GetHWND()); }

// Climbs at most two levels above the chosen item, within the same template. If item 30 has parent
// 20 and that has parent 10, the titles of 10, 20 and 30 are combined. A parent id of 0 ends the
// climb, so the zeroed type set by LoadPictures causes no lookup.
void CSnapShotDlg::ShowEventType() {
  std::string grandparentName;
  std::string parentName;
  HubletDevice* device = GetDevicePtr();
  if (eventType_.nParentId != 0 && device) {
    EventTempleItem parent{};
    if (device->GetEventTempleItem(eventType_.nTemplateId, eventType_.nParentId, &parent) == 0) {
      parentName = vexbase::FieldText(parent.achTitle);
      EventTempleItem grandparent{};
      if (parent.nParentId != 0 &&
          device->GetEventTempleItem(eventType_.nTemplateId, parent.nParentId, &grandparent) == 0) {
        grandparentName = vexbase::FieldText(grandparent.achTitle);
      }
    }
  }
  const std::wstring text =
      snapshot_rules::EventTypeText(grandparentName, parentName, vexbase::FieldText(eventType_.achTitle));
  if (auto* label = FindControl(L"LbEventChoose")) {
    label->SetText(text);
    label->SetToolTip(text);
  }
}

// Adapts the score area to the current type. Exactly one of the two rows is meant to show, so they
// receive opposite values.
void CSnapShotDlg::ShowScoreFields() {
  if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditScore"))) {
    edit->SetAllowedChars(snapshot_rules::ScoreCharacters(eventType_));
    edit->SetText(L"");
  }
  const bool scored = snapshot_rules::ShowsScoreRow(eventType_);
  if (auto* row = FindControl(L"HLayOutScore")) row->SetVisible(scored);
  if (auto* row = FindControl(L"HLayOutNoScore")) row->SetVisible(!scored);
  SetText(L"LblTotalScore", snapshot_rules::TotalScoreText(eventType_));
}

// A score out of range empties the box at once; one within it is written
// with two decimals when the user leaves the box.
void CSnapShotDlg::OnScoreChanged(DirectUICore::TNotifyUI& msg) {
  // No value means the typed text may stay, so the box is written only when the rule demands a
  // change.
  if (const std::optional<std::wstring> typed = snapshot_rules::TypedScoreText(eventType_, msg.sender->GetText())) {
    msg.sender->SetText(*typed);
  }
}

void CSnapShotDlg::OnScoreLeft(DirectUICore::TNotifyUI& msg) {
  const std::wstring text = msg.sender->GetText();
  // An empty box is left empty and not turned into a zero, so CheckEventInput can still see that
  // no score was given.
  if (text.empty()) return;
  const std::optional<std::wstring> checked = snapshot_rules::CheckedScoreText(eventType_, text);
  if (checked && *checked != text) msg.sender->SetText(*checked);
}

void CSnapShotDlg::FillLevels() {
  auto* levels = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbEventLv"));
  if (!levels) return;
  levels->RemoveAll();
  std::vector<EventLevelInfo> known;
  if (HubletDevice* device = GetDevicePtr()) device->GetEventLevels(&known);
  for (const std::wstring& entry : snapshot_rules::LevelEntries(known)) levels->AddItem(entry);
  // Selects the second entry, index 1, which BuildEventParam turns into priority 2.
  levels->SelectItem(1, false, false);
}

// --- submission

bool CSnapShotDlg::CheckEventInput() {
  // The tests run in order and stop at the first failure, so the user sees one notice at a time.
  // An empty title means no event type is chosen, which is the state after LoadPictures. Followers
  // are optional and are not tested.
  if (vexbase::FieldText(eventType_.achTitle).empty()) {
    NoticeHere("STRING_SEL_ATTRIBUTE_SGP");
    return false;
  }
  auto* score = FindControl(L"EditScore");
  // A score is required when the no-score flag is 0, but also for two value types whatever the
  // flag says. A missing score control counts as an empty one.
  const bool scored = snapshot_rules::NoScoreFlag(eventType_) == 0 ||
                      snapshot_rules::ScoreValueType(eventType_) == snapshot_rules::kAlwaysScoredType ||
                      snapshot_rules::ScoreValueType(eventType_) == snapshot_rules::kDeductionType;
  if (scored && (!score || score->GetText().empty())) {
    NoticeHere("STRING_SEL_VALUETYPE_SGP");
    return false;
  }
  if (assignees_.empty()) {
    NoticeHere("STRING_SEL_ASSIGN_SGP");
    return false;
  }
  return true;
}

SdkEventParam CSnapShotDlg::BuildEventParam(bool offline, std::vector<int32_t>* userIds,
                                            std::vector<int32_t>* concernIds) {
  // Starts zeroed, so fields not set below, such as the inline ids when the pointer is used, hold
  // no stray data.
  SdkEventParam event{};
  event.store_id = storeId_;
  event.event_type = sourceKind_;
  event.template_id = eventType_.nTemplateId;
  event.property_id = eventType_.nId;
  event.score_flag = snapshot_rules::NoScoreFlag(eventType_);
  event.score_kind = snapshot_rules::ScoreValueType(eventType_);
  event.total_score = static_cast<int32_t>(snapshot_rules::MaximumScore(eventType_));
  const auto* score = FindControl(L"EditScore");
  // An empty box parses as 0, which is how an event without a score goes out.
  event.got_score = score ? std::wcstof(score->GetText().c_str(), nullptr) : 0.0f;
  static_assert(sizeof(event.pictures) == sizeof(slots_));
  // A raw copy of all slots in their order, filled or not. The assertion above catches a
  // difference in total size but not a reordering of fields, so both layouts must be changed
  // together.
  std::memcpy(event.pictures, slots_.data(), sizeof(event.pictures));
  const auto* description = FindControl(L"EditEventDes");
  std::wstring text = description ? description->GetText() : std::wstring();
  // An empty description is replaced by a standard text, so the record does not go out with a
  // blank one.
  if (text.empty()) text = LangText("STRING_CREATE_NEW_EVENT_SGP");
  vexbase::CopyToField(vexbase::WideToUtf8(text), event.description, sizeof(event.description));
  FillEventIds(assignees_, &event.user_count, event.user_ids, &event.user_id_array, userIds);
  FillEventIds(followers_, &event.concern_count, event.concern_ids, &event.concern_id_array, concernIds);
  const auto* levels = dynamic_cast<const DirectUICore::CComboUI*>(FindControl(L"CbEventLv"));
  // The list counts from 0 and priorities from 1: the first entry gives 1, the second 2. Without
  // the control the priority is 1.
  event.priority = (levels ? levels->GetCurSel() : 0) + 1;
  if (sourceKind_ == kSourceHandedPicture) vexbase::CopyToField(sourceText_, event.trade_id, sizeof(event.trade_id));
  event.offline = offline ? 1 : 0;
  return event;
}

// The slots must be brought up to date before BuildEventParam, which copies them into the record.
// A failed check returns early and leaves the dialog open with its input intact.
void CSnapShotDlg::SubmitEvent() {
  if (!CheckEventInput()) return;
  HubletLogin* login = GetLoginPtr();
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  if (!noPicture_) {
    std::vector<std::string> uploads;
    for (int index = 0; index < kSlots; ++index) {
      EventPicture& slot = slots_[index];
      if (!snapshot_rules::SlotFilled(slot)) continue;
      const std::wstring path = vexbase::Utf8ToWide(vexbase::FieldText(slot.achPath));
      std::error_code error;
      if (!std::filesystem::is_regular_file(vexbase::WideToUtf8(path), error)) continue;
      // Measured at submission, so the size matches the file as it is now and not as it was when
      // the slot was filled.
      slot.nFileSize = GetFileLength(path);
      // Names already given in this event are passed along with the slot index, and the new one
      // joins them for the next round.
      const std::string upload = snapshot_rules::UploadName(user ? user->dwUserId : 0, slot.nCaptureTime, index, uploads);
      uploads.push_back(upload);
      vexbase::CopyToField(upload, slot.achUploadName, sizeof(slot.achUploadName));
    }
  }
  // Declared here because the record may point into these vectors when there are more than 20 ids.
  // They have to live until the upload call has returned.
  std::vector<int32_t> userIds;
  std::vector<int32_t> concernIds;
  const SdkEventParam event = BuildEventParam(noPicture_, &userIds, &concernIds);
  if (login) login->UploadUpyun(&source_, &event);
  const auto* title = FindControl(L"title");
  // Must be composed exactly as in SetHumanAlarmEvent, since equality of the titles decides
  // whether the operation is logged.
  const std::wstring humanAlarmTitle = LangText("STRING_CREATE_EVENT") + L" - " + LangText("STRING_MSG_HUMAN_ALARM_MRG");
  if (!noPicture_ && title && title->GetText() == humanAlarmTitle) {
    if (HubletMain* main = GetMainPtr()) main->ReportLogOperation(kHumanAlarmOperation, kHumanAlarmOperationDetail);
  }
  // Closes without waiting for the outcome, which arrives later as WM_UI_EVENT_CREATED.
  CloseDialog();
}

void CSnapShotDlg::OnEventCreated(WPARAM code) {
  // Success needs nothing here; only a failure brings the dialog back.
  if (code == 0) return;
  ShowWindow(true, true);
  const AppContext* context = GetAppContext();
  // Owned by the main window and not by the dialog; without an application context the notice has
  // no owner.
  ShowNotifyMsg(LangFormatText("STRING_EVENT_FAIL_MRP", GetErrorCodeText(static_cast<int>(code))),
                context ? context->hMainWnd : nullptr);
}
