/*
 * Shows alarms as a paged list whose contents come in two steps: Query only sends a request, and
 * WM_UI_ALARM_LIST later makes the page read count and rows from the player module. treated_
 * selects which page number, page count and select-all bit are in use, so each mode keeps its own
 * place. A refresh runs UpdatePaging, EnableControls, UpdatePageButtons and RebuildList in that
 * order, because each relies on what the earlier ones set. Ticks live in selected_ by alarm id and
 * are passed to the player module as they change, so they outlast a rebuild of the rows.
 */
#include "alarms/interview_alarm_page.h"

#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/html_escape.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/overlays/dlg_video_alarm.h"

namespace {

constexpr int kAlarmColumnWidths[] = {70, 80, 160, 0, 220, 85, 220, 160};  // 0: the rest, at least 200
constexpr size_t kAlarmTextLimit = 63;
constexpr const wchar_t* kAlarmDateButtons[] = {L"BtnAlarmSearch", L"AlarmList", L"BtnTreatedAll", L"BtnOpenVedio"};
constexpr const wchar_t* kAlarmPagerButtons[] = {L"BtnBeginPage", L"BtnEndPage", L"BtnNextPage", L"BtnPrePage",
                                                 L"EdPageNum"};
constexpr const wchar_t* kAlarmTreatedOnly[] = {L"LblStoreName", L"EditStoreName", L"LblAlarmTime", L"EditAlarmTime",
                                                L"LblTreatedTime", L"EditTreatedTime"};

std::wstring AlarmField(const char* text, size_t size) { return Utf8ToCString(vexbase::FieldText(text, size).c_str()); }

// Types 2 and 3 have texts of their own; any other number, 1 included, gets the motion text, so no
// row is left without a type.
std::wstring AlarmTypeText(int type) {
  const char* key = type == 2 ? "STRING_DEV_AEP" : type == 3 ? "STRING_KEEP_AEP" : "STRING_MOTION_AEP";
  std::wstring text = LangText(key);
  if (text.size() > kAlarmTextLimit) text.resize(kAlarmTextLimit);
  return text;
}

std::string AlarmEditUtf8(DirectUICore::CControlUI* edit) {
  if (!edit) return std::string();
  // The limit is in bytes of UTF-8, not characters: at three bytes each, 21 characters and the
  // terminator fill the buffer.
  char buffer[64] = {};
  CStringToUtf8(edit->GetText(), buffer, sizeof(buffer));
  return buffer;
}

// Accepts a whole number from 0 to 1000000 and gives -1 for the rest: "12" is 12, "12a" stops at
// the letter and is -1, and a number too long for wcstol saturates and fails the upper bound. 0
// passes here, so callers test for page < 1 themselves.
int AlarmPageNumberOf(const std::wstring& text) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text.c_str(), &end, 10);
  if (text.empty() || (end && *end != L'\0') || value < 0 || value > 1000000) return -1;
  return static_cast<int>(value);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CInterviewAlarm_AppPage, CBasePage)
UI_ON_NOTIFY(L"click", L"BtnUntreated", OnModeUntreated)
UI_ON_NOTIFY(L"click", L"BtnTreated", OnModeTreated)
UI_ON_NOTIFY(L"click", L"BtnAlarmSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"BtnTreatedAll", OnTreatAll)
UI_ON_NOTIFY(L"click", L"BtnOpenVedio", OnOpenVideo)
UI_ON_NOTIFY(L"click", L"BtnBeginPage", OnPager)
UI_ON_NOTIFY(L"click", L"BtnNextPage", OnPager)
UI_ON_NOTIFY(L"click", L"BtnPrePage", OnPager)
UI_ON_NOTIFY(L"click", L"BtnEndPage", OnPager)
UI_ON_NOTIFY(L"click", L"listheaderSEL", OnHeaderCheck)
UI_ON_NOTIFY(L"return", L"EdPageNum", OnPageReturn)
UI_ON_MESSAGE(WM_UI_ALARM_INFO, OnAlarmInfo)
UI_ON_MESSAGE(WM_UI_ALARM_LIST, OnAlarmList)
UI_ON_MESSAGE(WM_UI_ALARM_TREATED, OnAlarmTreated)
UI_ON_MESSAGE(WM_UI_ALARM_PLAY, OnAlarmPlay)
UI_END_EVENT_TABLE()

CInterviewAlarm_AppPage::CInterviewAlarm_AppPage() = default;

// The window is destroyed in the body, before the members go, so messages sent during
// DestroyWindow still find a living dialog object. IsWindow covers the case where the owner window
// has already taken the dialog down with it. The shared handle is cleared only while it still
// names this dialog.
CInterviewAlarm_AppPage::~CInterviewAlarm_AppPage() {
  if (!videoDlg_) return;
  AppContext* context = GetAppContext();
  if (context && context->hInterviewAlarmPage == videoDlg_->GetHWND()) context->hInterviewAlarmPage = nullptr;
  if (IsWindow(videoDlg_->GetHWND())) DestroyWindow(videoDlg_->GetHWND());
}

// Searches below this page's root only. The result is null before InitPage or when the layout has
// no such control, and callers test for that.
DirectUICore::CControlUI* CInterviewAlarm_AppPage::Find(const wchar_t* name) const {
  return m_pPaintManager ? m_pPaintManager->FindSubControlByName(m_pRoot, name) : nullptr;
}

bool CInterviewAlarm_AppPage::PageShown() const { return m_pRoot && m_pRoot->IsVisible(); }

void CInterviewAlarm_AppPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                                       DirectUICore::CPaintManagerUI* paintManager) {
  // The pointers come first because Find, and through it SetMode, works on them. No query is sent
  // from here.
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  list_ = dynamic_cast<DirectUICore::CListUI*>(Find(L"AlarmList"));
  types_ = dynamic_cast<DirectUICore::CComboUI*>(Find(L"CombAlarmType"));
  // A second InitPage keeps the dialog already made, so its window and the handle in the context
  // stay valid.
  if (!videoDlg_) CreateVideoDialog(false);
  FillAlarmTypes();
  SetMode(false);
  if (DirectUICore::CControlUI* operation = Find(L"listheaderOP")) operation->SetText(LangText("STRING_OP_SPTG"));
}

void CInterviewAlarm_AppPage::CreateVideoDialog(bool popup) {
  videoDlg_ = std::make_unique<CDlgVedioAlarm>();
  HWND parent = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  // popup changes the extended style and nothing else; either way the window starts hidden.
  videoDlg_->Create(parent, LangText("STRING_TIP").c_str(), style, popup ? WS_EX_LAYERED : WS_EX_TOOLWINDOW);
  videoDlg_->CenterWindow();
  videoDlg_->ShowWindow(false, false);
  if (AppContext* context = GetAppContext()) context->hInterviewAlarmPage = videoDlg_->GetHWND();
}

void CInterviewAlarm_AppPage::FillAlarmTypes() {
  if (!types_) return;
  types_->RemoveAll();
  // The order is part of the query: Query sends the selected index as the alarm type, so 2 must
  // stay the device entry and 3 the keep entry, as in AlarmTypeText, with 0 for all types.
  for (const char* key : {"STRING_ALL_AEP", "STRING_MOTION_ALARM_AEP", "STRING_DEV_ALARM_AEP", "STRING_KEEP_ALARM_AEP"})
    types_->AddItem(LangText(key));
  types_->SelectItem(0, false, false);
}

// Switches the flag and the controls that depend on it, leaving page numbers, counts and rows
// alone. Callers refresh those afterwards, since CurrentPage and TotalPages now answer for the
// other mode.
void CInterviewAlarm_AppPage::SetMode(bool treated) {
  treated_ = treated;
  if (DirectUICore::CControlUI* button = Find(L"BtnTreated")) button->SetEnabled(!treated);
  if (DirectUICore::CControlUI* button = Find(L"BtnUntreated")) button->SetEnabled(treated);
  for (const wchar_t* name : kAlarmTreatedOnly)
    if (DirectUICore::CControlUI* control = Find(name)) control->SetVisible(treated);
  if (DirectUICore::CControlUI* all = Find(L"BtnTreatedAll")) all->SetVisible(!treated);
}

void CInterviewAlarm_AppPage::ShowPageNumber() {
  if (DirectUICore::CControlUI* edit = Find(L"EdPageNum")) edit->SetText(std::to_wstring(CurrentPage()));
}

void CInterviewAlarm_AppPage::Query() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // A combo without a selection reports a negative index, which is taken as 0, all types.
  const int type = types_ ? std::max(0, types_->GetCurSel()) : 0;
  DirectUICore::CControlUI* pageEdit = Find(L"EdPageNum");
  // The number in the edit box wins over the stored page, so ShowPageNumber has to run before
  // Query; otherwise the page asked would be the one shown earlier. Text that is no page number
  // falls back to the stored page.
  int page = pageEdit ? AlarmPageNumberOf(pageEdit->GetText()) : CurrentPage();
  if (page < 1) page = CurrentPage();
  std::string store, alarmTime, treatedTime;
  if (treated_) {
    store = AlarmEditUtf8(Find(L"EditStoreName"));
    alarmTime = AlarmEditUtf8(Find(L"EditAlarmTime"));
    treatedTime = AlarmEditUtf8(Find(L"EditTreatedTime"));
  }
  player->SendQueryAlarmNights(type, treated_ ? 1 : 0, store.c_str(), alarmTime.c_str(), treatedTime.c_str(), page,
                               kPageSize);
}

// Locks the controls while an answer is awaited and unlocks them when it arrives. The pager's
// buttons are touched only while the pager is visible, so its visibility must be up to date before
// this is called.
void CInterviewAlarm_AppPage::EnableControls(bool on) {
  for (const wchar_t* name : kAlarmDateButtons)
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
  DirectUICore::CControlUI* pager = Find(L"HtPageCount");
  if (!pager || !pager->IsVisible()) return;
  for (const wchar_t* name : kAlarmPagerButtons)
    if (DirectUICore::CControlUI* control = Find(name)) control->SetEnabled(on);
}

void CInterviewAlarm_AppPage::UpdatePaging() {
  HubletQzSdk* player = GetQzSdkPtr();
  total_ = player ? std::max(0, player->GetAlartDataCount(treated_ ? 1 : 0)) : 0;
  // Rounds up: 40 alarms give 59 / 20 = 2 pages, 41 give 60 / 20 = 3, and none give 0. The pager
  // is therefore hidden for both 0 and 1 page.
  const int pages = (total_ + kPageSize - 1) / kPageSize;
  (treated_ ? treatedPages_ : untreatedPages_) = pages;
  if (DirectUICore::CControlUI* count = Find(L"LbPageCount1")) {
    std::wstring text = LangFormat("STRING_COUNT_DATA_AEP", total_);
    if (text.size() > kAlarmTextLimit) text.resize(kAlarmTextLimit);
    count->SetText(text);
  }
  if (DirectUICore::CControlUI* pagesLabel = Find(L"LbPageCount2")) pagesLabel->SetText(L"/" + std::to_wstring(pages));
  if (DirectUICore::CControlUI* pager = Find(L"HtPageCount")) pager->SetVisible(pages > 1);
}

// Must follow EnableControls(true), which enables all the pager buttons and would undo this. On
// page 1 of 3 the first and previous buttons go off and the other two stay on.
void CInterviewAlarm_AppPage::UpdatePageButtons() {
  DirectUICore::CControlUI* pager = Find(L"HtPageCount");
  if (!pager || !pager->IsVisible()) return;
  const int current = CurrentPage(), pages = TotalPages();
  for (const wchar_t* name : {L"BtnBeginPage", L"BtnPrePage"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(current != 1);
  for (const wchar_t* name : {L"BtnEndPage", L"BtnNextPage"})
    if (DirectUICore::CControlUI* button = Find(name)) button->SetEnabled(current != pages);
}

// Redraws from the player module's cache without asking for anything new, so it also serves after
// a tick or a mode change. rows_ is cleared first, which leaves the list empty when there is no
// player.
void CInterviewAlarm_AppPage::RebuildList() {
  rows_.clear();
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetAlartData(&rows_, treated_ ? 1 : 0);
  // The player module keeps the answer of the page asked; should it hold
  // more than one page, the rows of the current page are shown rather than
  // the start of its cache.
  const size_t offset = size_t(CurrentPage() - 1) * kPageSize;
  // With page 3 current and 50 rows cached, the first 40 are dropped and 10 remain; with 20 or
  // fewer cached, they are taken as the page itself. The offset relies on the page number being at
  // least 1.
  if (rows_.size() > size_t(kPageSize) && offset < rows_.size())
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(offset));
  if (!list_) return;
  list_->RemoveAll();
  int shown = kPageSize;
  // The last page is cut to the remainder: 45 alarms leave 5 rows on page 3. A remainder of 0
  // means a full last page, so 40 alarms keep 20 rows on page 2. The next line keeps the index
  // inside rows_ if fewer came.
  if (CurrentPage() == TotalPages() && total_ % kPageSize != 0) shown = total_ % kPageSize;
  shown = std::min<int>(shown, static_cast<int>(rows_.size()));
  for (int i = 0; i < shown; ++i) {
    auto* row = new DirectUICore::CListContainerElementUI();
    row->SetName(L"AlarmItem");
    // OnRowClick gets the alarm's id back from the tag, so a click does not depend on the row's
    // position in rows_.
    row->SetTag(static_cast<uint64_t>(rows_[size_t(i)].nId));
    row->SetFixedHeight(36);
    FillRow(row, i);
    list_->Add(row);
  }
  if (m_pRoot) m_pRoot->NeedUpdate();
}

void CInterviewAlarm_AppPage::FillRow(DirectUICore::CControlUI* row, int index) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  if (!container) return;
  for (int column = 0; column < 8; ++column) {
    auto* cell = new DirectUICore::CLabelUI();
    cell->SetName(L"AlarmCell" + std::to_wstring(column));
    if (kAlarmColumnWidths[column] > 0) cell->SetFixedWidth(kAlarmColumnWidths[column]);
    else cell->SetMinWidth(200);
    // The cells take no mouse input; the click belongs to the row, and OnRowClick works out the
    // column from the pointer's x.
    cell->SetMouseEnabled(false);
    const std::wstring text = GetItemText(index, column);
    if (column == 0) {
      // An id not met before is inserted with 0 by the map, so a new alarm starts unticked.
      cell->SetBkImage(selected_[rows_[size_t(index)].nId]
                           ? L"file='CHECK_BOX.png' source='12,0,24,12' dest='29,12,41,24'"
                           : L"file='CHECK_BOX.png' source='0,0,12,12' dest='29,12,41,24'");
      cell->SetUserData(text);
    } else if (column == 7 && !treated_) {
      // Only the page's own texts go into this markup.
      cell->SetShowHtml(true);
      // Status 0 is drawn orange and underlined like a link, any other status in grey. Escaping
      // keeps a "<" or "&" in the text from being read as markup, and the user data below holds
      // the text without the markup.
      cell->SetText(rows_[size_t(index)].nStatus != 0 ? L"<c #FF999999>" + EscapeHtmlText(text) + L"</c>"
                                                      : L"<c #FFFF8A00><u>" + EscapeHtmlText(text) + L"</u></c>");
      cell->SetUserData(text);
    } else {
      cell->SetText(text);
      cell->SetToolTip(text);
    }
    container->Add(cell);
  }
}

std::wstring CInterviewAlarm_AppPage::GetItemText(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return std::wstring();
  const SdkAlarmInfoItem& alarm = rows_[size_t(row)];
  switch (column) {
    case 0: {
      const auto found = selected_.find(alarm.nId);
      return L"<i CHECK_BOX.png 6 " + std::to_wstring(found == selected_.end() ? 0 : found->second) + L">";
    }
    // Numbers run on across pages: the first row of page 3 is 2 * 20 + 0 + 1 = 41.
    case 1: return std::to_wstring((CurrentPage() - 1) * kPageSize + row + 1);
    case 2: return AlarmTypeText(alarm.nType);
    case 3: return AlarmField(alarm.achLocation, sizeof(alarm.achLocation));
    case 4:
      return alarm.nType == 1 ? AlarmField(alarm.achAlias, sizeof(alarm.achAlias))
                              : AlarmField(alarm.achMsg, sizeof(alarm.achMsg));
    case 5: return alarm.nTimes == 0 ? LangText("STRING_NONE_ARP") : std::to_wstring(alarm.nTimes);
    case 6: return AlarmField(alarm.achCreateTime, sizeof(alarm.achCreateTime));
    case 7:
      if (treated_) return AlarmField(alarm.achLastUpdateTime, sizeof(alarm.achLastUpdateTime));
      return LangText(alarm.nStatus != 0 ? "STRING_MARK_UNDO_AEP" : "STRING_MARK_DO_AEP");
    default: return std::wstring();
  }
}

void CInterviewAlarm_AppPage::UpdateHeaderCheck() {
  DirectUICore::CControlUI* header = Find(L"listheaderSEL");
  if (!header) return;
  const int bit = treated_ ? 2 : 1;
  // State 2 shows as ticked in treated mode and clear in untreated mode; state 3 shows as ticked
  // in both.
  const bool ticked = (headerState_ & bit) != 0 || headerState_ == 3;
  header->SetBkImage(ticked ? L"file='CHECK_BOX.png' source='12,0,24,12' dest='29,14,41,26'"
                            : L"file='CHECK_BOX.png' source='0,0,12,12' dest='29,14,41,26'");
}

void CInterviewAlarm_AppPage::OpenVideo() {
  if (!videoDlg_) {
    CreateVideoDialog(true);
  }
  // The player module gets its data before the dialog is shown and told to play. The play message
  // is posted, so the dialog handles it after this call has returned.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->AddAlartPlayerData(treated_ ? 1 : 0, "");
  HWND dialog = videoDlg_->GetHWND();
  videoDlg_->ShowWindow(true, false);
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  PostMessageW(dialog, WM_UI_ALARM_PLAY, 0, 0);
}

// The number is stored and written to the edit box before Query, which reads it from there. The
// controls stay off until OnAlarmList turns them on, so a second page change cannot overtake the
// first.
void CInterviewAlarm_AppPage::GoToPage(int page) {
  CurrentPageRef() = page;
  ShowPageNumber();
  Query();
  EnableControls(false);
}

// Shows what the player module already holds for this mode; unlike OnModeTreated it sends no
// query.
void CInterviewAlarm_AppPage::OnModeUntreated(DirectUICore::TNotifyUI&) {
  SetMode(false);
  if (DirectUICore::CControlUI* operation = Find(L"listheaderOP")) operation->SetText(LangText("STRING_OP_SPTG"));
  UpdateHeaderCheck();
  ShowPageNumber();
  UpdatePaging();
  EnableControls(true);
  UpdatePageButtons();
  RebuildList();
}

void CInterviewAlarm_AppPage::OnModeTreated(DirectUICore::TNotifyUI&) {
  SetMode(true);
  if (DirectUICore::CControlUI* operation = Find(L"listheaderOP"))
    operation->SetText(LangText("STRING_TREATED_TIMEEX_MD"));
  ShowPageNumber();
  // The cached treated alarms are drawn at once below, and the answer to this query redraws them
  // through OnAlarmList.
  Query();
  UpdateHeaderCheck();
  UpdatePaging();
  EnableControls(true);
  UpdatePageButtons();
  RebuildList();
}

void CInterviewAlarm_AppPage::OnSearch(DirectUICore::TNotifyUI&) { GoToPage(1); }

void CInterviewAlarm_AppPage::OnTreatAll(DirectUICore::TNotifyUI&) {
  // Id 0 takes the place of the single alarm id that OnRowClick sends. The list changes only when
  // WM_UI_ALARM_TREATED arrives.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->SendStatusAlarmNights(1, 0);
}

void CInterviewAlarm_AppPage::OnOpenVideo(DirectUICore::TNotifyUI&) { OpenVideo(); }

void CInterviewAlarm_AppPage::OnPager(DirectUICore::TNotifyUI& msg) {
  const std::wstring name = msg.sender ? msg.sender->GetName() : std::wstring();
  int page = CurrentPage();
  if (name == L"BtnBeginPage") page = 1;
  else if (name == L"BtnNextPage") page = std::min(TotalPages(), page + 1);
  else if (name == L"BtnPrePage") page = std::max(1, page - 1);
  else if (name == L"BtnEndPage") page = std::max(1, TotalPages());
  GoToPage(page);
}

void CInterviewAlarm_AppPage::OnPageReturn(DirectUICore::TNotifyUI& msg) {
  const int page = msg.sender ? AlarmPageNumberOf(msg.sender->GetText()) : -1;
  // A number outside the range is replaced by the current page and nothing is asked: typing 9 with
  // 3 pages simply puts the old number back.
  if (page < 1 || page > TotalPages()) {
    ShowPageNumber();
    return;
  }
  GoToPage(page);
}

void CInterviewAlarm_AppPage::OnHeaderCheck(DirectUICore::TNotifyUI&) {
  // Flips the current mode's bit and keeps the other. In treated mode 0 and 2 change places, as do
  // 1 and 3; in untreated mode 0 and 1 do, as do 2 and 3.
  if (treated_) headerState_ = headerState_ > 1 ? headerState_ - 2 : headerState_ + 2;
  else headerState_ = (headerState_ & 1) == 0 ? headerState_ | 1 : headerState_ & 2;
  const int value = (headerState_ & (treated_ ? 2 : 1)) != 0 ? 1 : 0;
  HubletQzSdk* player = GetQzSdkPtr();
  // The new value goes to the alarms in rows_, not to the whole search result, and to both the map
  // and the player module so that the two agree.
  for (const SdkAlarmInfoItem& alarm : rows_) {
    selected_[alarm.nId] = value;
    if (player) player->SetSelectAlarmNights(alarm.nId, value);
  }
  UpdateHeaderCheck();
  RebuildList();
}

// The rows are built here rather than in the layout, so their clicks are
// taken before the event table.
bool CInterviewAlarm_AppPage::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"itemclick" && msg.sender && msg.sender->GetName() == L"AlarmItem") {
    OnRowClick(msg);
    return true;
  }
  return CBasePage::Notify(msg);
}

void CInterviewAlarm_AppPage::OnRowClick(DirectUICore::TNotifyUI& msg) {
  // Notify has checked the sender. Its id and position are read before RebuildList replaces the
  // rows.
  const int id = static_cast<int>(msg.sender->GetTag());
  const RECT row = msg.sender->GetPos();
  const int x = msg.mouse.x - row.left;
  HubletQzSdk* player = GetQzSdkPtr();
  // x counts from the row's left edge, so 0 to 69 is the tick column: a row starting at 10 and
  // clicked at 50 gives 40 and flips the tick.
  if (x >= 0 && x < kCheckColumnWidth) {
    const int value = selected_[id] ? 0 : 1;
    selected_[id] = value;
    if (player) player->SetSelectAlarmNights(id, value);
    RebuildList();
    return;
  }
  DirectUICore::CControlUI* operation = Find(L"listheaderOP");
  if (!treated_ && operation && player) {
    // The column is located by its header because the location column stretches with the window,
    // so the ones after it have no fixed offset.
    const RECT column = operation->GetPos();
    if (msg.mouse.x >= column.left && msg.mouse.x < column.right) player->SendStatusAlarmNights(1, id);
  }
}

LRESULT CInterviewAlarm_AppPage::OnAlarmInfo(WPARAM, LPARAM, bool& handled) {
  // Claims the message while the page is shown and leaves it to others otherwise.
  handled = PageShown();
  return 0;
}

LRESULT CInterviewAlarm_AppPage::OnAlarmList(WPARAM, LPARAM, bool& handled) {
  if (!PageShown()) return 0;
  handled = true;
  // Paging first sets the pager's visibility, which the next two calls test, and the counts
  // RebuildList uses to size the last page.
  UpdatePaging();
  EnableControls(true);
  UpdatePageButtons();
  RebuildList();
  return 0;
}

LRESULT CInterviewAlarm_AppPage::OnAlarmTreated(WPARAM wParam, LPARAM, bool& handled) {
  if (!PageShown()) return 0;
  handled = true;
  // A message without a result counts as failed. The rows are read again in either case, from the
  // cache and without a new query.
  const int code = wParam ? reinterpret_cast<const SdkResult*>(wParam)->nCode : -1;
  ShowNotifyMsg(LangText(code == 0 ? "STRING_ALARM_MSG_SUCESS" : "STRING_ALARM_MSG_FAILED"),
                m_pOwner ? m_pOwner->GetHWND() : nullptr);
  RebuildList();
  return 0;
}

LRESULT CInterviewAlarm_AppPage::OnAlarmPlay(WPARAM, LPARAM, bool& handled) {
  if (!PageShown() || !videoDlg_) return 0;
  handled = true;
  if (!IsWindowVisible(videoDlg_->GetHWND())) videoDlg_->ShowWindow(true, false);
  return 0;
}
