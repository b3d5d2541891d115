#pragma once
// The process-wide queue of pictures that tiles wait for, and its loader
// thread.
//
// A tile queues its picture by a ticket (a number it draws once), never by
// its address: the loader thread only ever touches the queue under its lock
// and posts the outcome, by ticket, to a hidden window of the GUI thread,
// where the tiles module looks the ticket up among the tiles that still
// exist. A tile destroyed while its picture downloads is therefore never
// reached. A picture that fails is tried again at most kMaxAttempts times
// (counted by local path); after that the tile shows its failure picture.
// A picture above the decoder's memory bound is given up at once.
//
// Threads: Put, TakeNext and the Mark/Remove operations lock; StartLoader
// and StopLoader belong to the GUI thread. StopLoader asks the thread to
// stop and joins it (a download in progress ends first).
#include <vexor/win32/win_types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDownLoadPicUI;

struct PicLoadTask {
  uint8_t done = 0;        // 1: finished
  char url[512] = {};      // NUL-terminated; a longer address is not queued
  char localPath[260] = {};
  uint64_t owner = 0;      // the tile's ticket
};

// What the loader tells a tile.
enum class PicLoadOutcome {
  kLoaded = 1,    // the local file is a complete picture
  kRetry = 2,     // failed; the tile may queue it again
  kGaveUp = 3,    // failed kMaxAttempts times
  kLargeReady = 4,   // a large picture was scaled for the tile
  kLargeFailed = 5,  // a large picture could not be decoded
};

// What one fetch of a picture came to: a usable picture, a failure worth
// another attempt, or a picture larger than the decoder admits (refused
// at once: the failure picture, no further download).
enum class PicFetchResult { kLoaded, kFailed, kRefused };

class PicLoadQueue {
 public:
  static constexpr int kMaxAttempts = 3;
  // Downloads `url` into `localPath`; 1 when done (hublet's DownloadPic).
  using Downloader = std::function<int(const char* url, const char* localPath)>;

  static PicLoadQueue& Get();
  ~PicLoadQueue();

  // Replaces the task of the same owner (starting it undone again), or
  // appends it; wakes the loader.
  void Put(const PicLoadTask& task);
  // Copies the first task not done.
  bool TakeNext(PicLoadTask* out);
  bool MarkDoneByOwner(uint64_t owner);
  bool MarkDoneByPath(const char* localPath);
  void RemoveOwner(uint64_t owner);
  // Resets a tile that a list recycles and forgets its task.
  void Remove(CDownLoadPicUI* tile);

  size_t Count() const;
  bool HasTask(uint64_t owner) const;
  // Whether the owner's picture is still to be fetched or being fetched
  // (a task not done), read under the lock.
  bool IsLoading(uint64_t owner) const;
  // Failed attempts of a local path so far; true once it reached the bound.
  int Failures(const std::string& localPath) const;
  bool GaveUp(const std::string& localPath) const { return Failures(localPath) >= kMaxAttempts; }
  // Forgets the failures of a path (its file was put there meanwhile).
  void ClearFailures(const std::string& localPath);

  // Starts the loader once (GUI thread; it also makes the hand-back window).
  void StartLoader();
  void StopLoader();
  bool LoaderRunning() const;
  // Hands an outcome to the tile of `owner` on the GUI thread, from any
  // thread; PrepareHandBack (GUI thread) first makes the window it goes by.
  void PostToTile(uint64_t owner, PicLoadOutcome outcome) { Deliver(owner, outcome); }
  void PrepareHandBack() { EnsureHandBackWindow(); }
  // The download the loader uses (default: hublet's main module); tests
  // may put their own before starting it.
  void SetDownloader(Downloader downloader);
  // Forgets every task and failure (tests).
  void Clear();

 private:
  PicLoadQueue() = default;
  void Run();
  PicFetchResult LoadOne(const PicLoadTask& task);
  void Deliver(uint64_t owner, PicLoadOutcome outcome);
  void EnsureHandBackWindow();

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::vector<PicLoadTask> tasks_;
  std::map<std::string, int> failures_;
  Downloader downloader_;
  std::thread thread_;
  bool stop_ = false;
  HWND handBack_ = nullptr;
};

// Called on the GUI thread with each outcome (the tiles module).
void DeliverPictureOutcome(uint64_t owner, PicLoadOutcome outcome);
