// The previous run's play windows, offered again once per run after the
// device list has loaded: live records reopen in the live grid at their
// window index, playback records in the playback page's cells, as
// playback from the time they were saved.
#include <corekit/common_func.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/text.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control_wnd.h>
#include <vexor/directui/paint_manager.h>

#include <algorithm>
#include <string>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "video/page/video_page.h"
#include "video/video_play_controller.h"

namespace {

constexpr int kRestoreKindLive = 1;
constexpr int kRestoreKindPlayback = 2;
constexpr int kRestoreRightPlayback = 15;

bool RestoreHasRight(int right) {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right) != 0;
}

}  // namespace

LRESULT CVideoPage::OnOpenLastRecord(WPARAM, LPARAM, bool&) {
  OfferLastRun();
  return 0;
}

// Runs at most once past the flag. A call that finds no login or a nonzero GetKefuMode returns
// before restoreOffered_ is set, so a later call can still make the offer. From the flag on, every
// exit uses the offer up, including a zero GetVideoTrade or an empty record list.
void CVideoPage::OfferLastRun() {
  HubletLogin* login = GetLoginPtr();
  if (restoreOffered_ || !login || login->GetKefuMode() != 0) return;
  restoreOffered_ = 1;
  HubletCfg* config = GetConfigPtr();
  if (!config || config->GetVideoTrade() == 0) return;
  int rows = 0;
  int columns = 0;
  config->GetScreenXY(&rows, &columns);
  // A saved custom split stays when it holds the reopened windows.
  if (rows != columns && rows > 0 && columns > 0) {
    VideoPlayController* controller = VideoPlayController::GetInstance();
    controller->gridRows = rows;
    controller->gridColumns = columns;
  }
  std::vector<Player_Record> records;
  login->GetPlayerRecords(&records);
  if (records.empty()) return;
  const std::wstring text = LangFormat("STRING_OPEN_LAST_RECORD_TIP_VEP", static_cast<int>(records.size()));
  // The flag is up only while the modal question is open. AfterRestoreQuestion queues its
  // callbacks during that time, and it is lowered before the answer is handled, so callbacks
  // handed in from then on run at once.
  restoreAsking_ = true;
  const int answer = ShowModalNotifyMsg(MainWindow(), LangText("STRING_TIP"), text, 1);
  restoreAsking_ = false;
  if (answer != 1) {
    login->ClearPlayerRecords();
  } else {
    RestoreLastRun(records);
  }
  std::vector<std::function<void()>> waiting;
  // The queue is emptied into a local before it is run, so a callback is run once and the loop
  // does not depend on the member while callbacks run.
  waiting.swap(afterRestoreQuestion_);
  for (const std::function<void()>& then : waiting) then();
}

void CVideoPage::AfterRestoreQuestion(std::function<void()> then) {
  if (!then) return;
  if (restoreAsking_) {
    afterRestoreQuestion_.push_back(std::move(then));
    return;
  }
  then();
}

// Sizes the grid first, then starts the records one by one. A record whose device is not found or
// has no serial is skipped, and the rest still reopen.
void CVideoPage::RestoreLastRun(const std::vector<Player_Record>& records) {
  restoreAccepted_ = 1;
  int live = 0;
  int playback = 0;
  int highestLive = -1;
  for (const Player_Record& record : records) {
    if (record.kind == kRestoreKindLive && record.window >= 0 && record.window < kCells) {
      ++live;
      highestLive = std::max(highestLive, record.window);
    }
    if (record.kind == kRestoreKindPlayback) ++playback;
  }
  // The grid must reach the highest live index, not just hold the number of windows: live records
  // at 0 and 6 give max(7, 2) = 7 cells. The count is larger only when records share an index.
  FitLayout(std::max(highestLive + 1, live));
  HubletDevice* device = GetDevicePtr();
  HubletQzSdk* player = GetQzSdkPtr();
  if (!device || !player) return;
  VideoPlayController* controller = VideoPlayController::GetInstance();
  const int count = static_cast<int>(records.size());
  for (const Player_Record& record : records) {
    SdkChannelInfo channel{};
    if (device->GetDeviceInfo(record.storeId, record.deviceId, record.channel, &channel) == 0) continue;
    const std::string serial = vexbase::FieldText(channel.achSerial);
    if (serial.empty()) continue;
    // The count is that of the whole saved list, so each window's rate type is chosen for the full
    // load and not for the windows opened so far.
    controller->ChooseRateType(serial.c_str(), count);
    if (record.kind == kRestoreKindLive) {
      PlayInCell(serial.c_str(), record.window);
      continue;
    }
    auto* root = m_pPaintManager ? dynamic_cast<DirectUICore::CContainerUI*>(m_pPaintManager->GetRoot()) : nullptr;
    if (record.kind != kRestoreKindPlayback || !RestoreHasRight(kRestoreRightPlayback) || !root) continue;
    // A playback window reopens as playback: the live mode would turn a
    // recording the user was watching into the camera's live stream.
    auto* cell = dynamic_cast<DirectUICore::CControlWndUI*>(
        root->FindSubControl(L"ReplayWnd" + std::to_wstring(record.window)));
    if (!cell || !cell->GetHWND()) continue;
    const int64_t from = CommonFunc::GetInstance()->StringToDataTime(record.time.c_str());
    if (from <= 0) continue;
    // The 64-bit start time is passed as two 32-bit halves, low half first: 4294967301 goes out as
    // 5 and 1.
    player->StartPlayWindow(serial.c_str(), cell->GetHWND(), em_Playback, static_cast<int>(from & 0xFFFFFFFF),
                            static_cast<int>(from >> 32));
  }
  // The playback tab is brought up only when there was no live record; a mixed list stays on the
  // page it is on.
  if (live == 0 && playback > 0 && m_pPaintManager) {
    if (DirectUICore::CControlUI* tab = m_pPaintManager->FindControl(L"BtnRecordReplay"))
      m_pPaintManager->SendNotify(tab, L"click");
  }
}
