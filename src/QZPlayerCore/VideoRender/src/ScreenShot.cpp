/*
 * Queues screenshot tasks and works them off on one background thread. AddTask stores a copy of
 * the task under lock_, starts the worker on first use and wakes it; WorkLoop takes tasks out in
 * order and passes each to DoTask, which converts, optionally captions and then encodes. The
 * scaler and the two frame buffers are kept between tasks and are touched by the destructor only
 * after the worker object is gone. Ownership of a task's planes passes to this class with AddTask.
 */
#include "videorender/ScreenShot.h"

#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "mediakit/vex_log.h"
#include "mediakit/vex_thread.h"
#include "mediakit/vex_time.h"

namespace VEX_Common_Player {

class CScreenShotThread final : public vex_thread {
 public:
  explicit CScreenShotThread(CScreenShot* owner) : owner_(owner) {}
  // Stopping here, not in the base destructor, matters because the override of ut_thread_function
  // no longer exists once the base part is being destroyed.
  ~CScreenShotThread() override { stop(); }
  void ut_thread_function() override { owner_->WorkLoop(); }

 private:
  CScreenShot* owner_;
};

namespace {

std::mutex gScreenShotMutex;
CScreenShot* gScreenShot = nullptr;

// The worker's last act: a pause before it lets go of its buffers.
constexpr uint32_t kClosingSleepMs = 2000;

}  // namespace

uint8_t* AllocScreenShotPlanes(size_t bytes) { return static_cast<uint8_t*>(std::malloc(bytes)); }

// Only planes[0] is freed, so the three planes must lie in one malloc block that starts there.
void FreeScreenShotPlanes(ScreenShotTask& task) {
  std::free(task.planes[0]);
  task.planes[0] = task.planes[1] = task.planes[2] = nullptr;
}

CScreenShot* CScreenShot::GetInstance() {
  std::lock_guard<std::mutex> guard(gScreenShotMutex);
  if (!gScreenShot) gScreenShot = new CScreenShot;
  return gScreenShot;
}

void CScreenShot::DestroyInstance() {
  std::lock_guard<std::mutex> guard(gScreenShotMutex);
  delete gScreenShot;
  gScreenShot = nullptr;
}

CScreenShot::CScreenShot() = default;

CScreenShot::~CScreenShot() {
  if (worker_) {
    // Cleared before the wake-up, so that a worker leaving Wait finds the loop condition false.
    running_ = false;
    wake_.Set();
    worker_.reset();
  }
  vex_AutoMutex guard(&lock_);
  for (ScreenShotTask& task : tasks_) FreeScreenShotPlanes(task);
  tasks_.clear();
  // Without a worker nothing freed them.
  sws_freeContext(scaler_);
  av_freep(&frameBufferIn_);
  av_freep(&frameBufferOut_);
}

void CScreenShot::AddTask(const ScreenShotTask* task) {
  if (!task) return;
  {
    vex_AutoMutex guard(&lock_);
    if (!worker_) {
      running_ = true;
      worker_ = std::make_unique<CScreenShotThread>(this);
      worker_->start(0, "CScreenShotThread");
    }
    if (tasks_.size() < kMaxWaitingTasks) {
      tasks_.push_back(*task);
    } else {
      // The producer handed the planes over with the task.
      ScreenShotTask dropped = *task;
      FreeScreenShotPlanes(dropped);
    }
  }
  wake_.Set();
}

size_t CScreenShot::Waiting() {
  vex_AutoMutex guard(&lock_);
  return tasks_.size();
}

bool CScreenShot::TakeTask(ScreenShotTask* task) {
  vex_AutoMutex guard(&lock_);
  if (tasks_.empty()) return false;
  *task = tasks_.front();
  tasks_.pop_front();
  return true;
}

void CScreenShot::WorkLoop() {
  // Checked between tasks only: a started task is finished, while those still queued are left for
  // the destructor to free.
  while (running_) {
    ScreenShotTask task;
    if (!TakeTask(&task)) {
      wake_.Wait();
      continue;
    }
    DoTask(task);
    FreeScreenShotPlanes(task);
  }
  vex_sleep(kClosingSleepMs);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_freep(&frameBufferIn_);
  av_freep(&frameBufferOut_);
  frameBufferInSize_ = frameBufferOutSize_ = 0;
}

void CScreenShot::DoTask(const ScreenShotTask& task) {
  const int converted = ConvertToYuv420p(task);
  if (converted != 0) {
    VEX_WARNING("convertToYuv420p(%d) fail", converted);
    return;
  }
  // A scaler exists only if this task was converted into frameBufferIn_; null makes the encoder
  // read the task's own planes. A failed caption leaves this choice standing, so the picture is
  // still saved without it.
  const uint8_t* picture = scaler_ ? frameBufferIn_ : nullptr;
  if (task.fontFile[0] && task.text[0]) {
    const int captioned = AddWordsOnYuv(task);
    if (captioned == 0) {
      picture = frameBufferOut_;
    } else {
      VEX_WARNING("addWordsOnYuv(%d) fail", captioned);
    }
  }
  const int encoded = FfmpegScreenShot(task, picture);
  if (encoded != 0) VEX_WARNING("ffmpegScreenShot(%d) fail", encoded);
}

// Keeps a buffer that is already large enough and never shrinks it. Growing discards the old
// contents, and a failed allocation leaves a null buffer with size 0.
bool CScreenShot::GrowBuffer(uint8_t** buffer, size_t* size, size_t needed) {
  if (*buffer && *size >= needed) return true;
  av_freep(buffer);
  *buffer = static_cast<uint8_t*>(av_malloc(needed));
  *size = *buffer ? needed : 0;
  return *buffer != nullptr;
}

}  // namespace VEX_Common_Player
