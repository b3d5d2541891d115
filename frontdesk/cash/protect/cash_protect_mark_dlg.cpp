/*
 * Collects one verdict per exception kind and expands it to one verdict per flagged trade for the
 * request. Init makes a hidden row for each kind the hub lists, up to 16, then shows the rows that
 * flagged trades fall into and sizes the window. A row's position indexes kindCodes_, rows_,
 * texts_, both option arrays and verdicts_ alike, while clicks carry the kind code and are mapped
 * back by PositionOf. The entry has to be set before Init runs, since the rows and the request
 * text are both derived from it.
 */
#include "cash/protect/cash_protect_mark_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cwchar>

#include "cash/protect/cash_protect_rules.h"
#include "ui/lang_text.h"

namespace {

constexpr DWORD kMarkOrange = 0xFFFF860D;
constexpr DWORD kMarkWhite = 0xFFFFFFFF;
constexpr DWORD kMarkGrey = 0xFFCCCCCC;
constexpr int kMarkLineHeight = 24;
constexpr int kMarkCaptionHeight = 75;

// Needed because ShowModal keeps handling messages, so a second request to open can arrive while
// the first dialog is still up.
bool g_markDialogOpen = false;

std::string MarkFieldText(const char* field, size_t capacity) { return vexbase::FieldText(field, capacity); }

DirectUICore::COptionUI* MakeMarkOption(const wchar_t* name, const char* textKey, int kind) {
  auto* option = new DirectUICore::COptionUI();
  option->SetName(name);
  option->ApplyAttributeList(
      L"width=\"60\" height=\"24\" font=\"2\" textcolor=\"#FFFF860D\" bordercolor=\"#FFFF860D\" "
      L"bordersize=\"1\" bkcolor=\"#FFFFFFFF\"");
  option->SetText(LangText(textKey));
  // The tag is the kind code, not the row position; the click handlers pass it to SetVerdict,
  // which looks the position up.
  option->SetTag(static_cast<uint64_t>(kind));
  return option;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CDlgCashProtectMark, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnTitleClose", OnClose)
UI_ON_NOTIFY(L"click", L"btnCancel", OnClose)
UI_ON_NOTIFY(L"click", L"btnOk", OnOk)
// The verdict options are built per row, so they are told apart by name.
UI_ON_NOTIFY_TYPE(L"click", OnRowClick)
UI_END_EVENT_TABLE()

CDlgCashProtectMark::CDlgCashProtectMark() : CAppWindow(kLayout, 255, false) {}

// Index 0 is the head trade and index i reads stSubTrades[i - 1], so a count of 3 means the head
// and sub-trades 0 and 1. The upper bound keeps i - 1 inside the array; the lower one makes sure
// the head is looked at.
std::vector<CDlgCashProtectMark::FlaggedTrade> CDlgCashProtectMark::FlaggedTrades() const {
  std::vector<FlaggedTrade> trades;
  const int count = std::max(1, std::min(cash_protect::ClampedTradeCount(entry_.nSubTradeCount), 1 + kCashSubTrades));
  for (int i = 0; i < count; ++i) {
    FlaggedTrade trade;
    int unusual = 0;
    if (i == 0) {
      trade.id = MarkFieldText(entry_.stHead.achTradeId, sizeof(entry_.stHead.achTradeId));
      trade.kind = entry_.stHead.nType;
      unusual = entry_.stHead.bUnusual;
      trade.title = MarkFieldText(entry_.achTitle, sizeof(entry_.achTitle));
    } else {
      const SdkCashSubTradeItem& sub = entry_.stSubTrades[i - 1];
      trade.id = MarkFieldText(sub.achId, sizeof(sub.achId));
      trade.kind = sub.nType;
      unusual = sub.bUnusual;
      trade.title = MarkFieldText(sub.achTitle, sizeof(sub.achTitle));
    }
    // Trades dropped here get neither a row nor a place in the request, as both are built from
    // this list.
    if (unusual != 1 || trade.kind < 1 || trade.kind > kRows) continue;
    trades.push_back(std::move(trade));
  }
  return trades;
}

// A kind that is not listed answers 0 and so shares the first row. Row 0 exists only when
// kindCodes_ is not empty, which callers check first.
int CDlgCashProtectMark::PositionOf(int kind) const {
  const size_t limit = std::min<size_t>(kindCodes_.size(), kRows);
  for (size_t p = 0; p < limit; ++p) {
    if (kindCodes_[p] == kind) return static_cast<int>(p);
  }
  return 0;
}

void CDlgCashProtectMark::Init() {
  okButton_ = FindControl(L"btnOk");
  auto* list = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtExceptMark"));
  std::vector<SdkCashAbnormalItem> kinds;
  if (HubletMain* main = GetMainPtr()) main->GetAbnormalList(&kinds);
  // The cap keeps every later position inside the arrays of kRows elements.
  for (size_t k = 0; k < kinds.size() && k < kRows; ++k) kindCodes_.push_back(kinds[k].nAbnormalType);
  for (size_t p = 0; list && p < kindCodes_.size(); ++p) {
    auto* row = new DirectUICore::CHorizontalLayoutUI();
    row->SetChildPadding(20);
    row->SetVisible(false);
    auto* text = new DirectUICore::CVerticalLayoutUI();
    row->Add(text);
    normals_[p] = MakeMarkOption(L"btnExceptMark", "STRING_MARK_NORMAL", kindCodes_[p]);
    confirms_[p] = MakeMarkOption(L"btnExceptSure", "STRING_SURE_EXCEPT", kindCodes_[p]);
    row->Add(normals_[p]);
    row->Add(confirms_[p]);
    list->Add(row);
    rows_[p] = row;
    texts_[p] = text;
  }
  int extraLines = 0;
  if (!kindCodes_.empty()) {
    for (const FlaggedTrade& trade : FlaggedTrades()) {
      const int p = PositionOf(trade.kind);
      rows_[p]->SetVisible(true);
      // Moves the row from -1 (no row) to 0 (undecided), which holds OK back until it is answered.
      // Several trades of one kind meet in the same row.
      verdicts_[p] = 0;
      for (const std::string& piece : cash_protect::TitleLines(trade.title)) {
        auto* line = new DirectUICore::CLabelUI();
        line->ApplyAttributeList(L"height=\"24\" textcolor=\"#FF666666\" align=\"left\"");
        line->SetText(vexbase::Utf8ToWide(piece));
        if (texts_[p]->GetCount() > 0) {
          line->SetTextPadding(RECT{70, 0, 0, 0});
          ++extraLines;
        }
        texts_[p]->Add(line);
      }
      // Set again after each trade, as a later trade of the same kind adds lines: three lines give
      // 72.
      rows_[p]->SetFixedHeight(kMarkLineHeight * texts_[p]->GetCount());
    }
  }
  UpdateOkButton();
  // With 2 unusual sub-trades and 1 extra line this is 88 + 24 + 140 = 252.
  clientHeight_ = 44 * std::max(0, entry_.nUnusualSubTradeCount) + kMarkLineHeight * extraLines + 140;
  ResizeClient(kWidth, clientHeight_);
}

int CDlgCashProtectMark::LineCount(int position) const {
  return position >= 0 && position < kRows && texts_[position] ? texts_[position]->GetCount() : 0;
}

void CDlgCashProtectMark::PaintOption(DirectUICore::COptionUI* option, bool selected) {
  if (!option) return;
  option->Selected(selected, false);
  option->SetBkColor(selected ? kMarkOrange : kMarkWhite);
  option->SetTextColor(selected ? kMarkWhite : kMarkOrange);
  option->Invalidate();
}

// The opposite option is cleared before the chosen one is painted, so a row shows one answer. A
// verdict can be switched but not taken back to undecided.
void CDlgCashProtectMark::SetVerdict(int kind, int verdict) {
  if (kind < 1 || kind > kRows || kindCodes_.empty()) return;
  const int p = PositionOf(kind);
  PaintOption(verdict == 2 ? confirms_[p] : normals_[p], false);
  PaintOption(verdict == 2 ? normals_[p] : confirms_[p], true);
  verdicts_[p] = verdict;
  UpdateOkButton();
}

// Only 0 blocks OK; the -1 of unused rows does not. With no flagged trade at all, OK is enabled
// from the start.
void CDlgCashProtectMark::UpdateOkButton() {
  if (!okButton_) return;
  const bool decided = std::none_of(std::begin(verdicts_), std::end(verdicts_), [](int v) { return v == 0; });
  okButton_->SetEnabled(decided);
  okButton_->SetBkColor(decided ? kMarkOrange : kMarkGrey);
}

void CDlgCashProtectMark::OnRowClick(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  if (name == L"btnExceptMark") OnMarkNormal(msg);
  if (name == L"btnExceptSure") OnConfirm(msg);
}

void CDlgCashProtectMark::OnMarkNormal(DirectUICore::TNotifyUI& msg) {
  SetVerdict(static_cast<int>(msg.sender->GetTag()), 2);
}

void CDlgCashProtectMark::OnConfirm(DirectUICore::TNotifyUI& msg) {
  SetVerdict(static_cast<int>(msg.sender->GetTag()), 1);
}

// Trades of the same kind get the same verdict, read from their shared row; a row still undecided
// contributes 0.
std::string CDlgCashProtectMark::VerdictText() const {
  std::vector<std::pair<std::string, int>> verdicts;
  if (!kindCodes_.empty()) {
    for (const FlaggedTrade& trade : FlaggedTrades()) verdicts.emplace_back(trade.id, verdicts_[PositionOf(trade.kind)]);
  }
  return cash_protect::VerdictText(verdicts);
}

void CDlgCashProtectMark::OnOk(DirectUICore::TNotifyUI&) {
  const std::string text = VerdictText();
  if (HubletMain* main = GetMainPtr()) main->MarkTradeCorrectAll(text.c_str());
  // OnClose also ends with 1, so the result alone does not tell whether a request was made.
  Close(1);
}

// Answering HTCAPTION lets Windows drag the window by the top 75 pixels. Buttons, options and text
// controls there stay HTCLIENT, otherwise they would get no ordinary clicks.
LRESULT CDlgCashProtectMark::HitTest(LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(GetHWND(), &pt);
  RECT client{};
  GetClientRect(GetHWND(), &client);
  if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.top + kMarkCaptionHeight)
    return HTCLIENT;
  DirectUICore::CControlUI* control = GetPaintManager().FindControl(pt);
  if (control) {
    const std::wstring kind = control->GetClass();
    if (kind == L"ButtonUI" || kind == L"OptionUI" || kind == L"TextUI") return HTCLIENT;
  }
  return HTCAPTION;
}

LRESULT CDlgCashProtectMark::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCHITTEST) return HitTest(lParam);
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

int ShowCashProtectMarkDlg(const SdkCashExceptItem& entry, HWND owner) {
  if (g_markDialogOpen) return 0;
  g_markDialogOpen = true;
  CDlgCashProtectMark dialog;
  dialog.SetEntry(entry);
  int result = 0;
  if (dialog.Create(owner, L"", WS_POPUP, 0)) {
    dialog.CenterWindow();
    result = static_cast<int>(dialog.ShowModal());
  }
  // Reached after a failed Create too, so a failure does not block the next opening.
  g_markDialogOpen = false;
  return result;
}
