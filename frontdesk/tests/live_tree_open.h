#pragma once
// A camera opened in a live cell as the user opens one: the cell clicked
// (it becomes the selected cell), the camera's store searched in the device
// list, and the camera's row pressed and double-clicked there; or the row
// dragged onto a cell.
#include <gtest/gtest.h>
#include <vexor/base/text.h>
#include <vexor/uidriver/ui_driver.h>

#include <string>

#include "base/stores/device_item.h"
#include "base/stores/org_group.h"
#include "base/stores/org_tree_cache.h"
#include "devices/group_device_tree.h"
#include "devices/tree_nodes.h"
#include "testkit/real_time_pump.h"
#include "tests/cell_mouse.h"
#include "video/page/video_page.h"

namespace livetree {

// The shown row of the camera `serial` in the device list; null when none shows.
inline GroupDeviceElement* CameraRow(vexuidriver::UiDriver& ui, const std::wstring& serial) {
  auto* tree = dynamic_cast<GroupDeviceTree*>(ui.Find(L"GroupDeviceList"));
  for (int i = 0; tree && i < tree->CListUI::GetCount(); ++i) {
    auto* row = static_cast<GroupDeviceElement*>(tree->GetItemAt(i)->GetInterface(L"GroupDeviceElement"));
    if (!row || !row->IsVisible() || !row->node() || row->node()->kind != GroupDeviceNode::kDevice) continue;
    if (static_cast<DeviceNode*>(row->node())->data->serial == serial) return row;
  }
  return nullptr;
}

// The camera's row as the user finds it: its store typed into the device
// list's search and searched, then the row waited for.
inline testing::AssertionResult SearchCameraRow(vexuidriver::UiDriver& ui, const std::string& serial, int storeId,
                                                int waitMs, GroupDeviceElement** row) {
  // The stores come after the device list is ready: the store is waited for.
  const CGroup* store = nullptr;
  if (!PumpUntilRealTime([&] { return (store = OrgTreeCache::GetInstance()->FindStore(storeId)) != nullptr; }, waitMs))
    return testing::AssertionFailure() << "no store " << storeId << " in the device list";
  ui.Find(L"EditSearch")->SetText(L"");
  if (!ui.Type(L"EditSearch", store->name) || !ui.Click(L"BtnSearch"))
    return testing::AssertionFailure() << "the search could not be typed";
  const std::wstring wanted = vexbase::Utf8ToWide(serial);
  if (!PumpUntilRealTime([&] { return (*row = CameraRow(ui, wanted)) != nullptr; }, waitMs))
    return testing::AssertionFailure() << "no row of " << serial << " after searching its store";
  return testing::AssertionSuccess();
}

inline POINT MiddleOf(const RECT& place) { return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2}; }

inline testing::AssertionResult OpenInCell(vexuidriver::UiDriver& ui, CVideoPage& page, int index,
                                           const std::string& serial, int storeId, int waitMs) {
  celltest::ClickCell(page.Cell(index)->GetHWND());
  GroupDeviceElement* row = nullptr;
  if (testing::AssertionResult found = SearchCameraRow(ui, serial, storeId, waitMs, &row); !found) return found;
  DirectUICore::CPaintManagerUI& list = *ui.ManagerOf(L"GroupDeviceList");
  const POINT middle = MiddleOf(row->GetPos());
  if (!ui.ClickAt(list, middle) || !ui.ClickAt(list, middle, WM_LBUTTONDBLCLK, WM_LBUTTONUP))
    return testing::AssertionFailure() << "the row could not be clicked";
  ui.Pump();
  return testing::AssertionSuccess();
}

// A row of the device list pressed, the pointer moved in steps to the
// screen point `to` and released there, as a hand drags it.
inline bool DragRowTo(vexuidriver::UiDriver& ui, const DirectUICore::CControlUI& row, POINT to) {
  DirectUICore::CPaintManagerUI& list = *ui.ManagerOf(L"GroupDeviceList");
  ScreenToClient(list.GetPaintWindow(), &to);
  return ui.DragAt(list, MiddleOf(row.GetPos()), to, 8);
}

// The middle of a window (a cell's) on the screen.
inline POINT ScreenMiddleOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return MiddleOf(place);
}

// The camera dragged from its row to the screen point `to`: the row found
// by its store's search, then dragged there. The tree's own row starts the
// drag and makes its payload.
inline testing::AssertionResult DragOntoPoint(vexuidriver::UiDriver& ui, POINT to, const std::string& serial,
                                              int storeId, int waitMs) {
  GroupDeviceElement* row = nullptr;
  if (testing::AssertionResult found = SearchCameraRow(ui, serial, storeId, waitMs, &row); !found) return found;
  if (!DragRowTo(ui, *row, to)) return testing::AssertionFailure() << "the drag could not be made";
  return testing::AssertionSuccess();
}

// The same onto the middle of the cell window `cell` (a live or a playback
// cell).
inline testing::AssertionResult DragOntoCell(vexuidriver::UiDriver& ui, HWND cell, const std::string& serial,
                                             int storeId, int waitMs) {
  return DragOntoPoint(ui, ScreenMiddleOf(cell), serial, storeId, waitMs);
}

}  // namespace livetree
