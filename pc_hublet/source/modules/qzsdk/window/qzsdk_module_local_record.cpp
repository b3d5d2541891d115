// Local MP4 recording of one play window at a time into the user's record
// folder. The client hears of a recording only once the facade runs it,
// and a recording that gives way to another is ended first, so no file is
// left open behind the window the client sees recording.
#include <string>

#include "hub/folders.h"
#include "hub/module_set.h"
#include "hublet/hublet_cfg.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// lParam of 2936 when the facade could not end the recording cleanly.
constexpr LPARAM kMp4StopFailed = 1;

std::string RecordFolderOfUser() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletCfg* config = modules ? modules->GetConfig() : nullptr;
  return config ? config->GetRecordSavePath() : GetUserFolder() + "recordsave/";
}

}  // namespace

bool CQzSdk::EndMp4Recording(const PlayWndInfo& record) {
  mp4Window_ = 0;
  const DeviceChannel key = NativeKeyOf(record);
  const bool stopped = native_->stopRecord(&key);
  if (!stopped) QZSDK_LOG(Error, "[StopRecordMp4] the recording of hWnd=%u did not end cleanly", record.hWnd);
  ReportRecordEnd(record);
  return stopped;
}

int CQzSdk::StartRecordMp4(HWND window, const char* fullFileName) {
  if (!native_) return -1;
  const char* asked = fullFileName ? fullFileName : "";
  QZSDK_LOG(Info, "[StartRecordMp4] hWnd=%u &full_file_name=%s", WindowKey(window), asked);
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) == 0) return -2;
  if (*asked == '\0') return 0;
  if (mp4Window_ != 0) {
    PlayWndInfo recording{};
    if (GetHwndPlayState(WindowHandle(mp4Window_), &recording) != 0) {
      const bool stopped = EndMp4Recording(recording);
      Tell(WM_HUB_RECORD_MP4_STOPPED, 0, stopped ? 0 : kMp4StopFailed);
    }
    mp4Window_ = 0;
  }
  const std::string records = RecordFolderOfUser();
  const std::string target = PlaceInsideFolders(asked, {GetUserFolder(), records}, records);
  if (target != asked) QZSDK_LOG(Error, "[StartRecordMp4] %s lies outside the user's folders: %s", asked, target.c_str());
  const DeviceChannel key = NativeKeyOf(record);
  if (!native_->startRecord(&key, target.c_str())) {
    QZSDK_LOG(Error, "[StartRecordMp4] the player did not start recording, hWnd=%u", WindowKey(window));
    return 0;
  }
  mp4Window_ = WindowKey(window);
  Tell(WM_HUB_RECORD_MP4_STARTED, 0, 0);
  ReportRecordStart(record);
  return 1;
}

int CQzSdk::StopRecordMp4(void* p) {
  if (!native_ || mp4Window_ == 0) return -1;
  PlayWndInfo record{};
  if (GetHwndPlayState(WindowHandle(mp4Window_), &record) == 0) return -2;
  const bool stopped = EndMp4Recording(record);
  Tell(WM_HUB_RECORD_MP4_STOPPED, reinterpret_cast<WPARAM>(p), stopped ? 0 : kMp4StopFailed);
  return stopped ? 1 : 0;
}

HWND CQzSdk::GetRecordMp4Wnd() { return WindowHandle(mp4Window_); }
