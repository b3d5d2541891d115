/*
 * Prepares the signed-in user's folders on disk and brings up the main window. CreateUserFolders
 * works from the outside in, because mkdir makes a single level and needs the parent to exist. It
 * then passes the picture paths of the configuration module through MakeConfigFolder, which shares
 * MakeFolder for the actual creation. CreateMainWnd builds the window first, since the timers and
 * the handle stored in AppContext both need its HWND.
 */
#include "shell/session.h"

#include <sys/stat.h>
#include <hublet/hublet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <string>

#include "base/app_context.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/helpers/app_paths.h"
#include "ui/file_ops.h"
#include "base/helpers/text_convert.h"

namespace {

// Creates one folder when it is missing; false when it cannot be made.
bool MakeFolder(const std::string& folder) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link here gives false even when it points to a
  // folder.
  if (lstat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  return mkdir(folder.c_str(), 0700) == 0;
}

// The picture folders of the configuration module; only those inside the
// user folder are made (a stored setting never sends folder creation
// elsewhere).
bool MakeConfigFolder(const std::string& path, const std::string& userFolder, bool emptyCache) {
  if (path.empty()) return true;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The trimmed path must start with the user folder including its final slash, so the user folder
  // itself does not match. Skipping returns true because false would end the caller's loop.
  if (folder.compare(0, userFolder.size(), userFolder) != 0 || folder.find("/../") != std::string::npos) return true;
  struct stat info {};
  if (emptyCache && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    DeleteFolderTree(vexbase::Utf8ToWide(folder), false);
    return true;
  }
  return MakeFolder(folder);
}

}  // namespace

void CreateUserFolders() {
  const std::string data = vexbase::DataFolder();
  if (!MakeFolder(data + "Users")) return;
  const std::string user = vexbase::WideToUtf8(GetUserDataPath());
  // When the user path is just data + "Users/", that folder was made above. Otherwise the final
  // slash is cut off before the call.
  if (user != data + "Users/" && !MakeFolder(user.substr(0, user.size() - 1))) return;
  if (!MakeFolder(user + "recordsave") || !MakeFolder(user + "snapshot")) return;
  HubletCfg* config = GetConfigPtr();
  if (config) {
    const std::pair<std::string, bool> folders[] = {
        {config->GetKeepPicPath(), false},     {config->GetHumanPicPath(), false},
        {config->GetBlackPicPath(), true},     {config->GetFacePicPath(), true},
        {config->GetDetachmentPicPath(), false}, {config->GetCarLicensePicPath(), false},
        {config->GetCashPicPath(), false},     {config->GetPlayPicPath(), false},
    };
    for (const auto& [path, cache] : folders) {
      if (!MakeConfigFolder(path, user, cache)) return;
    }
  }
  MakeFolder(user + "Examsave");
}

void CreateMainWnd() {
  auto* window = new CMainWnd();
  if (!window->Create(nullptr, L"Vexor", WS_OVERLAPPEDWINDOW, 0)) {
    delete window;
    return;
  }
  window->ShowWindow(true);
  HubletLogin* login = GetLoginPtr();
  if (!login || login->GetKefuMode() < 4) window->CenterWindow();
  SetTimer(window->GetHWND(), CMainWnd::kNetworkTimer, 4000, nullptr);
  SetTimer(window->GetHWND(), CMainWnd::kStatusTimer, 4000, nullptr);
  if (AppContext* context = GetAppContext()) context->hMainWnd = window->GetHWND();
}
