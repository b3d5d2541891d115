#pragma once
// The standard-picture viewer's own loader thread. Tiles hand it their
// picture by ticket (the tile's number, never its address); it downloads
// into "<local path>.tmp", created exclusively, checks that the file is a
// picture (JPEG or PNG), moves it over the local path and posts the
// outcome, by ticket, to the viewer's window, whose GUI thread looks the
// ticket up among the tiles that still exist. The viewer stops and joins
// the thread when it closes (a download in progress ends first), so no
// outcome ever reaches a closed viewer.
//
// Threads: Put, IsLoading and the queries lock; Stop belongs to the
// viewer's thread.
#include <vexor/win32/win_types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/pictures/picture_load_queue.h"

namespace inspection {

class StandardPicLoader {
 public:
  // Failed downloads of one owner after which its Puts are refused.
  static constexpr int kMaxAttempts = PicLoadQueue::kMaxAttempts;
  // Downloads `url` into `localPath`; 1 when done (hublet's DownloadPic).
  using Downloader = PicLoadQueue::Downloader;
  // wParam of `message`: the ticket; lParam: 1 loaded, 0 failed.
  StandardPicLoader(HWND window, UINT message, Downloader downloader);
  ~StandardPicLoader();
  StandardPicLoader(const StandardPicLoader&) = delete;
  StandardPicLoader& operator=(const StandardPicLoader&) = delete;

  // Replaces the owner's task (starting it undone again) or appends it;
  // starts the thread with the first task. False when the address is not
  // an http(s) one, the address or path does not fit the task's fields
  // (never cut short: it would name another picture), the owner failed
  // kMaxAttempts times or the loader was stopped.
  bool Put(uint64_t owner, const std::string& url, const std::string& localPath);
  // A task of the owner not done yet.
  bool IsLoading(uint64_t owner) const;
  // Failed downloads of the owner so far (counted as each task ends).
  int Failures(uint64_t owner) const;
  // Asks the thread to stop and joins it; later Puts are refused.
  void Stop();
  bool StopAsked() const;
  bool Running() const;

 private:
  void Run();
  bool LoadOne(const PicLoadTask& task);
  bool DownloadThumb(const PicLoadTask& task);
  void MarkDone(uint64_t owner, bool loaded);
  void Post(uint64_t owner, bool loaded);

  const HWND window_;
  const UINT message_;
  const Downloader downloader_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::vector<PicLoadTask> tasks_;
  std::map<uint64_t, int> failures_;
  std::thread thread_;
  bool stop_ = false;
};

// Whether the file is a whole picture the viewer can show (JPEG or PNG)
// within the decoder's memory bound.
bool StandardPictureUsable(const std::string& path);

}  // namespace inspection
