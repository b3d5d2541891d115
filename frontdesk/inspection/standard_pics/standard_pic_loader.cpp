#include "inspection/standard_pics/standard_pic_loader.h"

#include <hublet/hublet.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/gfx/picture.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "inspection/standard_pics/private_picture_folder.h"
#include "ui/pictures/picture_helpers.h"

namespace inspection {

namespace {

constexpr auto kStandardLoaderIdleSlice = std::chrono::milliseconds(50);

int HubletStandardPictureDownload(const char* url, const char* localPath) {
  HubletMain* main = GetMainPtr();
  return main ? main->DownloadPic(url, localPath) : 0;
}

// unlink never follows a link: a link put in the file's place goes, not
// what it names.
void RemoveStandardPictureFile(const std::string& path) { unlink(path.c_str()); }

bool StartsWithJpegMarker(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[2] = {};
  in.read(reinterpret_cast<char*>(head), 2);
  return in.gcount() == 2 && head[0] == 0xFF && head[1] == 0xD8;
}

// Only web addresses are fetched: an address from the service never names
// a local file or another scheme.
bool IsWebPictureAddress(const std::string& url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() > scheme.size() &&
        vexbase::EqualsIgnoreAsciiCase(std::string_view(url).substr(0, scheme.size()), scheme))
      return true;
  }
  return false;
}

}  // namespace

bool StandardPictureUsable(const std::string& path) {
  if (path.empty()) return false;
  // A JPEG is judged by its ends and its header alone, within the
  // decoder's memory bound; any other picture by decoding it.
  if (StartsWithJpegMarker(path)) return IsCompleteJpeg(vexbase::Utf8ToWide(path)) && vexgfx::ImageFileWithinBound(path);
  const auto picture = vexgfx::Picture::FromFile(path);
  return picture && picture->IsValid();
}

StandardPicLoader::StandardPicLoader(HWND window, UINT message, Downloader downloader)
    : window_(window),
      message_(message),
      downloader_(downloader ? std::move(downloader) : Downloader(&HubletStandardPictureDownload)) {}

StandardPicLoader::~StandardPicLoader() { Stop(); }

bool StandardPicLoader::Put(uint64_t owner, const std::string& url, const std::string& localPath) {
  PicLoadTask task;
  // The ".tmp" beside the local path must fit as well.
  if (!IsWebPictureAddress(url) || url.size() >= sizeof(task.url) || localPath.empty() ||
      localPath.size() + 4 >= sizeof(task.localPath))
    return false;
  vexbase::CopyToField(url, task.url, sizeof(task.url));
  vexbase::CopyToField(localPath, task.localPath, sizeof(task.localPath));
  task.owner = owner;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stop_) return false;
    const auto failed = failures_.find(owner);
    if (failed != failures_.end() && failed->second >= kMaxAttempts) return false;
    auto same =
        std::find_if(tasks_.begin(), tasks_.end(), [&](const PicLoadTask& held) { return held.owner == owner; });
    if (same != tasks_.end()) {
      *same = task;
    } else {
      tasks_.push_back(task);
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_all();
  return true;
}

bool StandardPicLoader::IsLoading(uint64_t owner) const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(tasks_.begin(), tasks_.end(),
                     [&](const PicLoadTask& task) { return task.owner == owner && !task.done; });
}

void StandardPicLoader::Stop() {
  std::thread ending;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    ending = std::move(thread_);
  }
  wake_.notify_all();
  if (ending.joinable()) ending.join();
}

int StandardPicLoader::Failures(uint64_t owner) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto failed = failures_.find(owner);
  return failed == failures_.end() ? 0 : failed->second;
}

bool StandardPicLoader::StopAsked() const {
  std::lock_guard<std::mutex> hold(lock_);
  return stop_;
}

bool StandardPicLoader::Running() const {
  std::lock_guard<std::mutex> hold(lock_);
  return thread_.joinable();
}

void StandardPicLoader::Run() {
  for (;;) {
    PicLoadTask task;
    {
      std::unique_lock<std::mutex> hold(lock_);
      if (stop_) return;
      const auto next = std::find_if(tasks_.begin(), tasks_.end(), [](const PicLoadTask& held) { return !held.done; });
      if (next == tasks_.end()) {
        wake_.wait_for(hold, kStandardLoaderIdleSlice);
        continue;
      }
      task = *next;
    }
    const bool loaded = LoadOne(task);
    if (!loaded) RemoveStandardPictureFile(vexbase::FieldText(task.localPath));
    MarkDone(task.owner, loaded);
    Post(task.owner, loaded);
  }
}

bool StandardPicLoader::LoadOne(const PicLoadTask& task) {
  return StandardPictureUsable(vexbase::FieldText(task.localPath)) || DownloadThumb(task);
}

// The download goes to "<local path>.tmp", made anew (never through a
// link), and replaces the local path only once it is a whole picture.
bool StandardPicLoader::DownloadThumb(const PicLoadTask& task) {
  const std::string local = vexbase::FieldText(task.localPath);
  const std::string temporary = local + ".tmp";
  RemoveStandardPictureFile(temporary);
  if (!PrivatePictureFolder::CreateExclusive(temporary, std::string())) return false;
  const bool done = downloader_(task.url, temporary.c_str()) == 1 && StandardPictureUsable(temporary) &&
                    std::rename(temporary.c_str(), local.c_str()) == 0;
  if (!done) RemoveStandardPictureFile(temporary);
  return done;
}

// Done and, for a failure, counted under one lock: a tile that asks again
// meanwhile sees both.
void StandardPicLoader::MarkDone(uint64_t owner, bool loaded) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!loaded) ++failures_[owner];
  for (PicLoadTask& task : tasks_) {
    if (task.owner == owner) task.done = 1;
  }
}

void StandardPicLoader::Post(uint64_t owner, bool loaded) {
  if (StopAsked() || !IsWindow(window_)) return;
  PostMessageW(window_, message_, static_cast<WPARAM>(owner), loaded ? 1 : 0);
}

}  // namespace inspection
