// Side actions of the playback page that start work elsewhere: the
// download button with its video/audio menu and the two launchers of the
// record-download dialog, the store check button with the widget-state and
// inspection-task answers that open the online check dialog, and the heat
// answers handed to the cells' heat-area dialogs.
#include <apigate/face_list_api.h>
#include <apigate/sdk_records.h>
#include <apigate/sdk_result.h>
#include <apigate/store_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/calendar.h>
#include <vexor/directui/menu.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/win32/windows.h>

#include <cstring>

#include "base/stores/device_item.h"
#include "base/stores/org_tree_cache.h"
#include "base/online_check_dialog.h"
#include "playback/downloads/record_download_dlg.h"
#include "ui/controls/replay_scale_ui.h"
#include "playback/tymbr_cache.h"
#include "playback/page/video_replay_page.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "ui/demonstration_login.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_cell_tools.h"

namespace {

constexpr int kSideRightDownload = 16;
constexpr int kSideRightInspection = 90;
constexpr int kSideRightListening = 133;
constexpr int kSideGb28181 = 28181;
// The download menu opens with its corner 5 pixels above the button's top edge, and each of its
// two items is 28 pixels high.
constexpr int kSideMenuItemHeight = 28;
constexpr int kSideMenuLift = 5;
constexpr DWORD kSideMenuTrackFlags = 18;
// Each widget query carries its widget id plus a tag and a kind, which go into the first two
// anCaller1 slots. The two triples differ in all three numbers, so keep them together when one
// changes.
constexpr int32_t kSideInspectionWidget = 1000047;
constexpr int32_t kSideInspectionTag = 90;
constexpr int32_t kSideInspectionKind = 1;
constexpr int32_t kSideEventWidget = 1000067;
constexpr int32_t kSideEventTag = 30;
constexpr int32_t kSideEventKind = 4;
constexpr int kSideHeatCells = 9;
// The only nIsWidgetExpired value that lets OnWidgetState go on to a check. The values 1 to 3 get
// a notice each, and a missing widget counts as -1.
constexpr int kSideWidgetOpen = 0;
const wchar_t* const kSideCheckRunningImage = L"file='SHOW_CHECK_BK.png'";
const wchar_t* const kSideCheckIdleImage = L"file='START_CHECK_BK.png'";
const wchar_t* const kSideVideoMenuItem = L"video_download_menu";
const wchar_t* const kSideAudioMenuItem = L"audio_download_menu";

std::wstring SideDeviceName(const PlayWndInfo& record) {
  return Utf8ToCString(vexbase::FieldText(record.achAlias, sizeof(record.achAlias)).c_str());
}

// The query head the record-download dialog reads, in the record client's
// key layout: kind 1 at 0, the device's serial (128 bytes) at 4, a second
// device text (64 bytes) at 132, the device id at 196, the channel at 200
// and the listening device's serial (128 bytes) at 208.
constexpr size_t kSideHeadSerial = 4;
// The offsets follow from the field sizes: 4 + 128 = 132, 132 + 64 = 196, and the four-byte device
// id ends at 200. The channel ends at 204, so bytes 204 to 207 lie between it and the bound serial
// at 208 and stay zero. Changing a size moves every later field.
constexpr size_t kSideHeadSecond = 132;
constexpr size_t kSideHeadDeviceId = 196;
constexpr size_t kSideHeadChannel = 200;
constexpr size_t kSideHeadBound = 208;
constexpr size_t kSideHeadSerialBytes = 128;
constexpr size_t kSideHeadSecondBytes = 64;

// Builds the query key for both launchers. The callers decide which device fills the id and
// channel and whether channels count from 0 or 1; the values are written here as they come.
RecordQueryBytes SideQueryHeader(const std::string& serial, const std::string& second, uint32_t deviceId,
                                 uint32_t channel, const std::string& bound) {
  // Value-initialisation zeroes the block, so the gap before the bound serial holds no stray
  // bytes.
  RecordQueryBytes header{};
  const int32_t kind = 1;
  // The header is a plain byte array, so numbers are copied in with memcpy rather than written
  // through a cast pointer, which keeps alignment and aliasing rules out of play.
  std::memcpy(header.bytes, &kind, sizeof(kind));
  vexbase::CopyToField(serial, reinterpret_cast<char*>(header.bytes + kSideHeadSerial), kSideHeadSerialBytes);
  vexbase::CopyToField(second, reinterpret_cast<char*>(header.bytes + kSideHeadSecond), kSideHeadSecondBytes);
  std::memcpy(header.bytes + kSideHeadDeviceId, &deviceId, sizeof(deviceId));
  std::memcpy(header.bytes + kSideHeadChannel, &channel, sizeof(channel));
  vexbase::CopyToField(bound, reinterpret_cast<char*>(header.bytes + kSideHeadBound), kSideHeadSerialBytes);
  return header;
}

}  // namespace

// --- download

bool CVideoReplayPage::OnDownloadClicked() {
  // Returns true when the menu was shown or the dialog opened, and false after a notice or a
  // failure.
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_DOWNLOAD_NO_PLAY_VEP"), MainWindow());
    return false;
  }
  // The listening right only decides whether a choice is offered. Without it, or when the camera
  // is not in the tree or has no listening device bound, the click goes straight to the video
  // download at the end.
  if (CellHasRight(kSideRightListening)) {
    const CDeviceItem* camera = OrgTreeCache::GetInstance()->FindDeviceBySn(
        record.nStoreId, vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceSn, sizeof(record.achDeviceSn))));
    HubletMain* hub = GetMainPtr();
    char name[128] = {};
    if (camera) vexbase::CopyToField(vexbase::WideToUtf8(camera->name), name, sizeof(name));
    // All three parts of the key come from the tree's camera, not from the playing record, whose
    // channel index is counted differently in the download query below.
    const bool bound = camera && hub &&
                       hub->FindTymbrBind(camera->storeId, vexbase::WideToUtf8(camera->serial).c_str(), camera->channelId) != 0;
    if (bound && m_pPaintManager && pBtnVideoDownLoad) {
      auto* menu = new DirectUICore::CMenuWnd(L"DEFAULT_MENU_CONFIG.xml", m_pPaintManager);
      if (!menu->CreateMenu(m_pPaintManager->GetPaintWindow())) {
        // A menu whose window could not be made is still owned here and must be deleted. The click
        // then ends without falling back to the video download.
        delete menu;
        return false;
      }
      menu->AddItem(kSideVideoMenuItem, LangText("STRING_VIDEO_DOWNLOAD"), kSideMenuItemHeight);
      menu->AddItem(kSideAudioMenuItem, LangText("STRING_AUDIO_DOWNLOAD"), kSideMenuItemHeight);
      const RECT& button = pBtnVideoDownLoad->GetPos();
      // GetPos is in client coordinates of the paint window while the menu wants screen ones. A
      // button at left 200, top 600 gives the client corner (200, 595), which is then converted.
      POINT corner{button.left, button.top - kSideMenuLift};
      ClientToScreen(m_pPaintManager->GetPaintWindow(), &corner);
      menu->ShowAt(corner, kSideMenuTrackFlags);
      // The choice itself comes later, through OnDownloadMenuItem.
      return true;
    }
  }
  return OpenVideoDownload();
}

void CVideoReplayPage::OnDownloadButton(DirectUICore::TNotifyUI&) { OnDownloadClicked(); }

// Items of the page's other menus (source, speed) go on to their handler.
void CVideoReplayPage::OnDownloadMenuItem(DirectUICore::TNotifyUI& msg) {
  // A message without a sender gets an empty name, which matches neither download item and so goes
  // to the other handler.
  const std::wstring name = msg.sender ? std::wstring(msg.sender->GetName()) : std::wstring();
  if (name == kSideVideoMenuItem) {
    OpenVideoDownload();
  } else if (name == kSideAudioMenuItem) {
    OpenAudioDownload();
  } else {
    OnMenuItem(msg);
  }
}

namespace {

// Fills in the date only; the time fields stay zero. Without a calendar the day is that of a
// default UIDate.
LocalSystemTime SideShownDay(const DirectUICore::CCalendarUI* calendar) {
  LocalSystemTime day{};
  const DirectUICore::UIDate date = calendar ? calendar->GetSelectedDate() : DirectUICore::UIDate{};
  day.wYear = static_cast<uint16_t>(date.year);
  day.wMonth = static_cast<uint16_t>(date.month);
  day.wDay = static_cast<uint16_t>(date.day);
  return day;
}

// Gives an empty name when the hub is absent or does not find the store, so a failed lookup does
// not stop the download dialog from opening.
std::wstring SideStoreName(int storeId) {
  SdkStoreInfo store{};
  HubletMain* hub = GetMainPtr();
  if (!hub || hub->GetStoreInfo(storeId, &store) == 0) return std::wstring();
  return Utf8ToCString(vexbase::FieldText(store.achStoreName, sizeof(store.achStoreName)).c_str());
}

void SideCloseOpenDownload() {
  AppContext* context = GetAppContext();
  // The stored handle may outlive its window, so IsWindow is asked first. SendMessageW returns
  // only after WM_CLOSE has been processed, so the old dialog has dealt with it before the caller
  // opens the new one.
  if (context && context->hDownloadDlg && IsWindow(context->hDownloadDlg)) {
    SendMessageW(context->hDownloadDlg, WM_CLOSE, 0, 0);
  }
}

}  // namespace

bool CVideoReplayPage::OpenVideoDownload() {
  // The state is read again although OnDownloadClicked looked at it, because a menu choice comes
  // later and the cell may have stopped in between.
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_DOWNLOAD_NO_PLAY_VEP"), MainWindow());
    return false;
  }
  if (!CellHasRight(kSideRightDownload)) {
    ShowNotifyMsg(LangText("STRING_DOWNLOAD_RIGHT_TIP_VEP"), MainWindow());
    return false;
  }
  const std::string serial = vexbase::FieldText(record.achDeviceSn, sizeof(record.achDeviceSn));
  RecordDownloadRequest request;
  // Three kinds of source fill the header differently. A device of this type sends its channel
  // index unchanged, so index 3 goes out as 3, while the two branches below subtract one and send
  // 2.
  if (record.nDeviceType == kSideGb28181) {
    request.header = SideQueryHeader(serial, vexbase::FieldText(record.achDeviceId, sizeof(record.achDeviceId)),
                                     static_cast<uint32_t>(record.nDeviceAutoId),
                                     static_cast<uint32_t>(record.nChannelIndex), std::string());
  } else if (record.nPlaybackDeviceAutoId != 0) {
    // The recorder's block names the recorder only by its stream id, which
    // the device registry does not know: the camera's serial keys the
    // query (as the record-stream module looks the device up by it) and the
    // recorder's id, auto id and channel say where its records are.
    request.header = SideQueryHeader(
        serial, vexbase::FieldText(record.achPlaybackDeviceId, sizeof(record.achPlaybackDeviceId)),
        static_cast<uint32_t>(record.nPlaybackDeviceAutoId), static_cast<uint32_t>(record.nPlaybackChannelId - 1),
        std::string());
  } else {
    // The camera holds its own records, so its own ids are sent, with the channel counted from 0:
    // index 1 becomes channel 0.
    request.header = SideQueryHeader(serial, vexbase::FieldText(record.achDeviceId, sizeof(record.achDeviceId)),
                                     static_cast<uint32_t>(record.nDeviceAutoId),
                                     static_cast<uint32_t>(record.nChannelIndex - 1), std::string());
  }
  request.deviceName = SideDeviceName(record);
  request.storeName = SideStoreName(record.nStoreId);
  // The day is the one selected in the calendar, not the one the cell's timeline is centred on.
  request.day = SideShownDay(pCalendar);
  // The request is complete by now, and every refusal lies above, so an open download dialog is
  // closed only when a new one is about to replace it.
  SideCloseOpenDownload();
  // The result tells whether a dialog window came out of the call. A page without an owner passes
  // a null parent.
  return OpenRecordDownloadDlg(m_pOwner ? m_pOwner->GetHWND() : nullptr, request) != nullptr;
}

bool CVideoReplayPage::OpenAudioDownload() {
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_DOWNLOAD_NO_PLAY_VEP"), MainWindow());
    return false;
  }
  // The audio query is built from the tree's camera, as the listening device is found by the
  // camera's serial. A camera that is not in the tree ends the request without a notice.
  const CDeviceItem* camera = OrgTreeCache::GetInstance()->FindDeviceBySn(
      record.nStoreId, vexbase::Utf8ToWide(vexbase::FieldText(record.achDeviceSn, sizeof(record.achDeviceSn))));
  if (!camera) return false;
  const std::string key = vexbase::WideToUtf8(camera->serial);
  RecordDownloadRequest request;
  // Differs from the video header in three places: the second text is the camera's name, the
  // channel id goes in without subtracting one, and the last field holds the listening device's
  // serial from the cache.
  request.header = SideQueryHeader(key, vexbase::WideToUtf8(camera->name), static_cast<uint32_t>(camera->deviceId),
                                   static_cast<uint32_t>(camera->channelId), GetTymbrCache().GetAudioDevice(key));
  request.audioMode = 1;
  request.deviceName = camera->name;
  request.storeName = SideStoreName(record.nStoreId);
  request.day = SideShownDay(pCalendar);
  SideCloseOpenDownload();
  return OpenRecordDownloadDlg(m_pOwner ? m_pOwner->GetHWND() : nullptr, request) != nullptr;
}

// --- store check

bool CVideoReplayPage::StartStoreCheck() {
  // Returns true only when both widget queries were sent. The dialog opens much later:
  // OnWidgetState takes the answer and asks for the inspection tasks, and OnRightTip passes those
  // to OpenOnlineCheck.
  const HWND main = MainWindow();
  if (IsDemonstrationLogin()) {
    ShowNotifyMsg(LangText("STRING_NO_PRO_TIP"), main);
    return false;
  }
  if (!CellHasRight(kSideRightInspection)) {
    ShowNotifyMsg(LangText("STRING_STORE_KEEP_RIGHT_VEP"), main);
    return false;
  }
  // A nonzero tag on the button marks a check that is already running. The click then raises its
  // dialog and sends nothing.
  if (pBtnReplayCheck && pBtnReplayCheck->GetTag() != 0) {
    GetOnlineCheckDialog().BringToFront();
    return false;
  }
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_TIP_VEP"), main);
    return false;
  }
  // A shared device cannot be checked, and the notice names it.
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_ELAV_VEP", SideDeviceName(record)), main);
    return false;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  // This test comes before the button is disabled, since without a player no answer would come to
  // enable it again.
  if (!player) return false;
  // Blocks a second pair of queries while the first is under way. OnWidgetState enables the button
  // again whatever the answer says.
  if (pBtnReplayCheck) pBtnReplayCheck->SetEnabled(false);
  SdkStoreWidgetParam inspection{};
  inspection.nStoreId = record.nStoreId;
  inspection.nWidgetId = kSideInspectionWidget;
  inspection.anCaller1[0] = kSideInspectionTag;
  inspection.anCaller1[1] = kSideInspectionKind;
  player->CheckStoreWidget(&inspection);
  // The second query names another widget for the same store. OnWidgetState does not look at which
  // widget an answer is for, so the button's tag is what keeps a second open answer from starting
  // a second check.
  SdkStoreWidgetParam event{};
  event.nStoreId = record.nStoreId;
  event.nWidgetId = kSideEventWidget;
  event.anCaller1[0] = kSideEventTag;
  event.anCaller1[1] = kSideEventKind;
  player->CheckStoreWidget(&event);
  return true;
}

void CVideoReplayPage::OnCheckButton(DirectUICore::TNotifyUI&) { StartStoreCheck(); }

// The running look lasts as long as the check dialog: its closing gives
// the button back its idle look, so a later click starts a new check
// instead of raising a dialog that is gone.
LRESULT CVideoReplayPage::OnWidgetState(WPARAM wParam, LPARAM lParam, bool&) {
  // Done before any return below, so that a refusal or an error does not leave the button
  // disabled.
  if (pBtnReplayCheck) pBtnReplayCheck->SetEnabled(true);
  const HWND main = MainWindow();
  const auto* result = reinterpret_cast<const SdkResult*>(wParam);
  const auto* widget = reinterpret_cast<const SdkStoreWidgetParam*>(lParam);
  // A missing result counts as a failure. The text that came with the answer is preferred, and the
  // general message is shown when there is none.
  if (!result || result->nCode != 0) {
    const std::string text = result ? vexbase::FieldText(result->achReserved, sizeof(result->achReserved)) : std::string();
    ShowNotifyMsg(text.empty() ? LangText("STRING_GET_STORE_WIDGET_ERROR") : Utf8ToCString(text.c_str()), main);
    return 0;
  }
  // With no widget data the state is -1, which matches no notice and ends the handler just below.
  const int state = widget ? widget->nIsWidgetExpired : -1;
  if (state == 1) ShowNotifyMsg(LangText("STRING_WIDGET_OUTDATE"), main);
  if (state == 2) ShowNotifyMsg(LangText("STRING_WIDGET_STOP_USE"), main);
  if (state == 3) ShowNotifyMsg(LangText("STRING_WIDGET_CLOSE"), main);
  if (state != kSideWidgetOpen) return 0;
  // The conditions of StartStoreCheck are tested again, because the answer comes later and the
  // selected cell or its record may have changed since the click.
  if (IsDemonstrationLogin()) {
    ShowNotifyMsg(LangText("STRING_NO_PRO_TIP"), main);
    return 0;
  }
  if (!CellHasRight(kSideRightInspection)) {
    ShowNotifyMsg(LangText("STRING_STORE_KEEP_RIGHT_VEP"), main);
    return 0;
  }
  // An open answer that comes while a check is marked as running only raises the dialog.
  if (pBtnReplayCheck && pBtnReplayCheck->GetTag() != 0) {
    GetOnlineCheckDialog().BringToFront();
    return 0;
  }
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_TIP_VEP"), main);
    return 0;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_ELAV_VEP", SideDeviceName(record)), main);
    return 0;
  }
  // The button is marked before the tasks are asked for, so a click made while that answer is
  // awaited counts as a running check.
  if (pBtnReplayCheck) {
    pBtnReplayCheck->SetTag(1);
    pBtnReplayCheck->SetNormalImage(kSideCheckRunningImage);
  }
  if (pLbReCheckShow) pLbReCheckShow->SetText(LangKey("STRING_ELAV_UI_MD"));
  // The handler holds a bare pointer to this page, so the page must live for as long as the dialog
  // can still call it.
  GetOnlineCheckDialog().SetClosedHandler([this] {
    if (pBtnReplayCheck) {
      pBtnReplayCheck->SetTag(0);
      pBtnReplayCheck->SetNormalImage(kSideCheckIdleImage);
    }
    if (pLbReCheckShow) pLbReCheckShow->SetText(LangKey("STRING_START_ELAV_MD"));
  });
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetExamTask(record.nStoreId, 1);
  return 0;
}

void CVideoReplayPage::OpenOnlineCheck(const SdkExamPageInfo& sent) {
  // The argument refers to the message's data. Copying it first frees the steps below from how
  // long that data lives.
  const SdkExamPageInfo task = sent;
  const PlayWndInfo record = CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_TIP_VEP"), MainWindow());
    return;
  }
  OnlineCheckDialog& dialog = GetOnlineCheckDialog();
  dialog.GetInstance();
  SdkStoreInfo store{};
  if (HubletMain* hub = GetMainPtr()) hub->GetStoreInfo(record.nStoreId, &store);
  // The id is set after the lookup, so the check gets the right store even when the hub is absent
  // or the lookup left the record zeroed.
  store.nStoreId = record.nStoreId;
  dialog.ResetAssignee(record.nStoreId);
  dialog.FillStoreList(task.vecTasks);
  dialog.BeginCheck(store, 1);
  const SIZE size = dialog.Size();
  POINT anchor{0, 0};
  // Only the horizontal position comes from the button; the dialog's height on the screen is
  // worked out from the monitor below.
  if (pBtnReplayCheck) anchor.x = pBtnReplayCheck->GetPos().right;
  if (m_pPaintManager) ClientToScreen(m_pPaintManager->GetPaintWindow(), &anchor);
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless cbSize is set before the call.
  monitor.cbSize = sizeof(monitor);
  const HWND owner = m_pOwner ? m_pOwner->GetHWND() : nullptr;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  // Centres the dialog vertically: with a work area ending at 1040 and a dialog 600 high, its top
  // is at 220.
  POINT topLeft{anchor.x, (monitor.rcWork.bottom - size.cy) / 2};
  // Keeps the right edge on the monitor. With the work area ending at 1920, an anchor at 1700 and
  // a width of 400 would reach 2100, so the left edge moves back to 1520.
  if (topLeft.x + size.cx > monitor.rcWork.right) topLeft.x = monitor.rcWork.right - size.cx;
  if (HubletLogin* login = GetLoginPtr()) login->GetUserList(record.nStoreId, 0);
  dialog.ShowAt(topLeft);
}

// The relay hands the answer's SdkResult in wParam and the task list in lParam.
LRESULT CVideoReplayPage::OnRightTip(WPARAM, LPARAM lParam, bool& handled) {
  // An answer without a task list opens nothing but still counts as handled.
  if (const auto* task = reinterpret_cast<const SdkExamPageInfo*>(lParam)) OpenOnlineCheck(*task);
  handled = true;
  return 0;
}

// --- heat areas

LRESULT CVideoReplayPage::OnHotDevices(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

LRESULT CVideoReplayPage::OnHotKeliu(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // In spite of the method's name, the message carries the heat picture. This is the middle of a
  // chain that OnHotAreaButton starts and OnHotArea ends.
  const auto* sent = reinterpret_cast<const SdkHotPicInfo*>(lParam);
  if (wParam != 0 || !sent) {
    // The chain stops here on failure, so the button disabled by OnHotAreaButton has to be enabled
    // now. On success it stays disabled until OnHotArea.
    if (pBtnHotArea) pBtnHotArea->SetEnabled(true);
    ShowNotifyMsg(LangText("STRING_NONE_HOTPIC"), MainWindow());
    return 0;
  }
  const SdkHotPicInfo heat = *sent;
  // The picture goes to the cell before the areas are asked for, so that the cell's dialog exists
  // when OnHotArea redraws the overlays.
  PassHeatToCell(heat);
  const std::string serial = vexbase::FieldText(heat.sn, sizeof(heat.sn));
  if (HubletMain* hub = GetMainPtr()) hub->GetHotArea(serial.c_str());
  RequestHeatFlowForDay(serial);
  return 0;
}

LRESULT CVideoReplayPage::OnHotArea(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_NONE_HOTAREA"), MainWindow());
  } else {
    RedrawHeatOverlays();
  }
  // The last step of the chain gives the button back after success and failure alike.
  if (pBtnHotArea) pBtnHotArea->SetEnabled(true);
  return 0;
}

namespace {

// The local midnight that starts the day a timeline is centred on.
uint32_t ReplayCentreDayStart(const playback::CReplayScaleUI& scale) {
  LocalSystemTime day{};
  // The time of day is cleared in local time and then converted back, so a centre at 15:20:41
  // gives 00:00:00 of the same local date.
  UnixTimeToLocalTime(scale.GetCentreTime(), &day);
  day.wHour = 0;
  day.wMinute = 0;
  day.wSecond = 0;
  return static_cast<uint32_t>(LocalTimeToUnixTime(day));
}

}  // namespace

// The heat map of the current cell's camera on the day its timeline shows:
// the answer lays the picture and the camera's heat areas over the cell.
void CVideoReplayPage::OnHotAreaButton(DirectUICore::TNotifyUI&) {
  const PlayWndInfo record = CurrentRecord();
  // Without a current cell there is no timeline either, so the test below also covers the later
  // use of pCurCell.
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  if (record.emState == em_NoPlay || !scale) {
    ShowNotifyMsg(LangText("STRING_SEL_NO_RT_TIP_VEP"), MainWindow());
    return;
  }
  HubletMain* hub = GetMainPtr();
  // The service knows its heat cameras by their device id text.
  const CDeviceItem* device = OrgTreeCache::GetInstance()->FindDevice(record.nDeviceAutoId, record.nChannelIndex, nullptr);
  if (!hub || !device) return;
  SdkHotPicParam query{};
  vexbase::CopyToField(vexbase::WideToUtf8(device->deviceText), query.sn, sizeof(query.sn));
  query.start_time = ReplayCentreDayStart(*scale);
  // The cell's window handle travels with the query, and PassHeatToCell finds the cell again by
  // it. The picture thus reaches the cell that asked, even if another was selected meanwhile.
  query.tag = static_cast<int32_t>(VexHandleValue(pCurCell->GetHWND()));
  // Disabled only once every early return is past, since after one of those no answer would come
  // to enable it.
  if (pBtnHotArea) pBtnHotArea->SetEnabled(false);
  hub->GetHotPic(&query);
}

void CVideoReplayPage::RequestHeatFlowForDay(const std::string& serial) {
  playback::CReplayScaleUI* scale = pCurCell ? Scale(pCurCell->cellIndex) : nullptr;
  HubletMain* hub = GetMainPtr();
  if (!scale || !hub) return;
  SdkHotKeliuParam query{};
  vexbase::CopyToField(serial, query.sn, sizeof(query.sn));
  query.start_time = ReplayCentreDayStart(*scale);
  // The span ends on the day's last second: a start of 1700006400 gives an end of 1700092799.
  query.end_time = query.start_time + 86399;
  hub->GetHotKeliu(&query);
}

void CVideoReplayPage::PassHeatToCell(const SdkHotPicInfo& heat) {
  // The signed tag is turned back into an unsigned value before it becomes a handle, the reverse
  // of the cast made in OnHotAreaButton. If no cell has that window, the picture is dropped.
  CReplayWndUI* cell = CellOfWindow(VexHandleFromValue(static_cast<uint32_t>(heat.tag)));
  if (!cell) return;
  if (ReplayHotAreaDialog* dialog = cell->OpenHotArea()) dialog->SaveAreaPicture(heat);
}

void CVideoReplayPage::RedrawHeatOverlays() {
  // Cells are numbered from 1. Those without a heat dialog are skipped.
  for (int n = 1; n <= kSideHeatCells; ++n) {
    CReplayWndUI* cell = Cell(n);
    if (ReplayHotAreaDialog* dialog = cell ? cell->HotAreaDialog() : nullptr) dialog->Redraw();
  }
}
