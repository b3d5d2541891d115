// How a device comes into a playback cell: the open request the main
// window relays, a device dropped from the device lists (format 1281), the
// restart of a cell whose stream count was exceeded, and the stop and
// restore asked by the shell's video message box.
#include <apigate/message_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <cstring>

#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Brings cameras into playback cells and settles which cell takes each. A relayed open request
// goes through OpenDeviceInCell, which checks the camera, picks a cell and starts the player; a
// drop goes to the cell under the cursor and on through VideoPlayController. In synchronous
// playback both end in GiveSyncTimelineDevice, which puts the camera on a timeline without playing
// it, and both are refused once the group plays. The handlers for the stream limit, for restoring
// and for alarms start the player themselves. Most paths select their cell before the start, since
// what follows works on pCurCell.
constexpr int kOpenPlayRight = 15;
// A stream-limit message with this lParam sets the device's rate type to 0, any other value sets
// it to 1.
constexpr int kOpenHighDefinitionRate = 1000;
constexpr size_t kOpenSerialBytes = 63;
constexpr size_t kOpenAlarmSerialBytes = 127;
constexpr int kOpenHumanAlarmCategory = 7;

void ShowOpenNotice(const char* key, HWND parent) { ShowNotifyMsg(LangText(key), parent); }

// Only the first %s is replaced, and by plain text substitution, so a percent sign in a camera's
// name has no effect. A text without the mark is shown as it is.
void ShowOpenNoticeWithName(const char* key, const char* utf8Name, HWND parent) {
  std::wstring text = LangText(key);
  if (const size_t mark = text.find(L"%s"); mark != std::wstring::npos) text.replace(mark, 2, vexbase::Utf8ToWide(utf8Name));
  ShowNotifyMsg(text, parent);
}

}  // namespace

// Cell numbers start at 1 while freeCells starts at 0. The selected cell wins if it is free;
// otherwise the walk goes on from it and wraps round: from cell 3 of 4 it tries 4, 1 and 2.
int CVideoReplayPage::ChooseFreeCell(int current, int cells, const std::vector<bool>& freeCells) {
  auto isFree = [&freeCells](int number) {
    // A number beyond the list counts as taken, so the lookup stays within the vector.
    return number >= 1 && number <= static_cast<int>(freeCells.size()) && freeCells[number - 1];
  };
  if (current >= 1 && current <= cells && isFree(current)) return current;
  // From the selected cell the walk tries every other cell once; from a
  // cell outside the grid it tries every cell of the grid, the last too.
  const bool outside = current > cells;
  const int start = outside ? 0 : current;
  // With `cells` at 0, as OpenDeviceInCell passes for the one-screen layout, the loop does not run
  // and the remainder by zero is never reached; a selected cell then leads to cell 1.
  const int tries = outside ? cells : cells - 1;
  for (int k = 0; k < tries; ++k) {
    const int number = (start + k) % cells + 1;
    if (isFree(number)) return number;
  }
  // With no free cell the selected one is reused, and what plays there gives way to the new
  // camera.
  return outside ? 1 : current;
}

// In a synchronous group a cell holds its camera before anything plays, so the timeline's serial
// decides there; the play state would still call the cell free.
bool CVideoReplayPage::CellIsFree(int number) const {
  if (Synchronous()) {
    playback::CReplayScaleUI* scale = Scale(number);
    return scale && scale->GetDeviceSn().empty();
  }
  return Cell(number) && PlayState(Cell(number)) == em_NoPlay;
}

// The group's cell takes the device on its timeline and asks for the play
// token; playing starts later, at a chosen time. The answer names the cell
// (the request's user value), as the selection may have moved on by then.
void CVideoReplayPage::GiveSyncTimelineDevice(CReplayWndUI* cell, const std::string& serial) {
  cell->SetScaleDeviceSn(serial);
  if (playback::CReplayScaleUI* scale = Scale(cell->cellIndex)) scale->SetSourceMode(SourceOfButton());
  // The pointer carries the cell number itself and points at nothing, so it must be read back as a
  // number and never followed.
  void* cellNumber = reinterpret_cast<void*>(static_cast<intptr_t>(cell->cellIndex));
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetDeviceToken(serial.c_str(), nullptr, true, cellNumber);
}

// The checks run from the user's right through sharing and online state to a running tour. The
// first that fails shows its notice and returns before a cell is chosen, so the selection stays
// put. Without chooseFree the selected cell is the target, even if it is playing.
void CVideoReplayPage::OpenDeviceInCell(const SdkChannelInfo& record, bool chooseFree) {
  const HWND main = MainWindow();
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kOpenPlayRight)) {
    ShowOpenNotice("STRING_PLAYBACK_RIGHT_TIP_VEP", main);
    return;
  }
  if (record.nShareDeviceFlag != 0) {
    ShowOpenNoticeWithName("STRING_DEV_NO_SUP_PLAYBACK_VEP", record.achAlias, main);
    return;
  }
  HubletDevice* devices = GetDevicePtr();
  if (!devices || !devices->IsDeviceOnlineBySn(record.achSerial)) {
    ShowOpenNoticeWithName("STRING_DEV_OFFLINE_VEP", record.achAlias, main);
    return;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  PlayWndInfo channel{};
  player->GetChannelPlayState(record.nStoreId, record.nDeviceAutoId, record.nChannelId, &channel);
  // A camera that is part of a running tour is refused and the tour goes on undisturbed.
  if (channel.emState == em_GroupTour || channel.emState == em_RotateTour) {
    ShowOpenNotice("STRING_SEL_POLL_TIP_VEP", main);
    return;
  }
  CReplayWndUI* target = pCurCell;
  if (chooseFree) {
    const int cells = pCurSplitButton == pBtnOneScreen ? 0 : nSplitCount;
    std::vector<bool> freeCells(static_cast<size_t>(cells));
    for (int n = 1; n <= cells; ++n) freeCells[n - 1] = CellIsFree(n);
    target = Cell(ChooseFreeCell(pCurCell ? pCurCell->cellIndex : 0, cells, freeCells));
  }
  if (!target) return;
  // From here on the code uses pCurCell and no longer target, so the switch has to come first.
  if (target != pCurCell) {
    MakeCurrent(target);
    StartTimer(kTimerCellSelected, kCellSelectedMs);
  }
  // A synchronous group takes devices until one of its cells plays (2).
  if (SyncPlaying()) {
    ShowOpenNotice("STRING_QUERY_FAIL_SYN_VEP", main);
    return;
  }
  if (Synchronous()) {
    GiveSyncTimelineDevice(pCurCell, record.achSerial);
    return;
  }
  // A day picked before this camera was asked for is not its pick.
  dayPickedBeforeStart[pCurCell->cellIndex] = 0;
  pCurCell->askedName = vexbase::Utf8ToWide(vexbase::FieldText(record.achAlias));
  player->StartPlayWindow(record.achSerial, pCurCell->GetHWND(), 1, 0, 0);
}

// wParam points to the sender's record, which is copied before any notice or player call runs. A
// nonzero lParam asks for a free cell instead of the selected one.
LRESULT CVideoReplayPage::OnOpenReplay(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* given = reinterpret_cast<const SdkChannelInfo*>(wParam);
  if (!given) return 0;
  handled = true;
  const SdkChannelInfo record = *given;
  OpenDeviceInCell(record, lParam != 0);
  return 0;
}

// --- drag and drop

CReplayWndUI* CVideoReplayPage::CellAtCursor() const {
  // The position comes from the cursor itself, turned into client coordinates of the paint window.
  // The result is null when the control under it is not a playback cell.
  if (!m_pPaintManager) return nullptr;
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_pPaintManager->GetPaintWindow(), &point);
  return dynamic_cast<CReplayWndUI*>(m_pPaintManager->FindControl(point));
}

LRESULT CVideoReplayPage::OnReplayDragEnter(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
  if (!data || !m_pRoot || !m_pRoot->IsVisible()) return 0;
  handled = true;
  for (UINT format : {DirectUICore::DRAG_FORMAT_DEVICE, DirectUICore::DRAG_FORMAT_VIDEO_CELL}) {
    // If the data holds both formats, the later one, the video cell, stays in nDragFormat, and
    // OnReplayDragOver then refuses the drag.
    if (data->HasFormat(format)) nDragFormat = static_cast<int32_t>(format);
  }
  if (auto* effect = reinterpret_cast<DWORD*>(lParam)) *effect = 1;
  return 0;
}

LRESULT CVideoReplayPage::OnReplayDragOver(WPARAM wParam, LPARAM lParam, bool& handled) {
  if (!m_pRoot || !m_pRoot->IsVisible() || !m_pPaintManager) return 0;
  handled = true;
  // The screen position is packed into wParam as two 16-bit halves. The cast to short keeps the
  // sign, so 0xFFF6 becomes -10 on a monitor left of the main one.
  POINT point{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
  ::ScreenToClient(m_pPaintManager->GetPaintWindow(), &point);
  auto* cell = dynamic_cast<CReplayWndUI*>(m_pPaintManager->FindControl(point));
  const bool accepted = cell && nDragFormat == static_cast<int32_t>(DirectUICore::DRAG_FORMAT_DEVICE);
  // The selection follows the drag, so the user sees which cell would take the camera.
  if (accepted && cell != pCurCell) MakeCurrent(cell);
  if (auto* effect = reinterpret_cast<DWORD*>(lParam)) *effect = accepted ? 1 : 0;
  return 0;
}

LRESULT CVideoReplayPage::OnReplayDragLeave(WPARAM, LPARAM, bool& handled) {
  if (m_pRoot && m_pRoot->IsVisible()) handled = true;
  return 0;
}

// The format is read from the dropped data itself: what an earlier drag
// entered with says nothing about this payload, which is only read within
// its own size.
LRESULT CVideoReplayPage::OnReplayDrop(WPARAM wParam, LPARAM, bool& handled) {
  const auto* data = reinterpret_cast<const DirectUICore::CDragDataUI*>(wParam);
  if (!data || !m_pRoot || !m_pRoot->IsVisible()) return 0;
  handled = true;
  size_t size = 0;
  const void* payload = data->GetData(DirectUICore::DRAG_FORMAT_DEVICE, &size);
  if (!payload) return 0;
  // The cell is looked up once, before the loop, so each camera of a drop is aimed at the same
  // target.
  CReplayWndUI* target = CellAtCursor();
  if (!target) return 0;
  std::vector<int> stores;
  // Both lists run in step: stores[i] is the store of serials[i], and the loop relies on their
  // having the same length.
  const std::vector<std::string> serials = CVideoPage::DroppedSerials(payload, size, &stores);
  for (size_t i = 0; i < serials.size(); ++i) {
    CDeviceItem* node = OrgTreeCache::GetInstance()->FindDeviceBySn(stores[i], vexbase::Utf8ToWide(serials[i]));
    // A device missing from the tree or the device list is passed over and the rest go on, whereas
    // a shared device or a playing group below ends the whole drop.
    if (!node) continue;
    const std::string serial = vexbase::WideToUtf8(node->serial).substr(0, kOpenSerialBytes);
    HubletDevice* devices = GetDevicePtr();
    SdkChannelInfo device{};
    if (!devices || devices->GetDeviceInfoBySn(serial.c_str(), &device) == 0) continue;
    if (device.nShareDeviceFlag != 0) {
      ShowOpenNoticeWithName("STRING_DEV_NO_SUP_PLAYBACK_VEP", device.achAlias, MainWindow());
      return 0;
    }
    if (SyncPlaying()) {
      ShowOpenNotice("STRING_QUERY_FAIL_SYN_VEP", MainWindow());
      return 0;
    }
    if (Synchronous()) {
      GiveSyncTimelineDevice(target, serial);
    } else {
      // OpenReplayDevice is given only the serial and no cell, so the target has to be selected
      // first.
      if (target != pCurCell) MakeCurrent(target);
      VideoPlayController::GetInstance()->OpenReplayDevice(serial.c_str());
    }
  }
  return 0;
}

// --- restarts, stop and restore

LRESULT CVideoReplayPage::OnStreamLimit(WPARAM wParam, LPARAM lParam, bool& handled) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  HubletQzSdk* player = GetQzSdkPtr();
  CReplayWndUI* cell = CellOfWindow(window);
  if (!player || !cell) return 0;
  PlayWndInfo record{};
  // Without a play record there is no serial to restart, and the message stays unhandled.
  if (player->GetHwndPlayState(window, &record) == 0 && record.hWnd == 0) return 0;
  handled = true;
  if (HubletDevice* devices = GetDevicePtr()) {
    // The rate type is set before the restart below, so that it is already in force when the
    // stream is asked for again.
    devices->SetDeviceRateType(record.achDeviceSn, lParam == kOpenHighDefinitionRate ? 0 : 1);
  }
  if (cell != pCurCell) MakeCurrent(cell);
  player->StartPlayWindow(record.achDeviceSn, window, 1, 0, 0);
  return 0;
}

// The video message box's two answers are left unhandled: the main
// window's other listeners see them too.
LRESULT CVideoReplayPage::OnMsgBoxStop(WPARAM, LPARAM, bool&) {
  StopAllCells();
  return 0;
}

LRESULT CVideoReplayPage::OnMsgBoxRestore(WPARAM, LPARAM, bool&) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* devices = GetDevicePtr();
  if (!player || !devices) return 0;
  std::vector<PlayWndInfo> saved;
  player->GetSavedPlayWndList(&saved);
  // Indexed by cell number, hence the extra element. It marks a cell as taken at once, so that two
  // records do not get the same cell while its play state still reads em_NoPlay.
  std::vector<bool> used(kCells + 1, false);
  ReplayWndList* list = ReplayWndList::GetInstance();
  for (const PlayWndInfo& record : saved) {
    if (record.emState != em_RVC && record.emState != em_Playback) continue;
    // Only records whose former window is in the replay list and whose camera is online come back.
    if (!list->IsListed(VexHandleFromValue(record.hWnd)) || !devices->IsDeviceOnlineBySn(record.achDeviceSn)) continue;
    PlayWndInfo channel{};
    player->GetChannelPlayState(record.nStoreId, record.nDeviceAutoId, record.nChannelIndex, &channel);
    // A channel that already plays somewhere is not opened a second time.
    if (channel.emState != em_NoPlay) continue;
    int chosen = 0;
    for (int n = 1; n <= kCells && chosen == 0; ++n) {
      // The lowest free cell is taken, which need not be the one the camera had before. When none
      // is left, the record is skipped.
      if (Cell(n) && !used[n] && PlayState(Cell(n)) == em_NoPlay) chosen = n;
    }
    if (chosen == 0) continue;
    used[chosen] = true;
    if (Cell(chosen) != pCurCell) MakeCurrent(Cell(chosen));
    player->StartPlayWindow(record.achDeviceSn, Cell(chosen)->GetHWND(), 1, 0, 0);
  }
  return 0;
}

// --- the video of a human alarm

void CVideoReplayPage::PlayAlarmMessage(int messageId) {
  // The layout changes first, so the page is at one screen even when the message turns out to be
  // unknown. After that the message gives the device and the time, and any step that fails ends
  // the call before the player is reached.
  SetSplit1();
  HubletMain* hubMain = GetMainPtr();
  SdkMsgInfo message{};
  if (!hubMain || hubMain->FindMsg(kOpenHumanAlarmCategory, messageId, &message) == 0) return;
  const HWND main = MainWindow();
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kOpenPlayRight)) {
    ShowOpenNotice("STRING_PLAYBACK_RIGHT_TIP_VEP", main);
    return;
  }
  CDeviceItem* device =
      OrgTreeCache::GetInstance()->FindStoreDevice(message.store_id, message.device_auto_id, message.channel_id);
  if (!device) {
    ShowOpenNotice("STRING_ERR_DESC_GNP_309", main);
    return;
  }
  LocalSystemTime local{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // strnlen keeps the read inside the field when the text fills it without a final zero.
  const std::string text(message.time, strnlen(message.time, sizeof message.time));
  // All six numbers must be read; a time text in another form ends the call without a notice.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return;
  local.wYear = static_cast<uint16_t>(year);
  local.wMonth = static_cast<uint16_t>(month);
  local.wDay = static_cast<uint16_t>(day);
  local.wHour = static_cast<uint16_t>(hour);
  local.wMinute = static_cast<uint16_t>(minute);
  local.wSecond = static_cast<uint16_t>(second);
  const uint64_t t = LocalTimeToUnixTime(local);
  // The clock counts milliseconds and t seconds, hence the division. A time later than now is
  // refused, as nothing can be recorded there yet.
  if (static_cast<int64_t>(t) > vexbase::Clock().WallTimeMs() / 1000) {
    ShowOpenNotice("STRING_LARGE_PLAYBACK_TIME", main);
    return;
  }
  if (!pCurCell) return;
  if (playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex)) scale->SetDayTime(static_cast<uint32_t>(t));
  const std::string serial = vexbase::WideToUtf8(device->serial).substr(0, kOpenAlarmSerialBytes);
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    player->SeekAndPlayInSource(serial, pCurCell->GetHWND(), static_cast<int64_t>(t), SourceOfButton(), 0);
  }
}
