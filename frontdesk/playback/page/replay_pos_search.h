#pragma once
// The point-of-sale search region of the playback page's side panel (for
// users with the cash-overlay right): the order-number search, yesterday's
// overlay statistics, the choice among the cameras bound to the tills of
// the trades found, and playing a trade from its lead time in the selected
// cell. Its clicks and notices come through the page's dispatch to its
// event table.
#include <vexor/directui/notify_impl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "playback/page/replay_page_host.h"

namespace DirectUICore {
class CDialogBuilder;
class CEditUI;
}  // namespace DirectUICore

class CReplayPosSearch : public DirectUICore::CNotifyUIImpl {
  UI_DECLARE_EVENT_TABLE(CReplayPosSearch)

 public:
  // The region and the layout of one camera of its camera choice.
  static constexpr const wchar_t* kPosRegionLayout = L"Cash_Overlay/Cash_Replay_Region.xml";
  static constexpr const wchar_t* kPosDeviceItemLayout = L"Cash_Overlay/WIDGET_CASH_DEV_ITEM_V.xml";

  explicit CReplayPosSearch(ReplayPageHost& page) : page_(page) {}

  // Adds the region to the side panel for users with the right.
  void InitPosRegion();
  // The order number a search sends: UTF-8, cut to 49 bytes on a character
  // boundary.
  static std::string PosOrderNumber(const std::wstring& text);
  bool SearchOrder();
  // The cameras the found trades' tills are bound to: 0 none (told), 1 the
  // one found plays, more: the choice is to be shown.
  int FindTradeVideo();
  void FillTradeDeviceList();
  void PlayTrade(int storeId, int deviceId, int channelId, int64_t tradeTime, const TradeInfo& trade);

 private:
  void ShowYesterdayBlock();
  void OnPosSearchButton(DirectUICore::TNotifyUI& msg);
  void OnPosSearchFocus(DirectUICore::TNotifyUI& msg);
  void OnPosSearchBlur(DirectUICore::TNotifyUI& msg);
  void OnCashMore(DirectUICore::TNotifyUI& msg);
  void OnCashSelectClose(DirectUICore::TNotifyUI& msg);
  void OnCashVideoButton(DirectUICore::TNotifyUI& msg);
  LRESULT OnPosQueryFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPosData(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCashStatistics(WPARAM wParam, LPARAM lParam, bool& handled);

  ReplayPageHost& page_;
  DirectUICore::CEditUI* pEditPosSearch = nullptr;
  DirectUICore::CControlUI* pBtnPosSearch = nullptr;
  DirectUICore::CControlUI* pLbYesterdayCashNum = nullptr;
  DirectUICore::CControlUI* pLbYesterdayCashStore = nullptr;
  DirectUICore::CContainerUI* pVtYesterCash = nullptr;
  DirectUICore::CContainerUI* pVtCashDevSelect = nullptr;
  DirectUICore::CContainerUI* pVtCashDevList = nullptr;
  std::shared_ptr<DirectUICore::CDialogBuilder> tradeItemBuilder_;
  bool tradeItemBuilt_ = false;
};
