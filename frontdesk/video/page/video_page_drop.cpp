// The live page as a drop target: devices dragged from the device lists
// (1281, a chain of 176-byte records) open in the cell under the pointer,
// a cell dragged onto another (1282, its grid index) swaps places with it.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "base/stores/device_item.h"
#include "base/drag_device_record.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_ui.h"

namespace {

// Field lengths in char16_t units, not bytes. They bound the reads in DropFieldText, so they must
// not exceed the arrays in DragDeviceRecord.
constexpr size_t kDropSerialUnits = 64;
constexpr size_t kDropStoreUnits = 22;

// Stops at the first zero or after the given units, so a field filled to its last unit without a
// terminator is still read within its bounds.
std::u16string DropFieldText(const char16_t* field, size_t units) {
  size_t length = 0;
  while (length < units && field[length] != 0) ++length;
  return std::u16string(field, length);
}

}  // namespace

// The serials and storeIds are parallel: entry i of both comes from the same record, and a record
// with an empty serial or a store that is not a plain number adds to neither. DropDevices relies
// on this when it indexes both with i.
std::vector<std::string> CVideoPage::DroppedSerials(const void* payload, size_t size, std::vector<int>* storeIds) {
  std::vector<std::string> serials;
  if (storeIds) storeIds->clear();
  if (!payload) return serials;
  const auto* bytes = static_cast<const uint8_t*>(payload);
  // A record is read when it fits whole. At 176 bytes each, a payload of 400 bytes gives the
  // records at 0 and 176 and ignores the remaining 48 bytes.
  for (size_t offset = 0; offset + sizeof(DragDeviceRecord) <= size; offset += sizeof(DragDeviceRecord)) {
    DragDeviceRecord record{};
    std::memcpy(&record, bytes + offset, sizeof record);
    const std::u16string serial = DropFieldText(record.serial, kDropSerialUnits);
    const std::u16string store = DropFieldText(record.storeId, kDropStoreUnits);
    int storeId = 0;
    bool numeric = !store.empty();
    for (char16_t c : store) {
      // The limit is tested before the multiplication: the largest value let through is 100000000,
      // which grows to at most 1000000009 and still fits an int.
      if (c < u'0' || c > u'9' || storeId > 100000000) {
        numeric = false;
        break;
      }
      storeId = storeId * 10 + (c - u'0');
    }
    if (!serial.empty() && numeric) {
      serials.push_back(vexbase::Utf16ToUtf8(serial));
      if (storeIds) storeIds->push_back(storeId);
    }
    // The next field serves as an end mark and is not followed: the records lie one after another,
    // and a zero ends the chain even if bytes remain.
    if (record.next == 0) break;
  }
  return serials;
}

CVideoWndUI* CVideoPage::CellAtScreenPoint(POINT point) const {
  if (!m_pPaintManager) return nullptr;
  ::ScreenToClient(m_pPaintManager->GetPaintWindow(), &point);
  // The hit may be a control inside a cell, so the search climbs the parents until it meets the
  // cell itself.
  for (DirectUICore::CControlUI* control = m_pPaintManager->FindControl(point); control; control = control->GetParent()) {
    if (auto* cell = dynamic_cast<CVideoWndUI*>(control)) return cell;
  }
  return nullptr;
}

LRESULT CVideoPage::OnDragEnter(WPARAM wParam, LPARAM, bool& handled) {
  const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
  if (!data || !m_pRoot || !m_pRoot->IsVisible()) return 0;
  handled = true;
  // Stays 0 when the drag offers neither format, which makes OnDragOver leave the message
  // unhandled.
  dragFormat_ = 0;
  for (UINT format : {DirectUICore::DRAG_FORMAT_DEVICE, DirectUICore::DRAG_FORMAT_VIDEO_CELL}) {
    if (data->HasFormat(format)) dragFormat_ = static_cast<int32_t>(format);
  }
  return 0;
}

LRESULT CVideoPage::OnDragOver(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!m_pRoot || !m_pRoot->IsVisible() || !m_pPaintManager || dragFormat_ == 0) return 0;
  handled = true;
  // The casts to short keep the sign: left of the primary monitor the low word 0xFFF6 must read as
  // -10, not 65526.
  CVideoWndUI* cell = CellAtScreenPoint(POINT{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))});
  if (auto* effect = reinterpret_cast<DWORD*>(lParam)) *effect = cell ? 1 : 0;
  // Selection follows the pointer for a device drag; a dragged cell leaves it alone. The last test
  // avoids selecting the same cell again on every move.
  if (cell && dragFormat_ == static_cast<int32_t>(DirectUICore::DRAG_FORMAT_DEVICE) && cell != selected_) SelectCell(cell);
  return 0;
}

LRESULT CVideoPage::OnDragLeave(WPARAM, LPARAM, bool&) {
  dragFormat_ = 0;
  return 0;
}

LRESULT CVideoPage::OnDrop(WPARAM wParam, LPARAM, bool& handled) {
  const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
  if (!data || !m_pRoot || !m_pRoot->IsVisible()) return 0;
  handled = true;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  CVideoWndUI* target = CellAtScreenPoint(cursor);
  // Cleared before the target is checked, so a drop outside the cells also ends the drag.
  dragFormat_ = 0;
  if (!target) return 0;
  size_t size = 0;
  if (const void* devices = data->GetData(DirectUICore::DRAG_FORMAT_DEVICE, &size)) {
    // DropDevices passes no cell on, so the target has to be selected before the devices open.
    SelectCell(target);
    DropDevices(devices, size);
    return 0;
  }
  const void* cellData = data->GetData(DirectUICore::DRAG_FORMAT_VIDEO_CELL, &size);
  if (!cellData || size < sizeof(int32_t)) return 0;
  int32_t dragged = -1;
  std::memcpy(&dragged, cellData, sizeof dragged);
  CVideoWndUI* source = Cell(dragged);
  if (source && source != target) ExchangeCells(source, target);
  return 0;
}

void CVideoPage::DropDevices(const void* payload, size_t size) {
  std::vector<int> stores;
  const std::vector<std::string> serials = DroppedSerials(payload, size, &stores);
  for (size_t i = 0; i < serials.size(); ++i) {
    const std::wstring serial = vexbase::Utf8ToWide(serials[i]);
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(stores[i], serial);
    if (!device) continue;
    // A device in a running tour is refused with a notice and the loop goes on, so the other
    // dropped devices still open.
    if (PollGroupStore::GetInstance()->IsDeviceInRunningPoll(device->serial)) {
      ShowPageNotice("STRING_POLLING_TIP");
      continue;
    }
    const std::string utf8 = vexbase::WideToUtf8(device->serial).substr(0, 63);
    VideoPlayController::GetInstance()->OpenDevice(utf8.c_str(), 0, 0);
  }
}

// Swaps two cells everywhere their place is kept: grid index, control name, layout position, the
// controller's window list and the player. A place left out would disagree with the others about
// which window sits where.
void CVideoPage::ExchangeCells(CVideoWndUI* a, CVideoWndUI* b) {
  if (!a || !b || a == b || !layout_) return;
  const int oldA = a->gridIndex;
  const int oldB = b->gridIndex;
  a->gridIndex = oldB;
  b->gridIndex = oldA;
  a->SetName(L"VideoWnd" + std::to_wstring(oldB));
  b->SetName(L"VideoWnd" + std::to_wstring(oldA));
  CVideoWndUI* high = oldA > oldB ? a : b;
  CVideoWndUI* low = oldA > oldB ? b : a;
  // The higher cell moves down first, then the lower one moves up. With indexes 1 and 4, the cell
  // from 4 goes to 1 and then the cell from 1 goes to 4, so the cells between end where they
  // began.
  layout_->SetItemIndex(high, std::min(oldA, oldB));
  layout_->SetItemIndex(low, std::max(oldA, oldB));
  layout_->NeedUpdate();
  std::vector<HWND> windows;
  for (int i = 0; i < kCells; ++i) {
    if (CVideoWndUI* cell = Cell(i)) windows.push_back(cell->GetHWND());
  }
  VideoPlayController::GetInstance()->SetCellWindows(windows);
  if (HubletQzSdk* player = GetQzSdkPtr()) player->ExchangePlayWnd(oldA, oldB);
  // The selection stays with the same cell, whose index may just have changed.
  if (selected_) selectedIndex_ = selected_->gridIndex;
}
