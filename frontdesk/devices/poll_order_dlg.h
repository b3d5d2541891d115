#pragma once
// Puts the tour groups into a new order: the user drags their rows up and
// down its own list (drag format 1283, the row position as payload) and
// the order goes to the service; only its confirmation reorders the
// business layer's list and tells the main window. GUI thread.
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DirectUICore {
class CContainerUI;
}  // namespace DirectUICore

class CPollOrderDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kEdgeScroll = 20;

  explicit CPollOrderDlg(const DirectUICore::UIString& layout = L"POLL_ORDER_DLG.xml");

  // "12_1,15_2,9_3" for the ids 12, 15 and 9 shown in that order.
  std::string OrderText() const;
  const std::vector<int32_t>& GroupIds() const { return groupIds_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CPollOrderDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CPollOrderDlg)

 private:
  // The row at `from` goes to `to`, those between one place towards `from`
  // (a row dropped on another).
  void MoveGroup(int from, int to);
  DirectUICore::CControlUI* RowAt(POINT screen) const;
  void FillRows();
  void RefreshRows();
  void OnDragOver(POINT screen, DWORD* effect);
  void OnDrop();
  void OnOrdered(int error);

  DirectUICore::CContainerUI* list_ = nullptr;
  std::vector<int32_t> groupIds_;
  std::vector<int32_t> sourcePositions_;
  bool dragging_ = false;
  int32_t dragRow_ = -1;
  UINT dragFormat_ = 0;
};
