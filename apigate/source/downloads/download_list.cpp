/*
 * Moves download tasks through their states in a list held in memory. A changing call locks the
 * list, finds its task by key, collects posts and notices as effects, saves where needed, and lets
 * Deliver carry the effects out after unlocking. The transfer behind a post reports back through
 * UpdateProgress, SetFailed or SetFinished, which act on a task while it is still marked running.
 * Ending a task starts the first queued one, so the queue moves on without the host.
 */
#include "downloads/download_list.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "apigate/result_ids.h"
#include "vexor/base/clock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

namespace {

// The array size goes along because a key that fills achKey completely has no NUL to end it.
std::string KeyOf(const SdkDownloadUrlRecord& record) {
  return std::string(record.achKey, vexbase::FieldLength(record.achKey, sizeof(record.achKey)));
}

int32_t NowSeconds() { return static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000); }

// Compares whole steps: "/a/../b/" splits into "", "a", ".." and "b" and is caught, while "/a..b/"
// passes because its step merely contains dots.
bool HasParentStep(const std::string& folder) {
  std::stringstream steps(folder);
  std::string step;
  while (std::getline(steps, step, '/')) {
    if (step == "..") return true;
  }
  return false;
}

// Deletes the task's file when its path is safe and something is there; a
// folder of that name is left alone.
void DeleteTargetFile(const SdkDownloadUrlRecord& record) {
  std::string path;
  if (!DownloadTargetPath(record, &path)) return;
  std::error_code error;
  // symlink_status looks at a link itself, so a link to a folder does not count as a directory
  // here and the link is removed, not what it points to.
  const auto status = std::filesystem::symlink_status(path, error);
  if (error || std::filesystem::is_directory(status) || !std::filesystem::exists(status)) return;
  std::filesystem::remove(path, error);
}

}  // namespace

bool DownloadTargetPath(const SdkDownloadUrlRecord& record, std::string* path) {
  const std::string folder = vexbase::FieldText(record.achFolder, sizeof(record.achFolder));
  const std::string name = vexbase::FieldText(record.achFileName, sizeof(record.achFileName));
  // The trailing '/' is required because the path is made by plain joining: "/data/" and "a.zip"
  // give "/data/a.zip". On false, `path` is left untouched; it may be null when just the check is
  // wanted.
  if (folder.empty() || folder.front() != '/' || folder.back() != '/' || HasParentStep(folder)) return false;
  if (!vexbase::IsSafeComponent(name)) return false;
  if (path != nullptr) *path = folder + name;
  return true;
}

DownloadList::DownloadList(PostFn post, NotifyFn notify) : post_(std::move(post)), notify_(std::move(notify)) {}

// Must be called without the lock. The effects hold copies of the records, so they stay valid when
// another thread changes the list meanwhile, and they go out in the order they were gathered.
void DownloadList::Deliver(const Effects& effects) {
  for (const Effect& effect : effects) {
    if (effect.post) {
      if (post_) post_(effect.record);
    } else if (notify_) {
      SdkDownloadUrlRecord copy = effect.record;
      notify_(effect.msgId, copy);
    }
  }
}

void DownloadList::Notice(Effects& effects, int msgId, const SdkDownloadUrlRecord& record) {
  Effect effect;
  effect.msgId = msgId;
  effect.record = record;
  effects.push_back(effect);
}

// The pointer leads into the vector: use it under the same lock and not after a push_back or
// erase, which can invalidate it.
SdkDownloadUrlRecord* DownloadList::FindLocked(const std::string& key) {
  for (SdkDownloadUrlRecord& task : list_) {
    if (KeyOf(task) == key) return &task;
  }
  return nullptr;
}

std::vector<SdkDownloadUrlRecord> DownloadList::Snapshot() {
  std::lock_guard<std::mutex> lock(mutex_);
  return list_;
}

// The key in `inout` selects the task; the whole record is overwritten on a match and left as it
// was otherwise.
bool DownloadList::Find(SdkDownloadUrlRecord* inout) {
  if (inout == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const SdkDownloadUrlRecord* found = FindLocked(KeyOf(*inout));
  if (found == nullptr) return false;
  *inout = *found;
  return true;
}

bool DownloadList::IsRunning(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  const SdkDownloadUrlRecord* found = FindLocked(key);
  return found != nullptr && found->nState == kDownloadRunning;
}

void DownloadList::StopTransfers() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The task states stay as they are: IsRunning answers false from now on, EndRunning starts no
  // successor, and a task stored as running comes back queued at the next load.
  stopping_ = true;
}

// State and start time are set before the copies are taken, so the posted request and the notice
// both carry them. The post is queued ahead of the notice.
void DownloadList::BeginLocked(SdkDownloadUrlRecord& task, Effects& effects) {
  task.nState = kDownloadRunning;
  task.nStartTime = NowSeconds();
  Effect post;
  post.post = true;
  post.record = task;
  effects.push_back(post);
  Notice(effects, SDKMSG_DOWNFILE_CHANGED, task);
}

// Running, finished and file-deleted tasks are refused. Whether another task is running is not
// checked here; the callers see to that before they call.
bool DownloadList::StartLocked(const std::string& key, Effects& effects) {
  for (SdkDownloadUrlRecord& task : list_) {
    if (KeyOf(task) != key) continue;
    if (task.nState == kDownloadNew || task.nState == kDownloadQueued || task.nState == kDownloadFailed) {
      BeginLocked(task, effects);
      return true;
    }
  }
  return false;
}

// Goes by list order, not by the time of queueing: a requeued task keeps its old place and can
// come before tasks queued earlier.
bool DownloadList::StartFirstQueuedLocked(Effects& effects) {
  for (SdkDownloadUrlRecord& task : list_) {
    if (task.nState == kDownloadQueued) {
      BeginLocked(task, effects);
      return true;
    }
  }
  return false;
}

// A new key in an idle list gives three effects in this order: the ADDED notice with the state
// queued, the post, and the CHANGED notice with the state running. With another task running, just
// the ADDED notice goes out. For a new key the caller's own record is changed to queued too.
void DownloadList::Add(SdkDownloadUrlRecord* record) {
  if (record == nullptr) return;
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = KeyOf(*record);
    bool running = false;
    for (const SdkDownloadUrlRecord& task : list_) running = running || task.nState == kDownloadRunning;
    bool alreadyWaiting = false;
    if (SdkDownloadUrlRecord* found = FindLocked(key)) {
      if (found->nState == kDownloadQueued || found->nState == kDownloadRunning ||
          found->nState == kDownloadFinished) {
        alreadyWaiting = true;
      } else {
        // The task starts over from zero, since its earlier attempt failed or its file was
        // deleted.
        found->nState = kDownloadQueued;
        found->nSpeed = 0;
        found->llDownloaded = 0;
        Notice(effects, SDKMSG_DOWNFILE_CHANGED, *found);
      }
    } else {
      record->nState = kDownloadQueued;
      list_.push_back(*record);
      Notice(effects, SDKMSG_DOWNFILE_ADDED, *record);
    }
    if (!running && !alreadyWaiting) StartLocked(key, effects);
    SaveLocked();
  }
  Deliver(effects);
}

void DownloadList::Start(const std::string& key) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SdkDownloadUrlRecord& task : list_) {
      if (task.nState == kDownloadRunning && KeyOf(task) != key) {
        // Leaving the running state makes IsRunning false for that key, and being queued lets
        // EndRunning pick the task up again later. Its downloaded count is kept.
        task.nState = kDownloadQueued;
        Notice(effects, SDKMSG_DOWNFILE_CHANGED, task);
        break;
      }
    }
    if (StartLocked(key, effects)) SaveLocked();
  }
  Deliver(effects);
}

void DownloadList::Requeue(const std::string& key) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SdkDownloadUrlRecord& task : list_) {
      if (KeyOf(task) != key || task.nState == kDownloadQueued) continue;
      // SetFailed and DeleteFile delete the target file, so the old byte count no longer applies;
      // from other states it is kept. Requeueing itself starts no transfer.
      if (task.nState == kDownloadFailed || task.nState == kDownloadFileDeleted) task.llDownloaded = 0;
      task.nState = kDownloadQueued;
      task.nSpeed = 0;
      Notice(effects, SDKMSG_DOWNFILE_CHANGED, task);
      SaveLocked();
      break;
    }
  }
  Deliver(effects);
}

void DownloadList::DeleteFile(const std::string& key) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (SdkDownloadUrlRecord* task = FindLocked(key)) {
      DeleteTargetFile(*task);
      // The state changes even when there was no file to delete, and it is what Remove requires
      // before it drops a task.
      task->nState = kDownloadFileDeleted;
      Notice(effects, SDKMSG_DOWNFILE_CHANGED, *task);
      SaveLocked();
    }
  }
  Deliver(effects);
}

void DownloadList::Remove(const std::string& key) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto task = list_.begin(); task != list_.end(); ++task) {
      if (KeyOf(*task) != key || task->nState != kDownloadFileDeleted) continue;
      // Copied first because erase destroys the element, while the file deletion and the notice
      // still need its data. The loop must end after the erase, as the iterator is no longer
      // valid.
      const SdkDownloadUrlRecord removed = *task;
      list_.erase(task);
      DeleteTargetFile(removed);
      Notice(effects, SDKMSG_DOWNFILE_REMOVED, removed);
      SaveLocked();
      break;
    }
  }
  Deliver(effects);
}

void DownloadList::UpdateProgress(const SdkDownloadUrlRecord& progress) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = KeyOf(progress);
    for (SdkDownloadUrlRecord& task : list_) {
      // A late report for a task that was requeued, deleted or ended meanwhile is dropped, so it
      // cannot overwrite the newer state.
      if (KeyOf(task) != key || task.nState != kDownloadRunning) continue;
      task.nSpeed = progress.nSpeed;
      task.llDownloaded = progress.llDownloaded;
      Notice(effects, SDKMSG_DOWNFILE_CHANGED, task);
      ++task.nReportCount;
      // Saves at counts 20, 40 and so on; in between, the progress on disk may lag behind the
      // list.
      if (task.nReportCount % kReportsPerSave == 0) SaveLocked();
      break;
    }
  }
  Deliver(effects);
}

void DownloadList::SetFailed(const std::string& key) {
  EndRunning(key, [](SdkDownloadUrlRecord& task) {
    DeleteTargetFile(task);
    task.nState = kDownloadFailed;
    task.nSpeed = 0;
  });
}

void DownloadList::SetFinished(const std::string& key) {
  EndRunning(key, [](SdkDownloadUrlRecord& task) {
    task.nFinishTime = NowSeconds();
    task.nState = kDownloadFinished;
  });
}

// `mark` must move the task out of the running state, since a successor may be started right after
// it. A failed task is not queued, so it is not retried at once.
void DownloadList::EndRunning(const std::string& key, const std::function<void(SdkDownloadUrlRecord&)>& mark) {
  Effects effects;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool matched = false;
    for (SdkDownloadUrlRecord& task : list_) {
      if (KeyOf(task) != key || task.nState != kDownloadRunning) continue;
      mark(task);
      Notice(effects, SDKMSG_DOWNFILE_CHANGED, task);
      matched = true;
    }
    if (matched) {
      if (!stopping_) StartFirstQueuedLocked(effects);
      SaveLocked();
    }
  }
  Deliver(effects);
}
