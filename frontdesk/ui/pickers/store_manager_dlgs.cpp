/*
 * Lets the user view and search store managers, and edit which account manages a store and under
 * what telephone number. The editor copies the cached records into `managers`, and its row tags
 * carry the store id by which a row finds its records again. An account picked in the popup goes
 * through OnExpand to SetManager, a typed number through OnTelDone to OnTelActive; both change the
 * row and the records in memory only. OnOk then sends the whole vector with the window disabled,
 * and OnUpdated closes the window or enables it again.
 */
#include "ui/pickers/store_manager_dlgs.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/list.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/controls/edit_ui_ex.h"
#include "base/helpers/formats.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"
#include "ui/pickers/picker_search.h"
#include "base/helpers/pinyin_search.h"
#include "base/helpers/text_convert.h"

namespace {

// Lies in the range from WM_APP (0x8000) up, which Windows leaves to applications, so it cannot
// clash with a system message.
constexpr UINT kFocusEditMessage = 0x8003;
constexpr size_t kPhoneDigits = 11;
constexpr int kManagerTextRoom = 24;
// Width of the manager label when a store has no account, as there is no text to measure.
constexpr int kEmptyManagerWidth = 120;
// The phone edit opens left of and above its button.
constexpr int kTelEditLeft = 120;
constexpr int kTelEditUp = 6;
constexpr int kTelEditWidth = 180;
constexpr int kTelEditHeight = 28;
// The picker's rows: the account and name, grey, padded, cut with an
// ellipsis when too long.
constexpr int kPickerRowHeight = 28;
constexpr RECT kPickerTextPadding{10, 0, 10, 0};
constexpr DWORD kPickerTextColor = 0xFF525252;

// Gives null for a null row, a row that is no container or an unknown name, so callers can hand
// the result straight to SetManagerText or FitLabelText, which both ignore null.
DirectUICore::CControlUI* ManagerSub(DirectUICore::CControlUI* row, const wchar_t* name) {
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(row);
  return container ? container->FindSubControl(name) : nullptr;
}

// The tool tip repeats the text, so that a value cut off by a narrow label can still be read.
void SetManagerText(DirectUICore::CControlUI* control, const std::wstring& text) {
  if (!control) return;
  control->SetText(text);
  control->SetToolTip(text);
}

// Record fields are char arrays of fixed size holding UTF-8, so the size must be that of the very
// field passed.
std::wstring ManagerField(const char* field, size_t size) { return Utf8ToCString(vexbase::FieldText(field, size).c_str()); }

// The first call names the layout and later calls reuse what the builder already holds. `built`
// turns true only after a row came out, so a failed first call names the layout again. Builder and
// flag belong together and serve one layout; a second layout needs its own pair.
DirectUICore::CControlUI* NewManagerRow(DirectUICore::CDialogBuilder& builder, bool& built, const wchar_t* layout,
                                        DirectUICore::IDialogBuilderCallback* callback = nullptr) {
  DirectUICore::CControlUI* row = built ? builder.Create(callback) : builder.Create(layout, callback);
  built = built || row;
  return row;
}

// The account in the label, which grows to hold it (24 pixels of room).
void FitLabelText(DirectUICore::CControlUI* label, const std::wstring& text) {
  if (!label) return;
  label->SetText(text);
  label->SetToolTip(text);
  DirectUICore::CPaintManagerUI* manager = label->GetManager();
  // Without a paint manager there is no font to measure with: the text is set, but the width stays
  // as it was.
  if (!manager) return;
  // A text measured at 96 pixels gives a label of 96 + 24 = 120.
  label->SetFixedWidth(vexgfx::MeasureTextLine(vexbase::WideToUtf8(text), manager->GetFont(-1)).Width() +
                       kManagerTextRoom);
}

}  // namespace

// An empty text passes, which lets the user clear a number. Otherwise the length must be exactly
// 11 with nothing trimmed, so spaces, hyphens or a country prefix make the text fail, and only the
// plain digits 0 to 9 count.
bool IsManagerPhoneAccepted(const std::wstring& text) {
  if (text.empty()) return true;
  return text.size() == kPhoneDigits && text.front() == L'1' &&
         std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// --- the manager account popup

UI_BEGIN_EVENT_TABLE(SelectStoreManagerDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"textchanged", L"ed_user", OnFilter)
UI_ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
UI_ON_MESSAGE(kFocusEditMessage, OnEditFocus)
UI_END_EVENT_TABLE()

SelectStoreManagerDlg::SelectStoreManagerDlg(std::vector<SdkUserInfo> accounts, const DirectUICore::UIString& layout)
    : CAppWindow(layout, 255, false), accounts_(std::move(accounts)) {}

// Builds one row per account. The row text is also what OnFilter searches, so a change of its
// format changes what can be found.
void SelectStoreManagerDlg::Init() {
  list_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"lt_user"));
  if (!list_) return;
  list_->GetListInfo()->textColor = kPickerTextColor;
  for (const SdkUserInfo& account : accounts_) {
    auto* row = new DirectUICore::CListLabelElementUI();
    // The form is account[real name], for example "user1[Name1]"; with no real name the brackets
    // stay, empty.
    const std::wstring name = ManagerField(account.achUserName, sizeof(account.achUserName)) + L"[" +
                              ManagerField(account.achRealName, sizeof(account.achRealName)) + L"]";
    row->SetText(name);
    row->SetToolTip(name);
    // Going through uint32_t keeps a negative id from being sign-extended to 64 bits: -1 is stored
    // as 0xFFFFFFFF. Notify must apply the same casts for its comparison to match.
    row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(account.dwUserId)));
    row->SetTextPadding(kPickerTextPadding);
    row->SetTextStyle(row->GetTextStyle() | vexgfx::DT_END_ELLIPSIS);
    row->SetFixedHeight(kPickerRowHeight);
    list_->Add(row);
  }
}

// Turns a click on an account row into the dialog's result. The row gives only the id in its tag;
// the full record is looked up in `accounts_` and copied to `chosen` before the dialog ends with
// 1.
bool SelectStoreManagerDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // Item clicks can come from other controls too; an index of 0 or more proves that the sender is
  // a row of this list.
  if (msg.type == L"itemclick" && list_ && msg.sender && list_->GetItemIndex(msg.sender) >= 0) {
    const uint64_t userId = msg.sender->GetTag();
    for (const SdkUserInfo& account : accounts_) {
      if (static_cast<uint64_t>(static_cast<uint32_t>(account.dwUserId)) != userId) continue;
      chosen = account;
      Close(1);
      break;
    }
    return true;
  }
  return CAppWindow::Notify(msg);
}

// Runs on every change of the search text and only hides or shows rows, so deleting the text
// brings all accounts back.
void SelectStoreManagerDlg::OnFilter(DirectUICore::TNotifyUI& msg) {
  if (!list_) return;
  const std::wstring text = msg.sender->GetText();
  // Text with a non-ASCII character, such as a Chinese name, may match as a plain substring. Pure
  // ASCII input is left to IsSearchMatch alone, which is also tried when the substring is not
  // found.
  const bool exact = HasNonAsciiChar(text);
  LoadPinyinTable();
  for (int index = 0; index < list_->GetCount(); ++index) {
    DirectUICore::CControlUI* row = list_->GetItemAt(index);
    const std::wstring name = row->GetText();
    row->SetVisible(text.empty() || (exact && name.find(text) != std::wstring::npos) || IsSearchMatch(name, text));
  }
}

// For WM_KILLFOCUS, wParam is the window that gains the focus; it can be null, and then the popup
// closes as well. The close is posted, so the focus change finishes before the window goes away.
LRESULT SelectStoreManagerDlg::OnKillFocus(WPARAM wParam, LPARAM, bool&) {
  // The search box is drawn by the toolkit inside this window, so any
  // window taking the focus lies outside the popup.
  if (reinterpret_cast<HWND>(wParam) != GetHWND()) PostMessage(WM_CLOSE);
  return 0;
}

// lParam carries a control pointer that is only compared, not dereferenced. For the search box the
// native focus goes to the popup window itself.
LRESULT SelectStoreManagerDlg::OnEditFocus(WPARAM, LPARAM lParam, bool& handled) {
  if (reinterpret_cast<DirectUICore::CControlUI*>(lParam) == FindControl(L"ed_user")) {
    ::SetFocus(GetHWND());
    handled = true;
  }
  return 0;
}

// --- the manager list

UI_BEGIN_EVENT_TABLE(CStoreManagerDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_END_EVENT_TABLE()

CStoreManagerDlg::CStoreManagerDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

// FillManagers needs `list_`, so it can add rows only after this has run.
void CStoreManagerDlg::Init() { list_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"listStoreManager")); }

int CStoreManagerDlg::FillManagers() {
  std::vector<SdkHumanStoreManager> managers;
  if (HubletMain* main = GetMainPtr()) main->GetHumanStoreManagerData(&managers);
  // With no records the rows of an earlier call stay as they are, because this returns before
  // RemoveAll.
  if (managers.empty() || !list_) return 0;
  list_->RemoveAll();
  for (const SdkHumanStoreManager& manager : managers) {
    DirectUICore::CControlUI* row = NewManagerRow(rowBuilder_, rowBuilt_, L"Human_Alarm/WIDGET_STORE_MANAGER_ITEM.xml");
    if (!row) break;
    SetManagerText(ManagerSub(row, L"LbStoreName"), ManagerField(manager.store_name, sizeof(manager.store_name)));
    SetManagerText(ManagerSub(row, L"LbManagerName"), ManagerField(manager.manager_name, sizeof(manager.manager_name)));
    SetManagerText(ManagerSub(row, L"LbManagerAccount"),
                   ManagerField(manager.manager_account, sizeof(manager.manager_account)));
    SetManagerText(ManagerSub(row, L"LbManagerMobile"), ManagerField(manager.manager_mobile, sizeof(manager.manager_mobile)));
    list_->Add(row);
  }
  return static_cast<int>(managers.size());
}

// Compares with the label texts of the rows, not with the records. The search is a case-sensitive
// substring test, and a row that lacks both labels is hidden. An empty or missing list gives
// false.
bool CStoreManagerDlg::FilterManagers(const std::wstring& keyword) {
  bool any = false;
  for (int index = 0; list_ && index < list_->GetCount(); ++index) {
    DirectUICore::CControlUI* row = list_->GetItemAt(index);
    DirectUICore::CControlUI* store = ManagerSub(row, L"LbStoreName");
    DirectUICore::CControlUI* name = ManagerSub(row, L"LbManagerName");
    const bool shown = (store && store->GetText().find(keyword) != std::wstring::npos) ||
                       (name && name->GetText().find(keyword) != std::wstring::npos);
    row->SetVisible(shown);
    any = any || shown;
  }
  return any;
}

void CStoreManagerDlg::OnSearch(DirectUICore::TNotifyUI&) {
  const std::wstring keyword = TrimmedText(FindControl(L"EditSearch"));
  bool shown = true;
  // The hint stands in the box as ordinary text, so it has to be treated like an empty keyword;
  // otherwise a click on the search button with an untouched box would look for the hint itself.
  if (keyword.empty() || keyword == LangText("STRING_INPUT_KEY_UGP")) {
    for (int index = 0; list_ && index < list_->GetCount(); ++index) list_->GetItemAt(index)->SetVisible(true);
  } else {
    shown = FilterManagers(keyword);
  }
  // List and tip take turns: exactly one of them is meant to be visible. A blank keyword leaves
  // `shown` true, so it also removes the tip of an earlier search.
  if (list_) list_->SetVisible(shown);
  if (DirectUICore::CControlUI* tips = FindControl(L"TipContainer")) tips->SetVisible(!shown);
  if (!shown) SetManagerText(FindControl(L"TipText"), LangText("STRING_NO_MATCH_RESULT"));
}

// Takes the hint away before typing starts; a keyword typed earlier is kept. OnSearchBlur puts the
// hint back when only blanks are left, and OnSearch relies on both using the same string.
void CStoreManagerDlg::OnSearchFocus(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* box = FindControl(L"EditSearch");
  if (box && TrimmedText(box) == LangText("STRING_INPUT_KEY_UGP")) box->SetText(L"");
}

void CStoreManagerDlg::OnSearchBlur(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* box = FindControl(L"EditSearch");
  if (box && TrimmedText(box).empty()) box->SetText(LangText("STRING_INPUT_KEY_UGP"));
}

// --- the manager editor

UI_BEGIN_EVENT_TABLE(CStoreManagerEditDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"btn_edit_tel", OnEditTel)
UI_ON_NOTIFY(L"click", L"btn_expand", OnExpand)
UI_ON_NOTIFY(L"return", L"ed_Tel1", OnTelDone)
UI_ON_NOTIFY(L"killfocus", L"ed_Tel1", OnTelDone)
UI_ON_NOTIFY(L"return", L"EditExamQueryNum", OnPageNumber)
UI_ON_NOTIFY(L"click", L"BtnExamQueryBegin", OnFirst)
UI_ON_NOTIFY(L"click", L"BtnExamQueryPre", OnPrevious)
UI_ON_NOTIFY(L"click", L"BtnExamQueryNext", OnNext)
UI_ON_NOTIFY(L"click", L"BtnExamQueryEnd", OnLast)
UI_ON_NOTIFY(L"click", L"BtnOk", OnOk)
UI_ON_MESSAGE(WM_UI_STORE_MANAGER_ACTIVE, OnTelActive)
UI_ON_MESSAGE(WM_UI_STORE_MANAGER_UPDATED, OnUpdated)
UI_END_EVENT_TABLE()

CStoreManagerEditDlg::CStoreManagerEditDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

// The report controls are tried first and the base class handles the names they don't know.
// ShowPage passes this dialog as the builder's callback, so the classes are available to the row
// layout as well.
DirectUICore::CControlUI* CStoreManagerEditDlg::CreateControl(LPCWSTR className) {
  if (DirectUICore::CControlUI* control = CreateReportControl(className)) return control;
  return CAppWindow::CreateControl(className);
}

void CStoreManagerEditDlg::Init() {
  list_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"listStoreManager"));
  telBox_ = FindControl(L"ed_Tel1");
  if (telBox_) {
    // One edit box serves all rows; it stays hidden until OnEditTel places it beside a row's
    // button.
    telBox_->SetVisible(false);
    telBox_->SetToolTip(LangText("STRING_ACTIVE_THIS_TIP3"));
    if (auto* edit = dynamic_cast<CEditUIEx*>(telBox_)) edit->SetEmptyText(L"STRING_ACTIVE_THIS_TIP3");
  }
  // The settings dialog asked for these stores' managers before it opened
  // the editor on them.
  managers.clear();
  // The records are held in the dialog's own vector, so leaving without OnOk sends none of the
  // edits.
  if (HubletMain* main = GetMainPtr()) main->GetHumanStoreManagerData2(&managers);
  ShowPage(1);
}

// Rounds up, and an empty list still has one page: 0 records give 1, 10 give 1, and 11 give (11 +
// 9) / 10 = 2.
int CStoreManagerEditDlg::TotalPages() const {
  return std::max(1, static_cast<int>((managers.size() + kPageSize - 1) / kPageSize));
}

// Rebuilds the list for one page from `managers`, so edits made on other pages show up again when
// the user returns to them.
void CStoreManagerEditDlg::ShowPage(int number) {
  // The clamp lets OnPrevious and OnNext pass page - 1 and page + 1 unchecked: on page 1, a
  // request for 0 shows page 1 again.
  page = std::clamp(number, 1, TotalPages());
  if (telBox_) telBox_->SetVisible(false);
  // Must be cleared before RemoveAll below, since it points at one of the rows removed there. A
  // number still being typed is dropped, because OnTelActive does nothing without a row.
  telRow_ = nullptr;
  wchar_t count[128] = {};
  // The translated text is the format string: each language must hold two int placeholders, the
  // record count first and the page size second.
  std::swprintf(count, 128, LangText("STRING_EXAM_PAGE_SHOW_AEP").c_str(), static_cast<int>(managers.size()), kPageSize);
  SetManagerText(FindControl(L"LblExamQueryCount"), count);
  SetManagerText(FindControl(L"LblExamTotalPage"), std::to_wstring(TotalPages()));
  if (DirectUICore::CControlUI* box = FindControl(L"EditExamQueryNum")) box->SetText(std::to_wstring(page));
  // One page needs no pager.
  if (DirectUICore::CControlUI* pager = FindControl(L"ExamPagingQuery")) pager->SetVisible(TotalPages() > 1);
  if (!list_) return;
  list_->RemoveAll();
  // Page 3 starts at index 20; with 25 records the loop then shows indexes 20 to 24.
  const size_t first = static_cast<size_t>(page - 1) * kPageSize;
  for (size_t index = first; index < managers.size() && index < first + kPageSize; ++index) {
    const SdkHumanStoreManager& manager = managers[index];
    DirectUICore::CControlUI* row =
        NewManagerRow(rowBuilder_, rowBuilt_, L"Human_Alarm/WIDGET_STORE_MAMAGE_ITEM.xml", this);
    if (!row) return;
    // OnEditTel, OnExpand and SetManager get the store id back from this tag.
    row->SetTag(static_cast<uint64_t>(static_cast<uint32_t>(manager.store_id)));
    // The row joins the list before its labels are filled, since FitLabelText can size a label
    // only once GetManager returns a paint manager.
    list_->Add(row);
    SetManagerText(ManagerSub(row, L"LbStoreName"), ManagerField(manager.store_name, sizeof(manager.store_name)));
    SetManagerText(ManagerSub(row, L"LbStoreAddress"),
                   ManagerField(manager.store_detailed_addr, sizeof(manager.store_detailed_addr)));
    const std::wstring account = ManagerField(manager.manager_account, sizeof(manager.manager_account));
    // Without an account the label keeps the text and width given by the layout.
    if (!account.empty()) FitLabelText(ManagerSub(row, L"LbManagerName"), account);
    SetManagerText(ManagerSub(row, L"LbStoreTel"), ManagerField(manager.manager_mobile, sizeof(manager.manager_mobile)));
  }
}

// Climbs from a control inside a row to the list item that holds it. The climb also stops at a
// control without a parent, so the type is tested once more, and a control outside any row gives
// null.
DirectUICore::CControlUI* CStoreManagerEditDlg::RowOf(DirectUICore::CControlUI* control) const {
  while (control && control->GetParent() && !dynamic_cast<DirectUICore::IListItemUI*>(control)) control = control->GetParent();
  return control && dynamic_cast<DirectUICore::IListItemUI*>(control) ? control : nullptr;
}

// Moves the shared edit box next to the clicked button and loads it with the row's present number.
// The box's tag and `telRow_` tell OnTelActive later which store and row the text belongs to.
void CStoreManagerEditDlg::OnEditTel(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* row = RowOf(msg.sender);
  if (!row || !telBox_) return;
  DirectUICore::CControlUI* tel = ManagerSub(row, L"LbStoreTel");
  const RECT button = msg.sender->GetPos();
  RECT place{button.left - kTelEditLeft, button.top - kTelEditUp, 0, 0};
  if (DirectUICore::CControlUI* parent = telBox_->GetParent()) {
    const RECT& origin = parent->GetPos();
    // The float position counts from the parent's corner. A button at (500, 200) in a parent at
    // (20, 60) gives left 500 - 120 - 20 = 360 and top 200 - 6 - 60 = 134, hence right 540 and
    // bottom 162.
    OffsetRect(&place, -origin.left, -origin.top);
  }
  place.right = place.left + kTelEditWidth;
  place.bottom = place.top + kTelEditHeight;
  telBox_->SetFloatPos(place);
  telBox_->SetTag(row->GetTag());
  telBox_->SetText(tel ? tel->GetText() : std::wstring());
  telRow_ = row;
  telBox_->SetVisible(true);
  telBox_->SetFocus();
}

// Enter and loss of focus both end the edit. The work is posted, so the box is not hidden inside
// its own notification; if both events arrive, the second finds `telRow_` null and does nothing.
void CStoreManagerEditDlg::OnTelDone(DirectUICore::TNotifyUI&) { PostMessage(WM_UI_STORE_MANAGER_ACTIVE, 1, 0); }

LRESULT CStoreManagerEditDlg::OnTelActive(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Only 1 finishes an edit; the 0 posted further down ends here.
  if (wParam != 1 || !telRow_ || !telBox_) return 0;
  const std::wstring text = telBox_->GetText();
  const auto storeId = static_cast<int32_t>(telBox_->GetTag());
  if (IsManagerPhoneAccepted(text)) {
    SetManagerText(ManagerSub(telRow_, L"LbStoreTel"), text);
    // There is no break, because several records may share a store id and all of them take the
    // number.
    for (SdkHumanStoreManager& manager : managers)
      if (manager.store_id == storeId)
        vexbase::CopyToField(vexbase::WideToUtf8(text), manager.manager_mobile, sizeof(manager.manager_mobile));
    PostMessage(WM_UI_STORE_MANAGER_ACTIVE, 0, 0);
  } else {
    // A refused text changes neither the label nor the records; the box closes and the old number
    // stays.
    ShowNotifyMsg(LangText("STRING_ACTIVE_THIS_TIP4"), GetHWND());
  }
  telRow_ = nullptr;
  telBox_->SetVisible(false);
  return 0;
}

// Offers the accounts for one store in a popup laid over its manager label. Only the store id is
// used after the modal loop, not the row pointer, so the result does not depend on that row still
// existing.
void CStoreManagerEditDlg::OnExpand(DirectUICore::TNotifyUI& msg) {
  DirectUICore::CControlUI* row = RowOf(msg.sender);
  if (!row) return;
  const auto storeId = static_cast<int32_t>(row->GetTag());
  std::vector<SdkUserInfo> accounts;
  if (HubletDevice* device = GetDevicePtr()) device->GetHumanAlarmUserList(storeId, &accounts);
  DirectUICore::CControlUI* nameLabel = ManagerSub(row, L"LbManagerName");
  POINT corner{0, 0};
  if (nameLabel) corner = POINT{nameLabel->GetPos().left, nameLabel->GetPos().top};
  // The popup is placed in screen coordinates, while the label's position is relative to this
  // window.
  ClientToScreen(GetHWND(), &corner);
  SelectStoreManagerDlg popup(std::move(accounts));
  if (!popup.Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW, corner.x, corner.y, 0, 0)) return;
  if (popup.ShowModal() != 1) return;
  SetManager(storeId, popup.chosen);
}

// Rows and records are updated separately: the list holds only the current page, while the records
// cover all pages. The account's mobile number replaces one typed earlier for the store.
void CStoreManagerEditDlg::SetManager(int32_t storeId, const SdkUserInfo& user) {
  const std::wstring account = ManagerField(user.achUserName, sizeof(user.achUserName));
  const std::wstring mobile = ManagerField(user.achMobile, sizeof(user.achMobile));
  for (int index = 0; list_ && index < list_->GetCount(); ++index) {
    DirectUICore::CControlUI* row = list_->GetItemAt(index);
    if (static_cast<int32_t>(row->GetTag()) != storeId) continue;
    DirectUICore::CControlUI* name = ManagerSub(row, L"LbManagerName");
    // Fitting an empty text would shrink the label to little more than the 24 pixels of room, so
    // it gets a fixed width instead.
    if (account.empty()) {
      if (name) name->SetFixedWidth(kEmptyManagerWidth);
      SetManagerText(name, L"");
    } else {
      FitLabelText(name, account);
    }
    SetManagerText(ManagerSub(row, L"LbStoreTel"), mobile);
  }
  for (SdkHumanStoreManager& manager : managers) {
    if (manager.store_id != storeId) continue;
    manager.manager_id = user.dwUserId;
    vexbase::CopyToField(vexbase::FieldText(user.achRealName), manager.manager_name, sizeof(manager.manager_name));
    vexbase::CopyToField(vexbase::FieldText(user.achUserName), manager.manager_account, sizeof(manager.manager_account));
    vexbase::CopyToField(vexbase::FieldText(user.achMobile), manager.manager_mobile, sizeof(manager.manager_mobile));
  }
}

void CStoreManagerEditDlg::OnPageNumber(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* box = FindControl(L"EditExamQueryNum");
  DirectUICore::CControlUI* total = FindControl(L"LblExamTotalPage");
  if (!box) return;
  // Text without a leading number reads as 0 and is refused below, while "3abc" reads as 3.
  const long typed = std::wcstol(box->GetText().c_str(), nullptr, 10);
  const long last = std::min<long>(total ? std::wcstol(total->GetText().c_str(), nullptr, 10) : 1, TotalPages());
  if (typed >= 1 && typed <= last) {
    ShowPage(static_cast<int>(typed));
  } else {
    // Puts the current page number back in place of the refused input.
    box->SetText(std::to_wstring(page));
  }
}

void CStoreManagerEditDlg::OnLast(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* total = FindControl(L"LblExamTotalPage");
  const long last = total ? std::wcstol(total->GetText().c_str(), nullptr, 10) : 1;
  // ShowPage clamps as well, so a total label that reads as 0 leads to page 1.
  ShowPage(static_cast<int>(std::min<long>(last, TotalPages())));
}

// Looks at the records of all pages, not just the visible rows. An account id of 0 means no
// manager here, and an empty vector counts as complete.
bool CStoreManagerEditDlg::AllComplete() const {
  return std::all_of(managers.begin(), managers.end(), [](const SdkHumanStoreManager& manager) {
    return manager.manager_id != 0 && manager.manager_mobile[0] != '\0';
  });
}

void CStoreManagerEditDlg::OnOk(DirectUICore::TNotifyUI&) {
  // An open telephone edit counts as incomplete, because its text has not reached `managers` yet.
  bool send = !telRow_ && AllComplete();
  if (!send) {
    CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
    box.SetMsgInfo(MsgBoxParam{LangText("STRING_ACTIVE_THIS_TIP5"), LangText("STRING_TIP"), GetHWND(), 1});
    if (!box.Create(GetHWND(), LangText("STRING_TIP").c_str(), WS_POPUP, 0)) return;
    box.CenterWindow();
    // Gaps don't forbid sending: the user may confirm with 1, and any other answer returns to the
    // editor with everything kept.
    send = box.ShowModal() == 1;
  }
  if (!send) return;
  ::EnableWindow(GetHWND(), FALSE);
  // The window handle travels with the request so that the answer can come back as
  // WM_UI_STORE_MANAGER_UPDATED. The window was disabled first, which keeps the user from editing
  // or sending again in the meantime.
  if (HubletMain* main = GetMainPtr()) main->UpdateHumanStoreManager(&managers, static_cast<int>(VexHandleValue(GetHWND())));
}

// A wParam of 0 reports success and ends the dialog with 1; any other value keeps it open with the
// edits intact.
LRESULT CStoreManagerEditDlg::OnUpdated(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam == 0) {
    Close(1);
  } else {
    // The relay has shown why; the user may correct and send again.
    ::EnableWindow(GetHWND(), TRUE);
  }
  return 0;
}
