/*
 * Runs a snapshot batch from empty tiles to a result page. The tile index ties together tiles_,
 * pictures_ and windows_, and batch_ tells the current batch's requests from older ones still in
 * the message queue. MultiSnapPace posts requests, IssueCapture turns each into a player call, and
 * OnPoll watches the files until ShowResult drops what did not arrive. stopWorker_ is the one
 * member the worker shares with the GUI thread, so the worker is joined before the dialog goes
 * away.
 */
#include "video/snapshots/multi_snap_shot_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/notify_boxes.h"
#include "ui/lang_text.h"
#include "video/snapshots/event_picture.h"
#include "video/snapshots/pic_mark_dlg.h"
#include "video/snapshots/snapshot_folder.h"

namespace {

// The worker's request to capture one tile (wParam: tile, lParam: batch).
constexpr UINT kMultiSnapCaptureMessage = WM_APP + 0x2A;
constexpr int kMultiSnapNameChars = 200;

// Holds the one dialog of the process; a reference is returned so that callers can set or clear it
// in place.
CMultiSnapShotDlg*& MultiSnapInstance() {
  static CMultiSnapShotDlg* instance = nullptr;
  return instance;
}

std::string MultiSnapUtf8(const std::wstring& path) { return vexbase::WideToUtf8(path); }

// On an error file_size returns the largest uintmax_t, which would pass the size test in
// PictureReady; a file that is not there yet therefore counts as 0 bytes.
uintmax_t MultiSnapFileBytes(const std::wstring& path) {
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(MultiSnapUtf8(path), error);
  return error ? 0 : bytes;
}

// The error code is dropped on purpose: a file that was never written is a normal case here, and
// the error overload keeps it from throwing.
void MultiSnapRemoveFile(const std::wstring& path) {
  std::error_code error;
  if (!path.empty()) std::filesystem::remove(MultiSnapUtf8(path), error);
}

// The pacing thread: it reads only its own copy of the batch.
void MultiSnapPace(HWND dialog, std::vector<int> tiles, uint32_t batch, const std::atomic<bool>* stop) {
  // The first request goes out at once and each later one after a pause, so 25 tiles take 24
  // pauses of 100 ms, about 2.4 s. The stop flag is read on both sides of the pause, which keeps a
  // join down to about one pause. Requests are posted, not sent: the GUI thread may be blocked
  // joining this thread, and a send would then never return.
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (stop->load()) return;
    if (i > 0) vexbase::Clock().SleepMs(CMultiSnapShotDlg::kCapturePauseMs);
    if (stop->load()) return;
    PostMessageW(dialog, kMultiSnapCaptureMessage, static_cast<WPARAM>(tiles[i]), static_cast<LPARAM>(batch));
  }
}

}  // namespace

// The poll timer is set on the lyStatus control, so its ticks arrive as that control's timer
// notification.
UI_BEGIN_EVENT_TABLE(CMultiSnapShotDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnSave", OnSaveClick)
UI_ON_NOTIFY(L"click", L"BtnMark", OnMark)
UI_ON_NOTIFY(L"timer", L"lyStatus", OnPoll)
UI_ON_NOTIFY(L"textchanged", L"EditFilePath", OnNameChanged)
UI_END_EVENT_TABLE()

CMultiSnapShotDlg::CMultiSnapShotDlg() : CAppWindow(L"MULTI_SNAP_SHOT_DLG.xml", 255, true) {}

CMultiSnapShotDlg::~CMultiSnapShotDlg() {
  // The worker holds a pointer to stopWorker_, and destroying a joinable std::thread ends the
  // process, so the join comes first.
  WaitForWorker();
  if (MultiSnapInstance() == this) MultiSnapInstance() = nullptr;
}

// An existing dialog is returned as it is, with its last batch; the caller clears that with Reset.
// Null when the window could not be created.
CMultiSnapShotDlg* CMultiSnapShotDlg::Show() {
  if (MultiSnapInstance()) return MultiSnapInstance();
  auto* dialog = new CMultiSnapShotDlg();
  if (!dialog->Create(nullptr, LangText("STRING_SNAPSHOT").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      WS_EX_WINDOWEDGE)) {
    delete dialog;
    return nullptr;
  }
  MultiSnapInstance() = dialog;
  dialog->CenterWindow();
  return dialog;
}

CMultiSnapShotDlg* CMultiSnapShotDlg::Get() { return MultiSnapInstance(); }

void CMultiSnapShotDlg::Destroy() {
  CMultiSnapShotDlg* dialog = MultiSnapInstance();
  if (!dialog) return;
  // The instance is cleared before the window goes, so that Get and Show no longer hand out a
  // dialog that is being torn down.
  MultiSnapInstance() = nullptr;
  dialog->stopWorker_ = true;
  dialog->WaitForWorker();
  if (dialog->GetHWND() && IsWindow(dialog->GetHWND())) {
    DestroyWindow(dialog->GetHWND());
  } else {
    delete dialog;
  }
}

void CMultiSnapShotDlg::Init() { BuildTiles(); }

void CMultiSnapShotDlg::OnFinalMessage(HWND hwnd) {
  WaitForWorker();
  if (MultiSnapInstance() == this) MultiSnapInstance() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

// Fills tiles_ with exactly kTiles entries, in tile order. Other methods index it directly by tile
// number, so a tile whose layout fails still takes its place as a null entry.
void CMultiSnapShotDlg::BuildTiles() {
  auto* holder = dynamic_cast<DirectUICore::CContainerUI*>(FindControl(L"lySnapShotPic"));
  for (int tile = 0; tile < kTiles; ++tile) {
    // Only the first call names the layout file; the later ones build from what the same builder
    // already holds.
    DirectUICore::CControlUI* built = tile == 0 ? tileBuilder_.Create(L"MULTI_SNAP_SHOT_ITEM.xml", nullptr, &pm_)
                                                : tileBuilder_.Create(nullptr, &pm_);
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(built);
    if (!item) {
      delete built;
      tiles_.push_back(nullptr);
      continue;
    }
    for (const wchar_t* name : {L"SnapShot", L"BtnMark", L"EditFilePath"}) {
      // The tag carries the tile number, which is how OnMark learns whose button was clicked.
      if (DirectUICore::CControlUI* part = item->FindSubControl(name)) part->SetTag(static_cast<uint64_t>(tile));
    }
    if (auto* edit = dynamic_cast<DirectUICore::CEditUI*>(item->FindSubControl(L"EditFilePath"))) {
      edit->SetMaxChar(kMultiSnapNameChars);
    }
    item->SetVisible(false);
    if (holder) holder->Add(item);
    tiles_.push_back(item);
  }
}

DirectUICore::CControlUI* CMultiSnapShotDlg::TileControl(int tile, const wchar_t* name) {
  if (tile < 0 || tile >= static_cast<int>(tiles_.size()) || !tiles_[tile]) return nullptr;
  return tiles_[tile]->FindSubControl(name);
}

std::wstring CMultiSnapShotDlg::PicturePath(int tile) const {
  auto found = pictures_.find(tile);
  return found == pictures_.end() ? std::wstring() : found->second;
}

// Page 0 of lyStatus is the loading page and page 1 the result; ShowCentered and ShowResult switch
// between them.
bool CMultiSnapShotDlg::Loading() const {
  auto* status = dynamic_cast<DirectUICore::CTabLayoutUI*>(const_cast<CMultiSnapShotDlg*>(this)->FindControl(L"lyStatus"));
  return status && status->GetCurSel() == 0;
}

void CMultiSnapShotDlg::Notice(const char* key) { ShowNotifyMsg(LangText(key), GetHWND()); }

LRESULT CMultiSnapShotDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kMultiSnapCaptureMessage) {
    IssueCapture(static_cast<int>(wParam), static_cast<uint32_t>(lParam));
    return 1;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CMultiSnapShotDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // The window stays for the next batch; closing cancels this one.
  handled = true;
  CloseDialog();
  return 0;
}

// Joins without asking the worker to stop: unless stopWorker_ was set before, this blocks until
// the rest of the batch is posted. The flag is lowered only after the join, or the next worker
// would end at once.
void CMultiSnapShotDlg::WaitForWorker() {
  if (worker_.joinable()) worker_.join();
  stopWorker_ = false;
}

void CMultiSnapShotDlg::ClearTile(int tile) {
  if (DirectUICore::CControlUI* picture = TileControl(tile, L"SnapShot")) picture->SetBkImage(L"");
  if (DirectUICore::CControlUI* edit = TileControl(tile, L"EditFilePath")) edit->SetText(L"");
  if (auto* check = dynamic_cast<DirectUICore::CCheckBoxUI*>(TileControl(tile, L"ckSelect"))) {
    check->SetCheck(false, false);
  }
}

void CMultiSnapShotDlg::Reset() {
  // The worker is stopped before the tables are cleared, so that it posts no further requests
  // while they are emptied.
  stopWorker_ = true;
  WaitForWorker();
  if (pollWait_.Pending()) {
    if (DirectUICore::CControlUI* status = FindControl(L"lyStatus")) pm_.KillTimer(status, kPollTimer);
    pollWait_ = SnapshotWait();
  }
  // Requests already posted still carry the old number, and IssueCapture drops them.
  ++batch_;
  // After a save this also covers the pictures that were not selected: Save takes only the chosen
  // ones out of pictures_, and closing after a save does not call Reset.
  for (const auto& [tile, path] : pictures_) {
    if (!path.empty()) {
      MultiSnapRemoveFile(path);
      pm_.RemoveImage(path);
      RemoveName(path);
    }
    ClearTile(tile);
  }
  for (const std::wstring& path : missed_) MultiSnapRemoveFile(path);
  missed_.clear();
  for (DirectUICore::CContainerUI* tile : tiles_) {
    if (tile) tile->SetVisible(false);
  }
  pictures_.clear();
  windows_.clear();
  succeeded_ = failed_ = 0;
}

void CMultiSnapShotDlg::MakeFileName(PlayWndInfo info, int tile, std::wstring* path) {
  SdkStoreInfo store{};
  if (HubletMain* main = GetMainPtr()) main->GetStoreInfo(info.nStoreId, &store);
  const time_t now = static_cast<time_t>(vexbase::Clock().WallTimeMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  // Store and camera names come from the service: each is made one safe
  // file-name component before it names the file.
  const std::string storeName = vexbase::MakeSafeComponent(vexbase::FieldText(store.achStoreName));
  const std::string camera = vexbase::MakeSafeComponent(vexbase::FieldText(info.achAlias));
  char stamp[48];
  // Tile 0 at 14:07:09 on 5 March 2024 gives "20240305140709-1". The tile number keeps two windows
  // of the same camera apart, as a whole batch can be named within one second.
  std::snprintf(stamp, sizeof(stamp), "%4d%02d%02d%02d%02d%02d-%d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, tile + 1);
  const std::wstring name = vexbase::Utf8ToWide(storeName + "-" + camera + "-" + stamp);
  if (tile >= 0 && tile < kTiles) {
    if (DirectUICore::CControlUI* edit = TileControl(tile, L"EditFilePath")) edit->SetText(name);
  }
  if (path) *path = EventSnapshotFolder() + name + L".jpg";
}

void CMultiSnapShotDlg::SetWindows(const std::vector<std::wstring>& paths, const std::vector<HWND>& windows) {
  // The shortest of the three bounds wins: 30 paths and 30 windows fill 25 tiles, and the rest are
  // ignored.
  const size_t count = std::min({paths.size(), windows.size(), static_cast<size_t>(kTiles)});
  for (size_t i = 0; i < count; ++i) {
    const int tile = static_cast<int>(i);
    if (tiles_[i]) tiles_[i]->SetVisible(true);
    pictures_[tile] = paths[i];
    windows_[tile] = windows[i];
  }
}

void CMultiSnapShotDlg::ShowCentered() {
  CenterWindow();
  ShowWindow(true);
  auto* status = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyStatus"));
  if (status) status->SelectItem(0);
  // Assigning to a std::thread that is still joinable ends the process, so an earlier worker is
  // joined first.
  WaitForWorker();
  std::vector<int> tiles;
  for (const auto& entry : pictures_) tiles.push_back(entry.first);
  // The worker gets its own list of tile numbers and the batch number by value, so it never reads
  // the tables the GUI thread changes.
  worker_ = std::thread(MultiSnapPace, GetHWND(), std::move(tiles), batch_, &stopWorker_);
  pollWait_.Restart();
  if (status) pm_.SetTimer(status, kPollTimer, kPollMs);
}

void CMultiSnapShotDlg::IssueCapture(int tile, uint32_t batch) {
  // A request of an earlier batch, or one that comes after the poll ended,
  // would write a file nobody waits for.
  if (batch != batch_ || !pollWait_.Pending()) return;
  auto picture = pictures_.find(tile);
  auto window = windows_.find(tile);
  if (picture == pictures_.end() || window == windows_.end()) return;
  HubletQzSdk* player = GetQzSdkPtr();
  const std::string path = MultiSnapUtf8(picture->second);
  // The limit includes the terminator, so 519 bytes is the longest path that passes. A tile
  // skipped here gets no file and is counted as failed when the wait ends.
  if (!player || path.size() >= kScreenShotPathBytes) return;
  // Each picture gets the whole wait from its own request: the last of a
  // batch of 25 is asked for seconds after the first.
  pollWait_.Restart();
  HubletLogin* login = GetLoginPtr();
  const bool stampHere = login && login->GetCompanyKind() == 1;
  // For company kind 1 the window is remembered under the picture's path, and OnPoll writes the
  // device title onto the finished file; otherwise the player's last argument is true and nothing
  // is stamped here.
  if (stampHere) SetName(picture->second, reinterpret_cast<intptr_t>(window->second));
  player->GetScreenShot(window->second, path.c_str(), !stampHere);
}

bool CMultiSnapShotDlg::PictureReady(const std::wstring& path) const {
  // The player writes the picture in pieces: only a whole JPEG counts.
  return MultiSnapFileBytes(path) > kShortPictureBytes && IsCompleteJpeg(path);
}

void CMultiSnapShotDlg::ShowPicture(int tile, const std::wstring& path) {
  if (DirectUICore::CControlUI* picture = TileControl(tile, L"SnapShot")) {
    // The cached image goes first, because the same path may have been shown before it was stamped
    // or marked.
    pm_.RemoveImage(path);
    picture->SetBkImage(path);
  }
  if (auto* check = dynamic_cast<DirectUICore::CCheckBoxUI*>(TileControl(tile, L"ckSelect"))) {
    check->SetCheck(true, false);
  }
}

// Each tick tests every picture again, since files arrive in any order; one missing file is enough
// to keep the batch waiting.
void CMultiSnapShotDlg::OnPoll(DirectUICore::TNotifyUI& msg) {
  if (msg.wParam != kPollTimer || !pollWait_.Pending()) return;
  bool missing = false;
  for (const auto& [tile, path] : pictures_) {
    if (!PictureReady(path)) {
      missing = true;
      continue;
    }
    if (const intptr_t window = FindName(path); window != 0) {
      StampName(path, GetWindowDeviceTitle(reinterpret_cast<HWND>(window)));
      // Forgetting the name after stamping keeps the next tick from stamping the same file twice.
      RemoveName(path);
    }
    ShowPicture(tile, path);
  }
  if (pollWait_.OnTick(!missing) != SnapshotWait::Tick::kWaiting) ShowResult();
}

// Settles the batch: with 5 pictures of which 3 are complete, succeeded_ is 3, failed_ is 2, and
// only the 3 stay in pictures_ for marking and saving.
void CMultiSnapShotDlg::ShowResult() {
  if (DirectUICore::CControlUI* status = FindControl(L"lyStatus")) pm_.KillTimer(status, kPollTimer);
  succeeded_ = failed_ = 0;
  for (auto entry = pictures_.begin(); entry != pictures_.end();) {
    const int tile = entry->first;
    if (PictureReady(entry->second)) {
      ShowPicture(tile, entry->second);
      ++succeeded_;
      ++entry;
      continue;
    }
    // A short or half-written file is no picture; one that comes later is
    // deleted with the batch.
    MultiSnapRemoveFile(entry->second);
    RemoveName(entry->second);
    // Save also consults this list, so that no kept picture takes a name under which a late file
    // could still appear.
    missed_.push_back(entry->second);
    ClearTile(tile);
    if (tiles_[tile]) tiles_[tile]->SetVisible(false);
    windows_.erase(tile);
    // Erasing returns the next entry, so the loop advances here or by the increment above, never
    // by both.
    entry = pictures_.erase(entry);
    ++failed_;
  }
  if (auto* status = dynamic_cast<DirectUICore::CTabLayoutUI*>(FindControl(L"lyStatus"))) status->SelectItem(1);
  CenterWindow();
  ShowWindow(true);
  pm_.NeedUpdate();
  if (failed_ == 0) return;
  std::wstring text = LangText("STRING_SNAP_SHOT_TIMEOUT");
  const std::wstring format = text;
  // An int prints as at most 11 characters, so 32 extra leave room for both counts.
  std::vector<wchar_t> buffer(format.size() + 32);
  std::swprintf(buffer.data(), buffer.size(), format.c_str(), succeeded_, failed_);
  text = buffer.data();
  ShowNotifyMsg(text, GetHWND());
}

void CMultiSnapShotDlg::OnMark(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  const int tile = static_cast<int>(msg.sender->GetTag());
  const std::wstring path = PicturePath(tile);
  if (tile < 0 || tile >= kTiles || path.empty()) return;
  // Only 1 means that the file was rewritten; after a cancelled or failed marking the tile stays
  // as it is.
  if (MarkPictureModal(GetHWND(), path) != 1) return;
  ShowPicture(tile, path);
}

void CMultiSnapShotDlg::OnNameChanged(DirectUICore::TNotifyUI& msg) {
  if (!msg.sender) return;
  std::wstring text = msg.sender->GetText();
  const size_t before = text.size();
  // Characters that cannot be part of one file name.
  std::erase_if(text, [](wchar_t c) { return c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos; });
  // The text is set only when something was removed: "a/b:c" becomes "abc", and a second pass over
  // "abc" changes nothing, so a notification raised by this call cannot go round again.
  if (text.size() != before) msg.sender->SetText(text);
}
