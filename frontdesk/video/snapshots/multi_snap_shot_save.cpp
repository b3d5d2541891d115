// Keeping the selected pictures of a batch, and closing the dialog.
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "video/snapshots/multi_snap_shot_dlg.h"
#include "video/snapshots/snapshot_folder.h"

namespace {

// Saved names are lower-cased, so that two pictures never differ by case
// alone. The folder keeps its case: on a file system that tells case apart
// the lower-cased folder would be another one.
std::wstring MultiSnapNameKey(const std::wstring& name) {
  std::wstring key = name;
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return key;
}

bool MultiSnapPathTaken(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::exists(vexbase::WideToUtf8(path), error);
}

// A name made of dots alone would name the folder or its parent.
bool MultiSnapNameUsable(const std::wstring& name) { return name.find_first_not_of(L'.') != std::wstring::npos; }

}  // namespace

std::wstring CMultiSnapShotDlg::TileName(int tile) {
  DirectUICore::CControlUI* edit = TileControl(tile, L"EditFilePath");
  return edit ? edit->GetText() : std::wstring();
}

bool CMultiSnapShotDlg::TileSelected(int tile) {
  auto* check = dynamic_cast<DirectUICore::CCheckBoxUI*>(TileControl(tile, L"ckSelect"));
  return check && check->GetCheck();
}

void CMultiSnapShotDlg::Save() {
  const std::wstring folder = EventSnapshotFolder();
  // Name key -> (tile, target path), in name order.
  std::map<std::wstring, std::pair<int, std::wstring>> chosen;
  std::wstring lastTarget;
  for (const auto& [tile, path] : pictures_) {
    if (!TileSelected(tile)) continue;
    const std::wstring name = TileName(tile);
    if (!MultiSnapNameUsable(name)) return Notice("STRING_FILENAME_EMPTY_TIP");
    const std::wstring target = folder + MultiSnapNameKey(name) + L".jpg";
    if (!chosen.emplace(MultiSnapNameKey(name), std::make_pair(tile, target)).second) {
      return Notice("STRING_NAME_REPEAT_TIP");
    }
    lastTarget = target;
  }
  if (chosen.empty()) return Notice("STRING_NEED_SELECT_PIC");
  struct Move {
    int tile;
    std::wstring target;
  };
  std::vector<Move> moves;
  for (const auto& [key, choice] : chosen) {
    const std::wstring& current = pictures_[choice.first];
    if (current == choice.second) continue;
    // A picture that failed may still be written under its name later.
    const bool missed = std::any_of(missed_.begin(), missed_.end(), [&](const std::wstring& late) {
      return MultiSnapNameKey(late) == MultiSnapNameKey(choice.second);
    });
    if (missed || MultiSnapPathTaken(choice.second)) return Notice("STRING_FILE_EXIST_SGP");
    moves.push_back({choice.first, choice.second});
  }
  for (const Move& move : moves) {
    std::wstring& current = pictures_[move.tile];
    std::error_code error;
    std::filesystem::rename(vexbase::WideToUtf8(current), vexbase::WideToUtf8(move.target), error);
    if (error) return Notice("STRING_FILE_SAVE_FAIL_SGP");
    pm_.RemoveImage(current);
    current = move.target;
  }
  // The kept files leave the batch, so that closing does not delete them.
  for (const auto& entry : chosen) pictures_.erase(entry.second.first);
  saved_ = true;
  CloseDialog();
  ShowRecordSusDlg(1, lastTarget);
}

void CMultiSnapShotDlg::CloseDialog() {
  stopWorker_ = true;
  WaitForWorker();
  ShowWindow(false, false);
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    for (const auto& entry : windows_) player->ReportAct(entry.second, kActivitySnapshot, saved_ ? 1 : 2);
  }
  if (!saved_) Reset();
  saved_ = false;
}
