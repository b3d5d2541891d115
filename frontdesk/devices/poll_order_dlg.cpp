/*
 * Lets the user drag tour groups into a new order and sends that order to the service. The rows
 * themselves stay put: a drop permutes groupIds_ and sourcePositions_ together, and the row texts
 * are then rewritten to match. A row's tag is thus its fixed position, used both as drag payload
 * and as drop target. Saving locks the list until the answer message arrives; on success the
 * device module's groups are reordered the same way and the main window is notified.
 */
#include "devices/poll_order_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include "devices/tour_dialog_slot.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"

namespace {

constexpr const wchar_t* kOrderRowAttributes =
    L"height=\"30\" bkcolor=\"#FFEEEEEE\" textcolor=\"#FF333333\" textpadding=\"25,0,0,0\" align=\"left\" "
    L"endellipsis=\"true\"";

// Erasing comes before inserting, so `to` is the element's final index: moving 0 to 2 in A,B,C,D
// gives B,C,A,D, and moving 3 to 1 gives A,D,B,C.
template <class T>
void OrderMoveElement(std::vector<T>& items, size_t from, size_t to) {
  T moved = items[from];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), moved);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPollOrderDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSave)
UI_END_EVENT_TABLE()

CPollOrderDlg::CPollOrderDlg(const DirectUICore::UIString& layout) : CAppWindow(layout, 255, true) {}

void CPollOrderDlg::Init() {
  RegisterTourDialog(TourDialogSlot::kOrdering, GetHWND());
  list_ = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"vtPollAll"));
  DirectUICore::RegisterDropTarget(GetHWND(), {DirectUICore::DRAG_FORMAT_POLL_ITEM});
  FillRows();
}

void CPollOrderDlg::FillRows() {
  const std::vector<PollGroupInfo>& groups = HubletPollGroups();
  if (!list_) return;
  for (size_t i = 0; i < groups.size(); ++i) {
    auto* row = new DirectUICore::CLabelUI();
    row->ApplyAttributeList(kOrderRowAttributes);
    const std::wstring name = HubletPollGroupName(groups[i]);
    row->SetText(name);
    row->SetToolTip(name);
    row->SetTag(i);
    list_->Add(row);
    // Both vectors start in list order with one entry per row, so an index means the same row in
    // each.
    groupIds_.push_back(groups[i].group_id);
    sourcePositions_.push_back(static_cast<int32_t>(i));
  }
}

void CPollOrderDlg::RefreshRows() {
  const std::vector<PollGroupInfo>& groups = HubletPollGroups();
  if (!list_) return;
  // The names come from the current group list, which may have shrunk since the rows were filled,
  // so a position outside it leaves its row unchanged.
  for (int k = 0; k < list_->GetCount() && static_cast<size_t>(k) < sourcePositions_.size(); ++k) {
    const int32_t at = sourcePositions_[static_cast<size_t>(k)];
    if (at < 0 || static_cast<size_t>(at) >= groups.size()) continue;
    const std::wstring name = HubletPollGroupName(groups[static_cast<size_t>(at)]);
    DirectUICore::CControlUI* row = list_->GetItemAt(k);
    row->SetText(name);
    row->SetToolTip(name);
  }
}

// Rejects positions outside the group list. Both vectors get the same move: from 0 to 2,
// sourcePositions_ 0,1,2 becomes 1,2,0.
void CPollOrderDlg::MoveGroup(int from, int to) {
  const int count = static_cast<int>(groupIds_.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  OrderMoveElement(groupIds_, static_cast<size_t>(from), static_cast<size_t>(to));
  if (static_cast<size_t>(from) < sourcePositions_.size() && static_cast<size_t>(to) < sourcePositions_.size()) {
    OrderMoveElement(sourcePositions_, static_cast<size_t>(from), static_cast<size_t>(to));
  }
  RefreshRows();
}

// Joins pairs of group id and 1-based position: ids 7 and 3 in that order give "7_1,3_2".
std::string CPollOrderDlg::OrderText() const {
  std::string text;
  for (size_t p = 0; p < groupIds_.size(); ++p) {
    if (p > 0) text += ",";
    text += std::to_string(groupIds_[p]) + "_" + std::to_string(p + 1);
  }
  return text;
}

DirectUICore::CControlUI* CPollOrderDlg::RowAt(POINT screen) const {
  if (!list_) return nullptr;
  POINT client = screen;
  ::ScreenToClient(GetHWND(), &client);
  // Climbs from the control under the point to a label that sits directly in the list. Reaching
  // the list itself means that the point is on no row.
  for (DirectUICore::CControlUI* hit = pm_.FindControl(client); hit; hit = hit->GetParent()) {
    if (hit->GetParent() == list_ && dynamic_cast<DirectUICore::CLabelUI*>(hit)) return hit;
    if (hit == list_) return nullptr;
  }
  return nullptr;
}

void CPollOrderDlg::OnDragOver(POINT screen, DWORD* effect) {
  if (!effect) return;
  *effect = dragFormat_ == DirectUICore::DRAG_FORMAT_POLL_ITEM && RowAt(screen) ? 1 : 0;
  if (!list_) return;
  // Near an edge the list scrolls, so rows out of sight can be reached.
  POINT client = screen;
  ::ScreenToClient(GetHWND(), &client);
  const RECT area = list_->GetPos();
  if (client.y > area.bottom - kEdgeScroll && client.y <= area.bottom) list_->LineDown();
  if (client.y < area.top + kEdgeScroll && client.y >= area.top) list_->LineUp();
}

LRESULT CPollOrderDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case DirectUICore::WM_UI_DRAGENTER: {
      const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
      if (data && data->HasFormat(DirectUICore::DRAG_FORMAT_POLL_ITEM)) dragFormat_ = DirectUICore::DRAG_FORMAT_POLL_ITEM;
      return 1;
    }
    case DirectUICore::WM_UI_DRAGOVER: {
      // wParam packs screen coordinates. The macros read them as signed, which matters on a
      // monitor left of or above the primary one, where they are negative.
      OnDragOver(POINT{GET_X_LPARAM(static_cast<LPARAM>(wParam)), GET_Y_LPARAM(static_cast<LPARAM>(wParam))},
                 reinterpret_cast<DWORD*>(lParam));
      return 1;
    }
    case DirectUICore::WM_UI_DRAGLEAVE:
      dragFormat_ = 0;
      return 1;
    case DirectUICore::WM_UI_DROP: {
      const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
      size_t size = 0;
      const void* payload = data ? data->GetData(DirectUICore::DRAG_FORMAT_POLL_ITEM, &size) : nullptr;
      POINT at{};
      ::GetCursorPos(&at);
      DirectUICore::CControlUI* target = RowAt(at);
      // The size is tested before the cast because the payload is read as one int32_t.
      if (payload && size == sizeof(int32_t) && target && dragFormat_ == DirectUICore::DRAG_FORMAT_POLL_ITEM) {
        MoveGroup(*static_cast<const int32_t*>(payload), static_cast<int>(target->GetTag()));
      }
      dragFormat_ = 0;
      return 1;
    }
    case WM_UI_POLL_GROUP_ORDERED:
      OnOrdered(static_cast<int>(wParam));
      return 1;
    // A press just remembers the row; the drag starts with the first move while the button is
    // held.
    case WM_LBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(GetHWND(), &at);
      DirectUICore::CControlUI* row = RowAt(at);
      dragRow_ = row ? static_cast<int32_t>(row->GetTag()) : -1;
      dragging_ = row != nullptr;
      break;
    }
    case WM_MOUSEMOVE:
      if (dragging_ && (wParam & MK_LBUTTON) && dragRow_ >= 0) {
        // Cleared before the call, so that a mouse move handled during the drag cannot start a
        // second one.
        dragging_ = false;
        const int32_t payload = dragRow_;
        DirectUICore::DoDragDropProc(DirectUICore::DRAG_FORMAT_POLL_ITEM, &payload, sizeof(payload), GetHWND());
        dragRow_ = -1;
      }
      break;
    case WM_LBUTTONUP:
      dragging_ = false;
      break;
    case WM_DESTROY:
      DirectUICore::RevokeDropTarget(GetHWND());
      ReleaseTourDialog(TourDialogSlot::kOrdering, GetHWND());
      break;
    default:
      break;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CPollOrderDlg::OnSave(DirectUICore::TNotifyUI&) {
  HubletDevice* module = GetDevicePtr();
  if (!module) return;
  // Locks the rows so that sourcePositions_ still matches the sent order when OnOrdered applies
  // it.
  if (list_) list_->SetEnabled(false);
  module->OrderPollGroup(OrderText().c_str());
}

void CPollOrderDlg::OnOrdered(int error) {
  // Unlocked on failure too, so the user can try again with the arrangement kept.
  if (list_) list_->SetEnabled(true);
  if (error != 0) {
    ShowNotifyMsg(LangText("STRING_ORDER_POLL_FAIL"), GetHWND());
    return;
  }
  // Entry k of sourcePositions_ is the old index of the group now at place k.
  if (HubletDevice* module = GetDevicePtr()) module->ReorderPollGroups(&sourcePositions_);
  if (AppContext* context = GetAppContext()) ::PostMessageW(context->hMainWnd, WM_UI_POLL_GROUP_LIST, 0, 0);
  Close(1);
}
