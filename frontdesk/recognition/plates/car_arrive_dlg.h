#pragma once
// Every recorded arrival of one plate at one store, 20 a page, from plate
// list 1 of the business layer (so the plate page's list 0 is never
// disturbed). One window for the process, created on the first arrival
// request, shown by each answer, hidden (never destroyed) when closed. GUI
// thread only.
#include <apigate/car_license_api.h>
#include <vexor/directui/app_window.h>

#include <memory>

namespace DirectUICore {
class CDialogBuilder;
}

class CCarArriveDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Car_License/DLG_CAR_ARRIVE.xml";
  static constexpr const wchar_t* kRowLayout = L"Car_License/WIDGET_CARARRIVE_ITEM.xml";

  // The window, created hidden as a child of `parent` on first use.
  static CCarArriveDlg* ShowCarArrive(HWND parent);
  static CCarArriveDlg* GetInstance();
  static void Destroy();
  // The arrivals of `record`'s plate at its store: the query of list 1,
  // page 1, sent at once.
  void RequestArrivals(const SdkCheliuRecordInfo& record);
  const SdkCheliuListParam& Query() const { return query_; }
  int TotalPages() const { return totalPages_; }

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  CCarArriveDlg();
  ~CCarArriveDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CCarArriveDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI&) override { ShowWindow(false, false); }
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnHide(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnPageCommand(DirectUICore::TNotifyUI& msg);
  void OnBtnCarVideo(DirectUICore::TNotifyUI& msg);
  LRESULT OnCarList(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CCarArriveDlg)

 private:
  void RequestPage();
  void EnablePaging(bool on);
  void ShowArriveList();
  void UpdatePager(int total, int page);

  SdkCheliuListParam query_{};
  int totalPages_ = 0;
  std::unique_ptr<DirectUICore::CDialogBuilder> rows_;
  bool rowsParsed_ = false;
};
