// Snapshots of a play window into the user's snapshot folder, stamped with
// the store's name, and the plain activity report of a window.
#include <apigate/sdk_records.h>
#include <vexor/base/text.h>

#include <string>

#include "QZMediaPlayer.h"
#include "activity/act_report.h"
#include "hub/folders.h"
#include "hub/module_set.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_main.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr size_t kSnapshotFontBytes = 512;
constexpr char kSnapshotFontName[] = "msyh.ttf";
constexpr char kUnknownStoreStamp[] = "hello";

// The font of the stamp, as the screenshot writer reads it: forward
// slashes, at most 511 bytes.
std::string SnapshotFontPath() {
  // The font is looked for beside the program, not in the system's font folder.
  std::string font = GetExeFolderW() + kSnapshotFontName;
  if (font.size() >= kSnapshotFontBytes) font.resize(kSnapshotFontBytes - 1);
  for (char& c : font) {
    if (c == '\\') c = '/';
  }
  return font;
}

// The fallback stamp stands in when the main module is missing or does not know the store. A known
// store with an empty name gives an empty stamp instead.
std::string StoreStampOf(int32_t storeId) {
  CModuleSet* modules = CModuleSet::Existing();
  HubletMain* main = modules ? modules->GetMain() : nullptr;
  SdkStoreInfo store{};
  if (!main || main->GetStoreInfo(storeId, &store) == 0) return kUnknownStoreStamp;
  return vexbase::FieldText(store.achStoreName);
}

// The configured folder wins; without a configuration module the pictures go to a snapshot folder
// under the user's folder.
std::string SnapshotFolderOfUser() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletCfg* config = modules ? modules->GetConfig() : nullptr;
  return config ? config->GetSnapshotPath() : GetUserFolder() + "snapshot/";
}

}  // namespace

// Returns -1 without a player or a play record, 0 for an empty name or when the player takes no
// picture, and 1 on success.
int CQzSdk::GetScreenShot(HWND window, const char* fullFileName, bool watermark) {
  const char* asked = fullFileName ? fullFileName : "";
  QZSDK_LOG(Info, "[GetScreenShot] hWnd=%u &full_file_name=%s", WindowKey(window), asked);
  if (!native_) {
    QZSDK_LOG(Error, "[GetScreenShot] Player instance is NULL,hWnd=%u &full_file_name=%s", WindowKey(window), asked);
    return -1;
  }
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) == 0) {
    QZSDK_LOG(Error, "[GetScreenShot] No player current windows, hWnd=%u &full_file_name=%s", WindowKey(window),
              asked);
    return -1;
  }
  // An empty name ends the call before the activity report, so such a call leaves no trace there.
  if (*asked == '\0') return 0;
  const DeviceChannel key = NativeKeyOf(record);
  // Reported before the player is asked, so an attempt that then fails is counted too.
  ReportSnapshot(record);
  const std::string snapshots = SnapshotFolderOfUser();
  // A path outside both folders does not fail the call: the picture goes to the path returned
  // here, and the difference is only logged.
  const std::string target = PlaceInsideFolders(asked, {GetUserFolder(), snapshots}, snapshots);
  if (target != asked) QZSDK_LOG(Error, "[GetScreenShot] %s lies outside the user's folders: %s", asked, target.c_str());
  const std::string font = SnapshotFontPath();
  const std::string stamp = watermark ? StoreStampOf(record.nStoreId) : std::string();
  // The request holds bare pointers into target, font and stamp, so these strings must stay alive
  // and unchanged until getScreenShot returns.
  VmpScreenshot request{target.c_str(), font.c_str(), stamp.c_str()};
  if (!native_->getScreenShot(&key, &request)) {
    QZSDK_LOG(Error, "[GetScreenShot] the player took no picture, hWnd=%u", WindowKey(window));
    return 0;
  }
  return 1;
}

// The kind is fixed to a snapshot and the middle argument is ignored; just the window and the
// phase reach the report.
int CQzSdk::ReportAct(HWND window, int, int phase) {
  ActivityEntry entry;
  entry.kind = kActSnapshot;
  entry.key = static_cast<int32_t>(WindowKey(window));
  CActReport::GetInstance()->AddActReport(phase, entry);
  return 0;
}
