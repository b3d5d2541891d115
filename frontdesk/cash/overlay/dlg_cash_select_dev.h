#pragma once
// The cameras bound to the till of one order (each camera and channel once,
// in the order the bindings come), one row each with store and camera
// name. For the cash-overlay page "look video" closes the dialog and posts
// the choice to the main window (5190) as store (wParam) and camera device
// id and channel (lParam: the device id in the high 32 bits, the channel in
// the low). For a loss-prevention case the choice goes to the owner (5191)
// as the camera (wParam, packed so) and the caller's download code (lParam;
// 0 plays, "download overlay video" answers the code + 1); the receiver
// knows the case's store. Receivers look the camera up again, so a
// device-list reload between the post and its handling leaves nothing
// dangling. One at a time.
#include <apigate/cash_records.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <cstdint>
#include <string>

namespace DirectUICore {
class CContainerUI;
}

// The order the choice is made for.
struct CashSelectOrder {
  std::string tradeId;
  int32_t storeId = 0;
  std::string storeName;
  std::string tradeNo;
  std::string tradeTime;
  int32_t posDeviceId = 0;
};

class CDlgCashSelectDev : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(CDlgCashSelectDev)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Overlay/Dlg_Cash_Select_Dev.xml";
  static constexpr const wchar_t* kPlayRowLayout = L"Cash_Overlay/WIDGET_CASH_DEV_ITEM.xml";
  static constexpr const wchar_t* kDownloadRowLayout = L"Cash_Protect/WIDGET_CASH_DOWNLOAD_ITEM.xml";
  static constexpr int32_t kGb28181DeviceType = 28181;
  // For the cash-overlay page (answer to the main window), or for a case
  // (answer to `owner` with `downloadCode`).
  explicit CDlgCashSelectDev(CashSelectOrder order);
  CDlgCashSelectDev(CashSelectOrder order, HWND owner, int32_t downloadCode);
  // The main window's message of the choice.
  static LPARAM CameraParam(int32_t deviceId, int32_t channelId) {
    return static_cast<LPARAM>((uint64_t(uint32_t(deviceId)) << 32) | uint32_t(channelId));
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgCashSelectDev"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  virtual void OnLookVideo(DirectUICore::TNotifyUI& msg);
  virtual void OnDownloadVideo(DirectUICore::TNotifyUI& msg);
  virtual void OnDownloadOverlayVideo(DirectUICore::TNotifyUI& msg);

 private:
  void AddDeviceRow(int32_t deviceId, int32_t channelId);
  void AnswerOwner(const DirectUICore::CControlUI* button, int32_t code);

  DirectUICore::CDialogBuilder rowBuilder_;
  bool rowLayoutRead_ = false;
  DirectUICore::CContainerUI* devices_ = nullptr;
  CashSelectOrder order_;
  bool answerToMain_ = true;
  HWND owner_ = nullptr;
  int32_t downloadCode_ = 0;
};

// For the cash-overlay page: the camera choice of `trade` over `owner`;
// returns at once while another choice is open.
void OpenCashSelectDevDlg(HWND owner, const TradeInfo& trade);
// For the loss-prevention callers: the camera choice of the case's trade
// (its head) over `owner`, answered to `owner`; `downloadCode` 0 plays,
// another value downloads. Returns at once while another choice is open.
void OpenCashSelectDevDlgForCase(HWND owner, const SdkCashUnusualInfo& head, int32_t downloadCode);
