/*
 * One editor object, reached through Instance, switches between a list of plans and a form for one
 * plan. Open fills the store combo and then the plan rows, and each plan takes its store out of
 * the combo, so a store is offered for a new plan only while it has none. The form works in two
 * modes held by changing_ and planId_: creating for the selected store, or changing a known plan.
 * Control tags carry the ids between filling and saving, so the controls themselves hold the
 * form's data. Saving sends requests through HubletMain, while rows are added, removed and updated
 * by separate calls.
 */
#include "alarms/store_keep_set_dlg.h"

#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <hublet/hublet_main.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "alarms/store_keep_ipc_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"

namespace {

// Holds the one editor pointer for the whole process. It is returned by reference so that
// ShowStoreKeepSetDlg can set it and the destructor can clear it.
CStoreKeepSetDlg*& StoreKeepEditor() {
  static CStoreKeepSetDlg* editor = nullptr;
  return editor;
}

// The order matters: 0 to 2 are the start time and 3 to 5 the end time, each as hour, minute,
// second. Init, FillTimes and ShowPlanList work with these indexes.
constexpr const wchar_t* kStoreKeepEditNames[6] = {L"EditStartHour", L"EditStartMin", L"EditStartSec",
                                                   L"EditEndHour",   L"EditEndMin",   L"EditEndSec"};
constexpr const wchar_t* kCameraSeparator = L"   ";

std::wstring StoreKeepWide(const char* field, size_t capacity) {
  return vexbase::Utf8ToWide(vexbase::FieldText(field, capacity));
}

// Puts the start and end time into the two "%s" places of the translated text. A text with one
// place gets just the start, and one with none is returned unchanged.
std::wstring StoreKeepTimeText(const SdkPlanInfo& plan) {
  std::wstring text = LangText("STRING_SET_TIME_SGP");
  const std::wstring start = StoreKeepWide(plan.achStartTime, sizeof(plan.achStartTime));
  const std::wstring end = StoreKeepWide(plan.achEndTime, sizeof(plan.achEndTime));
  size_t at = text.find(L"%s");
  if (at != std::wstring::npos) {
    text.replace(at, 2, start);
    // The search goes on behind the inserted start time, so nothing inside that text can be taken
    // for the second place.
    at = text.find(L"%s", at + start.size());
    if (at != std::wstring::npos) text.replace(at, 2, end);
  }
  return text;
}

// The three parts of "hh:mm:ss"; missing parts stay empty.
void StoreKeepSplitTime(const std::string& text, std::string parts[3]) {
  size_t from = 0;
  // "08:30:00" has colons at 2 and 5, so the parts are "08", "30" and "00". "08:30" ends after the
  // second part and leaves the third as the caller passed it. Anything behind a third colon is
  // ignored.
  for (int k = 0; k < 3; ++k) {
    const size_t colon = text.find(':', from);
    parts[k] = text.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (colon == std::string::npos) return;
    from = colon + 1;
  }
}

bool StoreKeepControlled(int32_t storeId) {
  HubletMain* main = GetMainPtr();
  return main && main->IsControlledStore(storeId) != 0;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CStoreKeepSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSaveClick)
UI_ON_NOTIFY(L"click", L"BtnReturn", OnReturnClick)
UI_ON_NOTIFY(L"click", L"BtnRole", OnRoleClick)
UI_ON_NOTIFY(L"click", L"BtnState", OnStateClick)
UI_ON_NOTIFY(L"click", L"BtnAddStoreKeep", OnAddClick)
UI_ON_NOTIFY(L"click", L"BtnModifyStoreKeep", OnModifyClick)
UI_ON_NOTIFY(L"click", L"BtnDelStoreKeep", OnDeleteClick)
UI_ON_NOTIFY(L"itemselect", L"CbStore", OnStoreSelect)
UI_ON_NOTIFY(L"click", L"BtnIPCSelect", OnSelectCameraClick)
UI_END_EVENT_TABLE()

CStoreKeepSetDlg::CStoreKeepSetDlg() : CAppWindow(L"STORE_KEEP_SET_DLG.xml", 255, false) {}

CStoreKeepSetDlg::~CStoreKeepSetDlg() {
  // A second editor may have taken the slot, so it is cleared only by the object it points to.
  if (StoreKeepEditor() == this) StoreKeepEditor() = nullptr;
}

CStoreKeepSetDlg* CStoreKeepSetDlg::Instance() { return StoreKeepEditor(); }

void ShowStoreKeepSetDlg(HWND owner) {
  // An existing editor is kept as it is, even when hidden; the caller refreshes it with Open.
  if (StoreKeepEditor()) return;
  auto* editor = new CStoreKeepSetDlg();
  if (!editor->Create(owner, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_WINDOWEDGE, 0, 0, 786,
                      534)) {
    delete editor;
    return;
  }
  // Published only after the window was created, so Instance does not return an editor whose
  // creation failed.
  StoreKeepEditor() = editor;
  editor->CenterWindow();
}

// Picture tiles are tried first, and other class names go to the base window. The row builders
// pass this dialog as their callback, so rows are resolved here too.
DirectUICore::CControlUI* CStoreKeepSetDlg::CreateControl(LPCWSTR className) {
  if (DirectUICore::CControlUI* tile = CreatePictureTile(className)) return tile;
  return CAppWindow::CreateControl(className);
}

void CStoreKeepSetDlg::Init() {
  title_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"title"));
  for (int k = 0; k < 6; ++k) {
    edits_[k] = dynamic_cast<DirectUICore::CEditUI*>(FindControl(kStoreKeepEditNames[k]));
    if (!edits_[k]) continue;
    edits_[k]->SetMaxChar(2);
    edits_[k]->SetNumberOnly(true);
    // The remainder picks out the hours: k = 0 and 3 allow up to 23, the minutes and seconds at 1,
    // 2, 4 and 5 up to 59.
    edits_[k]->SetMaxValue(k % 3 == 0 ? 23 : 59);
  }
  keepState_ = dynamic_cast<DirectUICore::COptionUI*>(FindControl(L"BtnKeepState"));
  stores_ = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"CbStore"));
  userContainer_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"UserContainer"));
  buttonContainer_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"BtnContainer"));
  infoPage_ = FindControl(L"PlanInfoPage");
  listPage_ = FindControl(L"PlanListPage");
  planList_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"PlanList"));
  cameraTile_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"IPClayout"));
  cameraNames_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"Lbipcname"));
}

DirectUICore::CControlUI* CStoreKeepSetDlg::Sub(DirectUICore::CControlUI* row, const wchar_t* name) const {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

// Refills combo and list from the present data; to be called before each showing. With no store
// that has devices it shows a message, fills nothing and returns false.
bool CStoreKeepSetDlg::Open() {
  if (OrgTreeCache::GetInstance()->CountStoresWithDevices() > 0) {
    // The combo comes first, because FillPlanList hides the stores that already have a plan and
    // can only do so for items that exist.
    FillStores();
    FillPlanList();
    return true;
  }
  ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_STORE_NOT_RIGHT"), 1);
  return false;
}

void CStoreKeepSetDlg::FillStores() {
  if (!stores_) return;
  stores_->RemoveAll();
  for (CGroup* store : OrgTreeCache::GetInstance()->Stores()) {
    // A store is offered only if the user controls it and it has at least one device, since a plan
    // cannot be saved without a camera.
    if (!StoreKeepControlled(store->id)) continue;
    CGroup* node = OrgTreeCache::GetInstance()->FindStore(store->id);
    if (!node || node->CountDevices() <= 0) continue;
    stores_->AddItem(node->name, static_cast<uint64_t>(static_cast<uint32_t>(store->id)));
  }
  if (stores_->GetCount() > 0) stores_->SelectItem(0, false, false);
}

void CStoreKeepSetDlg::FillPlanList() {
  createRowShown_ = false;
  if (!planList_) return;
  planList_->RemoveAll();
  // RemoveAll took the create row out as well. Without this reset InsertPlanRow would look up the
  // index of a control that is no longer in the list.
  createRow_ = nullptr;
  for (const StoreKeepEntry& entry : StoreKeepData::GetInstance()->Entries()) {
    InsertPlanRow(false, entry);
    ShowStoreItem(entry.plan.nStoreId, false);
  }
  // Hiding the selected store leaves the combo without a selection, so the next store still
  // offered is chosen after all plans are in.
  SelectFirstVisibleStore();
  DirectUICore::CDialogBuilder addBuilder;
  createRow_ = addBuilder.Create(L"PLAN_ADD_ITEM.xml", this, &pm_);
  if (createRow_) planList_->Add(createRow_);
  // The row for a new plan is visible while there are fewer controlled plans than stores with
  // devices: 3 plans and 5 stores show it, 5 and 5 hide it.
  ShowCreateRow(StoreKeepData::GetInstance()->CountControlledPlans() <
                OrgTreeCache::GetInstance()->CountStoresWithDevices());
}

int CStoreKeepSetDlg::PlanRowCount() const {
  if (!planList_) return 0;
  // The create row is a list item too, even when hidden, so it is taken off the count.
  return planList_->GetCount() - (createRow_ ? 1 : 0);
}

void CStoreKeepSetDlg::InsertPlanRow(bool atEnd, StoreKeepEntry entry) {
  if (!planList_) return;
  // rowBuilder_ and rowBuilt_ are members, so the layout file is named only until the first row
  // succeeds; later rows, also those of a later refill, reuse the builder.
  DirectUICore::CControlUI* row =
      rowBuilt_ ? rowBuilder_.Create(this, &pm_) : rowBuilder_.Create(L"PLAN_LIST_ITEM.xml", this, &pm_);
  rowBuilt_ = rowBuilt_ || row;
  if (!row) return;
  const SdkPlanInfo& plan = entry.plan;
  row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(plan.nPlanId)));
  if (DirectUICore::CControlUI* pic = Sub(row, L"pic")) {
    // Looks only for a picture already on disk, named after its id, such as 42.jpg for picture 42.
    // The row starts no download and shows the placeholder instead.
    const std::string file = CKeepPicUI::PictureFolder() + std::to_string(plan.nPicId) + ".jpg";
    // With an error_code, is_regular_file reports a failed lookup as false instead of throwing.
    std::error_code error;
    pic->SetBkImage(std::filesystem::is_regular_file(file, error) ? vexbase::Utf8ToWide(file)
                                                                  : std::wstring(CDownLoadPicUI::kNoPicture));
  }
  if (DirectUICore::CControlUI* name = Sub(row, L"LbStoreName"))
    name->SetText(StoreKeepWide(plan.achStoreName, sizeof(plan.achStoreName)));
  if (DirectUICore::CControlUI* time = Sub(row, L"LbSetTime")) time->SetText(StoreKeepTimeText(plan));
  // The three buttons carry the plan id themselves, because their click handlers read it from the
  // sender and not from the row.
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(plan.nPlanId));
  if (auto* state = dynamic_cast<DirectUICore::COptionUI*>(Sub(row, L"BtnState"))) {
    state->SetTag(tag);
    state->Selected(plan.nPlanStatus != 0, false);
  }
  if (DirectUICore::CControlUI* modify = Sub(row, L"BtnModifyStoreKeep")) {
    modify->SetTag(tag);
    modify->SetToolTip(LangText("STRING_MODIFY_PLAN_PTM"));
  }
  if (DirectUICore::CControlUI* remove = Sub(row, L"BtnDelStoreKeep")) {
    remove->SetTag(tag);
    remove->SetToolTip(LangText("STRING_DEL_PLAN_PTM"));
  }
  // Plan rows always stand before the create row, shown or hidden.
  const int createAt = createRow_ ? planList_->GetItemIndex(createRow_) : -1;
  // With the create row at index 3, the new row goes in at 3 and the create row moves to 4. While
  // FillPlanList runs there is no create row yet, so rows are appended.
  if (atEnd || createAt < 0) {
    planList_->Add(row);
  } else {
    planList_->AddAt(row, createAt);
  }
}

void CStoreKeepSetDlg::ShowCreateRow(bool shown) {
  // Stays false when the create row could not be built, whatever the caller asked for.
  createRowShown_ = shown && createRow_;
  if (createRow_) createRow_->SetVisible(shown);
}

// Adds the row of a new plan and withdraws its store from the combo. The create row goes away once
// the controlled plans have reached the number of stores with devices.
void CStoreKeepSetDlg::AddPlanRow(StoreKeepEntry entry) {
  InsertPlanRow(false, entry);
  ShowStoreItem(entry.plan.nStoreId, false);
  SelectFirstVisibleStore();
  if (StoreKeepData::GetInstance()->CountControlledPlans() >= OrgTreeCache::GetInstance()->CountStoresWithDevices() &&
      createRowShown_)
    ShowCreateRow(false);
}

void CStoreKeepSetDlg::RemovePlanRow(StoreKeepEntry entry) {
  if (!planList_) return;
  const uint64_t tag = static_cast<uint64_t>(static_cast<uint32_t>(entry.plan.nPlanId));
  // Backwards, so that a removal does not shift rows still to be checked. The create row is
  // skipped by pointer, not by tag.
  for (int k = planList_->GetCount() - 1; k >= 0; --k) {
    DirectUICore::CControlUI* row = planList_->GetItemAt(k);
    if (!row || row == createRow_ || row->GetTag() != tag) continue;
    planList_->RemoveAt(k);
    ShowStoreItem(entry.plan.nStoreId, true);
    // Counted after the removal: with 4 stores and 4 plans, 3 rows are left, 4 is more than 3, and
    // the create row comes back.
    if (!createRowShown_ && OrgTreeCache::GetInstance()->CountStoresWithDevices() > PlanRowCount()) ShowCreateRow(true);
  }
}

// Offers a store for new plans or withdraws it. A store without a combo item is ignored, which
// covers plans of stores that FillStores left out.
void CStoreKeepSetDlg::ShowStoreItem(int32_t storeId, bool shown) {
  if (!stores_) return;
  const int index = stores_->FindItemByTag(static_cast<uint64_t>(static_cast<uint32_t>(storeId)));
  if (index < 0) return;
  DirectUICore::CControlUI* item = stores_->GetItemAt(index);
  item->SetVisible(shown);
  // The items of a combo on a hidden page are never "visible": the second
  // tag keeps whether the store is offered.
  item->SetTagAt(1, shown ? 0 : 1);
  // A withdrawn store must not stay selected, or a new plan could be created for it. The index -1
  // is what SelectFirstVisibleStore takes as the sign to choose another.
  if (!shown && stores_->GetCurSel() == index) stores_->SelectItem(-1, false, false);
}

void CStoreKeepSetDlg::SelectFirstVisibleStore() {
  // An existing selection is left alone; to force a new choice, the caller sets -1 first, as
  // OnAddClick does.
  if (!stores_ || stores_->GetCurSel() >= 0) return;
  for (int k = 0; k < stores_->GetCount(); ++k) {
    if (!IsStoreOffered(k)) continue;
    stores_->SelectItem(k, false, false);
    return;
  }
}

bool CStoreKeepSetDlg::IsStoreOffered(int index) const {
  DirectUICore::CControlUI* item = stores_ ? stores_->GetItemAt(index) : nullptr;
  return item && item->GetTagAt(1) == 0;
}

// Returns the id from the selected item's tag, or 0 for no selection; callers take 0 as "no store"
// and stop.
int32_t CStoreKeepSetDlg::SelectedStoreId() const {
  if (!stores_ || stores_->GetCurSel() < 0) return 0;
  DirectUICore::CControlUI* item = stores_->GetItemAt(stores_->GetCurSel());
  return item ? static_cast<int32_t>(item->GetTag()) : 0;
}

// Changes only how the row looks and sends nothing, unlike OnStateClick. A non-zero state is drawn
// as selected.
void CStoreKeepSetDlg::SetPlanState(int32_t planId, int32_t state) {
  if (!planList_) return;
  for (int k = 0; k < planList_->GetCount(); ++k) {
    DirectUICore::CControlUI* row = planList_->GetItemAt(k);
    if (static_cast<int32_t>(row->GetTag()) != planId) continue;
    if (auto* option = dynamic_cast<DirectUICore::COptionUI*>(Sub(row, L"BtnState"))) option->Selected(state != 0, false);
  }
}

void CStoreKeepSetDlg::SetPlanTime(SdkPlanInfo record) {
  if (!planList_) return;
  for (int k = 0; k < planList_->GetCount(); ++k) {
    DirectUICore::CControlUI* row = planList_->GetItemAt(k);
    if (static_cast<int32_t>(row->GetTag()) != record.nPlanId) continue;
    if (DirectUICore::CControlUI* time = Sub(row, L"LbSetTime")) time->SetText(StoreKeepTimeText(record));
  }
}

// Builds one button and one tile of check boxes per role from the user data the login object holds
// at that moment. Button and tile carry the same role id, by which OnRoleClick pairs them. Each
// call starts afresh, so ticks made by hand are lost.
void CStoreKeepSetDlg::InitRoleList() {
  if (!userContainer_ || !buttonContainer_) return;
  userContainer_->RemoveAll();
  buttonContainer_->RemoveAll();
  // RemoveAll has taken these controls away; OnRoleClick would otherwise use the old pointers.
  currentRole_ = nullptr;
  visibleUsers_ = nullptr;
  HubletLogin* login = GetLoginPtr();
  HubletMain* main = GetMainPtr();
  if (!login) return;
  std::vector<SdkUserInfo> receivers;
  // Only a plan being changed has receivers to tick; for a new plan the list stays empty and no
  // box starts ticked.
  if (changing_ && main) main->GetRecvUserListData(planId_, &receivers);
  const std::vector<RoleUserEntry>* roles = login->GetUserListData();
  if (!roles) return;
  // The loop runs on a copy, so it does not walk the login object's own vector while calling
  // GetUserListByRole on that object.
  const std::vector<RoleUserEntry> copy = *roles;
  for (const RoleUserEntry& role : copy) {
    const std::wstring roleName = StoreKeepWide(role.achRolesName, sizeof(role.achRolesName));
    auto* button = new DirectUICore::CButtonUI();
    button->SetName(L"BtnRole");
    button->ApplyAttributeList(
        L"maxwidth=\"88\" bordersize=\"1\" bordercolor=\"#FFF2F2F2\" endellipsis=\"true\" bkcolor=\"#FFFFFFFF\" "
        L"disabledbkcolor=\"#FFF4F4F4\" disabledtextcolor=\"#FF525252\"");
    button->SetText(roleName);
    button->SetToolTip(roleName);
    button->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(role.dwRoleAutoId)));
    // The first role starts as the current one: its button is disabled, which marks it, and its
    // tile is the only one visible.
    const bool first = currentRole_ == nullptr;
    if (first) {
      button->SetEnabled(false);
      currentRole_ = button;
    }
    buttonContainer_->Add(button);
    std::vector<SdkUserInfo> users;
    login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &users);
    auto* tile = new DirectUICore::CTileLayoutUI();
    tile->ApplyAttributeList(
        L"bordersize=\"1\" bordercolor=\"#FFF2F2F2\" bkcolor=\"#FFF4F4F4\" inset=\"0,5,0,5\" columns=\"6\" "
        L"childpadding=\"20\" vscrollbar=\"true\"");
    tile->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(role.dwRoleAutoId)));
    for (const SdkUserInfo& user : users) {
      auto* box = new DirectUICore::CCheckBoxUI();
      box->ApplyAttributeList(
          L"width=\"94\" height=\"16\" align=\"left\" textpadding=\"20,0,0,0\" endellipsis=\"true\" "
          L"normalimage=\"file='CHECK_BOX.png' dest='0,2,12,14'\"");
      const std::wstring userName = StoreKeepWide(user.achUserName, sizeof(user.achUserName));
      box->SetText(userName);
      box->SetToolTip(userName);
      box->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(user.dwUserId)));
      const bool ticked = std::any_of(receivers.begin(), receivers.end(),
                                      [&](const SdkUserInfo& r) { return r.dwUserId == user.dwUserId; });
      box->Selected(ticked, false);
      tile->Add(box);
    }
    tile->SetVisible(first);
    if (first) visibleUsers_ = tile;
    userContainer_->Add(tile);
  }
}

// Switches the visible users to the clicked role. The other tiles are only hidden, so their ticks
// survive and CollectReceivers still finds them.
void CStoreKeepSetDlg::OnRoleClick(DirectUICore::TNotifyUI& msg) {
  auto* clicked = dynamic_cast<DirectUICore::CButtonUI*>(msg.sender);
  if (!clicked || !userContainer_) return;
  if (currentRole_) currentRole_->SetEnabled(true);
  clicked->SetEnabled(false);
  currentRole_ = clicked;
  for (int k = 0; k < userContainer_->GetCount(); ++k) {
    auto* tile = dynamic_cast<DirectUICore::CTileLayoutUI*>(userContainer_->GetItemAt(k));
    if (!tile || tile->GetTag() != clicked->GetTag()) continue;
    // The old tile is hidden before the new one is shown, so the order also works when both are
    // the same tile.
    if (visibleUsers_) visibleUsers_->SetVisible(false);
    tile->SetVisible(true);
    visibleUsers_ = tile;
  }
}

void CStoreKeepSetDlg::ClearCameras() {
  if (cameraTile_) cameraTile_->RemoveAll();
  SetCameraText(L"");
}

void CStoreKeepSetDlg::SetCameraText(const std::wstring& text) {
  if (!cameraNames_) return;
  cameraNames_->SetText(text);
  cameraNames_->SetToolTip(text);
}

void CStoreKeepSetDlg::AddCameraOption(const StoreKeepCamera& camera, const std::wstring& name) {
  if (!cameraTile_) return;
  auto* option = new DirectUICore::COptionUI();
  option->ApplyAttributeList(L"width=\"88\" height=\"27\" font=\"2\" bkcolor=\"#FFC6ECF8\" textcolor=\"#FFFFFFFF\"");
  // The first tag holds the camera's pointer, which may be null, and the next two its device and
  // channel ids. ChosenCameras reads them back in this order, and saving uses only the ids.
  option->SetTag(reinterpret_cast<uint64_t>(camera.device));
  option->SetTagAt(1, static_cast<uint64_t>(static_cast<uint32_t>(camera.deviceAutoId)));
  option->SetTagAt(2, static_cast<uint64_t>(static_cast<uint32_t>(camera.channelId)));
  option->SetUserData(name);
  cameraTile_->Add(option);
}

// Replaces the whole choice. The label gets each name followed by the separator, so "Door" and
// "Till" give "Door   Till   "; with no camera it stays empty.
void CStoreKeepSetDlg::SetCameras(const std::vector<CDeviceItem*>& cameras) {
  ClearCameras();
  std::wstring text;
  for (CDeviceItem* camera : cameras) {
    if (!camera) continue;
    AddCameraOption(StoreKeepCamera{camera, camera->deviceId, camera->channelId}, camera->name);
    text += camera->name + kCameraSeparator;
  }
  if (!text.empty()) SetCameraText(text);
}

bool CStoreKeepSetDlg::IsCameraChosen(CDeviceItem* camera) const {
  if (!cameraTile_ || !camera) return false;
  for (int k = 0; k < cameraTile_->GetCount(); ++k) {
    // Options without a known camera have tag 0; they match nothing, since a null camera was
    // turned away above.
    if (cameraTile_->GetItemAt(k)->GetTag() == reinterpret_cast<uint64_t>(camera)) return true;
  }
  return false;
}

std::vector<StoreKeepCamera> CStoreKeepSetDlg::ChosenCameras() const {
  std::vector<StoreKeepCamera> cameras;
  if (!cameraTile_) return cameras;
  for (int k = 0; k < cameraTile_->GetCount(); ++k) {
    DirectUICore::CControlUI* option = cameraTile_->GetItemAt(k);
    cameras.push_back(StoreKeepCamera{reinterpret_cast<CDeviceItem*>(option->GetTag()),
                                      static_cast<int32_t>(option->GetTagAt(1)),
                                      static_cast<int32_t>(option->GetTagAt(2))});
  }
  return cameras;
}

void CStoreKeepSetDlg::ShowFormPage(const char* titleKey) {
  if (infoPage_) infoPage_->SetVisible(true);
  if (listPage_) listPage_->SetVisible(false);
  if (title_) title_->SetText(LangText(titleKey));
}

void CStoreKeepSetDlg::FillTimes(const char* start, const char* end) {
  std::string parts[6];
  StoreKeepSplitTime(start, parts);
  // The end time goes into the second half of the array: "08:30:00" and "17:00:00" give 08, 30,
  // 00, 17, 00, 00, in the order of the edits.
  StoreKeepSplitTime(end, parts + 3);
  for (int k = 0; k < 6; ++k) {
    if (edits_[k]) edits_[k]->SetText(vexbase::Utf8ToWide(parts[k]));
  }
}

void CStoreKeepSetDlg::OnAddClick(DirectUICore::TNotifyUI&) {
  changing_ = false;
  ClearCameras();
  ShowFormPage("STRING_CREATE_KEEP_SGP");
  // An earlier change may have left the combo on a store that already has a plan. Dropping the
  // selection first makes SelectFirstVisibleStore look for a store still on offer.
  if (stores_) stores_->SelectItem(-1, false, false);
  SelectFirstVisibleStore();
  FillTimes("00:00:00", "23:59:59");
  const int32_t storeId = SelectedStoreId();
  // Reached when no store is left to offer; the form is open, but no users are requested.
  if (storeId == 0) return;
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(storeId, 1);
  // CreatePlan takes no state, so the switch is locked for a new plan. ShowPlanList unlocks it.
  if (keepState_) keepState_->SetEnabled(false);
}

void CStoreKeepSetDlg::OnStoreSelect(DirectUICore::TNotifyUI&) {
  // While a plan is changed the store is fixed, and reacting here would clear the cameras of that
  // plan.
  if (changing_) return;
  const int32_t storeId = SelectedStoreId();
  if (storeId != 0)
    if (HubletLogin* login = GetLoginPtr()) login->GetUserList(storeId, 1);
  // The chosen cameras belong to the store selected before, so they are dropped with it.
  ClearCameras();
}

void CStoreKeepSetDlg::OnModifyClick(DirectUICore::TNotifyUI& msg) {
  const auto planId = static_cast<int32_t>(msg.sender ? msg.sender->GetTag() : 0);
  StoreKeepEntry entry;
  if (!StoreKeepData::GetInstance()->GetPlan(planId, &entry)) return;
  // InitRoleList reads both members to tick the receivers, so they are set before the two user
  // lists are requested.
  changing_ = true;
  planId_ = planId;
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(entry.plan.nStoreId, 1);
  if (HubletMain* main = GetMainPtr()) main->GetRecvUserList(planId);
  if (keepState_) keepState_->Selected(entry.plan.nPlanStatus != 0, false);
  if (stores_) {
    const int index = stores_->FindItemByTag(static_cast<uint64_t>(static_cast<uint32_t>(entry.plan.nStoreId)));
    stores_->SelectItem(index, false, false);
    // ModifyPlan takes no store, so the combo is locked while a plan is changed. ShowPlanList
    // opens it again.
    stores_->SetEnabled(false);
  }
  FillTimes(vexbase::FieldText(entry.plan.achStartTime, sizeof(entry.plan.achStartTime)).c_str(),
            vexbase::FieldText(entry.plan.achEndTime, sizeof(entry.plan.achEndTime)).c_str());
  ClearCameras();
  std::wstring text;
  for (const SdkPlanChannelItem& channel : entry.channels) {
    CDeviceItem* camera = OrgTreeCache::GetInstance()->FindDevice(channel.nDeviceAutoId, channel.nChannelId, nullptr);
    // A camera the organisation does not list (yet) stays in the plan: a
    // save must not drop it.
    const std::wstring name = camera ? camera->name
                                     : std::to_wstring(channel.nDeviceAutoId) + L"-" + std::to_wstring(channel.nChannelId);
    // The ids come from the plan's own record and so are right even without a camera object.
    // Device 12 with channel 3 would then be listed as "12-3".
    AddCameraOption(StoreKeepCamera{camera, channel.nDeviceAutoId, channel.nChannelId}, name);
    text += name + kCameraSeparator;
  }
  SetCameraText(text);
  ShowFormPage("STRING_MD_KEEP_SGP");
}

// Reads three edits into "hh:mm:ss" with leading zeros: 8, 5 and an empty field give "08:05:00".
// An empty or absent edit counts as 0.
std::string CStoreKeepSetDlg::ReadTime(const wchar_t* hour, const wchar_t* minute, const wchar_t* second) {
  auto value = [&](const wchar_t* name) {
    DirectUICore::CControlUI* edit = FindControl(name);
    return edit ? std::atoi(vexbase::WideToUtf8(edit->GetText()).c_str()) : 0;
  };
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", value(hour), value(minute), value(second));
  return text;
}

// Gathers the ticked users of all roles, hidden tiles included. Only the user id is filled in; the
// other fields of each record stay zero.
std::vector<SdkUserInfo> CStoreKeepSetDlg::CollectReceivers() {
  std::vector<SdkUserInfo> receivers;
  if (!userContainer_) return receivers;
  for (int k = 0; k < userContainer_->GetCount(); ++k) {
    auto* tile = dynamic_cast<DirectUICore::CTileLayoutUI*>(userContainer_->GetItemAt(k));
    if (!tile) continue;
    for (int j = 0; j < tile->GetCount(); ++j) {
      auto* box = dynamic_cast<DirectUICore::COptionUI*>(tile->GetItemAt(j));
      if (!box || !box->IsSelected()) continue;
      const auto userId = static_cast<int32_t>(box->GetTag());
      // A user can be listed under several roles; ticked twice, the id is still sent once.
      if (std::any_of(receivers.begin(), receivers.end(), [&](const SdkUserInfo& u) { return u.dwUserId == userId; }))
        continue;
      SdkUserInfo user{};
      user.dwUserId = userId;
      receivers.push_back(user);
    }
  }
  return receivers;
}

void CStoreKeepSetDlg::OnSaveClick(DirectUICore::TNotifyUI&) {
  std::vector<SdkPlanChannelItem> channels;
  for (const StoreKeepCamera& camera : ChosenCameras())
    channels.push_back(SdkPlanChannelItem{0, camera.deviceAutoId, camera.channelId});
  // Checked before anything is sent: without a camera the form stays open with its input intact.
  if (channels.empty()) {
    ShowNotifyMsg(LangText("STRING_SEL_IPC_NULL_SGP"), GetHWND());
    return;
  }
  const std::vector<SdkUserInfo> receivers = CollectReceivers();
  const std::string start = ReadTime(L"EditStartHour", L"EditStartMin", L"EditStartSec");
  const std::string end = ReadTime(L"EditEndHour", L"EditEndMin", L"EditEndSec");
  HubletMain* main = GetMainPtr();
  if (main && changing_) {
    // ModifyPlan carries no state, so the switch is sent as a call of its own on each saved
    // change, even if it was not moved. Selected means closed, matching the non-zero status that
    // OnModifyClick shows as selected.
    if (keepState_ && keepState_->IsSelected()) {
      main->ClosePlan(planId_);
    } else {
      main->OpenPlan(planId_);
    }
    main->ModifyPlan(planId_, start.c_str(), end.c_str(), receivers, channels);
  } else if (main) {
    main->CreatePlan(SelectedStoreId(), start.c_str(), end.c_str(), receivers, channels);
  }
  // Goes back to the list at once; the rows are brought up to date by AddPlanRow and SetPlanTime,
  // not here.
  ShowPlanList();
}

void CStoreKeepSetDlg::OnStateClick(DirectUICore::TNotifyUI& msg) {
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  const auto planId = static_cast<int32_t>(msg.sender ? msg.sender->GetTag() : 0);
  HubletMain* main = GetMainPtr();
  if (!option || planId == 0 || !main) return;
  // Uses the same meaning as OnSaveClick, selected for closed. What counts is the button's state
  // when the notification arrives.
  if (option->IsSelected()) {
    main->ClosePlan(planId);
  } else {
    main->OpenPlan(planId);
  }
}

void CStoreKeepSetDlg::OnDeleteClick(DirectUICore::TNotifyUI& msg) {
  const auto planId = static_cast<int32_t>(msg.sender ? msg.sender->GetTag() : 0);
  StoreKeepEntry entry;
  if (planId == 0 || !StoreKeepData::GetInstance()->GetPlan(planId, &entry)) return;
  // A plan with status 0 is not deleted; the user gets a message, and the plan must first change
  // to a non-zero status.
  if (entry.plan.nPlanStatus == 0) {
    ShowNotifyMsg(LangText("STRING_DEL_FAIL_PLAN_SGP"), GetHWND());
    return;
  }
  // Only the answer 1 goes on. The row stays until RemovePlanRow is called for the removed plan.
  if (ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_DEL_PLAN_TIP_SGP"), 1) != 1) return;
  if (HubletMain* main = GetMainPtr()) main->DeletePlan(planId);
}

void CStoreKeepSetDlg::OnSelectCameraClick(DirectUICore::TNotifyUI& msg) {
  if (!stores_ || stores_->GetCount() == 0) return;
  const int32_t storeId = SelectedStoreId();
  if (storeId == 0) return;
  // The picker lives on the stack for the length of ShowModal. Its save has already called
  // SetCameras by then, so the result needs no look.
  CStoreKeepSelectIpcDlg picker(storeId);
  if (!picker.Create(GetHWND(), L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_WINDOWEDGE, 0, 0, 470,
                     290))
    return;
  // The click position is relative to the editor's client area, while MoveWindow places this popup
  // in screen coordinates. With the client area at 200,100, a click at 300,400 puts the picker at
  // 500,500.
  POINT at = msg.mouse;
  ::ClientToScreen(GetHWND(), &at);
  ::MoveWindow(picker.GetHWND(), at.x, at.y, 470, 290, TRUE);
  picker.ShowModal();
}

// Returns from the form to the list and undoes the locks set for it: the combo locked by
// OnModifyClick and the switch locked by OnAddClick.
void CStoreKeepSetDlg::ShowPlanList() {
  if (stores_) stores_->SetEnabled(true);
  if (keepState_) {
    keepState_->SetEnabled(true);
    keepState_->Selected(false, false);
  }
  for (int k : {0, 1, 3, 4}) {
    if (edits_[k]) edits_[k]->SetText(L"");
  }
  if (infoPage_) infoPage_->SetVisible(false);
  if (listPage_) listPage_->SetVisible(true);
  if (title_) title_->SetText(LangText("STRING_SET_KEEP_SGP"));
}

// Closing only hides the window and resets it to the list page. The object remains available
// through Instance and is used again at the next opening.
bool CStoreKeepSetDlg::OnClose(int) {
  ShowPlanList();
  ShowWindow(false);
  return true;
}

LRESULT CStoreKeepSetDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  OnClose(0);
  // Marks the message as dealt with, so that default close handling does not go on to destroy the
  // window.
  handled = true;
  return 0;
}
