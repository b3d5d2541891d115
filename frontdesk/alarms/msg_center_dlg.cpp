#include "alarms/msg_center_dlg.h"
#include "alarms/msg_item_texts.h"

#include <hublet/hublet.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/list.h>
#include <vexor/win32/windows.h>

#include <vexor/langsel/language_table.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "inspection/records/record_texts.h"
#include "base/app_context.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "ui/pictures/keep_pic_ui.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

struct MsgCenterTab {
  int category;
  const wchar_t* tab;
  const wchar_t* label;
  const char* key;
  const wchar_t* list;
  int moreBit;
  int filterIndex;  // -1: never shielded
  int usageEvent;   // 0: none
  int right;        // 0: every user
  const wchar_t* kind;
};

// In the order of the tab list's elements.
const MsgCenterTab kMsgCenterTabs[] = {
    {1, L"SystemMsg", L"LbSys", "STRING_MSG_SYS_MRG", L"SystemMsgPage", 0, 2, 2000002, 0, L"sysmsg"},
    {2, L"EventMsg", L"LbEvent", "STRING_MSG_EVENT_MRG", L"EventMsgPage", 1, 0, 2000005, 30, L"eventmsg"},
    {3, L"HumanAlarmMsg", L"LbHumanAlarm", "STRING_MSG_HUMAN_ALARM_MRG", L"HumanAlarmMsgPage", 3, 3, 2000003, 123,
     L"humanmsg"},
    {4, L"ExamMsg", L"LbExam", "STRING_MSG_EXAM_MRG", L"ExamMsgPage", 4, 4, 2000006, 90, L"exammsg"},
    {5, L"BlackMsg", L"LbBlack", "STRING_BLACKLIST_FL", L"BlackMsgPage", 5, 5, 0, 125, L"blackmsg"},
    {6, L"FaceShopMsg", L"LbFaceShop", "STRING_MSG_FACESHOP_MRG", L"FaceShopMsgPage", 6, 6, 0, 128, L"faceshopmsg"},
    {7, L"DetachmentMsg", L"LbDetachment", "STRING_MSG_DETACHMENT_MRG", L"DetachmentMsgPage", 7, 7, 0, 129,
     L"detachmentmsg"},
    {8, L"AlarmMsg", L"LbAlarm", "STRING_MSG_ALARM_MRG", L"AlarmMsgPage", 2, 1, 0, 0, L"alarmmsg"},
    {12, L"OverdueMsg", L"LbOverdue", "STRING_ROUTIN_CHECK_OVERDUE_MSG", L"CheckOverdueMsgPage", 8, -1, 0, 0,
     L"checkoverduemsg"},
    {13, L"SpotInspectionMsg", L"LbSpotInspection", "STRING_SPOT_INSPECTION_MSG", L"SpotInspectionMsgPage", 9, -1, 0,
     0, L"spotinspectionmsg"},
};
constexpr int kMsgCenterTabCount = static_cast<int>(sizeof(kMsgCenterTabs) / sizeof(kMsgCenterTabs[0]));
constexpr int kMsgCenterMoreHeight = 40;
constexpr int kMsgCenterItemHeight = 64;
constexpr int kMsgCenterImageItemHeight = 130;
constexpr int kMsgCenterPictureWidth = 136;
constexpr int kMsgCenterPictureHeight = 97;

CMsgCenterDlg* g_msgCenter = nullptr;
// Whether each tab still waits for the time of its newest message.
int g_msgCenterSummaryPending[kMsgCenterTabCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The tab of a category; expiration events list with the events.
int MsgCenterTabIndex(int category) {
  if (category >= 9 && category <= 11) category = 2;
  for (int i = 0; i < kMsgCenterTabCount; ++i) {
    if (kMsgCenterTabs[i].category == category) return i;
  }
  return -1;
}

int MsgCenterCategoryOfKind(const std::wstring& kind) {
  if (kind == L"expirationeventmsg") return 2;
  for (const MsgCenterTab& tab : kMsgCenterTabs) {
    if (kind == tab.kind) return tab.category;
  }
  return 1;
}

bool MsgCenterHasRight(int right) {
  if (right == 0) return true;
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right) != 0;
}

void MsgCenterToMain(UINT msg, WPARAM wParam) {
  AppContext* context = GetAppContext();
  if (context && context->hMainWnd) ::SendMessageW(context->hMainWnd, msg, wParam, 0);
}

std::wstring MsgCenterField(const char* text, size_t size) {
  return Utf8ToCString(vexbase::FieldText(text, size).c_str());
}

// The message's time ("2024-03-15 10:20:30") in the language's form; empty
// when it is not such a time.
std::wstring PushedAlarmTime(const SdkMsgInfo& message) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(vexbase::FieldText(message.time, sizeof(message.time)).c_str(), "%4d-%02d-%02d %02d:%02d:%02d", &year,
                  &month, &day, &hour, &minute, &second) != 6)
    return std::wstring();
  const auto two = [](int value) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%02d", value);
    return std::wstring(digits);
  };
  wchar_t yearText[16];
  std::swprintf(yearText, 16, L"%4d", year);
  return inspection::FillPlaceholders(LangText("STRING_PUSH_ALARM_TIME"),
                                      {yearText, two(month), two(day), two(hour), two(minute), two(second)});
}

const std::wstring& MsgCenterBadgeDigits(int count, std::wstring* out) {
  *out = std::to_wstring(count);
  return *out;
}

}  // namespace

std::wstring MsgCenterText(const SdkMsgInfo& message) {
  const std::wstring text = MsgCenterField(message.text, sizeof(message.text));
  // The business layer writes these pushed texts itself, from the
  // message's fields; they are shown in the current language.
  if (message.push_kind != 0) {
    const std::wstring store = MsgCenterField(message.group_name, sizeof(message.group_name));
    const std::wstring second = MsgCenterField(message.alias, sizeof(message.alias));
    switch (message.sub_type) {
      case 21:
        return inspection::FillPlaceholders(LangText("STRING_PUSH_HUMAN_ALARM_TEXT"),
                                            {store, second, PushedAlarmTime(message)});
      case 23:
        return inspection::FillPlaceholders(LangText("STRING_PUSH_BLACKLIST_TEXT"), {store, second});
      case 20: {
        SdkStoreInfo info{};
        HubletMain* main = GetMainPtr();
        if (main && main->GetStoreInfo(message.store_id, &info) == 1)
          return LangFormatText("STRING_PUSH_EXAM_DONE_TEXT",
                                MsgCenterField(info.achStoreName, sizeof(info.achStoreName)));
        break;
      }
      default:
        break;
    }
  }
  // A text that is a language key (the near-expiry notice) is its text.
  const std::string key = vexbase::FieldText(message.text, sizeof(message.text));
  if (key.compare(0, 7, "STRING_") == 0 && langsel::CurrentLanguage().Has(key)) return LangText(key.c_str());
  return text;
}

UI_BEGIN_EVENT_TABLE(CMsgCenterDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"MoreMsgBtn", OnMoreMsgBtn)
UI_END_EVENT_TABLE()

CMsgCenterDlg::CMsgCenterDlg() : CAppWindow(kLayout, 255, false) {}

CMsgCenterDlg* CMsgCenterDlg::CreateInstance() {
  // A window destroyed from outside (the process's end, a test) takes the
  // dialog with it.
  if (g_msgCenter && !::IsWindow(g_msgCenter->GetHWND())) DestroyInstance();
  if (g_msgCenter) return g_msgCenter;
  auto* dialog = new CMsgCenterDlg();
  if (!dialog->Create(nullptr, L"", WS_POPUP, 0)) {
    delete dialog;
    return nullptr;
  }
  dialog->CenterWindow();
  g_msgCenter = dialog;
  return dialog;
}

void CMsgCenterDlg::HideInstance() {
  if (CMsgCenterDlg* dialog = GetInstance()) dialog->ShowWindow(false, false);
}

CMsgCenterDlg* CMsgCenterDlg::GetInstance() {
  return g_msgCenter && ::IsWindow(g_msgCenter->GetHWND()) ? g_msgCenter : nullptr;
}

void CMsgCenterDlg::DestroyInstance() {
  CMsgCenterDlg* dialog = g_msgCenter;
  g_msgCenter = nullptr;
  if (!dialog) return;
  if (::IsWindow(dialog->GetHWND())) ::DestroyWindow(dialog->GetHWND());
  delete dialog;
  for (int& pending : g_msgCenterSummaryPending) pending = 1;
}

DirectUICore::CListUI* CMsgCenterDlg::ListOf(int category) const {
  const int index = MsgCenterTabIndex(category);
  return index < 0 ? nullptr : dynamic_cast<DirectUICore::CListUI*>(FindControl(kMsgCenterTabs[index].list));
}

DirectUICore::CControlUI* CMsgCenterDlg::TabOf(int category) const {
  const int index = MsgCenterTabIndex(category);
  return index < 0 ? nullptr : FindControl(kMsgCenterTabs[index].tab);
}

void CMsgCenterDlg::Init() {
  tabs_ = dynamic_cast<DirectUICore::CListUI*>(FindControl(L"ListPage"));
  tipPage_ = FindControl(L"TipPage");
  if (tabs_) tabs_->SelectItem(0, false, false);
  if (auto* eventTab = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"EventMsg"))) {
    if (DirectUICore::CControlUI* icon = eventTab->FindSubControl(L"MsgIcon")) icon->SetBkImage(L"");
  }
  DirectUICore::CListUI* events = ListOf(2);
  if (events && events->GetCount() > 0) {
    shown_ = events;
  } else {
    SetNoMsgTip(2);
    shown_ = tipPage_;
  }
  if (shown_) shown_->SetVisible(true);
  HubletLogin* login = GetLoginPtr();
  if (login && login->GetCompanyKind() == 1) {
    for (const wchar_t* name : {L"OverdueMsg", L"SpotInspectionMsg"}) {
      if (DirectUICore::CControlUI* tab = FindControl(name)) tab->SetVisible(true);
    }
  }
}

void CMsgCenterDlg::SetNoMsgTip(int category) {
  HubletMain* main = GetMainPtr();
  const int days = main ? main->GetMsgSetting(category) : 0;
  DirectUICore::CControlUI* label = FindControl(L"LbNoMsgTitle");
  if (!label) return;
  label->SetText(days < 1 ? LangText("STRING_NOMSG_TIP_MRG") : LangFormat("STRING_NOMSG_TIP2_MRG", days));
}

void CMsgCenterDlg::ShowCategoryPage(int category) {
  const int index = MsgCenterTabIndex(category);
  if (index < 0) return;
  const MsgCenterTab& tab = kMsgCenterTabs[index];
  if (auto* element = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(tab.tab))) {
    if (DirectUICore::CControlUI* icon = element->FindSubControl(L"MsgIcon")) icon->SetBkImage(L"");
  }
  if (shown_) shown_->SetVisible(false);
  DirectUICore::CListUI* list = ListOf(category);
  if (list && list->GetCount() > 0) {
    shown_ = list;
  } else {
    if (category != 8) SetNoMsgTip(category);
    shown_ = tipPage_;
  }
  if (shown_) shown_->SetVisible(true);
}

void CMsgCenterDlg::Show() {
  if (shown_ == tipPage_ && tabs_ && tabs_->GetCurSel() == 0) {
    ReportStatisticsEvent(2000002);
    ShowCategoryPage(1);
  }
  HubletMain* main = GetMainPtr();
  const bool privateFaces = main && main->GetFacePrivacySetting(2) == 1;
  for (const MsgCenterTab& tab : kMsgCenterTabs) {
    DirectUICore::CControlUI* element = FindControl(tab.tab);
    if (!element || tab.right == 0) continue;
    const bool hidden = !MsgCenterHasRight(tab.right) || (privateFaces && (tab.category == 5 || tab.category == 6));
    if (hidden) element->SetVisible(false);
  }
  ShowWindow(true, true);
}

bool CMsgCenterDlg::Shielded(int category) const {
  const int index = MsgCenterTabIndex(category);
  if (index < 0 || kMsgCenterTabs[index].filterIndex < 0 || category > 8) return false;
  MsgFilterSetting filter{};
  HubletCfg* config = GetConfigPtr();
  if (!config) return false;
  config->GetMsgFilter(&filter);
  const auto* groups = reinterpret_cast<const MsgFilterGroup*>(&filter);
  return groups[kMsgCenterTabs[index].filterIndex].push_on == 0;
}

void CMsgCenterDlg::ApplyFilter() {
  for (const MsgCenterTab& tab : kMsgCenterTabs) {
    if (tab.filterIndex < 0) continue;
    const bool shielded = Shielded(tab.category);
    if (DirectUICore::CControlUI* label = FindControl(tab.label)) {
      const std::wstring text = LangText(tab.key);
      label->SetText(shielded ? text + L" " + LangText("STRING_MSG_SHIELD_MGP") : text);
    }
    DirectUICore::CListUI* list = ListOf(tab.category);
    const int last = list ? list->GetCount() - 1 : -1;
    DirectUICore::CControlUI* row = last >= 0 ? list->GetItemAt(last) : nullptr;
    if (row && row->GetName() == L"MoreMsgContainer") row->SetVisible(!shielded);
  }
}

LRESULT CMsgCenterDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SHOWWINDOW && wParam) ApplyFilter();
  if (msg == WM_UI_BUSINESS_ACCOUNT) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CMsgCenterDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowWindow(false, false);
  return 0;
}

void CMsgCenterDlg::RemoveMoreRows() {
  for (const MsgCenterTab& tab : kMsgCenterTabs) {
    DirectUICore::CListUI* list = ListOf(tab.category);
    const int last = list ? list->GetCount() - 1 : -1;
    if (last >= 0 && list->GetItemAt(last)->GetName() == L"MoreMsgContainer") list->RemoveAt(last);
  }
}

void CMsgCenterDlg::AddMoreRow(int category) {
  DirectUICore::CListUI* list = ListOf(category);
  const int index = MsgCenterTabIndex(category);
  if (!list || index < 0 || list->GetCount() == 0) return;
  if (list->GetItemAt(list->GetCount() - 1)->GetName() == L"MoreMsgContainer") return;
  HubletMain* main = GetMainPtr();
  const int flags = main ? main->GetNewMsgFlags() : 0;
  auto* row = new DirectUICore::CListContainerElementUI();
  row->SetName(L"MoreMsgContainer");
  row->SetFixedHeight(kMsgCenterMoreHeight);
  if (flags & (1 << kMsgCenterTabs[index].moreBit)) {
    auto* button = new DirectUICore::CButtonUI();
    button->SetName(L"MoreMsgBtn");
    button->SetText(LangText("STRING_MSG_MORE_MGP"));
    row->SetInset(RECT{12, 0, 0, 0});
    row->SetBkColor(0xFFF1F1F1);
    row->Add(button);
  } else {
    const int days = main ? main->GetMsgSetting(category) : 0;
    auto* label = new DirectUICore::CLabelUI();
    label->SetText(days > 0 ? LangFormat("STRING_LOADMSG_TIP2_MRG", days) : std::wstring());
    row->Add(label);
  }
  list->Add(row);
}

void CMsgCenterDlg::AddMoreRows() {
  for (const MsgCenterTab& tab : kMsgCenterTabs) AddMoreRow(tab.category);
}

// A text item: title, time and text; its tags are the record's event or
// examine id and its key, its user data the kind that opens it.
bool CMsgCenterDlg::FindMsgImage(int key, SdkMsgImageInfo* out) const {
  HubletMain* main = GetMainPtr();
  const std::vector<SdkMsgImageInfo>* images = main ? main->GetMsgCache2() : nullptr;
  if (!images) return false;
  for (const SdkMsgImageInfo& image : *images) {
    if (image.local_id != key) continue;
    *out = image;
    return true;
  }
  return false;
}

// The picture of an image item: human alarms by alarm id, blacklist,
// face-shop and detachment messages by message id (one safe name) in their
// folders, the rest in the keep-picture folder under the record's name.
void CMsgCenterDlg::ShowItemPicture(CKeepPicUI* tile, const SdkMsgInfo& message, const SdkMsgImageInfo& image) {
  const std::string url = vexbase::FieldText(image.url, sizeof(image.url));
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  std::string folder;
  std::string name;
  switch (message.category) {
    case MSG_CATEGORY_HUMAN_ALARM:
      folder = config->GetHumanPicPath();
      name = std::to_string(message.relation_id) + ".jpg";
      break;
    case MSG_CATEGORY_BLACK_LIST:
    case MSG_CATEGORY_FACE:
    case MSG_CATEGORY_DETACHMENT: {
      folder = message.category == MSG_CATEGORY_BLACK_LIST ? config->GetBlackPicPath()
               : message.category == MSG_CATEGORY_FACE     ? config->GetFacePicPath()
                                                           : config->GetDetachmentPicPath();
      const std::string id = vexbase::MakeSafeComponent(vexbase::FieldText(message.message_id, sizeof(message.message_id)));
      if (!id.empty()) name = id + ".jpg";
      break;
    }
    default:
      tile->SetPicture(vexbase::FieldText(image.file_name, sizeof(image.file_name)).c_str(), url.c_str());
      return;
  }
  if (name.empty()) return;
  tile->SetUrl(url);
  tile->SetLocalFile(folder + name);
  tile->QueueDownload();
}

void CMsgCenterDlg::PlaceItem(const SdkMsgInfo& message, bool atTop) {
  DirectUICore::CListUI* list = ListOf(message.category);
  const int index = MsgCenterTabIndex(message.category);
  if (!list || index < 0) return;
  SdkMsgImageInfo image{};
  const bool withPicture = message.image_count > 0 && FindMsgImage(message.local_id, &image);
  auto* item = new DirectUICore::CListContainerElementUI();
  item->SetName(withPicture ? L"msgImageItem" : L"msgContentItem");
  item->SetFixedHeight(withPicture ? kMsgCenterImageItemHeight : kMsgCenterItemHeight);
  item->SetBkColor(message.stat == 0 ? kUnreadColour : kReadColour);
  const MsgItemTexts texts = ComposeMsgItemTexts(message, withPicture);
  item->SetTagAt(0, texts.firstTag);
  item->SetTagAt(1, static_cast<uint64_t>(static_cast<uint32_t>(message.local_id)));
  item->SetUserData(texts.kind);
  auto* column = new DirectUICore::CVerticalLayoutUI();
  auto* title = new DirectUICore::CLabelUI();
  title->SetName(L"MsgTitle");
  title->SetText(texts.title);
  auto* time = new DirectUICore::CLabelUI();
  time->SetName(L"MsgItemTime");
  time->SetText(MsgCenterField(message.time, sizeof(message.time)));
  auto* text = new DirectUICore::CLabelUI();
  text->SetName(L"txtMsgContent");
  text->SetShowHtml(texts.contentIsMarkup);
  text->SetText(texts.content);
  text->SetToolTip(texts.tooltip);
  if (!texts.contentKind.empty()) {
    text->SetUserData(texts.contentKind);
    text->SetTag(texts.contentTag);
  }
  column->Add(title);
  column->Add(time);
  column->Add(text);
  if (withPicture) {
    auto* tile = new CKeepPicUI();
    tile->SetName(L"KeepPic");
    tile->SetFixedWidth(kMsgCenterPictureWidth);
    tile->SetFixedHeight(kMsgCenterPictureHeight);
    item->Add(tile);
    ShowItemPicture(tile, message, image);
  }
  item->Add(column);
  const int count = list->GetCount();
  const bool hasMore = count > 0 && list->GetItemAt(count - 1)->GetName() == L"MoreMsgContainer";
  if (atTop) list->AddAt(item, 0);
  else if (hasMore) list->AddAt(item, count - 1);
  else list->Add(item);
}

void CMsgCenterDlg::UpdateTabSummary(int category, const SdkMsgInfo& message, bool keepDot) {
  const int index = MsgCenterTabIndex(category);
  auto* tab = index < 0 ? nullptr : dynamic_cast<DirectUICore::CContainerUI*>(FindControl(kMsgCenterTabs[index].tab));
  if (!tab) return;
  if (DirectUICore::CControlUI* time = tab->FindSubControl(L"MsgTime"))
    time->SetText(MsgCenterField(message.time, sizeof(message.time)));
  if (DirectUICore::CControlUI* content = tab->FindSubControl(L"MsgContent")) {
    const std::wstring text = MsgCenterText(message);
    content->SetText(text);
    content->SetToolTip(text);
  }
  if (!keepDot) {
    if (DirectUICore::CControlUI* icon = tab->FindSubControl(L"MsgIcon")) icon->SetBkImage(L"NEW_MSG_ICON.png");
  }
}

void CMsgCenterDlg::LoadMessages(int category) {
  RemoveMoreRows();
  HubletMain* main = GetMainPtr();
  std::vector<SdkMsgInfo>* cache = main ? main->GetMsgCache() : nullptr;
  if (!cache) return;
  for (size_t i = listed_; i < cache->size(); ++i) {
    const SdkMsgInfo message = (*cache)[i];
    if (message.category == 10 || message.category == 11) continue;
    const int index = MsgCenterTabIndex(message.category);
    if (index < 0) continue;
    if (g_msgCenterSummaryPending[index]) {
      UpdateTabSummary(message.category, message, true);
      g_msgCenterSummaryPending[index] = 0;
    }
    PlaceItem(message, message.push_kind == 2);
  }
  AddMoreRows();
  listed_ = cache->size();
  const int index = MsgCenterTabIndex(category);
  if (index < 0 || category == 0 || (category >= 9 && category <= 11)) return;
  if (tabs_) tabs_->SelectItem(index, false, false);
  ShowCategoryPage(category);
}

void CMsgCenterDlg::OnLanguageChange() {
  RemoveMoreRows();
  for (int category = 1; category <= 8; ++category) {
    if (DirectUICore::CListUI* list = ListOf(category)) list->RemoveAll();
  }
  HubletMain* main = GetMainPtr();
  std::vector<SdkMsgInfo>* cache = main ? main->GetMsgCache() : nullptr;
  if (cache) {
    for (const SdkMsgInfo& message : *cache) {
      const int index = MsgCenterTabIndex(message.category);
      if (message.category < 1 || message.category > 9 || index < 0) continue;
      if (g_msgCenterSummaryPending[index]) {
        UpdateTabSummary(message.category, message, true);
        g_msgCenterSummaryPending[index] = 0;
      }
      PlaceItem(message, message.push_kind == 2);
    }
    listed_ = cache->size();
  }
  AddMoreRows();
}

void CMsgCenterDlg::OnMoreMsgBtn(DirectUICore::TNotifyUI&) {
  if (!tabs_ || tabs_->GetCurSel() < 0) return;
  DirectUICore::CControlUI* selected = tabs_->GetItemAt(tabs_->GetCurSel());
  int category = 0;
  for (const MsgCenterTab& tab : kMsgCenterTabs) {
    if (selected && selected->GetName() == tab.tab) category = tab.category;
  }
  if (HubletMain* main = GetMainPtr()) main->PullMsg(category);
}

bool CMsgCenterDlg::BadgeParts(int category, DirectUICore::CControlUI** small, DirectUICore::CControlUI** wide,
                               DirectUICore::CControlUI** smallBox, DirectUICore::CControlUI** wideBox) const {
  if (!((category >= 1 && category <= 7) || category == 12 || category == 13)) return false;
  auto* tab = dynamic_cast<DirectUICore::CContainerUI*>(TabOf(category));
  if (!tab) return false;
  *small = tab->FindSubControl(L"BtnMsgUnRead");
  *wide = tab->FindSubControl(L"BtnMsgUnReadEx");
  *smallBox = tab->FindSubControl(L"HLUnRead");
  *wideBox = tab->FindSubControl(L"HLUnReadEx");
  return *small && *wide && *smallBox && *wideBox;
}

void CMsgCenterDlg::ShowBadge(int category, int count) {
  DirectUICore::CControlUI *small, *wide, *smallBox, *wideBox;
  if (!BadgeParts(category, &small, &wide, &smallBox, &wideBox)) return;
  std::wstring digits;
  if (count <= 0) {
    smallBox->SetVisible(false);
    wideBox->SetVisible(false);
  } else if (MsgCenterBadgeDigits(count, &digits).size() <= 2) {
    small->SetText(digits);
    small->SetTag(static_cast<uint64_t>(count));
    smallBox->SetVisible(true);
    wideBox->SetVisible(false);
  } else {
    wide->SetText(L"99+");
    wide->SetTag(static_cast<uint64_t>(count));
    smallBox->SetVisible(false);
    wideBox->SetVisible(true);
  }
}

void CMsgCenterDlg::UpdateUnread(const SdkMsgUnreadInfo& unread) {
  const int pairs = unread.count < 0 ? 0 : unread.count > kMsgUnreadItems ? kMsgUnreadItems : unread.count;
  for (int i = 0; i < pairs; ++i) {
    const SdkMsgUnreadItem& item = unread.items[i];
    ShowBadge(item.category, Shielded(item.category) ? 0 : item.unread);
  }
}

int CMsgCenterDlg::BadgeCount(int category) const {
  DirectUICore::CControlUI *small, *wide, *smallBox, *wideBox;
  if (!BadgeParts(category, &small, &wide, &smallBox, &wideBox)) return 0;
  if (smallBox->IsVisible()) return static_cast<int>(small->GetTag());
  if (wideBox->IsVisible()) return static_cast<int>(wide->GetTag());
  return 0;
}

std::wstring CMsgCenterDlg::BadgeText(int category) const {
  DirectUICore::CControlUI *small, *wide, *smallBox, *wideBox;
  if (!BadgeParts(category, &small, &wide, &smallBox, &wideBox)) return std::wstring();
  if (smallBox->IsVisible()) return small->GetText();
  if (wideBox->IsVisible()) return wide->GetText();
  return std::wstring();
}

void CMsgCenterDlg::StepUnread(int category, int direction) {
  DirectUICore::CControlUI *small, *wide, *smallBox, *wideBox;
  if (!BadgeParts(category, &small, &wide, &smallBox, &wideBox)) return;
  const int count = BadgeCount(category);
  if (direction == 1) {
    if (!smallBox->IsVisible() && !wideBox->IsVisible()) return;
    ShowBadge(category, count < 2 ? 0 : count - 1);
  } else if (direction == 2) {
    ShowBadge(category, count == INT_MAX ? count : count + 1);
  }
}

void CMsgCenterDlg::AddMsg(const SdkMsgInfo* message) {
  if (!message || message->push_kind != 2) return;
  const SdkMsgInfo copy = *message;
  switch (copy.sub_type) {
    case 0: case 1: case 8: case 18: case 20: case 21: case 22: case 23: case 42: case 47: case 50: case 58:
      StepUnread(copy.category, 2);
      break;
    default: vexbase::OutputDebugText("CMsgCenterDlg::AddMsg "); break;
  }
  const int index = MsgCenterTabIndex(copy.category);
  if (copy.category < 1 || copy.category > 13 || index < 0) return;
  if (g_msgCenterSummaryPending[index]) {
    UpdateTabSummary(copy.category, copy, true);
    g_msgCenterSummaryPending[index] = 0;
  }
  PlaceItem(copy, true);
  UpdateTabSummary(copy.category, copy, false);
  if (copy.category >= 3 && copy.category <= 7 && tabs_ && tabs_->GetCurSel() == index) ShowCategoryPage(copy.category);
  AddMoreRow(copy.category);
}

// A customer's arrival: the customer of the cached message is asked for;
// its answer reaches the main window, which opens the customer window.
// A message that has left the cache asks nothing.
void CMsgCenterDlg::AskFaceShopCustomer(int key) {
  HubletMain* main = GetMainPtr();
  SdkMsgInfo message{};
  if (!main || main->FindMsg(MSG_CATEGORY_FACE, key, &message) <= 0) return;
  SdkFaceUserParam customer{};
  customer.store_id = message.store_id;
  std::memcpy(customer.user_id, message.category_area + kMsgFaceUserId, sizeof(customer.user_id));
  customer.user_id[sizeof(customer.user_id) - 1] = '\0';
  customer.mode = key;
  main->GetFaceUserDetail(&customer, 0);
}

void CMsgCenterDlg::OpenMessage(DirectUICore::CControlUI* item) {
  const int id = static_cast<int>(item->GetTagAt(0));
  const int key = static_cast<int>(item->GetTagAt(1));
  const std::wstring kind = item->GetUserData();
  HubletMain* main = GetMainPtr();
  if (kind == L"eventmsg" || kind == L"expirationeventmsg") {
    if (MsgCenterHasRight(30)) MsgCenterToMain(WM_UI_OPEN_APP, 1);
  } else if (kind == L"humanmsg") {
    if (main) main->GetHumanAlarmInfo(id);
  } else if (kind == L"exammsg") {
    if (id != 0) MsgCenterToMain(WM_UI_OPEN_APP, 12);
    else MsgCenterToMain(WM_UI_SHOW_PAGE, 0);
  } else if (kind == L"blackmsg") {
    MsgCenterToMain(WM_UI_FACE_OPEN, static_cast<WPARAM>(id));
  } else if (kind == L"faceshopmsg") {
    AskFaceShopCustomer(id);
  } else if (kind == L"detachmentmsg") {
    MsgCenterToMain(WM_UI_OPEN_HUMAN_ALARM, static_cast<WPARAM>(id));
  }
  std::vector<SdkMsgInfo>* cache = main ? main->GetMsgCache() : nullptr;
  SdkMsgInfo* cached = nullptr;
  for (size_t i = 0; cache && i < cache->size() && !cached; ++i) {
    if ((*cache)[i].local_id == key) cached = &(*cache)[i];
  }
  if (cached && cached->category != 1 && cached->stat == 0) {
    const SdkMsgInfo record = *cached;
    main->UpdateMsgState(&record);
    cached->stat = 1;
    StepUnread(record.category, 1);
  } else if (item->GetBkColor() == kUnreadColour) {
    StepUnread(MsgCenterCategoryOfKind(kind), 1);
  }
  item->SetBkColor(kReadColour);
}

bool CMsgCenterDlg::Notify(DirectUICore::TNotifyUI& msg) {
  if (msg.type == L"itemclick" && msg.sender) {
    const std::wstring name = msg.sender->GetName();
    if (name == L"msgContentItem" || name == L"msgImageItem") {
      OpenMessage(msg.sender);
      return true;
    }
    for (const MsgCenterTab& tab : kMsgCenterTabs) {
      if (name != tab.tab) continue;
      if (tab.usageEvent != 0) ReportStatisticsEvent(tab.usageEvent);
      ShowCategoryPage(tab.category);
      return true;
    }
  }
  if (msg.type == L"link") return true;
  return CAppWindow::Notify(msg);
}
