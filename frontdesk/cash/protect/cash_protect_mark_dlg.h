#pragma once
// The mark dialog of an unusual-cashier entry: one row per exception kind
// the entry's flagged trades carry, each with "mark normal" and "sure
// except"; once every row has a verdict, OK sends "<trade id>_<verdict>" of
// every flagged trade (1 confirmed, 2 normal) joined by "," in one request.
// Nothing is sent on cancel or close. Dragged by its caption band.
#include <apigate/cash_records.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

namespace DirectUICore {
class CContainerUI;
class COptionUI;
}  // namespace DirectUICore

class CDlgCashProtectMark : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/Dlg_CashProtect_Mark.xml";
  static constexpr int kRows = 16;
  static constexpr int kWidth = 540;

  CDlgCashProtectMark();
  void SetEntry(const SdkCashExceptItem& entry) { entry_ = entry; }
  // -1 no row, 0 undecided, 1 confirmed exception, 2 normal.
  int Verdict(int position) const { return position >= 0 && position < kRows ? verdicts_[position] : -1; }
  int LineCount(int position) const;
  int ClientHeight() const { return clientHeight_; }
  // The request text of the verdicts given so far.
  std::string VerdictText() const;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashProtectMark"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnClose(DirectUICore::TNotifyUI&) { Close(1); }
  void OnOk(DirectUICore::TNotifyUI&);
  void OnRowClick(DirectUICore::TNotifyUI& msg);
  void OnMarkNormal(DirectUICore::TNotifyUI& msg);
  void OnConfirm(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CDlgCashProtectMark)

 private:
  struct FlaggedTrade {
    std::string id;
    int kind = 0;
    std::string title;
  };
  std::vector<FlaggedTrade> FlaggedTrades() const;
  int PositionOf(int kind) const;
  void SetVerdict(int kind, int verdict);
  void PaintOption(DirectUICore::COptionUI* option, bool selected);
  void UpdateOkButton();
  LRESULT HitTest(LPARAM lParam);

  SdkCashExceptItem entry_{};
  std::vector<int> kindCodes_;
  DirectUICore::CContainerUI* rows_[kRows] = {};
  DirectUICore::CContainerUI* texts_[kRows] = {};
  DirectUICore::COptionUI* normals_[kRows] = {};
  DirectUICore::COptionUI* confirms_[kRows] = {};
  int verdicts_[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  DirectUICore::CControlUI* okButton_ = nullptr;
  int clientHeight_ = 0;
};

// Opens the mark dialog of the entry modally over `owner`; does nothing
// while one is open. Returns the dialog's result, 0 when none was opened.
int ShowCashProtectMarkDlg(const SdkCashExceptItem& entry, HWND owner);
