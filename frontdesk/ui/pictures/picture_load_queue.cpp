/*
 * Runs one background thread that fetches queued pictures and reports each outcome to the GUI
 * thread. Run copies the first unfinished task under the lock, LoadOne checks or downloads the
 * file without holding it, and Deliver posts the result to a hidden window whose procedure calls
 * DeliverPictureOutcome. The task list, the failure counts, the stop flag and the downloader are
 * shared between threads and guarded by one non-recursive mutex, so a method holding it must not
 * call another that locks. StartLoader creates the window before the thread, so outcomes have
 * somewhere to go.
 */
#include "ui/pictures/picture_load_queue.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/gfx/image_codec.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "ui/pictures/picture_helpers.h"

namespace {

// kUnusable covers a missing, partial or non-JPEG file, which is worth a download; kTooLarge is a
// complete JPEG that must not be fetched again.
enum class PicFileState { kUsable, kUnusable, kTooLarge };

// The loader's hand-back message to its hidden window: wParam the owner's
// ticket, lParam the outcome.
constexpr UINT kPictureOutcomeMsg = WM_USER + 0x116;
constexpr auto kLoaderIdleSlice = std::chrono::milliseconds(50);

// Runs on the thread that created the window, which is how an outcome crosses from the loader to
// the GUI thread.
LRESULT CALLBACK PictureHandBackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kPictureOutcomeMsg) {
    DeliverPictureOutcome(static_cast<uint64_t>(wParam), static_cast<PicLoadOutcome>(lParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int HubletPictureDownload(const char* url, const char* localPath) {
  HubletMain* main = GetMainPtr();
  // Without a main module the result is 0, which LoadOne counts as a failed attempt since only 1
  // means success.
  return main ? main->DownloadPic(url, localPath) : 0;
}

// A failed download leaves nothing behind; a write-protected file is made
// writable and removed again.
void RemovePictureFile(const std::string& path) {
  // The error_code overloads are used because this runs on the loader thread, where an escaping
  // exception would end the process.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  if (std::filesystem::remove(path, error)) return;
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
  std::filesystem::remove(path, error);
}

// A complete JPEG whose picture fits the decoder's memory bound; one that
// does not fit is refused for good (a download again would bring the same).
PicFileState PictureFileState(const std::string& path) {
  // Completeness is checked first, so a half-written file is reported as unusable whatever size
  // its header gives.
  if (!IsCompleteJpeg(vexbase::Utf8ToWide(path))) return PicFileState::kUnusable;
  return vexgfx::ImageFileWithinBound(path) ? PicFileState::kUsable : PicFileState::kTooLarge;
}

}  // namespace

PicLoadQueue& PicLoadQueue::Get() {
  static PicLoadQueue queue;
  return queue;
}

// The thread must be joined before the members go: destroying a joinable std::thread terminates
// the process.
PicLoadQueue::~PicLoadQueue() { StopLoader(); }

// An owner holds at most one task. A replacement keeps the old place in the list, so a tile that
// changes its picture does not go to the back.
void PicLoadQueue::Put(const PicLoadTask& task) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto same = std::find_if(tasks_.begin(), tasks_.end(), [&](const PicLoadTask& held) { return held.owner == task.owner; });
    if (same != tasks_.end()) {
      *same = task;
    } else {
      tasks_.push_back(task);
    }
  }
  wake_.notify_all();
}

// The task is copied but neither removed nor marked, so a second call returns the same one until
// it is marked done.
bool PicLoadQueue::TakeNext(PicLoadTask* out) {
  std::lock_guard<std::mutex> hold(lock_);
  for (const PicLoadTask& task : tasks_) {
    if (task.done) continue;
    if (out) *out = task;
    return true;
  }
  return false;
}

// A finished task stays in the list until its owner is removed or the queue is cleared: HasTask
// then still says true, IsLoading false. A false result means the owner has no task any more.
bool PicLoadQueue::MarkDoneByOwner(uint64_t owner) {
  std::lock_guard<std::mutex> hold(lock_);
  for (PicLoadTask& task : tasks_) {
    if (task.owner != owner) continue;
    task.done = 1;
    return true;
  }
  return false;
}

bool PicLoadQueue::MarkDoneByPath(const char* localPath) {
  std::lock_guard<std::mutex> hold(lock_);
  for (PicLoadTask& task : tasks_) {
    if (std::strncmp(task.localPath, localPath, sizeof(task.localPath)) != 0) continue;
    task.done = 1;
    return true;
  }
  return false;
}

void PicLoadQueue::RemoveOwner(uint64_t owner) {
  std::lock_guard<std::mutex> hold(lock_);
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const PicLoadTask& task) { return task.owner == owner; }),
               tasks_.end());
}

// Finished tasks are counted too.
size_t PicLoadQueue::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return tasks_.size();
}

bool PicLoadQueue::HasTask(uint64_t owner) const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const PicLoadTask& task) { return task.owner == owner; });
}

bool PicLoadQueue::IsLoading(uint64_t owner) const {
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const PicLoadTask& task) { return task.owner == owner && !task.done; });
}

int PicLoadQueue::Failures(const std::string& localPath) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = failures_.find(localPath);
  return found == failures_.end() ? 0 : found->second;
}

// The path starts again from zero and has all kMaxAttempts attempts before it.
void PicLoadQueue::ClearFailures(const std::string& localPath) {
  std::lock_guard<std::mutex> hold(lock_);
  failures_.erase(localPath);
}

// LoadOne copies the downloader before each download, so a change takes effect from the next one
// and does not disturb one in progress.
void PicLoadQueue::SetDownloader(Downloader downloader) {
  std::lock_guard<std::mutex> hold(lock_);
  downloader_ = std::move(downloader);
}

void PicLoadQueue::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  tasks_.clear();
  failures_.clear();
}

void PicLoadQueue::EnsureHandBackWindow() {
  if (handBack_ && IsWindow(handBack_)) return;
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PictureHandBackProc;
    wc.lpszClassName = L"VexorPictureLoader";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // Windows delivers messages to the thread that created the window, so this has to run on the GUI
  // thread. The window is never made visible.
  HWND window = CreateWindowExW(0, L"VexorPictureLoader", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The lock covers just the assignment, because Deliver reads the handle from the loader thread.
  std::lock_guard<std::mutex> hold(lock_);
  handBack_ = window;
}

void PicLoadQueue::StartLoader() {
  // Must come before the lock below, since it takes the same mutex itself.
  EnsureHandBackWindow();
  std::lock_guard<std::mutex> hold(lock_);
  if (thread_.joinable()) return;
  // Needed for a restart: StopLoader leaves the flag set, and Run would return at once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void PicLoadQueue::StopLoader() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  wake_.notify_all();
  // Joined without holding the lock, because Run needs the lock to see stop_ and finish; holding
  // it here would deadlock.
  thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  thread_ = std::thread();
}

bool PicLoadQueue::LoaderRunning() const {
  std::lock_guard<std::mutex> hold(lock_);
  return thread_.joinable();
}

void PicLoadQueue::Run() {
  for (;;) {
    PicLoadTask task;
    {
      std::unique_lock<std::mutex> hold(lock_);
      // Checked before a task is chosen, so a stop leaves the remaining tasks queued instead of
      // working through them.
      if (stop_) return;
      const auto next = std::find_if(tasks_.begin(), tasks_.end(), [](const PicLoadTask& held) { return !held.done; });
      if (next == tasks_.end()) {
        // The wait releases the lock. Put or StopLoader cuts it short, and a timeout or spurious
        // wake merely leads back to the checks above.
        wake_.wait_for(hold, kLoaderIdleSlice);
        continue;
      }
      task = *next;
    }
    // Works on the copy with the lock free, so the GUI thread can queue and remove tasks during a
    // long download.
    const PicFetchResult fetched = LoadOne(task);
    if (fetched == PicFetchResult::kLoaded) {
      // A tile that dropped its task meanwhile hears nothing.
      if (MarkDoneByOwner(task.owner)) Deliver(task.owner, PicLoadOutcome::kLoaded);
      continue;
    }
    RemovePictureFile(task.localPath);
    int failures = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      int& count = failures_[task.localPath];
      // A refusal jumps straight to the limit of 3, so the path is given up at once. Ordinary
      // failures count 1, 2, 3: the first two tell the tile to retry, the third that the loader
      // gave up.
      count = fetched == PicFetchResult::kRefused ? kMaxAttempts : count + 1;
      failures = count;
    }
    MarkDoneByPath(task.localPath);
    Deliver(task.owner, failures >= kMaxAttempts ? PicLoadOutcome::kGaveUp : PicLoadOutcome::kRetry);
  }
}

PicFetchResult PicLoadQueue::LoadOne(const PicLoadTask& task) {
  const std::string path = vexbase::FieldText(task.localPath);
  const auto result = [](PicFileState state) {
    return state == PicFileState::kUsable    ? PicFetchResult::kLoaded
           : state == PicFileState::kTooLarge ? PicFetchResult::kRefused
                                              : PicFetchResult::kFailed;
  };
  // The file is checked before any download: when two tiles wait for the same path, the second
  // finds the file already there.
  const PicFileState held = PictureFileState(path);
  if (held != PicFileState::kUnusable) return result(held);
  Downloader download;
  {
    std::lock_guard<std::mutex> hold(lock_);
    download = downloader_ ? downloader_ : Downloader(&HubletPictureDownload);
  }
  // An empty or foreign body is no picture, whatever the download said.
  if (download(task.url, task.localPath) != 1) return PicFetchResult::kFailed;
  return result(PictureFileState(path));
}

void PicLoadQueue::Deliver(uint64_t owner, PicLoadOutcome outcome) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    window = handBack_;
  }
  // Posted, not sent: a send would wait for the GUI thread, which may itself be waiting in
  // StopLoader for this thread to end.
  if (window) PostMessageW(window, kPictureOutcomeMsg, static_cast<WPARAM>(owner), static_cast<LPARAM>(outcome));
}
