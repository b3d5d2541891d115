// Local MP4 recording of what the selected playback cell plays. The player
// module writes the file and tells its start and end; one recording runs
// in the whole client, so the button also stops one another page started.
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_cfg.h>
#include <hublet/play_wnd_info.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>

#include "playback/page/replay_recording.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "base/upload_statistics.h"
#include "ui/demonstration_login.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_cell_tools.h"
#include "video/page/video_page.h"

UI_BEGIN_EVENT_TABLE(CReplayRecording, DirectUICore::CNotifyUIImpl)
UI_ON_NOTIFY(L"click", L"BtnReRecord", OnRecordButton)
UI_ON_MESSAGE(WM_UI_RECORD_STARTED, OnRecordStarted)
UI_ON_MESSAGE(WM_UI_RECORD_STOPPED, OnRecordStopped)
UI_END_EVENT_TABLE()

namespace {

constexpr int kRecordingUsageEvent = 6000010;
constexpr int kRecordingRight = 14;
// The player takes a path of at most this many bytes; a longer one is
// refused rather than cut, so no file lands under a name nobody asked for.
constexpr size_t kRecordingPathBytes = 2047;
// Both looks are cut from one picture: the left 22 pixels show the idle button, and the next 22,
// from 22 to 44, the recording one.
const wchar_t* const kRecordingLook = L"file='BTN_RECORD_VIDEO.png' source='22,0,44,14'";
const wchar_t* const kRecordingIdleLook = L"file='BTN_RECORD_VIDEO.png' source='0,0,22,14'";

}  // namespace

void CReplayRecording::Init() {
  pBtnReRecord = page_.FindControl(L"BtnReRecord");
  pLbReRecordVideo = page_.FindControl(L"LbReRecordVideo");
}

void CReplayRecording::OnRecordButton(DirectUICore::TNotifyUI&) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  // A window here means a recording runs somewhere in the client, so the click stops it and must
  // not go on to start another. The usage event below therefore counts attempts to start,
  // including those StartLocalRecording refuses.
  if (player->GetRecordMp4Wnd()) {
    player->StopRecordMp4(reinterpret_cast<void*>(1));
    return;
  }
  ReportStatisticsEvent(kRecordingUsageEvent);
  StartLocalRecording();
}

// The first check that fails picks the one message shown, so their order decides what the user
// reads when several apply. The player is told to start only after all have passed. The button is
// not changed here: OnRecordStarted does that once the module reports the start.
bool CReplayRecording::StartLocalRecording() {
  const HWND main = page_.MainWindow();
  if (IsDemonstrationLogin()) {
    ShowNotifyMsg(LangText("STRING_NO_PRO_TIP"), main);
    return true;
  }
  const PlayWndInfo record = page_.CurrentRecord();
  if (record.emState == em_NoPlay) {
    ShowNotifyMsg(LangText("STRING_SEL_NONE_VIDEO_PLAY_VEP"), main);
    return true;
  }
  if (!CellHasRight(kRecordingRight)) {
    ShowNotifyMsg(LangText("STRING_RECORD_RIGHT_TIP_VEP"), main);
    return true;
  }
  if (record.nShareFlag != 0) {
    ShowNotifyMsg(LangFormatText("STRING_DEV_NO_SUP_RECORD_VEP", Utf8ToCString(vexbase::FieldText(record.achAlias).c_str())),
                  main);
    return true;
  }
  if (record.nPaused != 0) {
    ShowNotifyMsg(LangText("STRING_PAUSE_RECORD_TIP"), main);
    return true;
  }
  // Unlike the refusals above, this gives false, as do the folder and path failures below.
  if (record.nPosition == 0) {
    ShowNotifyMsg(LangText("STRING_NO_VIEW_TIP_VEP"), main);
    return false;
  }
  HubletCfg* config = GetConfigPtr();
  HubletQzSdk* player = GetQzSdkPtr();
  const std::string folder = config ? config->GetRecordSavePath() : std::string();
  if (folder.empty() || !IsDirectory(Utf8ToCString(folder.c_str())) || !player) {
    ShowNotifyMsg(L"STRING_RECORDSAVE_TIP", main);
    return false;
  }
  SdkStoreInfo store{};
  if (HubletMain* hub = GetMainPtr()) hub->GetStoreInfo(record.nStoreId, &store);
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  // Folder and file name are joined as they stand, so the separator must already be in one of
  // them. The time passed is in whole seconds: 5999 ms becomes 5.
  const std::string path = folder + CVideoPage::RecordingFileName(vexbase::FieldText(store.achStoreName),
                                                                  vexbase::FieldText(record.achAlias), now);
  if (path.size() > kRecordingPathBytes || !vexbase::EnsureFolder(folder)) {
    ShowNotifyMsg(L"STRING_RECORDSAVE_TIP", main);
    return false;
  }
  // Remembered before the start, so that OnRecordStopped has the name however soon the end is
  // reported.
  strRecordFile = Utf8ToCString(path.c_str());
  player->StartRecordMp4(page_.CurrentCell()->GetHWND(), path.c_str());
  return true;
}

void CReplayRecording::SetRecordLook(bool recording) {
  if (auto* button = dynamic_cast<DirectUICore::CButtonUI*>(pBtnReRecord)) {
    button->SetNormalImage(recording ? kRecordingLook : kRecordingIdleLook);
  }
  if (pLbReRecordVideo) pLbReRecordVideo->SetText(LangKey(recording ? "STRING_STOP_RECORD_VDP" : "STRING_RECORD_VDP"));
}

LRESULT CReplayRecording::OnRecordStarted(WPARAM, LPARAM, bool&) {
  HubletQzSdk* player = GetQzSdkPtr();
  const HWND window = player ? player->GetRecordMp4Wnd() : nullptr;
  // No window means the recording was over before this notice arrived, and the button keeps its
  // idle look. A window that is not one of this page's cells gets no time label here, but the
  // button still changes, because it can stop that recording too.
  if (!window) return 0;
  if (CReplayWndUI* cell = page_.CellOfWindow(window)) cell->ShowTimeLabel();
  SetRecordLook(true);
  return 0;
}

// The button goes back to idle in any case, but the user is told only while the grid is in sight.
// The dialog needs the file name, so it has to come before the name is cleared.
LRESULT CReplayRecording::OnRecordStopped(WPARAM wParam, LPARAM, bool&) {
  SetRecordLook(false);
  if (page_.GridShown()) {
    if (wParam != 0) {
      ShowRecordSusDlg(0, strRecordFile);
    } else {
      ShowNotifyMsg(LangText("STRING_RECORD_END_VEP"), page_.MainWindow());
    }
  }
  // An empty name means this page started no recording, so there is no time label of its own to
  // stop.
  if (strRecordFile.empty()) return 0;
  strRecordFile.clear();
  for (int n = 1; n <= ReplayPageHost::kCells; ++n) {
    CReplayWndUI* cell = page_.Cell(n);
    // A cell with a negative count has no recording time running and is left alone.
    if (cell && cell->RecordingSeconds() >= 0) cell->StopTimeLabel();
  }
  return 0;
}
