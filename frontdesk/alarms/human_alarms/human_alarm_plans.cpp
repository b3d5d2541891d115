// The human-alarm page's settings tab: the alarm plans (one per store)
// with their filters, rows, single and batch operations and answers, and
// the stores that have plans.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "alarms/human_alarms/human_alarm_page.h"
#include "alarms/human_alarms/human_alarm_page_parts.h"
#include "alarms/human_alarms/human_alarm_set_dlg.h"
#include "alarms/human_alarms/human_batch_set_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "base/notify_boxes.h"
#include "ui/error_texts.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "base/helpers/text_convert.h"

namespace {

const wchar_t* const kHumanSetPager[] = {L"btnFaceSetBegin", L"btnFaceSetPre", L"btnFaceSetNext", L"btnFaceSetEnd"};
const wchar_t* const kHumanBatchButtons[] = {L"btnHumanBatchProtect", L"btnHumanBatchRemove", L"btnHumanBatchMore",
                                             L"btnHumanBatchDelete"};

// The early return matters: for empty or all-blank text the first search gives npos, and substr
// would throw on it.
std::wstring HumanPlanTrim(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The null for other edits makes the focus and blur handlers leave those controls alone.
const char* HumanPlaceholderOf(const std::wstring& edit) {
  if (edit == L"EditHumanStoreSearch") return "STRING_STORE_SEARCH";
  if (edit == L"EditHumanOpSearch") return "STRING_HUUMAN_OP_SEARCH";
  return nullptr;
}

// The lead is the separator in front of the period: with ", " the result is ", 08:00-12:30". The
// first period of a row gets an empty lead.
std::wstring HumanPeriodText(const SdkHumanAlarmTime& t, const wchar_t* lead) {
  wchar_t text[48] = {};
  std::swprintf(text, 48, L"%ls%02d:%02d-%02d:%02d", lead, t.start_hour, t.start_minute, t.end_hour, t.end_minute);
  return text;
}

// A plan's state switch names the state it shows, in the words of the state
// filter: the layout's own text names the protecting state only.
void ShowPlanState(DirectUICore::COptionUI* state, bool removed) {
  // Selected stands for removed, so the switch and its text are set together here and cannot drift
  // apart.
  state->Selected(removed, false);
  state->SetText(LangKey(removed ? "STRING_STATE_REMOVAL" : "STRING_STATE_PROTECTING"));
}

// The store ids of an answer: every piece followed by ",".
std::vector<int> HumanStoreIdsOf(const char* text) {
  std::vector<int> ids;
  if (!text) return ids;
  const std::string all = text;
  size_t from = 0;
  // Only text in front of a comma counts: "12,7," gives 12 and 7, while "12,7" gives just 12. A
  // piece without a number becomes 0.
  for (size_t comma = all.find(','); comma != std::string::npos; comma = all.find(',', from)) {
    ids.push_back(static_cast<int>(std::strtol(all.substr(from, comma - from).c_str(), nullptr, 10)));
    from = comma + 1;
  }
  return ids;
}

// CollectCheckedPlans joins ids without a closing comma, so one is added or the last id would be
// lost. An empty text would give a single 0, which is why OnBatch returns on empty ids before it
// calls this.
std::vector<int> HumanIdsOfText(const std::string& text) { return HumanStoreIdsOf((text + ",").c_str()); }

// Climbs from the control itself through its parents; null when none of them is a plan row.
DirectUICore::CContainerUI* HumanRowOf(DirectUICore::CControlUI* control) {
  for (DirectUICore::CControlUI* at = control; at; at = at->GetParent())
    if (at->GetName() == L"HumanSetItem") return dynamic_cast<DirectUICore::CContainerUI*>(at);
  return nullptr;
}

}  // namespace

// Builds the query from what the controls show at this moment, so a new page number must be in the
// edit before the call, as QueryPlans sees to.
void CHumanAlarm_AppPage::ReadPlanQuery(SdkHumanAlarmSetQueryParam* out) {
  *out = SdkHumanAlarmSetQueryParam{};
  const int page = NumberIn(L"edFaceSetNum");
  out->page_num = page < 1 ? 1 : page;
  out->page_size = kPageSize;
  out->status = human_alarm_parts::SelectedStateTag(Find(L"cbProtectState"));
  if (DirectUICore::CControlUI* search = Find(L"EditHumanStoreSearch")) {
    const std::wstring text = search->GetText();
    // The placeholder is real text in the edit. Without this comparison it would be sent as a
    // store name to search for.
    if (!text.empty() && text != LangText("STRING_STORE_SEARCH"))
      CStringToUtf8(text, out->store_name, static_cast<int>(sizeof(out->store_name)));
  }
}

// Page 0 keeps the number already in the edit and so reloads the page shown. Another value is
// written to the edit first, and ReadPlanQuery then reads it back from there.
void CHumanAlarm_AppPage::QueryPlans(int page) {
  if (page != 0) SetText(L"edFaceSetNum", std::to_wstring(page));
  SdkHumanAlarmSetQueryParam query{};
  ReadPlanQuery(&query);
  if (HubletMain* main = GetMainPtr()) main->QueryHumanAlarmSet(&query);
  // List, filters and pager stay off until OnPlanList brings the answer, so they cannot start a
  // second query meanwhile.
  EnablePlanControls(false);
}

// Turning the controls on also empties the list, so new rows must be added after this call, not
// before it.
void CHumanAlarm_AppPage::EnablePlanControls(bool on) {
  if (on) {
    if (auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarmSet"))) list->RemoveAll();
  }
  for (const wchar_t* name :
       {L"listFaceAlarmSet", L"cbProtectState", L"EditHumanStoreSearch", L"btnHumanAlarmSet", L"edFaceSetNum"})
    SetEnabled(name, on);
  for (const wchar_t* name : kHumanSetPager) SetEnabled(name, on);
  // The batch buttons go off in both directions: a list just emptied has no checked rows.
  // UpdateBatchButtons turns them on again once rows are checked.
  for (const wchar_t* name : kHumanBatchButtons) SetEnabled(name, false);
}

void CHumanAlarm_AppPage::ResetPlanFilters() {
  // Entry 0 is the one for all states, as FillStateCombo orders them.
  if (auto* combo = dynamic_cast<DirectUICore::CComboUI*>(Find(L"cbProtectState"))) combo->SelectItem(0, false, false);
  SetText(L"EditHumanStoreSearch", LangKey("STRING_STORE_SEARCH"));
  SetText(L"edFaceSetNum", L"1");
  SetText(L"lbFaceSetTotalPage", L"");
  for (const wchar_t* name : kHumanSetPager) SetEnabled(name, false);
}

// Without evaluate the four buttons just go off, as is done when an operation is sent. With it
// they follow the states of the checked rows: one protecting and one removed plan enable all four,
// while protecting plans alone enable only More and Remove.
void CHumanAlarm_AppPage::UpdateBatchButtons(bool evaluate) {
  for (const wchar_t* name : kHumanBatchButtons) SetEnabled(name, false);
  if (!evaluate) return;
  const bool anyProtecting = !CollectCheckedPlans(0).empty();
  const bool anyRemoved = !CollectCheckedPlans(1).empty();
  SetEnabled(L"btnHumanBatchMore", anyProtecting || anyRemoved);
  SetEnabled(L"btnHumanBatchRemove", anyProtecting);
  SetEnabled(L"btnHumanBatchProtect", anyRemoved);
  SetEnabled(L"btnHumanBatchDelete", anyRemoved);
}

// Gives the plan ids of the checked rows as text such as "31,45". Kind 0 keeps protecting plans,
// kind 1 removed ones, and another value, such as the 2 that OnBatch passes, keeps both. Nothing
// checked gives an empty text.
std::string CHumanAlarm_AppPage::CollectCheckedPlans(int kind) const {
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarmSet"));
  std::string ids;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    if (!row) continue;
    auto* choose = dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnHumanSetChoose"));
    auto* state = dynamic_cast<DirectUICore::COptionUI*>(row->FindSubControl(L"btnHumanSetState"));
    if (!choose || !choose->GetCheck()) continue;
    // The state is read from the row's switch and not from the service's record, so a switch just
    // flipped counts with its new state. A row without a switch counts as protecting.
    const bool removed = state && state->IsSelected();
    if ((kind == 0 && removed) || (kind == 1 && !removed)) continue;
    ids += (ids.empty() ? "" : ",") + std::to_string(row->GetTag());
  }
  return ids;
}

// The settings tab has two sub pages, the plans and the operation list, which share the pager and
// the "none" tip. The visible sub page decides which list is shown; the batch bar belongs to the
// plans only.
void CHumanAlarm_AppPage::ShowSetData(bool withData) {
  if (!Shown(L"FaceAlarmSetPage")) return;
  const bool planPage = Shown(L"FaceAlarmSetMainPage");
  if (withData) {
    SetShown(L"htHumanBatchSet", planPage);
    SetShown(planPage ? L"listFaceAlarmSet" : L"listHumanOp", true);
    SetShown(L"htHumanSetPageMark", true);
    SetShown(L"htNoneHuman", false);
    return;
  }
  ShowNoneTip("STRING_HUMAN_NONE_DATA");
  SetShown(L"htNoneHuman", true);
  // Both lists are hidden without asking which sub page is shown, as the tip takes the place of
  // either.
  for (const wchar_t* name : {L"htHumanSetPageMark", L"htHumanBatchSet", L"listFaceAlarmSet", L"listHumanOp"})
    SetShown(name, false);
}

void CHumanAlarm_AppPage::ShowSetPaging(const HumanAlarmPage& entry) {
  // Rounds up, so a single record beyond a full page adds a page, and no records give 0 pages.
  const int last = (entry.nTotal + kPageSize - 1) / kPageSize;
  SetText(L"edFaceSetNum", std::to_wstring(entry.nPageNo));
  SetText(L"lbFaceSetTotalPage", std::to_wstring(last));
  human_alarm_parts::SetPagerButtons(kHumanSetPager, last, entry.nPageNo,
                                     [this](const wchar_t* name, bool on) { SetEnabled(name, on); });
}

// Takes the answer to QueryPlans. wParam is the index of the page to read; a negative one is
// treated like an answer without plans. While the page is hidden the message is left unhandled.
LRESULT CHumanAlarm_AppPage::OnPlanList(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  // This comes before the data is looked at, so that the filters work again after an empty or
  // failed answer too. It also removes the old rows.
  EnablePlanControls(true);
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  HumanAlarmPage entry{};
  HubletMain* main = GetMainPtr();
  if (index >= 0 && main) main->GetHumanAlarmSetPage(index, &entry);
  const bool withData = index >= 0 && entry.nTotal > 0;
  ShowSetData(withData);
  if (!withData) return 0;
  // Must follow EnablePlanControls, which turns on all four pager buttons whatever the page; this
  // call then switches off those that lead nowhere.
  ShowSetPaging(entry);
  // The select-all check belonged to the rows just removed.
  if (auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(Find(L"chkHumanSetAll"))) all->SetCheck(false, false);
  std::vector<std::string> aliases;
  if (main) main->GetHumanSetAliases(&aliases);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarmSet"));
  const auto* plans = static_cast<const SdkHumanAlarmSet*>(entry.pRecords);
  for (int i = 0; list && plans && i < entry.nCount; ++i) {
    // A record without a positive id gets no row, since the id becomes the tag that every later
    // edit, switch or delete of the row relies on.
    if (plans[i].id <= 0) continue;
    DirectUICore::CControlUI* row = NewRow(planRows_, planRowsBuilt_, kPlanRowLayout);
    if (!row) break;
    list->Add(row);
    FillPlanRow(row, plans[i], aliases);
  }
  return 0;
}

void CHumanAlarm_AppPage::FillPlanRow(DirectUICore::CControlUI* row, const SdkHumanAlarmSet& plan,
                                      const std::vector<std::string>& aliases) {
  auto* box = dynamic_cast<DirectUICore::CContainerUI*>(row);
  if (!box) return;
  auto sub = [box](const wchar_t* name) { return box->FindSubControl(name); };
  row->SetTag(static_cast<uint64_t>(plan.id));
  // The click handlers receive only the control that was clicked, so each of them carries the plan
  // id itself and need not search for its row.
  for (const wchar_t* name : {L"BtnHumanSetChoose", L"btnHumanSetEdit", L"btnHumanSetState", L"btnHumanSetDel"})
    if (DirectUICore::CControlUI* control = sub(name)) control->SetTag(static_cast<uint64_t>(plan.id));
  if (auto* picture = dynamic_cast<CHumanPicUI*>(sub(L"hpicStore"))) {
    picture->SetPictureId(plan.id);
    picture->SetUrl(vexbase::FieldText(plan.pic, sizeof(plan.pic)));
    picture->QueueDownload();
  }
  const std::wstring store = human_alarm_parts::FieldText(plan.store_name, sizeof(plan.store_name));
  if (DirectUICore::CControlUI* name = sub(L"LbStoreName")) {
    name->SetText(store);
    name->SetToolTip(store);
  }
  // The count comes with the record, so it is held to the size of the times array before it is
  // used as a loop limit.
  const int periods = std::max(0, std::min(plan.time_count, kHumanAlarmMaxTimes));
  if (periods > 0) {
    // The cell shows one period per line, the tooltip all of them on one line, such as
    // "08:00-12:00, 13:00-18:00".
    std::wstring lines = L"<f 0>";
    std::wstring tip;
    for (int k = 0; k < periods; ++k) {
      lines += HumanPeriodText(plan.times[k], k == 0 ? L"" : L"<n>");
      tip += HumanPeriodText(plan.times[k], k == 0 ? L"" : L", ");
    }
    if (DirectUICore::CControlUI* time = sub(L"LbStoreTime")) {
      time->SetText(lines + L"</f>");
      time->SetToolTip(tip);
    }
  }
  FillPlanTexts(box, plan, aliases);
  if (auto* state = dynamic_cast<DirectUICore::COptionUI*>(sub(L"btnHumanSetState")))
    ShowPlanState(state, plan.plan_status == 1);
  // A plan still protecting (status 0) cannot be deleted from its row; it has to be switched to
  // removal first.
  if (DirectUICore::CControlUI* remove = sub(L"btnHumanSetDel")) remove->SetEnabled(plan.plan_status != 0);
}

// Holds the row texts that are joined from language strings. ShowPlansInNewLanguage calls it again
// on rows that already exist, without touching their picture, times or check.
void CHumanAlarm_AppPage::FillPlanTexts(DirectUICore::CContainerUI* box, const SdkHumanAlarmSet& plan,
                                        const std::vector<std::string>& aliases) {
  auto sub = [box](const wchar_t* name) { return box->FindSubControl(name); };
  std::wstring cameras;
  if (plan.alias_first > 0 && !aliases.empty()) {
    // alias_first and alias_last are 1-based and inclusive positions in one name list shared by
    // the plans of the page: 3 to 5 takes aliases[2] to aliases[4]. A first position of 0 means no
    // names, and the end is cut at the size of the list.
    for (int k = plan.alias_first; k <= plan.alias_last && k <= static_cast<int>(aliases.size()); ++k)
      cameras += (cameras.empty() ? std::wstring() : LangText("STRING_LIST_SEPARATOR")) +
                 Utf8ToCString(aliases[static_cast<size_t>(k - 1)].c_str());
  }
  if (DirectUICore::CControlUI* devices = sub(L"LbDeviceAddr")) {
    devices->SetText(cameras);
    devices->SetToolTip(cameras);
    devices->SetToolTipWidth(512);
  }
  const std::string notice = vexbase::FieldText(plan.sms_phone_notice, sizeof(plan.sms_phone_notice));
  // The notice is a list of digits, 1 for message and 2 for telephone, so "1,2" means both.
  // FillNotice of the settings dialog writes the same form.
  const bool sms = notice.find('1') != std::string::npos;
  const bool phone = notice.find('2') != std::string::npos;
  std::wstring notify;
  std::wstring notifyTip;
  if (sms && phone) {
    notify = L"<f 0>" + LangText("STRING_NOTIFY_MESSAGE") + L"<n>" + LangText("STRING_NOTIFY_TELEPHONE") + L"</f>";
    notifyTip =
        LangText("STRING_NOTIFY_MESSAGE") + LangText("STRING_LIST_SEPARATOR") + LangText("STRING_NOTIFY_TELEPHONE");
  } else {
    notify = LangText(sms ? "STRING_NOTIFY_MESSAGE" : phone ? "STRING_NOTIFY_TELEPHONE" : "STRING_NONE");
    notifyTip = notify;
  }
  if (DirectUICore::CControlUI* kind = sub(L"LbNotifyType")) {
    kind->SetText(notify);
    kind->SetToolTip(notifyTip);
  }
}

// The switch's own state is taken as the wanted one: selected asks for removal (1), otherwise for
// protecting (0).
void CHumanAlarm_AppPage::OnPlanState(DirectUICore::TNotifyUI& msg) {
  auto* state = dynamic_cast<DirectUICore::COptionUI*>(msg.sender);
  if (!state) return;
  const std::string ids = std::to_string(state->GetTag());
  // The batch buttons were worked out from the state before the switch, so they go off until rows
  // are checked again.
  UpdateBatchButtons(false);
  const bool removed = state->IsSelected();
  ShowPlanState(state, removed);
  if (HubletMain* main = GetMainPtr()) {
    main->UpdateHumanAlarmSetState(ids.c_str(), removed ? 1 : 0);
    main->ReportLogOperation(1013, removed ? 1004 : 1003);
  }
}

// Editing takes two steps. This one copies the plan into editedPlan_ and asks for the channels of
// its store; OnPlanChannels opens the dialog on that copy when the answer arrives.
void CHumanAlarm_AppPage::OnPlanEdit(DirectUICore::TNotifyUI& msg) {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  HumanAlarmPage entry{};
  main->GetHumanAlarmSetPage(0, &entry);
  const auto* plans = static_cast<const SdkHumanAlarmSet*>(entry.pRecords);
  const int id = static_cast<int>(msg.sender->GetTag());
  for (int i = 0; plans && i < entry.nCount; ++i) {
    // The row keeps only the plan's id, so the full record is looked up again in the page. An id
    // that is not found ends the click without a request.
    if (plans[i].id != id) continue;
    editedPlan_ = plans[i];
    SdkWidgetChannelListParam request{};
    request.nStoreId = editedPlan_.store_id;
    std::snprintf(request.achWidgetID, sizeof(request.achWidgetID), "%s", kTelephoneWidget);
    if (HubletDevice* device = GetDevicePtr()) device->GetHumTelChannelList(&request);
    return;
  }
}

// The dialog opens whatever result the answer carries, since neither parameter is looked at.
LRESULT CHumanAlarm_AppPage::OnPlanChannels(WPARAM, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  CHumanAlarmSetDlg* dialog = CHumanAlarmSetDlg::CreateInstance(OwnerWindow());
  if (!dialog) return 0;
  // CreateInstance may hand back the dialog used before, so its contents are replaced before it is
  // shown.
  dialog->EditSetting(editedPlan_);
  dialog->ShowWindow(true);
  return 0;
}

void CHumanAlarm_AppPage::OnPlanDelete(DirectUICore::TNotifyUI& msg) {
  // The id is taken before the confirmation, because a modal box keeps handling messages and a new
  // list may arrive while it is open.
  const std::string ids = std::to_string(msg.sender->GetTag());
  if (ShowModalNotifyMsg(nullptr, LangText("STRING_TIP"), LangText("STRING_CON_DEL_HUMANSET_DTL"), 1) != 1) return;
  UpdateBatchButtons(false);
  if (HubletMain* main = GetMainPtr()) {
    main->DeleteHumanAlarmSet(ids.c_str());
    main->ReportLogOperation(1013, 1006);
  }
}

// A changed filter starts at page 1, as the page shown before may not exist in the new result.
void CHumanAlarm_AppPage::OnPlanFilter(DirectUICore::TNotifyUI&) { QueryPlans(1); }

// Empties the edit if it holds the placeholder, so typing starts from nothing; a real search text
// stays, without its outer blanks.
void CHumanAlarm_AppPage::OnSearchFocus(DirectUICore::TNotifyUI& msg) {
  const char* placeholder = HumanPlaceholderOf(msg.sender->GetName());
  if (!placeholder) return;
  const std::wstring text = HumanPlanTrim(msg.sender->GetText());
  msg.sender->SetText(text == LangText(placeholder) ? std::wstring() : text);
}

// The counterpart of OnSearchFocus: an edit left empty or blank gets its placeholder back, which
// ReadPlanQuery takes as no store filter.
void CHumanAlarm_AppPage::OnSearchBlur(DirectUICore::TNotifyUI& msg) {
  const char* placeholder = HumanPlaceholderOf(msg.sender->GetName());
  if (placeholder && HumanPlanTrim(msg.sender->GetText()).empty()) msg.sender->SetText(LangKey(placeholder));
}

void CHumanAlarm_AppPage::OnSearchTyped(DirectUICore::TNotifyUI& msg) {
  std::wstring text = msg.sender->GetText();
  const size_t before = text.size();
  // "A&B#1" becomes "AB1", whether typed or pasted.
  std::erase_if(text, [](wchar_t ch) { return ch == L'&' || ch == L'#' || ch == L'%'; });
  // Writing back only after a removal leaves the edit alone during normal typing. Should the write
  // raise another change event, that pass finds nothing to remove and ends there.
  if (text.size() != before) msg.sender->SetText(text);
}

void CHumanAlarm_AppPage::OnSelectAllPlans(DirectUICore::TNotifyUI& msg) {
  auto* all = dynamic_cast<DirectUICore::CCheckBoxUI*>(msg.sender);
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarmSet"));
  for (int i = 0; all && list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    if (auto* choose = row ? dynamic_cast<DirectUICore::CCheckBoxUI*>(row->FindSubControl(L"BtnHumanSetChoose")) : nullptr)
      choose->SetCheck(all->GetCheck(), false);
  }
  // Worked out once, after all rows carry their new check, since the result depends on the whole
  // list.
  UpdateBatchButtons(true);
}

void CHumanAlarm_AppPage::OnPlanChecked(DirectUICore::TNotifyUI& msg) {
  // A check box outside a plan row has no influence on the batch buttons.
  if (HumanRowOf(msg.sender)) UpdateBatchButtons(true);
}

// Serves all batch controls and tells them apart by name. More toggles the menu, Protect and
// Remove send at once, and the others close the menu first. A name not tested here falls through
// to the delete at the end, so a further button on this handler needs its own branch above it.
void CHumanAlarm_AppPage::OnBatch(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender->GetName();
  HubletMain* main = GetMainPtr();
  DirectUICore::CControlUI* menu = Find(L"htHumanBatchMore");
  if (name == L"btnHumanBatchMore") {
    if (!menu) return;
    if (menu->IsVisible()) {
      menu->SetVisible(false);
      return;
    }
    // The menu floats in the settings tab, so its place is given relative
    // to that tab: a place in window pixels would be laid out again at the
    // tab's top left corner, far from the button.
    const RECT more = msg.sender->GetPos();
    DirectUICore::CControlUI* tab = menu->GetParent();
    const RECT origin = tab ? tab->GetPos() : RECT{};
    // With the button's right edge at 900 and the tab's left at 200, the menu spans 448 to 720 in
    // the tab. It is 272 wide and 41 high, and begins 10 below the button.
    menu->SetFloatPos(RECT{more.right - 252 - origin.left, more.bottom + 10 - origin.top, more.right + 20 - origin.left,
                           more.bottom + 51 - origin.top});
    menu->SetVisible(true);
    // With the focus on the menu, losing it leads to OnBatchMoreBlur, which closes the menu.
    menu->SetFocus();
    return;
  }
  if (name == L"btnHumanBatchProtect" || name == L"btnHumanBatchRemove") {
    // Kind 2 sends every checked plan, also those already in the wanted state.
    const std::string ids = CollectCheckedPlans(2);
    if (ids.empty()) return;
    UpdateBatchButtons(false);
    const bool remove = name == L"btnHumanBatchRemove";
    if (main) {
      main->UpdateHumanAlarmSetState(ids.c_str(), remove ? 1 : 0);
      main->ReportLogOperation(1013, remove ? 1004 : 1003);
    }
    return;
  }
  if (menu) menu->SetVisible(false);
  const std::string ids = CollectCheckedPlans(2);
  if (ids.empty()) return;
  if (name == L"btnHumanBatchTime" || name == L"btnHumanBatchUser") {
    // Mode 0 changes the times and 1 the receivers. The dialog takes the plan ids as numbers, not
    // as text.
    CHumanBatchSetDlg::ShowBatchSet(OwnerWindow(), name == L"btnHumanBatchTime" ? 0 : 1, HumanIdsOfText(ids));
    return;
  }
  if (ShowModalNotifyMsg(nullptr, LangText("STRING_TIP"), LangText("STRING_CON_DEL_HUMANSET_DTL"), 1) != 1) return;
  UpdateBatchButtons(false);
  if (main) {
    main->DeleteHumanAlarmSet(ids.c_str());
    main->ReportLogOperation(1013, 1006);
  }
}

void CHumanAlarm_AppPage::OnBatchMoreBlur(DirectUICore::TNotifyUI& msg) {
  const RECT rc = msg.sender->GetPos();
  const POINT pt = msg.mouse;
  // A press on one of the menu's own entries takes the focus away as well. Hiding the menu then
  // would lose the click, so it closes only for a point outside; the right and bottom edges
  // already count as outside.
  if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return;
  msg.sender->SetVisible(false);
}

// Only asks for the stores; the dialog opens in OnNewPlanStores when they arrive.
void CHumanAlarm_AppPage::OnCreatePlan(DirectUICore::TNotifyUI&) {
  if (HubletMain* main = GetMainPtr()) main->GetHumanAlarmStore();
}

LRESULT CHumanAlarm_AppPage::OnNewPlanStores(WPARAM, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  CHumanAlarmSetDlg* dialog = CHumanAlarmSetDlg::CreateInstance(OwnerWindow());
  if (!dialog) return 0;
  // The ids in the answer are the stores a new plan must not offer. They are parsed into a vector
  // at once, so the text behind lParam is not needed after this message.
  dialog->NewSetting(HumanStoreIdsOf(reinterpret_cast<const char*>(lParam)));
  dialog->ShowWindow(true);
  return 0;
}

void CHumanAlarm_AppPage::ShowPlanSummary() {
  auto* summary = dynamic_cast<DirectUICore::CLabelUI*>(Find(L"lbHumanSetStores"));
  // Before OnPlanStores has delivered the list, planStores_ is empty only because nothing is
  // known, and a count of 0 would be wrong.
  if (!summary || !planStoresKnown_) return;
  const std::wstring format = LangText("STRING_HUMANSET_STORE_TIP");
  wchar_t text[512] = {};
  // The language text must take two integers: first the stores with devices, then the stores with
  // plans.
  std::swprintf(text, 512, format.c_str(), OrgTreeCache::GetInstance()->CountStoresWithDevices(),
                static_cast<int>(planStores_.size()));
  summary->SetText(text);
}

void CHumanAlarm_AppPage::ShowInNewLanguage() {
  ShowAlarmsInNewLanguage();
  ShowPlansInNewLanguage();
}

// Rewrites the texts inside the existing rows instead of filling the list anew, so checked rows
// stay checked.
void CHumanAlarm_AppPage::ShowPlansInNewLanguage() {
  ShowPlanSummary();
  auto* list = dynamic_cast<DirectUICore::CListUI*>(Find(L"listFaceAlarmSet"));
  HubletMain* main = GetMainPtr();
  if (!list || !main) return;
  HumanAlarmPage entry{};
  main->GetHumanAlarmSetPage(0, &entry);
  std::vector<std::string> aliases;
  main->GetHumanSetAliases(&aliases);
  const auto* plans = static_cast<const SdkHumanAlarmSet*>(entry.pRecords);
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<DirectUICore::CContainerUI*>(list->GetItemAt(i));
    // Rows and records are matched by id and not by position, because OnPlanList skips records
    // without a positive id and the positions can differ.
    for (int k = 0; row && plans && k < entry.nCount; ++k)
      if (plans[k].id > 0 && static_cast<uint64_t>(plans[k].id) == row->GetTag()) FillPlanTexts(row, plans[k], aliases);
  }
}

LRESULT CHumanAlarm_AppPage::OnPlanStores(WPARAM, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  planStores_ = HumanStoreIdsOf(reinterpret_cast<const char*>(lParam));
  planStoresKnown_ = true;
  ShowPlanSummary();
  // With the alarm page shown, a new store list also resets its filters and starts its query
  // afresh.
  if (Shown(L"FaceAlarmMainPage")) {
    ResetAlarmFilters();
    QueryAlarms();
  }
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnPlanDeleted(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  // After a failure the list stays as it is and only the message appears.
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_DEL_HUMANSET_TIP_DTL"), OwnerWindow());
    return 0;
  }
  if (HubletMain* main = GetMainPtr()) main->GetHumanStateStore();
  // Goes back to page 1, since the delete may have emptied the page shown.
  QueryPlans(1);
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnPlanEdited(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_EDIT_HUMANSET_TIP_DTL"), OwnerWindow());
  } else if (HubletMain* main = GetMainPtr()) {
    main->GetHumanStateStore();
  }
  // The page shown is loaded again after a failure too, so that a switch flipped before the answer
  // shows the service's state again.
  QueryPlans(0);
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnPlanUpdated(WPARAM wParam, LPARAM, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  CHumanAlarmSetDlg* dialog = CHumanAlarmSetDlg::GetInstance();
  if (wParam != 0) {
    // The dialog keeps what was entered and takes input again.
    if (dialog) dialog->SetControlsEnabled(true);
    ShowNotifyMsg(LangFormatText("STRING_SAVE_HUMANSET_TIP_DTL", GetErrorCodeText(static_cast<int>(wParam))),
                  dialog ? dialog->GetHWND() : OwnerWindow());
    return 0;
  }
  if (HubletMain* main = GetMainPtr()) main->GetHumanStateStore();
  // Keeps the page number, as an edited plan does not change how many plans there are.
  QueryPlans(0);
  if (dialog) dialog->ShowWindow(false, false);
  return 0;
}

LRESULT CHumanAlarm_AppPage::OnPlanAdded(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!RootShown()) return 0;
  handled = true;
  CHumanAlarmSetDlg* dialog = CHumanAlarmSetDlg::GetInstance();
  if (!dialog) return 0;
  const int index = static_cast<int>(lParam);
  // A new setting is sent store by store, and lParam is the index of the store just answered.
  // OnStoreAdded notes the result and sends the next one; it returns true when no store is left,
  // and only then are the list reloaded and the dialog closed.
  if (!dialog->OnStoreAdded(index, wParam == 0)) return 0;
  if (HubletMain* main = GetMainPtr()) main->GetHumanStateStore();
  QueryPlans(1);
  std::wstring failed;
  // If the last index is 0 there was a single store, and its own error is told. From 1 on there
  // were several, and a summary of the failed stores takes its place.
  if (index == 0 && wParam != 0) {
    ShowNotifyMsg(LangFormatText("STRING_SAVE_HUMANSET_TIP_DTL", GetErrorCodeText(static_cast<int>(wParam))),
                  dialog->GetHWND());
  } else if (index >= 1 && !dialog->GetFailedStoresText(&failed)) {
    ShowNotifyMsg(failed, dialog->GetHWND());
  }
  dialog->SetControlsEnabled(true);
  // Unlike after a failed update, the dialog closes here even when stores failed.
  dialog->ShowWindow(false, false);
  return 0;
}

// Serves the pager of both sub pages. Current page and total come from the last answer and not
// from the edit, so a number typed but not yet sent does not shift Previous and Next.
void CHumanAlarm_AppPage::OnSetPager(DirectUICore::TNotifyUI& msg) {
  const bool planPage = Shown(L"FaceAlarmSetMainPage");
  HumanAlarmPage entry{};
  if (HubletMain* main = GetMainPtr()) {
    if (planPage) main->GetHumanAlarmSetPage(0, &entry);
    else main->GetHumanAlarmOpPage(0, &entry);
  }
  const std::wstring name = msg.sender->GetName();
  const int last = (entry.nTotal + kPageSize - 1) / kPageSize;
  // The first-page button has no branch below; it keeps this 1.
  int page = 1;
  if (name == L"btnFaceSetPre") page = entry.nPageNo - 1;
  else if (name == L"btnFaceSetNext") page = entry.nPageNo + 1;
  else if (name == L"btnFaceSetEnd") page = last;
  else if (name == L"edFaceSetNum") page = std::min(NumberIn(L"edFaceSetNum"), last);
  // Previous on page 1 gives 0, and so does the last page of an empty list. Both must become 1,
  // because QueryPlans takes 0 as "keep the number in the edit".
  page = std::max(page, 1);
  if (planPage) QueryPlans(page);
  else QueryOpLog(page);
}
