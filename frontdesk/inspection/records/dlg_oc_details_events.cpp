// Event mode of the inspection details dialog: the lost-score items are
// ticked for store events (right 30), given assignees and followers with
// the user picker (one row or every batch-ticked row) and submitted as one
// store event per ticked item that has pictures.
#include <apigate/event_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_main.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>

#include <algorithm>
#include <cstring>

#include "ui/pickers/user_sel_dlg.h"
#include "inspection/check_list/check_row_controls.h"
#include "inspection/records/dlg_oc_details.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

// Joins the picture as the service gave it with the one shown in the list, which adds just the
// local path. Shown may be null, and the local path is then not filled in. The picture number is
// the group's index, so pictures of one item share it.
ExamPicture EventPictureOf(const SdkExamItemPicture& given, const ExamResultPicture* shown, int groupIndex) {
  ExamPicture picture;
  vexbase::CopyToField(vexbase::FieldText(given.achFileName), picture.achFileName, sizeof(picture.achFileName));
  if (shown) vexbase::CopyToField(vexbase::FieldText(shown->localPath), picture.achLocalPath, sizeof(picture.achLocalPath));
  vexbase::CopyToField(vexbase::FieldText(given.achUrl), picture.achUrl, sizeof(picture.achUrl));
  picture.nDeviceAutoId = given.nDeviceAutoId;
  picture.nChannelId = given.nChannelId;
  picture.nPicId = given.nPicId;
  picture.nPicNumber = groupIndex;
  return picture;
}

// The user picker over `owner` with the account's role groups; the chosen
// users, or nothing when it was not confirmed.
bool PickEventUsers(HWND owner, std::vector<SdkUserInfo>* chosen) {
  HubletLogin* login = GetLoginPtr();
  if (!login) return false;
  std::vector<UserRoleGroup> groups;
  const std::vector<RoleUserEntry>* roles = login->GetUserListData();
  // Loops over a copy of the role list, or over an empty vector when there is none; the temporary
  // lives until the loop ends. A picker without groups still opens.
  for (const RoleUserEntry& role : roles ? *roles : std::vector<RoleUserEntry>{}) {
    UserRoleGroup group{role, {}};
    login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &group.users);
    groups.push_back(std::move(group));
  }
  // Taken before the groups are moved into the call below. Reading size() among the same arguments
  // could see the vector already emptied.
  const size_t count = groups.size();
  CUserSelDlg picker;
  if (!picker.Create(owner, L"users", WS_POPUP, 0)) return false;
  picker.SetSelectType(1, std::move(groups), {}, std::vector<int32_t>(count, 0));
  picker.CenterWindow();
  // Any other result leaves the caller's vector untouched.
  if (picker.ShowModal() != 1) return false;
  *chosen = picker.chosenUsers;
  return true;
}

}  // namespace

// The recent-assignee request goes out for every type of inspection, before mixed ones branch off.
void CDlgOCDetails::LoadForEvents(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  if (HubletLogin* login = GetLoginPtr()) login->GetRecentCreate(exam.nStoreId);
  if (exam.nType == kCheckMixed) return LoadMultiForEvents(exam, detail);
  // Set before loading, because the user list request, the tick handler and the submit all use
  // this id.
  storeId_ = exam.nStoreId;
  if (list_) list_->SetCurrentStoreId(storeId_);
  Load(exam, detail, true);
}

void CDlgOCDetails::LoadMultiForEvents(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  storeId_ = exam.nStoreId;
  if (list_) list_->SetCurrentStoreId(storeId_);
  Load(exam, detail, true);
}

// Turns the dialog into its event form: export is hidden, submit appears but is disabled, and the
// list is fixed to lost-score items with evidence. The user list is requested last, and
// EnableCreateEvent unlocks the tick boxes once it is there.
void CDlgOCDetails::PrepareEventControls(const SdkStoreExamInfo& exam) {
  SetCurrentEventDialog(this);
  ShowControl(L"BtnExport", false);
  if (DirectUICore::CControlUI* submit = FindControl(L"btnSubmitCreateEvent")) {
    // The submit button carries the inspection id and, in slot 1, its type for CollectStoreEvents.
    // Going through uint32_t avoids sign extension: -1 is stored as 0xFFFFFFFF and becomes -1
    // again when cast back to int32_t.
    submit->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(exam.nExamineId)));
    submit->SetTagAt(1, static_cast<uint64_t>(static_cast<uint32_t>(exam.nType)));
    submit->SetVisible(true);
    submit->SetEnabled(false);
  }
  if (auto* lost = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnViewMissItem"))) {
    lost->SetEnabled(false);
    // Init left this option selected. With the normal image in place of the selected one it looks
    // unselected, matching the filtered list, and being disabled it cannot change the filter.
    lost->SetSelectedImage(lost->GetNormalImage());
  }
  bool anyShown = false;
  if (list_) list_->ShowOnlyDeductedWithEvidence(&anyShown);
  ShowListOrHint(anyShown);
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(storeId_, 0);
}

// The flag is set even without a list, so IsUserListLoaded tells that the users have arrived.
void CDlgOCDetails::EnableCreateEvent() {
  userListLoaded_ = true;
  if (!list_) return;
  list_->EnableCreateEventButtons();
  RefreshSubmitButton();
}

void CDlgOCDetails::RefreshBatchButtons() {
  // Batch assignment needs at least two ticked rows; with one, both buttons stay hidden and the
  // row's own buttons do the job.
  const bool batch = list_ && list_->CountBatchChecked() >= 2;
  ShowControl(L"BtnBatchAssign", batch);
  ShowControl(L"BtnBatchAssign2", batch);
}

// Has to be called after a change to ticks or assignees, since the button does not follow the list
// by itself.
void CDlgOCDetails::RefreshSubmitButton() {
  if (DirectUICore::CControlUI* submit = FindControl(L"btnSubmitCreateEvent")) {
    submit->SetEnabled(list_ && list_->IsAllAssigned());
  }
}

void CDlgOCDetails::OnCreateEventTick(DirectUICore::TNotifyUI& msg) {
  auto* box = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!box || !list_) return;
  HubletLogin* login = GetLoginPtr();
  // The right is needed to tick, not to untick. Without a login it counts as not held.
  if (box->IsSelected() && (!login || login->HasRight(kEventRight) == 0)) {
    ShowNotifyMsg(LangText("STRING_EVENT_RIGHT_TIP_VEP"), GetHWND());
    // Takes the tick back and returns before the list hears of it, so box and list stay in
    // agreement.
    box->Selected(false, false);
    return;
  }
  // The box's tag is the item id; the store id goes along with it.
  list_->OnCreateEventChanged(static_cast<int>(box->GetTag()), storeId_);
  RefreshBatchButtons();
  RefreshSubmitButton();
}

void CDlgOCDetails::OnBatchTick(DirectUICore::TNotifyUI&) {
  RefreshBatchButtons();
  RefreshSubmitButton();
}

// One handler for four buttons. The name decides two things: assignee or follower, and one row or
// all batch-ticked rows. Cancelling the picker leaves the assignments alone.
void CDlgOCDetails::OnSelectUsers(DirectUICore::TNotifyUI& msg) {
  if (!list_) return;
  const std::wstring name = msg.sender->GetName();
  std::vector<SdkUserInfo> users;
  if (PickEventUsers(GetHWND(), &users)) {
    std::wstring names;
    std::wstring ids;
    // Names and ids are joined in the same order, so the nth name belongs to the nth id; users 12
    // and 15 give "12,15".
    for (const SdkUserInfo& user : users) {
      if (!names.empty()) {
        names += L",";
        ids += L",";
      }
      names += vexbase::Utf8ToWide(vexbase::FieldText(user.achRealName));
      ids += std::to_wstring(user.dwUserId);
    }
    const bool followers = name == L"BtnSelect2" || name == L"BtnBatchAssign2";
    std::vector<int> itemIds;
    if (name == L"BtnBatchAssign" || name == L"BtnBatchAssign2") {
      list_->GetBatchChecked(itemIds);
    } else {
      // A row's own button carries its item id as tag.
      itemIds.push_back(static_cast<int>(msg.sender->GetTag()));
    }
    for (int itemId : itemIds) {
      if (followers) {
        list_->SetSecondAppointee(itemId, names, ids);
      } else {
        list_->SetAppointee(itemId, names, ids);
      }
    }
  }
  RefreshSubmitButton();
}

// Builds the records from the list's current state, the pictures kept at loading and the values
// stored on the submit button. It sends nothing and returns an empty vector if the list, the
// button or the result is not available.
std::vector<SdkStoreEventInfo> CDlgOCDetails::CollectStoreEvents() {
  std::vector<SdkStoreEventInfo> events;
  DirectUICore::CControlUI* submit = FindControl(L"btnSubmitCreateEvent");
  if (!list_ || !submit) return events;
  const auto examineId = static_cast<int32_t>(submit->GetTag());
  const auto valueType = static_cast<int32_t>(submit->GetTagAt(1));
  StoreExamRecord record;
  ExamResultDetail result;
  if (!list_->BuildExamResult(record, result, valueType)) return events;
  int managerId = 0;
  SdkStoreInfo store{};
  // The store's user id stands in for items without an assignee; it stays 0 unless the lookup
  // returns 1.
  if (HubletMain* main = GetMainPtr(); main && main->GetStoreInfo(storeId_, &store) == 1) managerId = store.nUserId;
  int groupIndex = 0;
  for (const ExamResultGroup& group : result.groups) {
    for (const ExamResultItem& item : group.items) {
      // Excluded items are passed over even if their event box is ticked.
      if (item.excluded != 0 || item.createEvent == 0) continue;
      const auto pictures = itemPictures_.find(item.itemId);
      // Items without pictures from the service produce no event.
      if (pictures == itemPictures_.end() || pictures->second.empty()) continue;
      SdkStoreEventInfo event;
      event.property_id = item.itemId;
      event.store_id = storeId_;
      event.event_type = kStoreEventType;
      event.priority = kDefaultPriority;
      event.total_score = item.totalScore;
      event.got_score = item.score;
      event.score_mode = item.checkKind;
      event.examine_id = examineId;
      // Assignees chosen by the user win over the store's user id. Followers have no such fallback
      // and may be empty.
      event.user_ids = item.appointeeIds.empty() ? std::to_string(managerId) : item.appointeeIds;
      event.concern_ids = item.secondAppointeeIds;
      vexbase::CopyToField(vexbase::FieldText(item.remark), event.description, sizeof(event.description));
      event.caller_value = 1;
      event.template_id = templateId_;
      event.event_kind = item.itemType;
      for (size_t i = 0; i < pictures->second.size(); ++i) {
        // The two picture lists are matched by position. With three given and two shown, the third
        // gets null and so has no local path.
        const ExamResultPicture* shown = i < item.pictures.size() ? &item.pictures[i] : nullptr;
        event.pictures.push_back(EventPictureOf(pictures->second[i], shown, groupIndex));
      }
      events.push_back(std::move(event));
    }
    // Counts groups that gave no event too, so the number stays the group's position in the
    // result.
    ++groupIndex;
  }
  return events;
}

// The close is posted, not sent, so this click handler returns before the window is torn down.
void CDlgOCDetails::OnSubmitEvents(DirectUICore::TNotifyUI&) {
  HubletQzSdk* player = GetQzSdkPtr();
  // The returned vector lives until the loop ends, so the pointer passed below is valid during the
  // call but not after the loop.
  for (const SdkStoreEventInfo& event : CollectStoreEvents()) {
    if (player) player->CreateStoreEvent(&event);
  }
  ::PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
}

}  // namespace inspection
