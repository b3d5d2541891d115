#pragma once
// The stores behind one of the cash-overlay page's store counts: their
// names 20 to a page, with a name search (a case-sensitive part of the
// name) and paging. Paging uses the filter of the last search, so a text
// typed but not searched does not filter. Shows only; returns nothing.
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DirectUICore {
class CListUI;
}

class CDlgCashStore : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(CDlgCashStore)

 public:
  static constexpr int kPageSize = 20;
  CDlgCashStore();

  void SetStores(int listNumber, std::vector<int32_t> ids);
  // The stores the last search keeps, in the handed order.
  std::vector<int32_t> GetShownStores() const;
  void ShowPage(const std::vector<int32_t>& stores, int page);
  static int PagesOf(size_t stores) { return static_cast<int>((stores + kPageSize - 1) / kPageSize); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashStore"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  virtual void OnSearch(DirectUICore::TNotifyUI& msg);
  virtual void OnSearchFocus(DirectUICore::TNotifyUI& msg);
  virtual void OnSearchBlur(DirectUICore::TNotifyUI& msg);
  virtual void OnPage(DirectUICore::TNotifyUI& msg);

 private:
  std::wstring SearchText() const;
  int PageNumber() const;
  void SetPageTexts(int pages, int page);
  void UpdatePageButtons(int pages, int page);

  bool searching_ = false;
  std::vector<int32_t> stores_;
  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  DirectUICore::CListUI* list_ = nullptr;
};
