/*
 * Passes the player module's notices on to the windows that have to act on them.
 * HandlePlayWindowNotice picks a handler by hub id, and for many notices PlayWindowOwner turns the
 * key of the playing window into the dialog or page that holds it, with the main window as the
 * fallback. Play records are handed over with SendMessageW, so they are read before the handler
 * goes on; posted messages carry the window key in their place. Some handlers also refresh
 * OrgTreeCache, report tour states to PollGroupStore or show a notice text.
 */
#include "video/cells/play_window_notices.h"
#include "base/device_config_entry.h"
#include "base/relay_delivery.h"

#include <apigate/gb28181_session.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <apigate/tymbr_api.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>

#include "video/overlays/cash_info_cache.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Gives an empty context while the application has none, so callers can read its fields without a
// null check.
AppContext& NoticeContext() {
  static AppContext empty;
  AppContext* context = GetAppContext();
  return context ? *context : empty;
}

HWND NoticeKey(uintptr_t value) { return VexHandleFromValue(value); }

const PlayWndInfo* NoticeRecord(WPARAM wParam) { return reinterpret_cast<const PlayWndInfo*>(wParam); }

// True also means the record is not null; callers rely on this before they dereference it.
bool HasSerial(const PlayWndInfo* record) { return record && record->achDeviceSn[0] != '\0'; }

std::wstring SerialOf(const PlayWndInfo& record) { return vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceSn)); }

// The main window handles this after the notice has returned, so a pointer to a play record must
// not be passed; callers give KeyOf(record) instead.
void PostToMain(UINT ui, WPARAM wParam, LPARAM lParam) {
  if (HWND main = NoticeContext().hMainWnd) PostMessageW(main, ui, wParam, lParam);
}

// Waits for the owner to finish, which keeps a record in wParam valid while it is read. A null
// owner is skipped.
void TellOwner(HWND owner, UINT ui, WPARAM wParam, LPARAM lParam) {
  if (owner) SendMessageW(owner, ui, wParam, lParam);
}

WPARAM KeyOf(const PlayWndInfo& record) { return static_cast<WPARAM>(record.hWnd); }

// The device is looked up by store id and serial, so callers check HasSerial first.
void RefreshOrgCache(const PlayWndInfo& record, int kind) {
  OrgTreeCache::GetInstance()->RefreshDevice(record.nStoreId, SerialOf(record), kind);
}

// The selected cell reports 3 and any other cell 2. For tour type 2 the channel state is 3 either
// way and only the channel info depends on the selection; other tour types report nothing. The
// record must have a serial.
void NotifyTourState(const PlayWndInfo& record) {
  const bool selected = VexHandleValue(VideoPlayController::GetInstance()->GetSelectedWnd()) == record.hWnd;
  PollGroupStore* store = PollGroupStore::GetInstance();
  const std::wstring serial = SerialOf(record);
  if (store->tourType == 1) {
    store->NotifyChannelState(serial, selected ? 3 : 2);
    store->NotifyChannelInfo(serial, selected ? 3 : 2);
  } else if (store->tourType == 2) {
    store->NotifyChannelState(serial, 3);
    store->NotifyChannelInfo(serial, selected ? 3 : 2);
  }
}

// Bit i of tabs admits entry i: 1u << 3 accepts only the fourth tab, and 0x0F the first four. A
// null key never matches, even when a tab's own handle is null.
bool IsConfigTab(HWND key, unsigned tabs) {
  const AppContext& context = NoticeContext();
  for (unsigned i = 0; i < 5; ++i) {
    if ((tabs & (1u << i)) && key && context.hDeviceConfigTab[i] == key) return true;
  }
  return false;
}

void ShowNoticeOver(HWND parent, const std::wstring& text) { ShowNotifyMsg(text, parent); }

// Fills the "%s" marks from left to right. With one name given, a second mark is replaced by the
// empty default and disappears, so "A %s B %s" with "x" becomes "A x B ".
std::wstring TextWithNames(const char* key, const std::wstring& first, const std::wstring& second = std::wstring()) {
  std::wstring text = LangText(key);
  for (const std::wstring* name : {&first, &second}) {
    const size_t mark = text.find(L"%s");
    if (mark == std::wstring::npos) break;
    text.replace(mark, 2, *name);
  }
  return text;
}

// The found device's serial (or nothing) as an owned copy for a posted
// record-list message.
void PostDeviceToWindow(HWND target, UINT ui, WPARAM wParam, const CDeviceItem* device) {
  if (!target) return;
  if (!device) {
    // An unknown device is still reported, with lParam 0, so the window learns that an answer has
    // come.
    RelayPostLater(target, ui, wParam, 0);
    return;
  }
  const std::wstring& serial = device->serial;
  // The byte count includes the terminator, so the receiver can read the copy as a C string: 12
  // characters give 13 * 2 = 26 bytes.
  RelayPostLater(target, ui, wParam, reinterpret_cast<LPARAM>(serial.c_str()), 0,
                 (serial.size() + 1) * sizeof(wchar_t));
}

// lParam is a UTF-8 serial or null; null gives no device.
const CDeviceItem* DeviceOfSerialText(LPARAM lParam) {
  const char* serial = reinterpret_cast<const char*>(lParam);
  if (!serial) return nullptr;
  return OrgTreeCache::GetInstance()->FindDeviceBySn(0, vexbase::Utf8ToWide(serial));
}

void OnPlayStarted(WPARAM wParam, LPARAM lParam) {
  // The notice carries only a window key, so the record is fetched from the player. Without a
  // player it stays zeroed: the key is then 0, the main window is told, and the cache is left
  // alone for want of a serial.
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(NoticeKey(wParam), &record);
  const AppContext& context = NoticeContext();
  const HWND w = NoticeKey(record.hWnd);
  // A configuration tab is its own receiver, while the human alarm cell is answered by its dialog.
  // Only the main window also gets the quality, talk, pause and selection messages.
  if (IsConfigTab(w, kAllConfigTabs)) {
    PostMessageW(w, WM_UI_PLAY_STARTED, KeyOf(record), lParam);
  } else if (w && w == context.hHumanAlarmDetailFore) {
    if (context.hHumanAlarmDetailDlg) PostMessageW(context.hHumanAlarmDetailDlg, WM_UI_PLAY_STARTED, KeyOf(record), lParam);
  } else {
    PostToMain(WM_UI_PLAY_STARTED, KeyOf(record), lParam);
    PostToMain(WM_UI_STREAM_QUALITY, wParam, lParam);
    PostToMain(WM_UI_TALK_STATE, KeyOf(record), lParam);
    PostToMain(WM_UI_PAUSE_STATE, KeyOf(record), lParam);
    PostToMain(WM_UI_CELL_SELECTED, KeyOf(record), lParam);
  }
  if (HasSerial(&record)) {
    RefreshOrgCache(record, CDeviceItem::kShown);
    RefreshOrgCache(record, CDeviceItem::kSelectedCell);
  }
}

void OnPlayWindowInfo(WPARAM wParam, LPARAM lParam) {
  const PlayWndInfo* record = NoticeRecord(wParam);
  // Sent before the serial check, so the main window hears of the replacement even for a null
  // record or one without a device.
  TellOwner(NoticeContext().hMainWnd, WM_UI_PLAY_REPLACED, wParam, lParam);
  if (!HasSerial(record)) return;
  PostToMain(WM_UI_TALK_STATE, KeyOf(*record), lParam);
  PostToMain(WM_UI_PAUSE_STATE, KeyOf(*record), lParam);
  RefreshOrgCache(*record, CDeviceItem::kShown);
  RefreshOrgCache(*record, CDeviceItem::kSelectedCell);
  NotifyTourState(*record);
}

void OnPlayOpened(WPARAM wParam, LPARAM lParam) {
  const PlayWndInfo* record = NoticeRecord(wParam);
  // Of the configuration tabs only the fourth opens streams itself.
  HWND owner = record ? PlayWindowOwner(NoticeKey(record->hWnd), 1u << 3) : NoticeContext().hMainWnd;
  TellOwner(owner, WM_UI_PLAY_START_RESULT, wParam, lParam);
  if (!HasSerial(record)) return;
  // These go to the main window whichever window owns the cell.
  PostToMain(WM_UI_TALK_STATE, KeyOf(*record), lParam);
  PostToMain(WM_UI_PAUSE_STATE, KeyOf(*record), lParam);
}

void OnPlayStopped(WPARAM wParam, LPARAM lParam) {
  const PlayWndInfo* record = NoticeRecord(wParam);
  if (!record) return;
  // Copied before the owner is told: the owner's code runs inside the send, and the steps after it
  // must not depend on what has become of the caller's record.
  const PlayWndInfo stopped = *record;
  HWND owner = PlayWindowOwner(NoticeKey(stopped.hWnd));
  TellOwner(owner, WM_UI_PLAY_FAILED, wParam, lParam);
  // Talk, pause and selection are refreshed only when the main window is itself the owner; a
  // dialog's cell leaves them as they are.
  if (owner && owner == NoticeContext().hMainWnd) {
    PostToMain(WM_UI_TALK_STATE, KeyOf(stopped), lParam);
    PostToMain(WM_UI_PAUSE_STATE, KeyOf(stopped), lParam);
    PostToMain(WM_UI_CELL_SELECTED, KeyOf(stopped), lParam);
  }
  if (!HasSerial(&stopped)) return;
  RefreshOrgCache(stopped, CDeviceItem::kOnlineIdle);
  // A cell that was playing for a tour reports 1 when it stops, against the 2 or 3 that
  // NotifyTourState reports while it plays.
  if (stopped.emState == em_GroupTour || stopped.emState == em_RotateTour) {
    PollGroupStore::GetInstance()->NotifyChannelState(SerialOf(stopped), 1);
    PollGroupStore::GetInstance()->NotifyChannelInfo(SerialOf(stopped), 1);
  }
}

// Here wParam is the failure kind and lParam the window key, unlike the notices that carry a
// record in wParam.
void OnPlayFailed(WPARAM kind, LPARAM lParam) {
  const AppContext& context = NoticeContext();
  const HWND key = NoticeKey(static_cast<uintptr_t>(lParam));
  // Indexed by kind, so 7 gives the busy text. Entries 0 and 1 are null and the range test below
  // keeps them from being used; a new entry needs that test widened too.
  static const char* const kKindTexts[] = {nullptr,
                                           nullptr,
                                           "STRING_GET_DEVINFO_FAIL_MRP",
                                           "STRING_NO_SUPPORT_REPLAY_MRP",
                                           "STRING_NO_REPLAY_LIST_MRP",
                                           "STRING_DEV_CHANNEL_OFFLINE_MRP",
                                           "STRING_DEV_OPEN_FAIL_MRP",
                                           "STRING_VIDEO_BUSY_MRP",
                                           "STRING_STREAM_GET_FAIL_MRP"};
  if (kind >= 2 && kind <= 8) {
    ShowNoticeOver(context.hMainWnd, LangText(kKindTexts[kind]));
  } else if (context.nReplaySource == 0) {
    const bool scan = ScanCodePlayWnds::GetInstance()->Contains(VexHandleValue(key));
    ShowNoticeOver(scan ? context.hScanCodePlayDlg : context.hMainWnd, LangText("STRING_PLAY_INFO_ERR_MRP"));
  }
  // A playback cell whose player failed stops waiting for pictures.
  const bool playbackCell = key && ReplayWndList::GetInstance()->IsListed(key);
  if (key && (context.nReplaySource != 0 || playbackCell) && context.hMainWnd) {
    // The receiver of WM_UI_PLAY_FAILED expects a record, so one is built with just the window
    // key. It lives on this stack frame, hence the send and not a post.
    PlayWndInfo empty{};
    empty.hWnd = VexHandleValue(key);
    SendMessageW(context.hMainWnd, WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&empty), lParam);
  }
}

// An lParam of 1000 names the SD text and any other value the HD text; that name, already
// translated, fills the mark in the tip.
void OnStreamLimit(WPARAM wParam, LPARAM lParam) {
  PostToMain(WM_UI_STREAM_LIMIT, wParam, lParam);
  ShowNoticeOver(NoticeContext().hMainWnd,
                 TextWithNames("STRING_HD_SD_TIP", LangText(lParam == 1000 ? "STRING_SD_VEP" : "STRING_HD_VEP")));
}

// The player module names the window by its key (wParam), not by a
// record: a clip played to its end.
void OnPlayerReady(WPARAM wParam, LPARAM lParam) {
  // Window handles have only 32 significant bits, so the cut loses nothing, and the scan-code list
  // is searched by the same 32-bit value.
  const uint32_t key = static_cast<uint32_t>(wParam);
  const HWND window = NoticeKey(key);
  if (!window) return;
  const AppContext& context = NoticeContext();
  if (window == context.hCashPlayFore) {
    if (context.hCashPlayDlg) PostMessageW(context.hCashPlayDlg, WM_UI_OVERLAY_PICTURE, 0, 0);
  } else if (ScanCodePlayWnds::GetInstance()->Contains(key)) {
    // The key goes along because this dialog can hold several play windows; the cash dialog above
    // has one and gets zeros.
    TellOwner(context.hScanCodePlayDlg, WM_UI_OVERLAY_PICTURE, wParam, lParam);
  }
}

// Anything but the human alarm cell, a zero key included, is answered by the main window.
HWND TalkTarget(LPARAM key) {
  const AppContext& context = NoticeContext();
  const HWND window = NoticeKey(static_cast<uintptr_t>(key));
  return window && window == context.hHumanAlarmDetailFore ? context.hHumanAlarmDetailDlg : context.hMainWnd;
}

void OnTalk(unsigned id, WPARAM wParam, LPARAM lParam) {
  HWND target = TalkTarget(lParam);
  auto post = [&](UINT ui) {
    if (target) PostMessageW(target, ui, wParam, lParam);
  };
  const char* text = nullptr;
  if (id == WM_HUB_TALK_START_IND) {
    // Code 0 ends here, with neither a message nor a text.
    if (wParam == 0) return;
    post(WM_UI_TALK_START_RESULT);
    // A code without a text of its own is still posted to the target; it just shows nothing.
    if (wParam == 1) text = "STRING_NO_FIND_INPUT_MRP";
    if (wParam == 2) text = "STRING_OPEN_INPUT_FAIL_MRP";
    if (wParam == 3) text = "STRING_AUDIO_COLLECT_FAIL_MRP";
  } else if (id == WM_HUB_TALK_ENCODE_RESULT) {
    post(WM_UI_TALK_AUDIO_ERROR);
    if (wParam == 11) text = "STRING_AUDIO_COLLECT_FAIL_MRP";
    if (wParam == 20) text = "STRING_AUDIO_SEND_SUC_MRP";
    if (wParam == 21 || wParam == 22) text = "STRING_AUDIO_CODE_FAIL_MRP";
  } else {
    post(WM_UI_TALK_SEND);
  }
  if (text) ShowNoticeOver(target, LangText(text));
}

void OnPlaybackOccupied(WPARAM wParam) {
  const AppContext& context = NoticeContext();
  HideDeviceConfig();
  const HWND key = NoticeKey(wParam);
  HubletQzSdk* player = GetQzSdkPtr();
  if (player) {
    // The player is stopped only if a replay source is set and the window is a listed playback
    // cell. In every other case the window is asked to play again with both numbers 0.
    if (context.nReplaySource != 0 && ReplayWndList::GetInstance()->IsListed(key)) {
      player->StopPlayerWindow(key, 0);
    } else {
      player->SeekAndPlayInWindow(key, 0, 0);
    }
  }
  ShowNoticeOver(context.hMainWnd, LangText("STRING_PLAYBACK_BY_OTHER"));
}

void OnTradeItem(WPARAM wParam, LPARAM lParam) {
  if (!wParam) return;
  uint32_t target = 0;
  // The target window's key is the first four bytes of the trade data. They are copied out, so the
  // read needs no particular alignment.
  std::memcpy(&target, reinterpret_cast<const void*>(wParam), sizeof(target));
  // The cell is told only when the cache answers 1, and by a send, because it receives the same
  // pointer.
  if (target && CashInfoCache::GetInstance()->OnAreaInfo(*reinterpret_cast<const TradeInfo*>(wParam)) == 1)
    SendMessageW(NoticeKey(target), WM_UI_CELL_POS_DATA, wParam, lParam);
}

void OnRecordList(unsigned id, WPARAM wParam, LPARAM lParam) {
  const AppContext& context = NoticeContext();
  const CDeviceItem* device = DeviceOfSerialText(lParam);
  // Cloud and GB28181 answers have a message each; the remaining id, the NVR history list, becomes
  // the done message.
  const UINT ui = id == WM_HUB_CLOUD_STORAGE_LIST_RSP   ? WM_UI_CLOUD_RECORD_LIST
                  : id == WM_HUB_GB28181_QUERY_RECORD_RSP ? WM_UI_RECORD_LIST
                                                          : WM_UI_RECORD_LIST_DONE;
  for (HWND window : ReplayWndList::GetInstance()->windows) PostDeviceToWindow(window, ui, wParam, device);
  // The NVR history list concerns the playback cells alone; the detail windows below do not get
  // it.
  if (id == WM_HUB_NVR_HISTORY_LIST) return;
  PostDeviceToWindow(context.hHumanAlarmDetailFore, ui, wParam, device);
  if (id == WM_HUB_GB28181_QUERY_RECORD_RSP && context.hCashPlayDlg)
    PostDeviceToWindow(context.hCashPlayFore, ui, wParam, device);
  PostDeviceToWindow(context.hBlackDetailFore, ui, wParam, device);
  PostDeviceToWindow(context.hCarDetailFore, ui, wParam, device);
  // Scan-code windows take part only in GB28181 answers for a known device, because each is
  // matched by serial below and there would be nothing to compare.
  if (id != WM_HUB_GB28181_QUERY_RECORD_RSP || !context.hScanCodePlayDlg || !device) return;
  // The play windows keep their serials in UTF-8, so the wide serial is converted once before the
  // loop.
  const std::string serial = vexbase::WideToUtf8(device->serial);
  for (const ScanCodePlayWnds::PlayWindow& play : ScanCodePlayWnds::GetInstance()->windows) {
    if (play.deviceSn == serial) PostDeviceToWindow(play.window, ui, wParam, device);
  }
}

void OnAudioList(WPARAM wParam, LPARAM lParam) {
  const auto* query = reinterpret_cast<const SdkTymbrAudioListParam*>(lParam);
  if (!query) return;
  const AppContext& context = NoticeContext();
  const HWND requester = NoticeKey(static_cast<uint32_t>(query->window));
  // The download dialog gets the original query pointer and so is sent to. Playback cells are
  // posted an owned copy of the serial instead, and only if the device is known.
  if (requester && requester == context.hDownloadDlg) {
    SendMessageW(requester, WM_UI_AUDIO_LIST, wParam, lParam);
    return;
  }
  const CDeviceItem* device =
      OrgTreeCache::GetInstance()->FindDeviceBySn(0, vexbase::Utf8ToWide(vexbase::FieldText(query->achQueryKey)));
  if (!device) return;
  for (HWND window : ReplayWndList::GetInstance()->windows) PostDeviceToWindow(window, WM_UI_AUDIO_LIST, wParam, device);
}

void OnRecordQueryFinished(WPARAM wParam, LPARAM lParam) {
  const AppContext& context = NoticeContext();
  if (!context.hDownloadDlg) return;
  const auto* result = reinterpret_cast<const SdkResult*>(lParam);
  // Code 0 is left alone here; a missing result counts as a failure and goes on to the dialog.
  if (result && result->nCode == 0) return;
  VideoPlayController::GetInstance()->EndRecordQueryWait();
  SendMessageW(context.hDownloadDlg, WM_UI_DOWNLOAD_RECORD_LIST, wParam, lParam);
}

void OnBandwidthWarning(LPARAM lParam) {
  const auto* session = reinterpret_cast<const GB28181Session*>(lParam);
  HubletMain* main = GetMainPtr();
  HubletDevice* device = GetDevicePtr();
  if (!session || !main || !device) return;
  SdkStoreInfo store{};
  SdkChannelInfo channel{};
  const std::string serial = vexbase::FieldText(session->achDeviceSn);
  // Zero means not found for both lookups. Both names are needed for the text, so no notice is
  // shown if either is missing.
  if (main->GetStoreInfo(session->dwStoreId, &store) == 0 || device->GetDeviceInfoBySn(serial.c_str(), &channel) == 0)
    return;
  ShowNoticeOver(NoticeContext().hMainWnd,
                 TextWithNames("STRING_GB_BANDWIDTH_LOW_MRP", vexbase::Utf8ToWide(vexbase::FieldText(store.achStoreName)),
                               vexbase::Utf8ToWide(vexbase::FieldText(channel.achAlias))));
}

// Has to list the same ids as the switch in HandlePlayWindowNotice, as IsPlayWindowNotice answers
// from this table alone.
constexpr unsigned kPlayWindowIds[] = {
    WM_HUB_TALK_START_IND,      WM_HUB_TALK_ENCODE_RESULT,     WM_HUB_TALK_SEND_RESULT,   WM_HUB_DEVICE_TOKEN_RSP,
    WM_HUB_PLAY_STARTED,        WM_HUB_PLAY_WINDOW_INFO,       WM_HUB_POLL_PLAY_STARTED,  WM_HUB_PLAY_FAILED,
    WM_HUB_PLAY_OPENED,         WM_HUB_PLAYER_LOADING,         WM_HUB_EXCEED_MAX_STREAM,  WM_HUB_NETWORK_DATA_FAILED,
    WM_HUB_PLAYER_LOADING2,     WM_HUB_PLAY_STOPPED,           WM_HUB_SPEAKER_STATE,      WM_HUB_PAUSE_STATE,
    WM_HUB_PLAYBACK_OCCUPIED,   WM_HUB_PLAYER_READY,           WM_HUB_TRADE_LIST_NTF,     WM_HUB_CLOUD_STORAGE_LIST_RSP,
    WM_HUB_GB28181_QUERY_RECORD_RSP, WM_HUB_NVR_HISTORY_LIST,  WM_HUB_TYMBR_AUDIO_LIST_RSP, WM_HUB_RECORD_QUERY_FIN,
    WM_HUB_GB28181_LOSS_RATE_RSP, WM_HUB_PLAY_WAITING,
};

}  // namespace

// The first match wins, so the order decides for a key known in two places. Configuration tabs are
// returned as themselves, other cells as the dialog or page around them. The null key is handled
// first, so an unset handle in the context cannot match. The result is null if the matching
// dialog's handle is, and TellOwner then sends nothing.
HWND PlayWindowOwner(HWND key, unsigned configTabs) {
  const AppContext& context = NoticeContext();
  if (!key) return context.hMainWnd;
  if (AlarmWndList::GetInstance()->Contains(key)) return context.hInterviewAlarmPage;
  if (IsConfigTab(key, configTabs)) return key;
  if (key == context.hHumanAlarmDetailFore) return context.hHumanAlarmDetailDlg;
  if (key == context.hCashPlayFore) return context.hCashPlayDlg;
  if (ScanCodePlayWnds::GetInstance()->Contains(VexHandleValue(key))) return context.hScanCodePlayDlg;
  if (key == context.hBlackDetailFore) return context.hBlackDetailDlg;
  if (key == context.hCarDetailFore) return context.hCarDetailDlg;
  return context.hMainWnd;
}

bool IsPlayWindowNotice(unsigned hubId) {
  for (unsigned id : kPlayWindowIds) {
    if (id == hubId) return true;
  }
  return false;
}

// True means the id belongs here, even if no window was there to be told; false leaves the notice
// to the caller.
bool HandlePlayWindowNotice(unsigned hubId, WPARAM wParam, LPARAM lParam) {
  const AppContext& context = NoticeContext();
  switch (hubId) {
    case WM_HUB_PLAYER_LOADING:
      TellOwner(PlayWindowOwner(NoticeKey(wParam)), WM_UI_PLAYER_LOADING, wParam, lParam);
      return true;
    case WM_HUB_PLAY_WAITING:
      TellOwner(PlayWindowOwner(NoticeKey(wParam)), WM_UI_PLAY_WAITING, wParam, lParam);
      return true;
    case WM_HUB_PLAYER_LOADING2:
      TellOwner(PlayWindowOwner(NoticeKey(wParam)), WM_UI_PLAYER_LOADED, wParam, lParam);
      return true;
    case WM_HUB_NETWORK_DATA_FAILED: {
      const PlayWndInfo* record = NoticeRecord(wParam);
      // The fifth configuration tab leaves these to the main window.
      TellOwner(record ? PlayWindowOwner(NoticeKey(record->hWnd), 0x0F) : context.hMainWnd, WM_UI_NETWORK_DATA_FAILED,
                wParam, lParam);
      return true;
    }
    case WM_HUB_PLAY_OPENED: OnPlayOpened(wParam, lParam); return true;
    case WM_HUB_PLAY_STOPPED: OnPlayStopped(wParam, lParam); return true;
    case WM_HUB_PLAY_STARTED: OnPlayStarted(wParam, lParam); return true;
    case WM_HUB_PLAY_WINDOW_INFO: OnPlayWindowInfo(wParam, lParam); return true;
    case WM_HUB_POLL_PLAY_STARTED:
      // The serial test comes first because it also rejects a null record.
      if (HasSerial(NoticeRecord(wParam))) NotifyTourState(*NoticeRecord(wParam));
      return true;
    case WM_HUB_PLAY_FAILED: OnPlayFailed(wParam, lParam); return true;
    case WM_HUB_EXCEED_MAX_STREAM: OnStreamLimit(wParam, lParam); return true;
    case WM_HUB_PLAYER_READY: OnPlayerReady(wParam, lParam); return true;
    case WM_HUB_SPEAKER_STATE: {
      // lParam is used as the target window itself, without a search for its owner; zero means the
      // main window.
      HWND target = lParam ? NoticeKey(static_cast<uintptr_t>(lParam)) : context.hMainWnd;
      if (target) PostMessageW(target, WM_UI_TALK_STATE, wParam, lParam);
      return true;
    }
    case WM_HUB_PAUSE_STATE: {
      const bool scan = ScanCodePlayWnds::GetInstance()->Contains(static_cast<uint32_t>(wParam));
      HWND target = scan ? context.hScanCodePlayDlg : context.hMainWnd;
      if (target) PostMessageW(target, WM_UI_PAUSE_STATE, wParam, lParam);
      return true;
    }
    case WM_HUB_DEVICE_TOKEN_RSP: {
      // wParam has done its work as the target, so the message goes out with 0 in its place.
      HWND target = wParam ? NoticeKey(wParam) : context.hMainWnd;
      if (target) PostMessageW(target, WM_UI_DEVICE_TOKEN, 0, lParam);
      return true;
    }
    case WM_HUB_TALK_START_IND:
    case WM_HUB_TALK_ENCODE_RESULT:
    case WM_HUB_TALK_SEND_RESULT: OnTalk(hubId, wParam, lParam); return true;
    case WM_HUB_PLAYBACK_OCCUPIED: OnPlaybackOccupied(wParam); return true;
    case WM_HUB_TRADE_LIST_NTF: OnTradeItem(wParam, lParam); return true;
    case WM_HUB_CLOUD_STORAGE_LIST_RSP:
    case WM_HUB_GB28181_QUERY_RECORD_RSP:
    case WM_HUB_NVR_HISTORY_LIST: OnRecordList(hubId, wParam, lParam); return true;
    case WM_HUB_TYMBR_AUDIO_LIST_RSP: OnAudioList(wParam, lParam); return true;
    case WM_HUB_RECORD_QUERY_FIN: OnRecordQueryFinished(wParam, lParam); return true;
    case WM_HUB_GB28181_LOSS_RATE_RSP: OnBandwidthWarning(lParam); return true;
    default: return false;
  }
}
