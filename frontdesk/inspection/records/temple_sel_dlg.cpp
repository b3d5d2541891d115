/*
 * Runs the modal picker: Pick sets the mode, the record and the top ids, then creates the window,
 * whose Init turns the device module's entries into rows of the CTempleRefList. Those settings
 * must come first because the tree is built from them. Clicks on a box or on its row both end in
 * Choose, which keeps chosen_ as the one ticked box. Opening a folder may first request template
 * details; the answer arrives as a window message, is stored in TemplateItemCache and opens the
 * folder. OK reads the ids back from the chosen box and fetches the entry anew for the caller.
 */
#include "inspection/records/temple_sel_dlg.h"

#include <apigate/inspection_records.h>
#include <apigate/sdk_result.h>
#include <hublet/hublet.h>
#include <hublet/hublet_device.h>
#include <hublet/hublet_qzsdk.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/edit.h>
#include <vexor/directui/label.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <utility>

#include "inspection/records/dlg_temple_item_detail.h"
#include "inspection/records/record_texts.h"
#include "inspection/records/temple_ref_list.h"
#include "base/stores/template_item_cache.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace inspection {

namespace {

using DirectUICore::Node;

// Strips spaces, tabs and line ends at both ends and keeps those inside: "  ab c " has first 2 and
// last 5, giving the four characters "ab c". Text of blanks alone becomes empty.
std::wstring TrimmedTempleText(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  const size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool SameEntry(const EventTempleItem& a, const EventTempleItem& b) {
  return a.nTemplateId == b.nTemplateId && a.nId == b.nId;
}

std::vector<EventTempleItem> ChildrenOf(const EventTempleItem& entry) {
  std::vector<EventTempleItem> all;
  std::vector<EventTempleItem> children;
  HubletDevice* device = GetDevicePtr();
  if (!device) return children;
  device->GetEventTempleItems(entry.nTemplateId, entry.nId, &all);
  for (const EventTempleItem& item : all) {
    // An entry that names itself as its parent is left out; as its own child it would make
    // AddChildren recurse without end.
    if (item.nParentId == entry.nId && !SameEntry(item, entry)) children.push_back(item);
  }
  return children;
}

// Null when the node, its element or the box is absent, so callers test the result instead of the
// row's structure.
DirectUICore::COptionUI* TickOf(Node* node) {
  if (!node || !node->data().listElement) return nullptr;
  auto* row = dynamic_cast<DirectUICore::CContainerUI*>(node->data().listElement);
  return row ? dynamic_cast<DirectUICore::COptionUI*>(row->FindSubControl(L"ChkTemp")) : nullptr;
}

DirectUICore::CControlUI* RowPart(Node* node, const wchar_t* name) {
  auto* row = node ? dynamic_cast<DirectUICore::CContainerUI*>(node->data().listElement) : nullptr;
  return row ? row->FindSubControl(name) : nullptr;
}

}  // namespace

// ChkTemp and btnShowDetail occur in the rows of the list, so their handlers learn which row is
// meant from msg.sender alone.
UI_BEGIN_EVENT_TABLE(CTempleSelDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnOk", OnOk)
UI_ON_NOTIFY(L"click", L"ChkTemp", OnCheck)
UI_ON_NOTIFY(L"click", L"BtnSearch", OnSearch)
UI_ON_NOTIFY(L"click", L"btnShowDetail", OnShowStandard)
UI_ON_NOTIFY(L"return", L"EditSearch", OnSearch)
UI_ON_NOTIFY(L"setfocus", L"EditSearch", OnSearchFocus)
UI_ON_NOTIFY(L"killfocus", L"EditSearch", OnSearchBlur)
UI_ON_NOTIFY(L"textchanged", L"EditSearch", OnSearchChanged)
UI_ON_MESSAGE(WM_UI_CHECK_TEMPLATES, OnTemplateDetails)
UI_END_EVENT_TABLE()

CTempleSelDlg::CTempleSelDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, false) {}

DirectUICore::CControlUI* CTempleSelDlg::CreateControl(LPCWSTR className) {
  if (!SameNameNoCase(className, L"TempleList")) return nullptr;
  // list_ stays null when the layout asks for no such class, which is why the other methods test
  // it before use.
  list_ = new CTempleRefList(&GetPaintManager());
  return list_;
}

void CTempleSelDlg::Init() {
  BuildTree();
  if (reportMode_) {
    if (DirectUICore::CControlUI* title = FindControl(L"lb_title")) title->SetText(LangText("STRING_REPORT_EVENT_TYPE"));
  }
}

int CTempleSelDlg::Pick(HWND owner, EventTempleItem* record, bool reportMode) {
  CTempleSelDlg dialog;
  dialog.SetReportMode(reportMode);
  dialog.SetResultRecord(record);
  std::vector<int> tops;
  if (HubletDevice* device = GetDevicePtr()) device->GetTopEventTempleIds(&tops);
  dialog.SetTopLevelTemplates(std::move(tops));
  // A window that cannot be created gives the same 2 as a cancelled dialog, so the caller needs no
  // separate case and its record is untouched.
  if (!dialog.Create(owner, L"", WS_POPUP, 0)) return 2;
  dialog.CenterWindow();
  return static_cast<int>(dialog.ShowModal());
}

std::vector<EventTempleItem> CTempleSelDlg::TopEntries() const {
  std::vector<EventTempleItem> tops;
  HubletDevice* device = GetDevicePtr();
  if (!device) return tops;
  std::vector<EventTempleItem> levelZero;
  device->GetEventTempleItems(0, 0, &levelZero);
  for (const EventTempleItem& item : levelZero) {
    if (item.nParentId == 0) tops.push_back(item);
  }
  for (int id : topTemplateIds_) {
    EventTempleItem item;
    // The entry is zeroed so that a lookup that fills nothing leaves nId at 0, and the id is then
    // skipped. A top-level entry is asked for with the same number as template id and as its own
    // id.
    std::memset(&item, 0, sizeof(item));
    device->GetEventTempleItem(id, id, &item);
    if (item.nId != 0) tops.push_back(item);
  }
  return tops;
}

void CTempleSelDlg::BuildTree() {
  if (!list_) return;
  if (list_->GetCount() > 0) list_->RemoveAll();
  // Both pointers refer to rows of the tree just removed and must not outlive it.
  chosen_ = nullptr;
  askedFolder_ = nullptr;
  const std::vector<EventTempleItem> tops = TopEntries();
  for (size_t i = 0; i < tops.size(); ++i) {
    ListItemInfo row;
    row.group = true;
    row.id = tops[i].nId;
    row.value = tops[i].nTemplateId;
    // strnlen bounds the read to the field, so a title that fills it without a terminating zero is
    // still read correctly.
    row.name = vexbase::Utf8ToWide(std::string(tops[i].achTitle, strnlen(tops[i].achTitle, sizeof(tops[i].achTitle))));
    Node* node = reportMode_ ? list_->AddTempleNode(nullptr, row) : list_->AddGroupNode(nullptr, row);
    if (node) AddChildren(node, tops[i], 1);
    // Spacers stand between groups only: three top entries get two of them.
    if (i + 1 < tops.size()) list_->AddSpacerNode();
  }
}

void CTempleSelDlg::AddChildren(Node* parentNode, const EventTempleItem& entry, int depth) {
  for (const EventTempleItem& child : ChildrenOf(entry)) {
    // In report mode the grandchildren are not looked up, so each child becomes a tick row and the
    // tree ends at two levels. Otherwise a child with children becomes a folder and one without
    // them a tick row.
    const std::vector<EventTempleItem> grandChildren = reportMode_ ? std::vector<EventTempleItem>{} : ChildrenOf(child);
    ListItemInfo row;
    row.tickRow = grandChildren.empty();
    row.ticked = row.tickRow && result_ && SameEntry(child, *result_);
    row.id = child.nId;
    row.value = child.nTemplateId;
    row.name = vexbase::Utf8ToWide(std::string(child.achTitle, strnlen(child.achTitle, sizeof(child.achTitle))));
    Node* node = reportMode_ ? list_->AddTempleNode(parentNode, row) : list_->AddGroupNode(parentNode, row);
    if (!node) continue;
    // The box that starts ticked is remembered at once, so that Choose can untick it when the user
    // picks another.
    if (row.ticked) chosen_ = TickOf(node);
    if (reportMode_) {
      if (DirectUICore::CControlUI* icon = RowPart(node, L"TempIcon")) {
        icon->SetVisible(false);
        if (auto* line = dynamic_cast<DirectUICore::CContainerUI*>(icon->GetParent())) {
          RECT inset = line->GetInset();
          // Replaces the deeper inset from AddRow, which is 64 for a tick row at level 1, as there
          // is no icon left to make room for.
          inset.left = 24;
          line->SetInset(inset);
        }
      }
    } else if (!grandChildren.empty()) {
      AddChildren(node, child, depth + 1);
    }
  }
}

bool CTempleSelDlg::Notify(DirectUICore::TNotifyUI& msg) {
  // Row clicks are tried here first; those OnRowClick does not take go on to the base class with
  // all other notifications.
  if (msg.type == L"itemclick" && OnRowClick(msg)) return true;
  return CAppWindow::Notify(msg);
}

bool CTempleSelDlg::OnRowClick(DirectUICore::TNotifyUI& msg) {
  if (!list_ || !msg.sender || !msg.sender->GetInterface(L"ListContainerElement")) return false;
  if (msg.sender->GetParent() == nullptr) return false;
  auto* node = reinterpret_cast<Node*>(static_cast<uintptr_t>(msg.sender->GetTag()));
  bool ours = false;
  // A tag can be read as a Node pointer only for rows of this list, so the parents are walked up
  // to list_ before the node is used.
  for (DirectUICore::CControlUI* up = msg.sender->GetParent(); up; up = up->GetParent()) ours = ours || up == list_;
  if (!ours || !node) return false;
  if (!node->data().hasChild) {
    DirectUICore::COptionUI* box = TickOf(node);
    if (!box) return true;
    // A click anywhere on a tick row acts like one on its box. The state is flipped first because
    // Choose expects the new one.
    box->Selected(!box->IsSelected(), false);
    Choose(box);
    return true;
  }
  const bool open = node->data().childVisible;
  // Report mode and folders deeper than level 2 open and close directly; the others may need their
  // template's details before they open.
  if (reportMode_ || node->data().level > 2) {
    list_->SetChildVisible(node, !open);
    return true;
  }
  if (open) {
    list_->SetChildVisible(node, false);
    return true;
  }
  // A folder's box is hidden but still holds its template id in decimal, which is read here;
  // without a box the id is 0.
  DirectUICore::COptionUI* box = TickOf(node);
  const int templateId = box ? static_cast<int>(std::wcstol(std::wstring(box->GetUserData()).c_str(), nullptr, 10)) : 0;
  if (TemplateItemCache::Get().Holds(templateId)) {
    list_->SetChildVisible(node, true);
  } else if (HubletQzSdk* player = GetQzSdkPtr()) {
    // The folder stays closed for now. It is remembered because a failed answer carries no
    // template id to find it by, and OnTemplateDetails or OpenWithoutStandards opens it later.
    askedFolder_ = node;
    player->GetExamTemplateDetails(templateId, 0, 0, static_cast<int>(VexHandleValue(GetHWND())));
  }
  return true;
}

// The box's state is already the new one: a tick makes it the chosen one
// (the previous one unticked), an untick leaves nothing chosen.
void CTempleSelDlg::Choose(DirectUICore::COptionUI* box) {
  if (box->IsSelected()) {
    // The comparison with box keeps a box that is already the chosen one from being unticked by
    // its own click.
    if (chosen_ && chosen_ != box) chosen_->Selected(false, false);
    chosen_ = box;
  } else if (chosen_ == box) {
    chosen_ = nullptr;
  }
}

void CTempleSelDlg::OnCheck(DirectUICore::TNotifyUI& msg) {
  if (auto* box = dynamic_cast<DirectUICore::COptionUI*>(msg.sender)) Choose(box);
}

// OK ends with 1 whether or not a box is ticked; without one the caller's
// record stays as it was.
void CTempleSelDlg::OnOk(DirectUICore::TNotifyUI&) {
  HubletDevice* device = GetDevicePtr();
  if (!chosen_ || !chosen_->IsSelected() || !device || !result_) {
    Close(1);
    return;
  }
  const int id = static_cast<int>(chosen_->GetTag());
  // Reads back what AddRow stored: the entry's own id from the tag and its template id from the
  // user data. Both are needed to name an entry.
  const int templateId = static_cast<int>(std::wcstol(std::wstring(chosen_->GetUserData()).c_str(), nullptr, 10));
  EventTempleItem entry;
  std::memset(&entry, 0, sizeof(entry));
  device->GetEventTempleItem(templateId, id, &entry);
  *result_ = entry;
  Close(1);
}

// The placeholder is put into the edit as ordinary text, so the search handlers compare against it
// and treat it as no input.
std::wstring CTempleSelDlg::Placeholder() const { return LangText("STRING_INPUT_KEY_UGP"); }

std::wstring CTempleSelDlg::SearchText() const {
  DirectUICore::CControlUI* search = FindControl(L"EditSearch");
  return search ? TrimmedTempleText(search->GetText()) : std::wstring();
}

// The list and the tip take turns: exactly one of the two is asked to be visible.
void CTempleSelDlg::ShowListOrTip(bool listShown) {
  if (list_) list_->SetVisible(listShown);
  if (DirectUICore::CControlUI* tip = FindControl(L"TipContainer")) tip->SetVisible(!listShown);
}

void CTempleSelDlg::OnSearch(DirectUICore::TNotifyUI&) {
  if (!list_ || list_->GetCount() == 0) return;
  const std::wstring text = SearchText();
  if (text.empty() || text == Placeholder()) {
    list_->ClearSearch();
    ShowListOrTip(true);
    return;
  }
  // Search returns false when no folder is shown, and the tip then replaces the list. Ticks are
  // not touched, so a chosen row that the filter hides remains chosen.
  ShowListOrTip(list_->Search(text));
}

void CTempleSelDlg::OnSearchChanged(DirectUICore::TNotifyUI&) {
  const std::wstring text = SearchText();
  // Typing alone does not filter; that waits for the button or the return key. Only emptying the
  // field acts at once and brings the whole list back.
  if (!list_ || !(text.empty() || text == Placeholder())) return;
  list_->ClearSearch();
  ShowListOrTip(true);
}

void CTempleSelDlg::OnSearchFocus(DirectUICore::TNotifyUI& msg) {
  // Only the placeholder is removed on focus; a keyword typed earlier stays for editing.
  if (SearchText() != Placeholder()) return;
  msg.sender->SetText(L"");
  if (auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(msg.sender)) edit->SetTextColor(kTypingColour);
}

void CTempleSelDlg::OnSearchBlur(DirectUICore::TNotifyUI& msg) {
  // The text is compared after trimming, so a field holding only blanks gets the placeholder back
  // as well.
  if (!SearchText().empty()) return;
  msg.sender->SetText(Placeholder());
  if (auto* edit = dynamic_cast<DirectUICore::CLabelUI*>(msg.sender)) edit->SetTextColor(kPlaceholderColour);
}

void CTempleSelDlg::OnShowStandard(DirectUICore::TNotifyUI& msg) {
  SdkExamItem item;
  const auto itemKey = static_cast<int>(msg.sender->GetTag());
  // Tag 0 is the item's id and tag 1 its template id, as AddRow sets them for rows made by
  // AddGroupNode. If the cache has no such item, nothing opens.
  const auto templateId = static_cast<int>(msg.sender->GetTagAt(1));
  if (TemplateItemCache::Get().Find(templateId, itemKey, &item)) DlgTempleItemDetail::Show(item, GetHWND());
}

LRESULT CTempleSelDlg::OnTemplateDetails(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* details = reinterpret_cast<const SdkExamTemplateDetail*>(lParam);
  // Missing details or a nonzero code count as failure; details that come without a result are
  // accepted.
  if (!details || (result && result->nCode != 0)) {
    OpenWithoutStandards();
    return 0;
  }
  const int templateId = details->stHead.nTemplateId;
  askedFolder_ = nullptr;
  TemplateItemCache& cache = TemplateItemCache::Get();
  // Stored before the list is touched, because the loop below reads the items back from the cache
  // by the id in each row's tag.
  cache.Store(templateId, details->vecItems);
  if (!list_) return 0;
  const auto found = list_->nodesById.find(templateId);
  if (found == list_->nodesById.end() || !cache.Holds(templateId)) return 0;
  Node* node = found->second;
  for (int i = 0; i < node->num_children(); ++i) {
    Node* child = node->child(i);
    // Only the rows two levels below the found node are adjusted. One whose item has a standard
    // gets the button and a name 420 wide; the others lose the button and get 500.
    for (int j = 0; j < child->num_children(); ++j) {
      Node* row = child->child(j);
      DirectUICore::COptionUI* box = TickOf(row);
      const SdkExamItem* item = box ? cache.Item(templateId, static_cast<int>(box->GetTag())) : nullptr;
      const bool standard = item && HasItemStandard(*item);
      if (DirectUICore::CControlUI* button = RowPart(row, L"btnShowDetail")) button->SetVisible(standard);
      if (DirectUICore::CControlUI* name = RowPart(row, L"TempName")) {
        const int width = standard ? kNameWidthWithStandard : kNameWidth;
        name->SetMinWidth(width);
        name->SetMaxWidth(width);
      }
    }
  }
  // Opening comes last, so the rows appear with their buttons and widths already settled. If the
  // folder is open by now, the call changes nothing.
  list_->SetChildVisible(node, true);
  return 0;
}

// The folder's rows come from the event templates; its details only add
// the items' standards. When they cannot be had the folder opens all the
// same, its standards not shown and not kept, so the next opening asks
// for them again.
void CTempleSelDlg::OpenWithoutStandards() {
  // The pointer is taken and cleared before opening, so a second failure without a new request
  // finds no folder to open.
  Node* folder = askedFolder_;
  askedFolder_ = nullptr;
  if (list_ && folder) list_->SetChildVisible(folder, true);
}

}  // namespace inspection
