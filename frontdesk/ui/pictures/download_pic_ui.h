#pragma once
// A picture tile: shows a picture's local copy when it has one, else asks
// the process-wide loader (picture_load_queue.h) to download it and shows
// it once it arrived. Until then, or when the address names a video, the
// tile shows a placeholder; when the picture failed kMaxAttempts times, or
// its file holds a picture beyond the decoder's memory bound, it shows the
// failure picture (and stops asking).
//
// Layout element `DownLoadPic`; class name "DownLoadPicUI", interface
// "DownLoadPic". GUI thread only. The loader knows the tile by its ticket;
// the destructor forgets the ticket, so an outcome that arrives later finds
// no tile.
#include <vexor/directui/container.h>

#include <cstdint>
#include <string>

#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/picture_load_queue.h"

class CDownLoadPicUI : public DirectUICore::CVerticalLayoutUI {
 public:
  static constexpr const wchar_t* kNoPicture = L"file='PLAN_DEFAULT_BK.png'";
  static constexpr const wchar_t* kVideoPicture = L"file='video_defualt_bk.png'";
  static constexpr const wchar_t* kFailedPicture = kPictureFailedImage;

  CDownLoadPicUI();
  ~CDownLoadPicUI() override;

  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  // The picture's local file (UTF-8): shown when it exists; a missing
  // video (".mp4", ".mov") shows the video placeholder, enabled; any other
  // missing file the picture placeholder, disabled.
  void SetLocalFile(const std::string& path);
  void SetUrl(const std::string& url) { url_ = url; }
  std::string GetUrl() const { return url_; }
  // The file a double click reveals instead of the local file.
  void SetShownFile(const std::wstring& path) { shownFile_ = path; }
  std::wstring GetFilePath() const { return shownFile_; }
  std::string GetLocalPath() const { return localPath_; }
  void SetClickable(bool on);
  // A tile that stands for a choice (a camera) takes its click while its
  // picture is still missing or failed, too.
  void SetClickableWhileMissing(bool on) { clickableWhileMissing_ = on; }
  void SetOpensFile(bool on);

  // Queues the download when the local file is missing and the address is
  // set (a video address only enables the tile).
  void QueueDownload();
  // The local file becomes the background and the tile is enabled.
  void ShowLoaded();
  // After the file changed on disk: drops the cached picture and shows it
  // again.
  void ReloadImage();
  // Forgets the shown file, the local path and the address.
  void Reset();

  uint64_t Ticket() const { return ticket_; }
  // The loader's outcome for this tile (GUI thread).
  virtual void OnPictureOutcome(PicLoadOutcome outcome);
  // How often the failure picture was put up (tests read it).
  int FailureShows() const { return failureShows_; }

  void DoEvent(DirectUICore::TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 protected:
  bool LocalFileExists() const;
  // Puts the picture on the queue unless it is there, gave up or is a
  // video; starts the loader.
  void AskForPicture();

 private:
  bool MakeTask(PicLoadTask* task) const;
  // The background that shows the local file (which exists): the file, or
  // the failure picture when its picture is beyond the memory bound. The
  // file's header is read until it tells its size (again only when the
  // file's size changed), then no more.
  std::wstring LocalFileImage();

  std::string localPath_;
  std::string url_;
  std::wstring localPathWide_;
  bool widePathSet_ = false;
  std::wstring shownFile_;
  bool clickable_ = true;
  bool clickableWhileMissing_ = false;
  bool opensFile_ = true;
  uint64_t ticket_ = 0;
  int failureShows_ = 0;
  PictureFileFit localFit_ = PictureFileFit::kUnknown;
  uintmax_t localFitBytes_ = 0;  // the file's size when its fit was read
};

// Whether a path or address names a video the tiles do not download.
bool IsVideoAddress(const std::string& text);
