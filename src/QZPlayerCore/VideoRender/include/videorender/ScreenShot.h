#pragma once
// Screenshots: the picture a player last showed, handed over as a task,
// becomes a JPEG file (whatever the path's extension) on one process-wide
// worker thread, with an optional caption burnt into its lower right corner
// in the font file given. The caller learns nothing of the outcome; failures
// are logged and leave no file behind.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "mediakit/vex_event.h"
#include "mediakit/vex_mutex.h"

struct SwsContext;

namespace VEX_Common_Player {

// One screenshot. The planes live in one block that planes[0] owns,
// allocated with AllocScreenShotPlanes; the task owns it once handed to
// AddTask (also when the task is dropped).
struct ScreenShotTask {
  char filePath[512] = {};
  char fontFile[512] = {};  // empty: no caption
  char text[512] = {};      // UTF-8; empty: no caption
  int32_t pixelFormat = 3;  // 36 NV12, anything else planar 4:2:0
  uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int32_t lineSizes[3] = {0, 0, 0};
  int32_t width = 0;
  int32_t height = 0;
};

uint8_t* AllocScreenShotPlanes(size_t bytes);
void FreeScreenShotPlanes(ScreenShotTask& task);

class CScreenShotThread;

class CScreenShot {
 public:
  static constexpr size_t kMaxWaitingTasks = 100;

  static CScreenShot* GetInstance();
  // Deletes the singleton (its worker finishes the task in hand first).
  static void DestroyInstance();

  // Queues a copy of the task (starting the worker on first use); beyond
  // kMaxWaitingTasks waiting the task is dropped and its planes freed.
  void AddTask(const ScreenShotTask* task);

  // One task, on the calling thread: convert, caption, encode. Used by the
  // worker; the working buffers are the caller's alone meanwhile.
  void DoTask(const ScreenShotTask& task);

  // Tasks waiting (tests).
  size_t Waiting();

 private:
  friend class CScreenShotThread;
  CScreenShot();
  ~CScreenShot();
  void WorkLoop();
  bool TakeTask(ScreenShotTask* task);

  int ConvertToYuv420p(const ScreenShotTask& task);
  int AddWordsOnYuv(const ScreenShotTask& task);
  int FfmpegScreenShot(const ScreenShotTask& task, const uint8_t* picture);
  bool GrowBuffer(uint8_t** buffer, size_t* size, size_t needed);

  std::unique_ptr<CScreenShotThread> worker_;
  std::atomic<bool> running_{false};
  vex_CEvent wake_;
  vex_CMutex lock_;
  std::deque<ScreenShotTask> tasks_;
  SwsContext* scaler_ = nullptr;
  uint8_t* frameBufferIn_ = nullptr;
  size_t frameBufferInSize_ = 0;
  uint8_t* frameBufferOut_ = nullptr;
  size_t frameBufferOutSize_ = 0;
};

}  // namespace VEX_Common_Player
