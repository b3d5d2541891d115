/*
 * Paints a tile's background, passing large picture files through one worker thread and leaving
 * the rest to the base class. A paint under a new name probes the file; a large one is queued and
 * the tile goes to kLoading. The worker decodes and scales it, stores the result under the tile's
 * ticket and posts an outcome. OnPictureOutcome then takes the picture and asks for a repaint,
 * which renders it once into a surface that later paints copy.
 */
#include "ui/pictures/show_pic_ui.h"

#include <vexor/base/text.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kShowPicPlaceholder = L"PLAN_DEFAULT_BK.png";

struct ShowPicTask {
  std::wstring path;
  uint64_t owner = 0;  // the tile's ticket
  int width = 0;
  int height = 0;
  // Decodes of this task that failed so far; Run puts the task back with this raised by one.
  int attempts = 0;
};

// The large pictures waiting to be decoded and those decoded for their
// tiles, under one lock; the thread runs while there is work and is joined
// before the next one starts and at the end.
class ShowPicQueue {
 public:
  static ShowPicQueue& Get() {
    static ShowPicQueue queue;
    return queue;
  }
  ~ShowPicQueue() { Stop(); }

  void Put(ShowPicTask task) {
    std::lock_guard<std::mutex> hold(lock_);
    tasks_.push_back(std::move(task));
    // Run clears running_ under lock_ as its last act, so a thread that is joinable here has
    // finished its work and the join is brief. The join is needed because assigning over a
    // joinable std::thread ends the process.
    if (running_ || stop_) return;
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }

  // Drops the finished picture as well as the waiting tasks. A decode already under way goes on,
  // but Run then finds its entry gone and discards the result.
  void RemoveOwner(uint64_t owner) {
    std::lock_guard<std::mutex> hold(lock_);
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const ShowPicTask& t) { return t.owner == owner; }),
                 tasks_.end());
    ready_.erase(owner);
  }

  std::optional<vexgfx::Picture> Take(uint64_t owner) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = ready_.find(owner);
    if (found == ready_.end()) return std::nullopt;
    // Moved out and erased, so a second call for the same ticket gives nothing until another
    // decode is stored.
    std::optional<vexgfx::Picture> picture = std::move(found->second);
    ready_.erase(found);
    return picture;
  }

  size_t Count() {
    std::lock_guard<std::mutex> hold(lock_);
    // Includes the task being decoded, whose entry stays in the list until its decode ends.
    return tasks_.size();
  }

  void Stop() {
    std::thread ending;
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
      // The thread is moved out so that it can be joined without lock_: Run needs that lock to see
      // stop_, and joining while holding it would deadlock. A decode under way is finished first.
      ending = std::move(thread_);
    }
    if (ending.joinable()) ending.join();
    std::lock_guard<std::mutex> hold(lock_);
    // Cleared so that a later Put can start a thread again; tasks still in the list stay there and
    // are worked off then.
    stop_ = false;
    running_ = false;
  }

 private:
  void Run() {
    for (;;) {
      ShowPicTask task;
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (stop_ || tasks_.empty()) {
          running_ = false;
          return;
        }
        // A copy, with the entry left in the list: its presence after the decode tells whether the
        // tile still wants the picture.
        task = tasks_.front();
      }
      // Runs without lock_, so the GUI thread's Put, Take and RemoveOwner do not wait for a
      // decode.
      std::optional<vexgfx::Picture> scaled = Decode(task);
      std::lock_guard<std::mutex> hold(lock_);
      // Looked up afresh, since Put and RemoveOwner may have changed the vector during the decode
      // and an earlier iterator could be invalid.
      auto entry = std::find_if(tasks_.begin(), tasks_.end(), [&](const ShowPicTask& held) {
        return held.owner == task.owner && held.path == task.path;
      });
      // The tile went meanwhile: its picture is dropped.
      if (entry == tasks_.end()) continue;
      tasks_.erase(entry);
      if (scaled) {
        // Stored before the outcome is posted, so the Take it leads to can find the picture.
        ready_.insert_or_assign(task.owner, std::move(*scaled));
        PicLoadQueue::Get().PostToTile(task.owner, PicLoadOutcome::kLargeReady);
      } else if (task.attempts + 1 < CShowPicUI::kMaxAttempts) {
        ++task.attempts;
        tasks_.push_back(task);
      } else {
        PicLoadQueue::Get().PostToTile(task.owner, PicLoadOutcome::kLargeFailed);
      }
    }
  }

  static std::optional<vexgfx::Picture> Decode(const ShowPicTask& task) {
    std::optional<vexgfx::Picture> source = vexgfx::Picture::FromFile(vexbase::WideToUtf8(task.path));
    // A tile without width or height counts as a failed decode too, and so uses up attempts.
    if (!source || source->Width() <= 0 || source->Height() <= 0 || task.width <= 0 || task.height <= 0) {
      return std::nullopt;
    }
    vexgfx::Picture scaled(task.width, task.height);
    if (!scaled.IsValid()) return std::nullopt;
    vexgfx::PictureGraphics graphics(scaled);
    graphics.DrawSurface(source->surface(), vexgfx::RectF{0, 0, static_cast<double>(task.width), static_cast<double>(task.height)},
                         vexgfx::RectF{0, 0, static_cast<double>(source->Width()), static_cast<double>(source->Height())});
    return scaled;
  }

  std::mutex lock_;
  std::vector<ShowPicTask> tasks_;
  std::map<uint64_t, vexgfx::Picture> ready_;
  std::thread thread_;
  bool running_ = false;
  bool stop_ = false;
};

// The size of the file a background names, or nothing when it does not
// open (a resource descriptor, a missing file).
std::optional<uintmax_t> ShowPicFileSize(const std::wstring& name) {
  const std::string path = vexbase::WideToUtf8(name);
  std::ifstream probe(path, std::ios::binary);
  if (!probe.good()) return std::nullopt;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

}  // namespace

void StopShowPicLoader() { ShowPicQueue::Get().Stop(); }
size_t ShowPicTasks() { return ShowPicQueue::Get().Count(); }

// Without this a finished picture nobody takes would stay in ready_, and a waiting task would be
// decoded for nothing.
CShowPicUI::~CShowPicUI() { ShowPicQueue::Get().RemoveOwner(Ticket()); }

LPCWSTR CShowPicUI::GetClass() const { return L"KeepPicUI"; }

void* CShowPicUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"KeepPic") == 0) return this;
  return CDownLoadPicUI::GetInterface(name);
}

void CShowPicUI::ResetPaint() {
  state_ = PaintState::kUnprobed;
  NeedUpdate();
}

void CShowPicUI::PaintBkImage(vexgfx::DrawContext& dc) {
  const std::wstring name = bkImage_.empty() ? std::wstring(kShowPicPlaceholder) : bkImage_;
  if (name != lastName_) state_ = PaintState::kUnprobed;
  switch (state_) {
    case PaintState::kUnprobed:
      Probe(dc, name);
      return;
    case PaintState::kSmall:
      CDownLoadPicUI::PaintBkImage(dc);
      return;
    case PaintState::kLoading:
      DrawImage(dc, name);
      return;
    case PaintState::kReady:
      PaintReady(dc, name);
      return;
  }
}

void CShowPicUI::Probe(vexgfx::DrawContext& dc, const std::wstring& name) {
  lastName_ = name;
  cached_.reset();
  loaded_.reset();
  const std::optional<uintmax_t> size = ShowPicFileSize(name);
  // The state stays kUnprobed here, so the file is looked for again at every paint until it opens.
  if (!size) {
    DrawImage(dc, name);
    return;
  }
  // The limit itself is small: 30720 bytes go to the base class, 30721 to the loader.
  if (*size <= kSmallPictureBytes) {
    state_ = PaintState::kSmall;
    CDownLoadPicUI::PaintBkImage(dc);
    return;
  }
  PicLoadQueue::Get().PrepareHandBack();
  // Put does not look for duplicates; removing first keeps one task per tile and drops a picture
  // left from an earlier background.
  ShowPicQueue::Get().RemoveOwner(Ticket());
  ShowPicQueue::Get().Put(ShowPicTask{name, Ticket(), GetWidth(), GetHeight(), 0});
  state_ = PaintState::kLoading;
  DrawImage(dc, name);
}

void CShowPicUI::PaintReady(vexgfx::DrawContext& dc, const std::wstring& name) {
  // The first paint after kReady builds the surface at the tile's current size over opaque white,
  // then frees the decoded picture. If the surface is not valid, the picture is freed all the same
  // and paints fall back to DrawImage.
  if (!cached_ && loaded_) {
    auto surface = std::make_unique<vexgfx::Surface>(GetWidth(), GetHeight());
    if (surface->IsValid()) {
      vexgfx::DrawContext scratch(*surface);
      scratch.FillRect(surface->Bounds(), 0xFFFFFFFF);
      scratch.DrawSurface(loaded_->surface(),
                          vexgfx::RectF{0, 0, static_cast<double>(GetWidth()), static_cast<double>(GetHeight())},
                          vexgfx::RectF{0, 0, static_cast<double>(loaded_->Width()), static_cast<double>(loaded_->Height())});
      cached_ = std::move(surface);
    }
    loaded_.reset();
  }
  if (!cached_) {
    DrawImage(dc, name);
    return;
  }
  dc.BitBlt(vexgfx::Point{GetX(), GetY()}, cached_->Width(), cached_->Height(), *cached_, vexgfx::Point{0, 0});
}

void CShowPicUI::OnPictureOutcome(PicLoadOutcome outcome) {
  switch (outcome) {
    case PicLoadOutcome::kLargeReady:
      loaded_ = ShowPicQueue::Get().Take(Ticket());
      cached_.reset();
      // Nothing is there to take when a new probe removed the picture after its outcome was
      // posted; the next paint then probes again.
      state_ = loaded_ ? PaintState::kReady : PaintState::kUnprobed;
      NeedUpdate();
      Invalidate();
      return;
    case PicLoadOutcome::kLargeFailed:
      // Tried enough: the toolkit paints what it can of it from now on.
      state_ = PaintState::kSmall;
      NeedUpdate();
      Invalidate();
      return;
    default:
      CDownLoadPicUI::OnPictureOutcome(outcome);
  }
}
