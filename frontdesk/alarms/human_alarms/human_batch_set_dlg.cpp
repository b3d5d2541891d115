/*
 * Gives several human-alarm plans the same daily periods or the same receivers in one request.
 * ShowBatchSet creates the window, then SetBatchMode stores the plan ids and shows the panel for
 * the mode. In receiver mode OnUsers only requests a user list; the picker opens when
 * WM_UI_USER_LIST reaches OnUserList, which keeps the choice for Save. Which member holds that
 * choice depends on the number of plans: receivers_ for a single plan, chosenIds_ for several. The
 * picker and text helpers at the top are free functions that do not depend on the dialog.
 */
#include "alarms/human_alarms/human_batch_set_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include "alarms/human_alarms/human_alarm_periods.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

// Set by ShowBatchSet once the window is up; cleared there before the window is closed, and by the
// destructor.
CHumanBatchSetDlg* g_openBatchDlg = nullptr;

}  // namespace

std::string HumanIdsText(const std::vector<int32_t>& ids) {
  std::string text;
  for (int32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

std::wstring HumanReceiverName(const SdkUserInfo& user) {
  const std::string real = vexbase::FieldText(user.achRealName, sizeof(user.achRealName));
  return Utf8ToCString(
      (real.empty() ? vexbase::FieldText(user.achUserName, sizeof(user.achUserName)) : real).c_str());
}

// The three lists are read as well as written. With extendedList, receivers is replaced by the
// whole list before the picker opens, so after a cancel it holds that list, while chosenIds is
// written here only on OK.
bool PickHumanReceivers(HWND owner, bool extendedList, bool severalStores, std::vector<UserRoleGroup>* groups,
                        std::vector<SdkUserInfo>* receivers, std::vector<int32_t>* chosenIds) {
  HubletLogin* login = GetLoginPtr();
  if (!login) return false;
  if (extendedList) {
    groups->clear();
    if (std::vector<SdkUserInfo>* all = login->GetUserListExData()) *receivers = *all;
  } else {
    *groups = HumanRoleGroups();
  }
  CUserSelDlg picker;
  if (!picker.Create(owner, L"", WS_POPUP, 0)) return false;
  picker.SetSelectType(severalStores ? 2 : 1, *groups, *receivers, *chosenIds);
  picker.CenterWindow();
  // Results other than 1 count as a cancel.
  if (picker.ShowModal() != 1) return false;
  *receivers = picker.chosenUsers;
  *chosenIds = picker.idsOrFlags;
  return true;
}

// Returns an empty list when there is no login or no role list. A role without users still gets
// its group.
std::vector<UserRoleGroup> HumanRoleGroups() {
  std::vector<UserRoleGroup> groups;
  HubletLogin* login = GetLoginPtr();
  const std::vector<RoleUserEntry>* roles = login ? login->GetUserListData() : nullptr;
  if (!roles) return groups;
  // The loop runs over a copy because it calls back into the login object that owns the list, so a
  // change to that list during the calls cannot invalidate the iteration.
  const std::vector<RoleUserEntry> copy = *roles;
  for (const RoleUserEntry& role : copy) {
    UserRoleGroup group;
    group.role = role;
    login->GetUserListByRole(role.dwRoleLevel, role.dwRoleAutoId, &group.users);
    groups.push_back(std::move(group));
  }
  return groups;
}

// Buttons 2 to 5 share one handler, which tells them apart by the tag that Attach gave them. The
// timer entry names button 1 because the period rows start their error timer on that control.
UI_BEGIN_EVENT_TABLE(CHumanBatchSetDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnHumanClose", OnCloseButton)
UI_ON_NOTIFY(L"click", L"BtnHumanSave", OnSave)
UI_ON_NOTIFY(L"click", L"btnHumanUsers", OnUsers)
UI_ON_NOTIFY(L"click", L"BtnSetTime1", OnAddRow)
UI_ON_NOTIFY(L"click", L"BtnSetTime2", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnSetTime3", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnSetTime4", OnDeleteRow)
UI_ON_NOTIFY(L"click", L"BtnSetTime5", OnDeleteRow)
UI_ON_NOTIFY(L"timer", L"BtnSetTime1", OnErrorTimer)
UI_ON_MESSAGE(WM_UI_USER_LIST, OnUserList)
UI_END_EVENT_TABLE()

CHumanBatchSetDlg::CHumanBatchSetDlg() : CAppWindow(kLayout), periods_(L"htBatchHumanTime", L"BtnSetTime", L"LbSetTime") {}

// Both process-wide references are cleared only if they still point to this window; a newer dialog
// may have registered itself by the time this one is destroyed.
CHumanBatchSetDlg::~CHumanBatchSetDlg() {
  if (g_openBatchDlg == this) g_openBatchDlg = nullptr;
  AppContext* context = GetAppContext();
  if (context && context->hHumanBatchSetDlg == GetHWND()) context->hHumanBatchSetDlg = nullptr;
}

CHumanBatchSetDlg* CHumanBatchSetDlg::Open() { return g_openBatchDlg; }

CHumanBatchSetDlg* CHumanBatchSetDlg::ShowBatchSet(HWND parent, int mode, const std::vector<int32_t>& planIds) {
  if (CHumanBatchSetDlg* open = g_openBatchDlg) {
    // Cleared before WM_CLOSE is sent, so that nobody can get a pointer to the closing dialog
    // through Open(). SendMessage returns only after the close has been handled.
    g_openBatchDlg = nullptr;
    if (::IsWindow(open->GetHWND())) ::SendMessageW(open->GetHWND(), WM_CLOSE, 0, 0);
  }
  auto* dialog = new CHumanBatchSetDlg();
  if (!dialog->Create(parent, LangText("STRING_TIP").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                      WS_EX_TOOLWINDOW)) {
    delete dialog;
    return nullptr;
  }
  // Must follow Create, since it looks up controls of the loaded layout.
  dialog->SetBatchMode(planIds, mode);
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  g_openBatchDlg = dialog;
  return dialog;
}

void CHumanBatchSetDlg::Init() {
  if (AppContext* context = GetAppContext()) context->hHumanBatchSetDlg = GetHWND();
  periods_.Attach(&pm_);
  // The user starts with one row of zeros. FitRows has to come after this, because the height
  // depends on the visible rows.
  periods_.ShowFirstOnly(L"0");
  FitRows();
}

// Height is 34 per visible row plus 190: one row gives 224, all five give 360. Call it after each
// change in the number of rows. The position arguments are ignored because of SWP_NOMOVE.
void CHumanBatchSetDlg::FitRows() {
  RECT rc{};
  ::GetWindowRect(GetHWND(), &rc);
  ::SetWindowPos(GetHWND(), nullptr, 0, 0, kWidth, periods_.VisibleRows() * 34 + 190, SWP_NOMOVE | SWP_NOZORDER);
}

// Mode 0 edits the periods; other values edit the receivers. Exactly one of the two panels is
// visible afterwards.
void CHumanBatchSetDlg::SetBatchMode(const std::vector<int32_t>& planIds, int mode) {
  planIds_ = planIds;
  mode_ = mode;
  if (DirectUICore::CControlUI* users = FindControl(L"lbHumanUsers")) users->SetText(L"");
  if (DirectUICore::CControlUI* title = FindControl(L"lbHumanTitle"))
    title->SetText(LangText("STRING_HUMANALARM_SET_DTL") + L" - " +
                   LangText(mode == 0 ? "STRING_BATCH_HUMANTIME" : "STRING_BATCH_HUMANUSER"));
  if (DirectUICore::CControlUI* times = FindControl(L"vtBatchHumanTime")) times->SetVisible(mode == 0);
  if (DirectUICore::CControlUI* users = FindControl(L"htBatchHumanUser")) users->SetVisible(mode != 0);
  if (DirectUICore::CControlUI* stores = FindControl(L"lbHumanStores")) {
    const std::wstring summary = StoreSummary();
    stores->SetText(summary);
    stores->SetToolTip(summary);
  }
}

// Returns 0 when the plan is not on the page. The entry starts zeroed, so without a main object
// the record pointer stays null and the loop does not run.
int CHumanBatchSetDlg::StoreOfPlan(int32_t planId) const {
  HumanAlarmPage entry{};
  if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmSetPage(0, &entry);
  const auto* plans = static_cast<const SdkHumanAlarmSet*>(entry.pRecords);
  for (int i = 0; plans && i < entry.nCount; ++i)
    if (plans[i].id == planId) return plans[i].store_id;
  return 0;
}

// Plans whose store cannot be found are left out without a gap, and two plans of one store list
// its name twice.
std::wstring CHumanBatchSetDlg::StoreSummary() const {
  std::wstring summary;
  for (int32_t id : planIds_) {
    const int storeId = StoreOfPlan(id);
    CGroup* store = storeId ? OrgTreeCache::GetInstance()->FindStore(storeId) : nullptr;
    if (!store) continue;
    summary += (summary.empty() ? L"" : L",") + store->name;
  }
  return summary;
}

// Mirrors what Save sends. For a single plan that is the whole of receivers_; for several,
// receivers_ may be the full user list, so chosenIds_ picks the names and sets their order. An id
// not in receivers_ adds nothing.
std::wstring CHumanBatchSetDlg::ReceiverSummary() const {
  std::wstring summary;
  if (planIds_.size() < 2) {
    for (const SdkUserInfo& user : receivers_) summary += HumanReceiverName(user) + L" ";
    return summary;
  }
  for (int32_t id : chosenIds_) {
    for (const SdkUserInfo& user : receivers_)
      if (user.dwUserId == id) summary += HumanReceiverName(user) + L" ";
  }
  return summary;
}

void CHumanBatchSetDlg::OnUsers(DirectUICore::TNotifyUI&) {
  HubletLogin* login = GetLoginPtr();
  if (!login) return;
  // The same size test decides in OnUserList which list the picker reads, so the two must be
  // changed together.
  if (planIds_.size() == 1) login->GetUserList(StoreOfPlan(planIds_.front()), 3);
  else login->GetUserListEx();
}

// A non-zero wParam leaves the current choice as it is and opens no picker. An lParam of 1 selects
// the picker type for several stores.
LRESULT CHumanBatchSetDlg::OnUserList(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (wParam != 0) return 0;
  if (!PickHumanReceivers(GetHWND(), planIds_.size() != 1, lParam == 1, &roleGroups_, &receivers_, &chosenIds_)) return 0;
  if (DirectUICore::CControlUI* users = FindControl(L"lbHumanUsers")) {
    const std::wstring summary = ReceiverSummary();
    users->SetText(summary);
    users->SetToolTip(summary);
  }
  return 0;
}

// Results below 0 keep the dialog open, because OnSave closes it only on 0.
int CHumanBatchSetDlg::Save() {
  if (planIds_.empty()) return -1;
  const std::string ids = HumanIdsText(planIds_);
  HubletMain* main = GetMainPtr();
  if (mode_ != 0) {
    const bool few = planIds_.size() < 2;
    if ((few && receivers_.empty()) || (!few && chosenIds_.empty())) {
      ShowNotifyMsg(LangText("STRING_ALARMUSERS_TIP_DTL"), GetHWND());
      return -2;
    }
    // For a single plan the ids come from the receiver records instead: receivers 4 and 9 are sent
    // as "4,9".
    std::vector<int32_t> userIds = chosenIds_;
    if (few) {
      userIds.clear();
      for (const SdkUserInfo& user : receivers_) userIds.push_back(user.dwUserId);
    }
    if (main) main->UpdateHumanAlarmSetUser(ids.c_str(), HumanIdsText(userIds).c_str());
    return 0;
  }
  std::vector<SdkHumanAlarmTime> periods;
  // Validate has already put its message on the row at fault, so no notice is shown here.
  if (!periods_.Validate(&periods)) return -2;
  if (main) main->UpdateHumanAlarmSetTime(ids.c_str(), human_alarm::PeriodsJson(periods).c_str());
  return 0;
}

void CHumanBatchSetDlg::OnSave(DirectUICore::TNotifyUI&) {
  if (Save() == 0) Close(1);
}

void CHumanBatchSetDlg::OnAddRow(DirectUICore::TNotifyUI&) {
  if (periods_.AddRow()) FitRows();
}

// The tag is the row number counted from 1. The window shrinks only if a row was really removed.
void CHumanBatchSetDlg::OnDeleteRow(DirectUICore::TNotifyUI& msg) {
  if (periods_.DeleteRow(static_cast<int>(msg.sender->GetTag()))) FitRows();
}

// Window timers repeat, so the timer is stopped on its first tick; other timer ids on this button
// are ignored.
void CHumanBatchSetDlg::OnErrorTimer(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != HumanPeriodRows::kErrorTimer) return;
  pm_.KillTimer(msg.sender, HumanPeriodRows::kErrorTimer);
  periods_.ClearErrors();
}
