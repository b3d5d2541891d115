#pragma once
// A camera opened in a live cell as the user opens one: the cell clicked
// (it becomes the selected cell), the camera's store searched in the device
// list, and the camera's row pressed and double-clicked there.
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

inline testing::AssertionResult OpenInCell(vexuidriver::UiDriver& ui, CVideoPage& page, int index,
                                           const std::string& serial, int storeId, int waitMs) {
  celltest::ClickCell(page.Cell(index)->GetHWND());
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(storeId);
  if (!store) return testing::AssertionFailure() << "no store " << storeId << " in the device list";
  ui.Find(L"EditSearch")->SetText(L"");
  if (!ui.Type(L"EditSearch", store->name) || !ui.Click(L"BtnSearch"))
    return testing::AssertionFailure() << "the search could not be typed";
  const std::wstring wanted = vexbase::Utf8ToWide(serial);
  GroupDeviceElement* row = nullptr;
  if (!PumpUntilRealTime([&] { return (row = CameraRow(ui, wanted)) != nullptr; }, waitMs))
    return testing::AssertionFailure() << "no row of " << serial << " after searching its store";
  DirectUICore::CPaintManagerUI& list = *ui.ManagerOf(L"GroupDeviceList");
  const RECT& place = row->GetPos();
  const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  if (!ui.ClickAt(list, middle) || !ui.ClickAt(list, middle, WM_LBUTTONDBLCLK, WM_LBUTTONUP))
    return testing::AssertionFailure() << "the row could not be clicked";
  ui.Pump();
  return testing::AssertionSuccess();
}

}  // namespace livetree
