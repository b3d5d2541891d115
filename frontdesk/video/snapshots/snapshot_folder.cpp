#include "video/snapshots/snapshot_folder.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <filesystem>

std::wstring EventSnapshotFolder() {
  HubletCfg* config = GetConfigPtr();
  std::string folder = config ? config->GetSnapshotPath() : std::string();
  if (folder.empty()) return std::wstring();
  if (folder.back() != '/') folder += '/';
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  return vexbase::Utf8ToWide(folder);
}
