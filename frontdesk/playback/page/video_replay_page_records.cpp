// The page's record source (the source menu) and the three requests that
// fill a timeline: the cloud record list, the device-side record list and
// the in-store listening clips. The answers come back through the player
// module and are drawn by the timelines.
#include <apigate/tymbr_api.h>
#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstdio>

#include "base/stores/device_item.h"
#include "base/stores/mylist_store.h"
#include "base/stores/org_tree_cache.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "ui/lang_text.h"
#include "video/cells/replay_wnd_ui.h"

namespace {

constexpr uint32_t kRecordsDaySpan = 86400;
// Half a day on each side of a time gives a window of 24 hours around it.
constexpr uint32_t kRecordsHalfDay = 43200;
constexpr int kRecordsListenRight = 133;
constexpr int kRecordsDeviceListMode = 1001;
constexpr int kRecordsTokenTries = 2;
// A failed token request gets a moment before the next one, so a service
// that stumbled once is not asked again at once.
constexpr uint32_t kRecordsTokenRetryMs = 100;
constexpr int kRecordsGroupCells = 9;
constexpr size_t kRecordsKeyBytes = 127;

void ShiftRecordsPlayTime(CReplayWndUI* cell, int64_t t) {
  cell->nPrevPlayTime = cell->nPlayTime;
  cell->nPlayTime = t;
}

// size counts the terminator: a field of 32 bytes takes at most 31 characters, longer text is cut,
// and the result is always terminated. from must not be null.
void CopyRecordsText(char* to, size_t size, const char* from) {
  std::snprintf(to, size, "%s", from);
}

}  // namespace

// The current cell's timeline comes first if it has a device. Otherwise the list open on the left
// decides: the device tree's name or the serial chosen in the user's own list. The result may be
// empty.
std::string CVideoReplayPage::GetCurrentDeviceKey() const {
  if (pCurCell) {
    if (playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex); scale && !scale->GetDeviceSn().empty()) {
      return scale->GetDeviceSn();
    }
  }
  const AppContext* context = GetAppContext();
  if (context && context->nLeftListMode == kRecordsDeviceListMode) return OrgTreeCache::GetInstance()->GetName();
  return MyListGroupStore::GetInstance()->currentSerial;
}

int CVideoReplayPage::QueryCloudRecords(CReplayWndUI* cell, uint32_t t, const std::string& key) {
  if (!cell) cell = pCurCell;
  if (!cell) return 0;
  // An empty key falls back to the page's current device, not to the cell passed in, so a caller
  // asking for another cell must give its key.
  const std::string deviceKey = key.empty() ? GetCurrentDeviceKey() : key;
  const uint32_t span = Synchronous() ? 2 * kRecordsDaySpan : kRecordsDaySpan;
  HubletQzSdk* player = GetQzSdkPtr();
  const int result = player ? player->GetCloudStorageContent(deviceKey, static_cast<int>(VexHandleValue(cell->GetHWND())),
                                                             static_cast<int>(t), static_cast<int>(span))
                            : 0;
  if (result != 0) AwaitRecordLists(cell, kAwaitCloudList);
  // The cell's time moves to t even when the request returned zero.
  ShiftRecordsPlayTime(cell, t);
  return result;
}

// Works in two ways. With an empty key it asks for the timeline's own device and returns after the
// request. With a key, a device is being given to the cell: a zero result marks the cell as having
// no records, and other cells showing that device are cleared.
int CVideoReplayPage::QueryLocalRecords(CReplayWndUI* cell, uint32_t t, const std::wstring& key) {
  if (!cell) cell = pCurCell;
  if (!cell) return 0;
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  std::string deviceKey = key.empty() ? (scale ? scale->GetDeviceSn() : std::string())
                                      : vexbase::WideToUtf8(key).substr(0, kRecordsKeyBytes);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  // In a group the window runs a full day each way: t = 1000000 asks for 913600 to 1086400. Alone,
  // it starts half a day back, at 956800, and passes 0 as the end.
  const int result = Synchronous() ? player->QueryLocalHistory(deviceKey, static_cast<int>(t - kRecordsDaySpan),
                                                               static_cast<int>(t + kRecordsDaySpan))
                                   : player->QueryLocalHistory(deviceKey, static_cast<int>(t - kRecordsHalfDay), 0);
  if (result != 0) AwaitRecordLists(cell, kAwaitDeviceList);
  if (key.empty()) return result;
  if (result == 0) {
    CDeviceItem* device = OrgTreeCache::GetInstance()->FindDeviceBySn(0, key);
    if (device) {
      // The device's play token, so the next request finds it cached.
      DeviceTokenInfo token{};
      for (int attempt = 0; attempt < kRecordsTokenTries; ++attempt) {
        // A nonzero answer ends the loop. Each failure is followed by the pause, the last one
        // included, so two failures hold the caller for 200 ms.
        if (player->GetDeviceTokenInfo(device->deviceId, device->channelId, &token) != 0) break;
        vexbase::Clock().SleepMs(kRecordsTokenRetryMs);
      }
    }
    cell->UpdatePlayState(PlayWndInfo{}, kReplayNoRecord);
    ShiftRecordsPlayTime(cell, 0);
  }
  // Runs whatever the request returned, since the device now belongs to this cell either way.
  ClearSameDeviceCells(cell, deviceKey);
  return result;
}

// One device shows in one cell of the group: the others forget it.
void CVideoReplayPage::ClearSameDeviceCells(CReplayWndUI* cell, const std::string& key) {
  // The key must not be empty: timelines without a device hold an empty serial, and each of them
  // would match.
  for (int n = 1; n <= kRecordsGroupCells; ++n) {
    CReplayWndUI* other = Cell(n);
    playback::CReplayScaleUI* scale = Scale(n);
    if (!other || other == cell || !scale || scale->GetDeviceSn() != key) continue;
    scale->SetDeviceSn(std::string());
    other->UpdatePlayState(PlayWndInfo{}, kCellClosedQuiet);
    scale->SetDeviceState(playback::CReplayScaleUI::kUnknown);
    scale->SetThirdState(playback::CReplayScaleUI::kUnknown);
    scale->ResetDC();
  }
}

// Returns 0 without sending anything if the user lacks the listening right or the serial leads to
// no known device. The device record is needed because the query is filled from its fields, not
// from the key.
int CVideoReplayPage::QueryTymbrClips(uint32_t t, const std::string& key, CReplayWndUI*) {
  HubletLogin* login = GetLoginPtr();
  if (!login || !login->HasRight(kRecordsListenRight)) return 0;
  const std::string deviceKey = key.empty() ? GetCurrentDeviceKey() : key;
  HubletDevice* devices = GetDevicePtr();
  SdkChannelInfo device{};
  if (!devices || devices->GetDeviceInfoBySn(deviceKey.c_str(), &device) == 0) return 0;
  HubletMain* main = GetMainPtr();
  if (!main) return 0;
  SdkTymbrAudioListParam query{};
  CopyRecordsText(query.achQueryKey, sizeof query.achQueryKey, device.achSerial);
  CopyRecordsText(query.bind_sn, sizeof query.bind_sn, device.achDeviceId);
  // The service matches clips by the camera's channel; the device number
  // rides along unread.
  query.channel_id = device.nChannelId;
  query.reserved = device.nDeviceAutoId;
  // For a t at noon the clips asked for run from midnight to midnight.
  query.start_time = static_cast<int32_t>(t - kRecordsHalfDay);
  query.end_time = static_cast<int32_t>(t + kRecordsHalfDay);
  query.query_time = static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000);
  return main->TymbrAudioList(&query);
}

// --- the source menu

void CVideoReplayPage::OnSourceButton(DirectUICore::TNotifyUI&) {
  if (!pBtnVideoSource || !m_pOwner || !m_pPaintManager) return;
  auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", m_pPaintManager);
  if (!menu->CreateMenu(m_pOwner->GetHWND())) {
    // Deleted here only when its window could not be created; after a successful CreateMenu this
    // method does not free it.
    delete menu;
    return;
  }
  // The item names are the link to OnSourceItem, which compares them literally, so both places
  // must change together.
  menu->AddItem(L"All_Source", LangText("STRING_ALL_VEP"));
  menu->AddItem(L"Cloud_Source", LangText("STRING_CLOUD_VEP"));
  menu->AddItem(L"Local_Source", LangText("STRING_LOCAL_VEP"));
  const RECT& button = pBtnVideoSource->GetPos();
  POINT anchor{button.right, button.bottom - 5};
  // The button's position is relative to the owner window, while the menu is placed in screen
  // coordinates.
  ClientToScreen(m_pOwner->GetHWND(), &anchor);
  menu->ShowAt(anchor, DirectUICore::MENU_ALIGN_RIGHT | DirectUICore::MENU_ALIGN_TOP);
}

void CVideoReplayPage::OnSourceItem(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const std::wstring& name = msg.sender->GetName();
  if (name == L"All_Source") SelectRecordSource(kSourceAll);
  if (name == L"Cloud_Source") SelectRecordSource(kSourceCloud);
  if (name == L"Local_Source") SelectRecordSource(kSourceLocal);
}

// Asks only for lists that are still missing. A negative state means a list was never loaded, and
// the old source tells which requests were already made. From cloud to all, only the device list
// can be asked for; from all to either single source, nothing is.
void CVideoReplayPage::SelectRecordSource(int mode) {
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  if (!scale) return;
  const int old = scale->GetSourceMode();
  if (old == mode) return;
  scale->SetSourceMode(mode);
  SetSourceButton(mode);
  const bool neverDevice = scale->GetDeviceState() < 0;
  const bool neverCloud = scale->GetCloudState() < 0;
  bool askLocal = false;
  bool askCloud = false;
  if (mode == kSourceAll) {
    askLocal = neverDevice && old != kSourceLocal;
    askCloud = neverCloud && old != kSourceCloud;
  } else if (mode == kSourceCloud) {
    askCloud = neverCloud && old != kSourceAll;
  } else {
    askLocal = neverDevice && old != kSourceAll;
  }
  const uint32_t t = scale->GetCentreTime();
  if (askLocal) QueryLocalRecords(pCurCell, t, std::wstring());
  if (askCloud) QueryCloudRecords(pCurCell, t, scale->GetDeviceSn());
  // Needed even when nothing was requested, because the new source changes which of the loaded
  // records are drawn.
  scale->ResetDC();
}

// The play token of a device given to the synchronous group: its cell (the
// number the request carried, else the current one) asks for the records
// around its timeline's centre.
LRESULT CVideoReplayPage::OnDeviceToken(WPARAM, LPARAM lParam, bool& handled) {
  if (lParam < 0 || lParam > kCells) return 0;
  handled = true;
  CReplayWndUI* cell = lParam == 0 ? pCurCell : Cell(static_cast<int>(lParam));
  if (!Synchronous() || !cell) return 0;
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  if (!scale || scale->GetDeviceSn().empty()) return 0;
  const uint32_t t = scale->GetCentreTime();
  // Taken from the cell's own timeline and not from the source button, so a cell that is not
  // current keeps its own choice.
  const int mode = scale->GetSourceMode();
  if (mode == kSourceAll || mode == kSourceCloud) QueryCloudRecords(cell, t, scale->GetDeviceSn());
  if (mode == kSourceAll || mode == kSourceLocal) QueryLocalRecords(cell, t, std::wstring());
  QueryTymbrClips(t, scale->GetDeviceSn(), cell);
  return 0;
}
