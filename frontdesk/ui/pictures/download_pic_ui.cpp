/*
 * Lets painting drive a picture tile: each paint looks for the local file and either shows it or
 * puts a download task on the loader's queue. The loader answers with the tile's ticket, which
 * DeliverPictureOutcome turns back into a tile through a map that the constructor fills and the
 * destructor clears. The outcome then shows the file, repaints the tile so that it asks again, or
 * puts up the failure picture. A download needs both the address and the local path, so a tile
 * lacking either one stays on its placeholder.
 */
#include "ui/pictures/download_pic_ui.h"

#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>

#include <cwchar>
#include <filesystem>
#include <map>

namespace {

// The tiles that exist, by ticket (GUI thread only).
std::map<uint64_t, CDownLoadPicUI*>& LiveTiles() {
  static std::map<uint64_t, CDownLoadPicUI*> tiles;
  return tiles;
}

// Tickets start at 1 and are not reused. A pointer would not do as a key, since a new tile may get
// the address of a destroyed one and receive its outcome.
uint64_t NextTileTicket() {
  static uint64_t last = 0;
  return ++last;
}

// The error_code overload turns a missing or unreadable path into false instead of an exception. A
// directory is not accepted either.
bool TileFileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the tail.
bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t length = std::char_traits<char>::length(tail);
  return text.size() >= length && vexbase::EqualsIgnoreAsciiCase(text.substr(text.size() - length), tail);
}

}  // namespace

bool IsVideoAddress(const std::string& text) { return EndsWithNoCase(text, ".mp4") || EndsWithNoCase(text, ".mov"); }

void DeliverPictureOutcome(uint64_t owner, PicLoadOutcome outcome) {
  const auto found = LiveTiles().find(owner);
  if (found != LiveTiles().end()) found->second->OnPictureOutcome(outcome);
}

CDownLoadPicUI::CDownLoadPicUI() : ticket_(NextTileTicket()) {
  LiveTiles()[ticket_] = this;
  SetCursor(DirectUICore::UICursor::Hand);
}

// The map holds a plain pointer, so the entry must go together with the tile; the queue is then
// told to drop what it holds for the ticket.
CDownLoadPicUI::~CDownLoadPicUI() {
  LiveTiles().erase(ticket_);
  PicLoadQueue::Get().RemoveOwner(ticket_);
}

LPCWSTR CDownLoadPicUI::GetClass() const { return L"DownLoadPicUI"; }

void* CDownLoadPicUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"DownLoadPic") == 0) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

UINT CDownLoadPicUI::GetControlFlags() const { return IsEnabled() ? DirectUICore::UIFLAG_SETCURSOR : 0; }

// The hand cursor needs both switches on. SetOpensFile calls this with the current value just to
// have the cursor worked out again.
void CDownLoadPicUI::SetClickable(bool on) {
  clickable_ = on;
  SetCursor(clickable_ && opensFile_ ? DirectUICore::UICursor::Hand : DirectUICore::UICursor::Arrow);
}

void CDownLoadPicUI::SetOpensFile(bool on) {
  opensFile_ = on;
  SetClickable(clickable_);
}

bool CDownLoadPicUI::LocalFileExists() const {
  return (widePathSet_ && TileFileExists(vexbase::WideToUtf8(localPathWide_))) || TileFileExists(localPath_);
}

std::wstring CDownLoadPicUI::LocalFileImage() {
  const std::string path = widePathSet_ ? vexbase::WideToUtf8(localPathWide_) : localPath_;
  // A file that told nothing is read again only once its size changed.
  std::error_code error;
  // On an error file_size returns the largest uintmax_t and does not throw. The remembered size
  // starts at 0, so an empty file is not examined until it has grown.
  const uintmax_t bytes = std::filesystem::file_size(path, error);
  if (localFit_ == PictureFileFit::kUnknown && bytes != localFitBytes_) {
    localFit_ = PictureFileFitOf(path);
    localFitBytes_ = bytes;
  }
  return PictureFileImage(path, localFit_);
}

void CDownLoadPicUI::SetLocalFile(const std::string& path) {
  localPath_ = path;
  localPathWide_ = vexbase::Utf8ToWide(path);
  widePathSet_ = true;
  // The remembered fit belongs to the previous path and must be dropped before LocalFileImage runs
  // for the new one.
  localFit_ = PictureFileFit::kUnknown;
  localFitBytes_ = 0;
  SetUserData(localPathWide_);
  if (TileFileExists(path)) {
    SetEnabled(true);
    SetBkImage(LocalFileImage());
  } else if (IsVideoAddress(path)) {
    SetEnabled(true);
    SetBkImage(kVideoPicture);
  } else {
    SetEnabled(false);
    SetBkImage(PicLoadQueue::Get().GaveUp(path) ? kFailedPicture : kNoPicture);
  }
  Invalidate();
}

// Fills the task from the tile, or returns false and leaves it unfilled. The path has to be one
// byte shorter than a field with just a terminator would allow: a 260-byte field would take at
// most 258 characters.
bool CDownLoadPicUI::MakeTask(PicLoadTask* task) const {
  // An address or path that does not fit its field is never cut short: it
  // would name another picture.
  if (url_.size() >= sizeof(task->url) || localPath_.size() >= sizeof(task->localPath) - 1) return false;
  vexbase::CopyToField(url_, task->url, sizeof(task->url));
  vexbase::CopyToField(localPath_, task->localPath, sizeof(task->localPath) - 1);
  task->owner = ticket_;
  return true;
}

// Unlike AskForPicture it checks for the local file itself and does not start the loader; the task
// is only put on the queue.
void CDownLoadPicUI::QueueDownload() {
  if (IsVideoAddress(url_)) {
    SetEnabled(true);
    return;
  }
  PicLoadTask task;
  if (!MakeTask(&task) || LocalFileExists() || url_.empty() || PicLoadQueue::Get().GaveUp(localPath_)) return;
  PicLoadQueue::Get().Put(task);
}

void CDownLoadPicUI::AskForPicture() {
  if (IsVideoAddress(url_)) {
    SetEnabled(true);
    return;
  }
  if (url_.empty() || localPath_.empty() || PicLoadQueue::Get().GaveUp(localPath_)) return;
  PicLoadTask task;
  if (!MakeTask(&task)) return;
  PicLoadQueue::Get().StartLoader();
  PicLoadQueue::Get().Put(task);
}

// After Reset the tile has no path, and a download that still finishes is ignored here. The fit is
// cleared because the file has just been written and must be examined anew.
void CDownLoadPicUI::ShowLoaded() {
  if (!widePathSet_ || localPath_.empty()) return;
  localFit_ = PictureFileFit::kUnknown;
  localFitBytes_ = 0;
  SetBkImage(LocalFileImage());
  SetEnabled(true);
}

// The order matters: the cached image is dropped under its current name, and the failures are
// cleared before SetLocalFile asks whether the loader gave up on the path.
void CDownLoadPicUI::ReloadImage() {
  if (manager_) manager_->RemoveImage(localPathWide_);
  SetBkImage(L"");
  PicLoadQueue::Get().ClearFailures(localPath_);
  SetLocalFile(localPath_);
}

// The background, the enabled state and the ticket stay, so the tile can take a new path and
// address afterwards.
void CDownLoadPicUI::Reset() {
  shownFile_.clear();
  localPath_.clear();
  url_.clear();
  localPathWide_.clear();
  widePathSet_ = false;
  localFit_ = PictureFileFit::kUnknown;
  localFitBytes_ = 0;
}

void CDownLoadPicUI::OnPictureOutcome(PicLoadOutcome outcome) {
  switch (outcome) {
    case PicLoadOutcome::kLoaded:
      ShowLoaded();
      break;
    case PicLoadOutcome::kRetry:
      // The next paint asks again.
      Invalidate();
      break;
    case PicLoadOutcome::kGaveUp:
      ++failureShows_;
      SetEnabled(false);
      SetBkImage(kFailedPicture);
      break;
    default:
      break;
  }
}

void CDownLoadPicUI::DoEvent(DirectUICore::TEventUI& event) {
  switch (event.type) {
    case DirectUICore::UIEVENT_BUTTONUP:
      // A disabled tile, such as one whose picture is missing, swallows the click unless
      // clickableWhileMissing_ is set. Neither this event nor the double click reaches the base
      // class.
      if ((IsEnabled() || clickableWhileMissing_) && clickable_) SendNotify(L"click");
      return;
    case DirectUICore::UIEVENT_DBLCLICK: {
      if (!opensFile_) return;
      // A file is never started by name; its folder opens with it shown.
      if (!shownFile_.empty()) {
        vexshell::RevealFile(vexbase::WideToUtf8(shownFile_));
      } else if (LocalFileExists()) {
        vexshell::RevealFile(widePathSet_ ? vexbase::WideToUtf8(localPathWide_) : localPath_);
      }
      return;
    }
    default:
      CVerticalLayoutUI::DoEvent(event);
  }
}

// The background is set before the base class paints, so a file that has appeared since the last
// paint shows in this one, whoever wrote it.
void CDownLoadPicUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  if (LocalFileExists()) {
    SetBkImage(LocalFileImage());
  } else {
    AskForPicture();
  }
  CVerticalLayoutUI::DoPaint(dc, paint);
}

// Detaches a tile from its download without destroying it: it stays in the map of live tiles under
// the same ticket. Null is ignored.
void PicLoadQueue::Remove(CDownLoadPicUI* tile) {
  if (!tile) return;
  tile->Reset();
  RemoveOwner(tile->Ticket());
}
