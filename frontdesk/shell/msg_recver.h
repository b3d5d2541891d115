#pragma once
// The hidden relay window: hublet sends every notification (2671-2991) to
// it (key 0 of SetNotifyWnd), and it re-sends each as the client's UI
// message to the window concerned, or acts itself (relay_routes.def lists
// every id). Records a notification points to live only while it is being
// sent; the relay keeps none of them.
//
// A route that the table marks as posted is delivered later, in queue
// order: the relay posts itself a delivery that carries its own copies of
// the parameters, and sends the UI message when the queue reaches it, so a
// receiver never reads a record that has gone. A delivery is freed once,
// after it ran or when it could not be queued.
#include <vexor/directui/app_window.h>

#include <cstddef>
#include <list>
#include <memory>

class CMsgRecver : public DirectUICore::CAppWindow {
 public:
  // The relay's own delivery message (outside the client's UI id space).
  static constexpr UINT kDeliverMessage = WM_APP + 0x40;

  // The process's relay object, created on first use.
  static CMsgRecver* GetInstance();
  // Creates the hidden window and registers it with hublet under key 0.
  static HWND CreateAndRegister();

  // Sends ui (wParam, lParam) to `target` later, in queue order; records
  // `wBytes`/`lBytes` long at non-zero wParam/lParam are copied and the
  // copies are passed instead. True when the delivery was queued.
  bool PostLater(HWND target, UINT ui, WPARAM wParam, LPARAM lParam, size_t wBytes = 0, size_t lBytes = 0);
  size_t PendingDeliveries() const { return pending_.size(); }

  CMsgRecver();
  ~CMsgRecver() override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMsgRecver"; }

  LRESULT OnDeliver(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // WM_UI_RELAY_DELIVER_LATER: another area's PostLater (base/relay_delivery.h).
  LRESULT OnDeliverLater(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTableRoute(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNotice(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnIgnore(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  // Routes that choose their target or change the parameters.
  LRESULT OnGroupListReady(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnToDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHumanAlarmDealt(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnValueWindowRecord(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCashViewList(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCashSku(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnByLParam(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceUserAnswer(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnProjectAngle(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBusConfigDetail(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnControlUserStatus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUploadYunFile(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDevicePermission(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamPeople(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamTemplateAll(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamQueryResult(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamTemplateDetails(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBusAccount(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEventTemplates(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnToWParamWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFirstFieldToMain(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMyListEdited(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPollGroupEdited(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAlarmNightDataFin(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnQueryDeviceFunction(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUserConfig(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSetUserConfig(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTradeListFailed(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTradeListFin(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBatchSignedUrl(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRecordQueryFailed(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  // Login, password, kick-out and upgrade-check notifications.
  LRESULT OnLoginSuccess(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLoginFailed(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnModifyPwd(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLoginKicked(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCheckUpgrade(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  UI_DECLARE_EVENT_TABLE(CMsgRecver)

 private:
  struct Delivery;
  std::list<std::unique_ptr<Delivery>> pending_;
};

// One route of the table as the tests read it.
struct RelayRoute {
  unsigned id;
  unsigned ui;     // 0 for the relay's own handlers
  char kind;       // 'S' send, 'P' post, 'O' own handler, 'L' play-window or in-place notice, 'I' ignored
  HWND* (*target)();  // the AppContext field of 'S' and 'P' routes
};
const RelayRoute* RelayRoutes(size_t* count);
