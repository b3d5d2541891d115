#pragma once
// The multi-window snapshot dialog: one picture of each playing live
// window taken in one batch, shown as tiles that the user marks, selects
// and renames before the selected files are kept in the snapshot folder.
// One instance per process, created on first use and hidden between uses.
//
// The main window fills it in this order: Show, Reset, MakeFileName per
// window, SetWindows, ShowCentered. A worker thread paces the batch: it
// posts one capture request per tile to the dialog, 100 ms of the process
// clock apart, and the GUI thread asks the player module for the picture,
// so every table of the dialog is touched on the GUI thread alone. A
// 200 ms poll waits for the pictures, up to kSnapshotWaitMs after the last
// request: only a complete JPEG of more than 512 bytes counts; what is
// missing when the wait ends counts as failed and its file, should it
// still arrive, is deleted with the batch.
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>
#include <vexor/directui/dialog_builder.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/snapshot_wait.h"

namespace DirectUICore {
class CContainerUI;
}

class CMultiSnapShotDlg : public DirectUICore::CAppWindow, public AddNameForPic {
 public:
  static constexpr int kTiles = 25;
  static constexpr UINT kPollTimer = 5303;
  static constexpr UINT kPollMs = 200;
  static constexpr uint32_t kCapturePauseMs = 100;
  // A picture file of this size or less is not a picture yet.
  static constexpr uintmax_t kShortPictureBytes = 512;
  static constexpr int kActivitySnapshot = 6;

  static CMultiSnapShotDlg* Show();
  static CMultiSnapShotDlg* Get();
  static void Destroy();

  // Deletes the pictures of the previous batch and hides every tile.
  void Reset();
  // The picture path of `info`'s window for `tile`, whose name box gets the
  // file name: "<store>-<camera>-<yyyymmddhhmmss>-<tile + 1>".
  void MakeFileName(PlayWndInfo info, int tile, std::wstring* path);
  // Tile i holds path i and window i (the first kTiles only).
  void SetWindows(const std::vector<std::wstring>& paths, const std::vector<HWND>& windows);
  // Shows the loading page and starts the batch.
  void ShowCentered();
  // Returns once the batch's worker ended.
  void WaitForWorker();

  // What the tiles hold (empty path: no picture).
  std::wstring PicturePath(int tile) const;
  size_t PictureCount() const { return pictures_.size(); }
  DirectUICore::CControlUI* TileControl(int tile, const wchar_t* name);
  bool Loading() const;
  int Succeeded() const { return succeeded_; }
  int Failed() const { return failed_; }

 protected:
  CMultiSnapShotDlg();
  ~CMultiSnapShotDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CMultiSnapShotDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;

  void OnCloseClick(DirectUICore::TNotifyUI&) { CloseDialog(); }
  void OnSaveClick(DirectUICore::TNotifyUI&) { Save(); }
  void OnMark(DirectUICore::TNotifyUI& msg);
  void OnPoll(DirectUICore::TNotifyUI& msg);
  void OnNameChanged(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CMultiSnapShotDlg)

 private:
  void BuildTiles();
  void IssueCapture(int tile, uint32_t batch);
  bool PictureReady(const std::wstring& path) const;
  void ShowPicture(int tile, const std::wstring& path);
  void ClearTile(int tile);
  void ShowResult();
  void Save();
  void CloseDialog();
  std::wstring TileName(int tile);
  bool TileSelected(int tile);
  void Notice(const char* key);

  DirectUICore::CDialogBuilder tileBuilder_;
  std::vector<DirectUICore::CContainerUI*> tiles_;
  std::map<int, std::wstring> pictures_;
  std::map<int, HWND> windows_;
  // Pictures that did not arrive in time; a late file is deleted with the
  // batch.
  std::vector<std::wstring> missed_;
  bool saved_ = false;
  // Pending from the batch's start until its result is shown.
  SnapshotWait pollWait_;
  int succeeded_ = 0;
  int failed_ = 0;
  uint32_t batch_ = 0;
  std::thread worker_;
  std::atomic<bool> stopWorker_{false};
};
