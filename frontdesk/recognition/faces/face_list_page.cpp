/*
 * Asks the business layer for one page of blacklist arrivals at a time and shows the answer when
 * it returns as a window message. Query sends range, page and stores and disables the controls.
 * OnFaceList then fills the rows or, after a failed or empty search, asks whether the blacklist
 * holds anybody, and OnFaceUser picks the view from that. A new range or store choice goes back to
 * page 1. answer_ keeps the last list for paging, for refilling in a new language and for finding
 * the arrival behind a video button.
 */
#include "recognition/faces/face_list_page.h"

#include <apigate/message_records.h>
#include <hublet/face_list_page.h>
#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

#include "base/helpers/local_date.h"
#include "recognition/faces/black_arrive_dlg.h"
#include "recognition/faces/black_list_detail_dlg.h"
#include "recognition/faces/black_tip_dlg.h"
#include "recognition/web_console_guide.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "ui/pictures/picture_tiles.h"
#include "ui/pickers/store_list_dlg.h"

namespace {

using human_alarm::QuickRange;

constexpr int64_t kFaceListDay = 86400;
constexpr const wchar_t* kFaceListSelectedImage = L"file='Human_Alarm/BTN_SELECTDATE.png'";
constexpr DWORD kFaceListPlainText = 0xFF919191;
constexpr DWORD kFaceListSelectedText = 0xFFFFFFFF;

struct FaceListRangeButton {
  const wchar_t* name;
  QuickRange range;
};
// Shared by ShowRange to find the button to highlight, by OnQuickRange to turn a click into a
// range, and by EnableControls, so a new quick range needs its row here as well as its event
// entry.
constexpr FaceListRangeButton kFaceListRangeButtons[] = {
    {L"btnFaceListOne", QuickRange::kToday},          {L"btnFaceListSeven", QuickRange::kSevenDays},
    {L"btnFaceListWeek", QuickRange::kThisWeek},      {L"btnFaceListMonth", QuickRange::kThisMonth},
    {L"btnFaceListPreMonth", QuickRange::kLastMonth}, {L"btnFaceListThrMonth", QuickRange::kThreeMonths}};
constexpr const wchar_t* kFaceListFilterControls[] = {L"btnFaceTimeCustom", L"btnFaceListStores", L"btnQueryFaceList"};

int64_t FaceListNow() { return vexbase::Clock().WallTimeMs() / 1000; }

int64_t FaceListMidnight(const DirectUICore::UIDate& date) {
  LocalSystemTime local;
  local.wYear = static_cast<uint16_t>(date.year);
  local.wMonth = static_cast<uint16_t>(date.month);
  local.wDay = static_cast<uint16_t>(date.day);
  return static_cast<int64_t>(LocalTimeToUnixTime(local));
}

DirectUICore::UIDate FaceListDate(int64_t t) {
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  return {local.wYear, local.wMonth, local.wDay};
}

// The range in the "%d-%02d-%02d to %d-%02d-%02d" text of the language:
// each "%d" or "%02d" takes the next date part.
std::wstring FaceListRangeText(const DirectUICore::UIDate& first, const DirectUICore::UIDate& last) {
  const std::wstring pattern = LangText("STRING_CALENDAREX_FORMAT");
  const int parts[] = {first.year, first.month, first.day, last.year, last.month, last.day};
  std::wstring text;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool plain = pattern.compare(i, 2, L"%d") == 0;
    const bool padded = pattern.compare(i, 4, L"%02d") == 0;
    // Other characters are copied as they stand, and so is a placeholder left over once the six
    // date parts are used up.
    if ((!plain && !padded) || next >= std::size(parts)) {
      text += pattern[i];
      continue;
    }
    wchar_t number[16];
    std::swprintf(number, 16, padded ? L"%02d" : L"%d", parts[next++]);
    text += number;
    // The loop adds one more step, so four characters are passed for "%02d" and two for "%d". With
    // 5 to 9 March 2024 the pattern "%d-%02d-%02d to %d-%02d-%02d" becomes "2024-03-05 to
    // 2024-03-09".
    i += padded ? 3 : 1;
  }
  return text;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFaceList_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"btnFaceListOne", OnQuickRange)
UI_ON_NOTIFY(L"click", L"btnFaceListSeven", OnQuickRange)
UI_ON_NOTIFY(L"click", L"btnFaceListWeek", OnQuickRange)
UI_ON_NOTIFY(L"click", L"btnFaceListMonth", OnQuickRange)
UI_ON_NOTIFY(L"click", L"btnFaceListPreMonth", OnQuickRange)
UI_ON_NOTIFY(L"click", L"btnFaceListThrMonth", OnQuickRange)
UI_ON_NOTIFY(L"itemselect", L"btnFaceTimeCustom", OnCustomRange)
UI_ON_NOTIFY(L"click", L"btnFaceListStores", OnSelectStores)
UI_ON_NOTIFY(L"click", L"btnQueryFaceList", OnPageButton)
UI_ON_NOTIFY(L"return", L"edBlackNum", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackBegin", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackPre", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackNext", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnBlackEnd", OnPageButton)
UI_ON_NOTIFY(L"click", L"btnFaceListTip", OnBlacklistTip)
UI_ON_NOTIFY(L"click", L"btnBlackCount", OnArriveCount)
UI_ON_NOTIFY(L"click", L"btnLookVideo", OnLookVideo)
UI_ON_NOTIFY(L"click", L"btnBlackSet", OnSetBlacklist)
UI_ON_MESSAGE(WM_UI_PAGE_REFRESH, OnPageRefresh)
UI_ON_MESSAGE(WM_UI_FACE_LIST, OnFaceList)
UI_ON_MESSAGE(WM_UI_FACE_USER, OnFaceUser)
UI_ON_MESSAGE(WM_UI_FACE_STORES, OnFaceStores)
UI_ON_MESSAGE(WM_UI_FACE_OPEN, OnFaceOpen)
UI_END_EVENT_TABLE()

CFaceList_AppPage::CFaceList_AppPage() = default;
CFaceList_AppPage::~CFaceList_AppPage() = default;

DirectUICore::CControlUI* CFaceList_AppPage::CreateControl(LPCWSTR className) {
  if (className && std::wcscmp(className, L"BlackPic") == 0) return new CBlackPicUI();
  return nullptr;
}

// Gives null before InitPage has set the root and the paint manager, or when the layout lacks the
// control, so callers test the result.
DirectUICore::CControlUI* CFaceList_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager && m_pRoot ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

bool CFaceList_AppPage::Visible() const { return m_pRoot && m_pRoot->IsVisible(); }

HWND CFaceList_AppPage::OwnerWindow() const { return m_pOwner ? m_pOwner->GetHWND() : nullptr; }

void CFaceList_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                 DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  // The pager works on the paint manager and the root, so both have to be set before it is built;
  // the list lookup below needs them too.
  if (m_pPaintManager) pager_ = FaceListPager(*m_pPaintManager, m_pRoot);
  list_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"listBlack"));
}

bool CFaceList_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  // Timer notifications get through even while the page is hidden; others are left unhandled then.
  if (msg.type != L"timer" && !Visible()) return false;
  return CBasePage::Notify(msg);
}

// --- range

void CFaceList_AppPage::OnShow() {
  selectedStores_.clear();
  secondStores_.clear();
  // The day count is the distance from the first to the last day, so 6 covers seven dates: on 10
  // March the range runs from 4 to 10 March.
  ShowRange(FaceListNow() - 6 * kFaceListDay, 6);
  if (DirectUICore::CControlUI* stores = Find(L"lbFaceListStores")) {
    stores->SetText(L"");
    stores->SetToolTip(L"");
  }
  SetPager(0, 1);
  Query();
}

void CFaceList_AppPage::ShowRange(int64_t start, int32_t days) {
  rangeStart_ = start;
  rangeDays_ = days;
  if (highlighted_) {
    highlighted_->SetBkImage(L"");
    if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(highlighted_)) label->SetTextColor(kFaceListPlainText);
    // The highlighted button ignores the mouse, so it has to be given back its clicks before
    // another one takes its place.
    highlighted_->SetMouseEnabled(true);
    highlighted_ = nullptr;
  }
  // The match is made on the range and not on the button clicked, so a custom range equal to a
  // quick one lights that button too. Without a match highlighted_ stays null.
  const QuickRange match = human_alarm::MatchQuickRange(start, days, FaceListNow());
  for (const FaceListRangeButton& button : kFaceListRangeButtons) {
    if (button.range == match) highlighted_ = Find(button.name);
  }
  if (highlighted_) {
    highlighted_->SetMouseEnabled(false);
    highlighted_->SetBkImage(kFaceListSelectedImage);
    if (auto* label = dynamic_cast<DirectUICore::CLabelUI*>(highlighted_)) label->SetTextColor(kFaceListSelectedText);
  }
  ShowRangeText();
}

void CFaceList_AppPage::ShowRangeText() {
  const DirectUICore::UIDate first = FaceListDate(rangeStart_);
  // The last date is included: a start on 1 March with 6 days shows 1 to 7 March.
  const DirectUICore::UIDate last = FaceListDate(rangeStart_ + rangeDays_ * kFaceListDay);
  if (auto* calendar = dynamic_cast<DirectUICore::CCalendarExUI*>(Find(L"btnFaceTimeCustom"))) {
    calendar->SetText(FaceListRangeText(first, last));
    calendar->SetDateRange(first, last);
  }
}

// The range, the stores chosen and the arrivals' rows are written again in
// the new language; a page never shown has none.
void CFaceList_AppPage::ShowInNewLanguage() {
  DirectUICore::CControlUI* calendar = Find(L"btnFaceTimeCustom");
  // ShowRange writes the calendar's text, so an empty one means the page has not been shown yet.
  if (!calendar || calendar->GetText().empty()) return;
  ShowRangeText();
  ShowSelectedStores();
  if (list_ && list_->GetCount() > 0) {
    // The rows are built again from the kept answer_ without a new query; they must be removed
    // first, because FillList only appends.
    list_->RemoveAll();
    FillList();
  }
}

void CFaceList_AppPage::OnQuickRange(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  for (const FaceListRangeButton& button : kFaceListRangeButtons) {
    if (name != button.name) continue;
    // Quick ranges start at the local midnight of their first day.
    const human_alarm::DayRange range = human_alarm::QuickRangeAt(button.range, FaceListNow());
    ShowRange(FaceListMidnight(FaceListDate(range.start)), range.days);
    SetPager(0, 1);
    Query();
    return;
  }
}

void CFaceList_AppPage::OnCustomRange(DirectUICore::TNotifyUI& msg) {
  const auto* pick = reinterpret_cast<const DirectUICore::UIDateRange*>(msg.wParam);
  if (!pick) return;
  const int64_t start = FaceListMidnight(pick->first);
  const int64_t last = FaceListMidnight(pick->last);
  // A range that ends before it starts is ignored, and the old range and list stay.
  if (last < start) return;
  // Picking a single day gives 0 days; 1 to 7 March gives 6 * 86400 / 86400 = 6.
  ShowRange(start, static_cast<int32_t>((last - start) / kFaceListDay));
  SetPager(0, 1);
  Query();
}

SdkFaceListParam CFaceList_AppPage::BuildQuery() const {
  SdkFaceListParam query{};
  query.limit = kFaceListPageSize;
  // The page comes from the pager's number field, so callers set the pager before they query. A
  // number below 1 is taken as 1.
  query.page = std::max(pager_.TypedPage(), 1);
  query.start_time = static_cast<int32_t>(rangeStart_);
  query.days = rangeDays_;
  query.isvip = kFaceListBlacklist;
  return query;
}

void CFaceList_AppPage::SetPager(int pages, int page) { pager_.Set(pages, page); }

// The row pictures are named by arrival id, so a picture kept from an
// earlier answer is that same arrival's: the folder (which also holds the
// message centre's and the tips' pictures) is left as it is.
void CFaceList_AppPage::Query() {
  const SdkFaceListParam query = BuildQuery();
  // Run again with the same range because the quick ranges depend on the present time: after
  // midnight the range that was "today" no longer matches, and its highlight has to go.
  ShowRange(query.start_time, query.days);
  const std::string stores = StoreIdsText();
  if (HubletMain* main = GetMainPtr()) main->GetFaceList(&query, stores.c_str());
  // The controls stay off until an answer arrives, so they cannot start a second query in the
  // meantime.
  EnableControls(false);
}

void CFaceList_AppPage::OnPageButton(DirectUICore::TNotifyUI& msg) {
  // Before the first answer the typed page stands in for the current one and the total is 0.
  const int current = answer_ ? answer_->nPageNo : pager_.TypedPage();
  const int total = answer_ ? answer_->nTotal : 0;
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  // The page is written into the pager first, because BuildQuery reads it back from there.
  pager_.ShowPage(FaceListPager::PageFor(name, msg.type == L"return", current, total, pager_.TypedPage()));
  Query();
}

void CFaceList_AppPage::EnableControls(bool on) {
  // Rows of the previous answer stay visible but disabled while a query runs, and are cleared here
  // when the controls come back. New rows must therefore be added after this call.
  if (on && m_pPaintManager) EmptyFaceArrivalList(*m_pPaintManager, list_);
  for (const FaceListRangeButton& button : kFaceListRangeButtons) {
    if (DirectUICore::CControlUI* control = Find(button.name)) control->SetEnabled(on);
  }
  for (const wchar_t* name : kFaceListFilterControls) {
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
  }
  if (list_) list_->SetEnabled(on);
  pager_.Enable(on);
}

// --- answers

void CFaceList_AppPage::ShowView(bool list, bool noData, bool guide) {
  // The outer list view is needed both for rows and for the "no data" text; the set-up guide
  // replaces it. Callers set one of the three flags at a time.
  const std::pair<const wchar_t*, bool> views[] = {
      {L"vtBlackList", list || noData}, {L"vtHaveBlack", list}, {L"htNoneBlack", noData}, {L"htNoneBlackSet", guide}};
  for (const auto& [name, shown] : views) {
    if (DirectUICore::CControlUI* view = Find(name)) view->SetVisible(shown);
  }
}

LRESULT CFaceList_AppPage::OnPageRefresh(WPARAM, LPARAM, bool& handled) {
  // A visible page claims the refresh message without doing anything further.
  handled = Visible();
  return 0;
}

LRESULT CFaceList_AppPage::OnFaceList(WPARAM wParam, LPARAM lParam, bool& handled) {
  // An answer with another lParam is not this page's and is left unhandled, as is one that comes
  // while the page is hidden.
  handled = Visible() && lParam == 0;
  if (!handled) return 0;
  if (wParam != 0) {
    // A failed or empty answer: is there a blacklist at all?
    SdkFaceUserParam check{};
    // Set before the request goes out, so OnFaceUser can tell the page's own check from the other
    // answers of this message. The controls stay disabled until that answer comes.
    blacklistCheckPending_ = true;
    // kFaceListNoArrival means the search ran and found nothing; another non-zero code means it
    // failed, which OnFaceUser words differently.
    searchFailed_ = wParam != kFaceListNoArrival;
    if (HubletMain* main = GetMainPtr()) main->HaveFaceUser(&check);
    return 0;
  }
  ShowView(true, false, false);
  // Has to come before FillList, since enabling the controls empties the list.
  EnableControls(true);
  HubletMain* main = GetMainPtr();
  answer_ = main ? main->GetFaceListItem(0) : nullptr;
  FillList();
  return 0;
}

LRESULT CFaceList_AppPage::OnFaceUser(WPARAM wParam, LPARAM lParam, bool& handled) {
  // Registered-picture answers of the tips and the detail pass by.
  handled = Visible() && blacklistCheckPending_;
  if (!handled) return 0;
  // One check uses up one answer; later ones pass by until the next failed or empty search.
  blacklistCheckPending_ = false;
  EnableControls(true);
  const auto* info = reinterpret_cast<const SdkFaceUserInfo*>(lParam);
  // A check that failed tells nothing of the blacklist: the set-up guide
  // would tell the user none was set up while the service was only out of
  // reach. Persons on the blacklist and a search that failed: the range
  // was never searched, so "no arrival" would be untrue.
  const bool checkFailed = wParam != 0;
  // A successful check with a count of 3 shows the "no data" view, and one with a count of 0, or
  // without a record, leads to the set-up guide.
  if (checkFailed || (info && info->count > 0)) {
    ShowView(false, true, false);
    if (DirectUICore::CControlUI* tip = Find(L"lbNoneBlackTip"))
      tip->SetText(checkFailed || searchFailed_ ? L"STRING_ERR_RSP" : L"STRING_NONE_BLACK_ARRIVE_FL");
  } else {
    ShowView(false, false, true);
  }
  return 0;
}

void CFaceList_AppPage::FillList() {
  // Without an answer, as when the business layer is not there, neither the pager nor the list is
  // touched.
  if (!answer_) return;
  SetPager(FaceListPageCount(answer_->nTotal), answer_->nPageNo);
  for (const SdkFaceListItem& item : answer_->entries) AddRow(item);
}

void CFaceList_AppPage::AddRow(const SdkFaceListItem& item) {
  if (!list_ || !m_pPaintManager) return;
  // The row layout is read by name until one row has been built; later rows come from the
  // builder's parsed copy.
  DirectUICore::CControlUI* row = rowLayoutRead_ ? rowBuilder_.Create(this, m_pPaintManager)
                                                 : rowBuilder_.Create(kRowLayout, this, m_pPaintManager);
  if (!row) return;
  rowLayoutRead_ = true;
  list_->Add(row);  // its controls are found by name once the row is in the list
  FillFaceArrivalRow(*m_pPaintManager, row, item);
}

// --- stores

void CFaceList_AppPage::ShowSelectedStores() {
  if (DirectUICore::CControlUI* label = Find(L"lbFaceListStores"))
    label->SetText(selectedStores_.empty()
                       ? std::wstring()
                       : LangFormat("STRING_HUMAN_SEL_STORE_AE", static_cast<int>(selectedStores_.size())));
}

std::string CFaceList_AppPage::StoreIdsText() const {
  std::string text;
  // Joins the ids with commas: stores 3 and 8 give "3,8", and no chosen store gives an empty text.
  for (int32_t id : selectedStores_) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

void CFaceList_AppPage::OnSelectStores(DirectUICore::TNotifyUI&) {
  // Only asks for the stores with face recognition; the picker opens in OnFaceStores when the
  // answer is there.
  if (HubletMain* main = GetMainPtr()) main->GetFaceStore();
}

bool CFaceList_AppPage::PickStores(const std::vector<int>& faceStores, std::vector<int32_t>* stores,
                                   std::vector<int32_t>* groups) {
  CStoreListDlg picker;
  if (!picker.Create(OwnerWindow(), L"", WS_POPUP, 0)) return false;
  picker.SetMode(CStoreListDlg::kModeLimited, faceStores);
  picker.SetSelection(std::vector<int>(stores->begin(), stores->end()), std::vector<int>(groups->begin(), groups->end()));
  picker.CenterWindow();
  // Both vectors go in as the present choice and are overwritten only when the picker ends with 1,
  // so a cancel leaves them as they were.
  if (picker.ShowModal() != 1) return false;
  stores->assign(picker.chosenStores.begin(), picker.chosenStores.end());
  groups->assign(picker.chosenGroups.begin(), picker.chosenGroups.end());
  return true;
}

LRESULT CFaceList_AppPage::OnFaceStores(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = Visible();
  if (!handled) return 0;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_NONE_FACESTORE_FL"), OwnerWindow());
    return 0;
  }
  faceStores_.clear();
  const char* text = reinterpret_cast<const char*>(lParam);
  // Reads comma-separated ids, with atoi stopping at the comma. Empty pieces are skipped, so
  // "12,,15" gives 12 and 15; a trailing comma ends the loop, and a null text gives no store.
  for (const char* piece = text; piece && *piece;) {
    const char* comma = std::strchr(piece, ',');
    if (comma != piece) faceStores_.push_back(std::atoi(piece));
    if (!comma) break;
    piece = comma + 1;
  }
  // The picker works on copies, so the page's own choice changes after an OK, stores and groups
  // together.
  std::vector<int32_t> stores = selectedStores_;
  std::vector<int32_t> groups = secondStores_;
  if (!PickStores(faceStores_, &stores, &groups)) return 0;
  selectedStores_ = std::move(stores);
  secondStores_ = std::move(groups);
  ShowSelectedStores();
  SetPager(0, 1);
  Query();
  return 0;
}

// --- rows

void CFaceList_AppPage::OnBlacklistTip(DirectUICore::TNotifyUI&) {
  auto* explanation = new CBlackTipDlg();  // deletes itself with its window
  if (!explanation->Create(OwnerWindow(), LangText("STRING_BLACKTIP_FL").c_str(), WS_POPUP | WS_CAPTION, 0)) {
    // Without a window nothing would delete the object, so it is deleted by hand here.
    delete explanation;
    return;
  }
  explanation->CenterWindow();
  explanation->ShowModal();
}

void CFaceList_AppPage::OnArriveCount(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  SdkFaceListParam query{};
  query.limit = kFaceListPageSize;
  query.page = 1;
  query.isvip = kFaceListBlacklist;
  // The count button carries its row's user id as user data, which narrows the query to that one
  // person's arrivals.
  vexbase::CopyToField(vexbase::WideToUtf8(msg.sender->GetUserData()), query.user_id, sizeof(query.user_id));
  CBlackArriveDlg* dialog = CBlackArriveDlg::OpenBlackArriveDlg(OwnerWindow());
  if (!dialog) return;
  // The dialog is open and knows its query before the request is sent, so it is ready when the
  // answer comes.
  dialog->SetQuery(query);
  if (HubletMain* main = GetMainPtr()) main->GetFaceList(&query, nullptr);
}

void CFaceList_AppPage::OnLookVideo(DirectUICore::TNotifyUI& msg) {
  if (!answer_ || !msg.sender) return;
  const std::wstring id = msg.sender->GetUserData();
  for (const SdkFaceListItem& item : answer_->entries) {
    // The button carries the arrival id, which is looked up in the answer on show; an id no longer
    // in it opens nothing.
    if (FaceArrivalField(item.id, sizeof(item.id)) != id) continue;
    CBlackListDetailDlg::OpenBlackDetail(OwnerWindow(), item);
    return;
  }
}

void CFaceList_AppPage::OnSetBlacklist(DirectUICore::TNotifyUI&) { OpenBlacklistConsole(); }

LRESULT CFaceList_AppPage::OnFaceOpen(WPARAM wParam, LPARAM, bool& handled) {
  // Taken even while the page is hidden, because an arrival can be opened from a message at any
  // time. The cast to int below restores a negative key that was sent as an unsigned value.
  handled = true;
  OpenFaceArrivalFromMessage(OwnerWindow(), static_cast<int>(wParam));
  return 0;
}

// Builds a list item from a cached message, so the detail window can be used without a face list
// query. Returns false when the cache does not hold the key, and true once the detail was asked
// for, whether or not its window could be made.
bool OpenFaceArrivalFromMessage(HWND owner, int key) {
  HubletMain* main = GetMainPtr();
  const std::vector<SdkMsgInfo>* cache = main ? main->GetMsgCache() : nullptr;
  if (!cache) return false;
  for (const SdkMsgInfo& message : *cache) {
    if (message.local_id != key) continue;
    SdkFaceListItem item{};
    vexbase::CopyToField(vexbase::FieldText(message.message_id, sizeof(message.message_id)), item.id, sizeof(item.id));
    item.store_id = message.store_id;
    item.device_auto_id = message.device_auto_id;
    item.channel_id = message.channel_id;
    // Copies as many bytes as the target holds, so the message's field must be at least that long.
    // The last byte is then set to zero to end a text that fills the whole field; mark, group_name
    // and alias below follow the same rule.
    std::memcpy(item.arrive_time, message.time, sizeof(item.arrive_time));
    item.arrive_time[sizeof(item.arrive_time) - 1] = '\0';
    std::vector<SdkMsgImageInfo> images;
    main->GetMsgList2ByKey(message.category, message.local_id, &images);
    // The last image of the message supplies the picture address; without images it stays empty
    // from the zeroed item.
    if (!images.empty())
      vexbase::CopyToField(vexbase::FieldText(images.back().url, sizeof(images.back().url)), item.arrive_imgurl,
                           sizeof(item.arrive_imgurl));
    int32_t user = 0;
    int32_t count = 0;
    // The person's id and arrival count sit at byte offsets in the raw category area, so they are
    // copied out bytewise instead of being read through a cast pointer.
    std::memcpy(&user, message.category_area + kMsgAreaUserId, sizeof(user));
    std::memcpy(&count, message.category_area + kMsgAreaArriveNum, sizeof(count));
    vexbase::CopyToField(std::to_string(user), item.user_id, sizeof(item.user_id));
    item.isvip = kFaceListBlacklist;
    item.arrive_num = count;
    std::memcpy(item.mark, message.category_area + kMsgAreaMark, sizeof(item.mark));
    item.mark[sizeof(item.mark) - 1] = '\0';
    std::memcpy(item.group_name, message.group_name, sizeof(item.group_name));
    std::memcpy(item.alias, message.alias, sizeof(item.alias));
    item.group_name[sizeof(item.group_name) - 1] = '\0';
    item.alias[sizeof(item.alias) - 1] = '\0';
    CBlackListDetailDlg::OpenBlackDetail(owner, item);
    return true;
  }
  return false;
}

CFaceList_AppPage* CreateFaceListPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                      DirectUICore::CPaintManagerUI& paintManager) {
  // The page is passed to the builder below, which can ask its CreateControl for the layout's own
  // controls, so it has to exist first. If the layout gives no container, the unique_ptr deletes
  // it and null is returned.
  auto page = std::make_unique<CFaceList_AppPage>();
  DirectUICore::CDialogBuilder builder;
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(
      builder.Create(CFaceList_AppPage::kLayout, page.get(), &paintManager, parent));
  if (!root) return nullptr;
  HostPage(*page, root, owner, paintManager);
  // From here on the page is no longer owned by this function's unique_ptr; the raw pointer goes
  // to the caller.
  return page.release();
}
