#pragma once
// The download list: the tasks the host adds with Sdk_Update_DownFile, kept
// across runs in "DownloadUrl.db" of the user folder, one transfer at a time.
//
// Every operation works on the list under its own lock and hands what it
// decided (requests to post, notices for the host) to the manager after the
// lock is released, so the host's callback never runs while apigate holds a
// lock and may call back into the exports.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "apigate/download_records.h"

inline constexpr char kDownloadStoreName[] = "DownloadUrl.db";
inline constexpr char kDownloadStoreHeader[] = "Download Url Version 3.0";
inline constexpr size_t kDownloadStoreHeaderBytes = 32;
// A store whose header is unreadable is renamed to this name (replacing an
// older one) rather than deleted, so nothing is lost for good.
inline constexpr char kDamagedStoreSuffix[] = ".damaged";
// The store is rewritten after this many progress reports of a task.
inline constexpr int kReportsPerSave = 20;

// The target file of a task (folder + name) when it is safe to write or
// delete: an absolute folder ending in '/' without ".." steps and a name
// that is a single safe path component. False otherwise.
bool DownloadTargetPath(const SdkDownloadUrlRecord& record, std::string* path);

class DownloadList {
 public:
  using PostFn = std::function<void(const SdkDownloadUrlRecord&)>;
  using NotifyFn = std::function<void(int msgId, const SdkDownloadUrlRecord&)>;

  // `post` queues request 2173 for a started task; `notify` hands a notice
  // to the host.
  DownloadList(PostFn post, NotifyFn notify);

  // Stores the folder text (the store is folder + kDownloadStoreName) and
  // replaces the list with the store's records.
  void SetFolder(const std::string& folder);
  void Load();

  std::vector<SdkDownloadUrlRecord> Snapshot();
  bool Find(SdkDownloadUrlRecord* inout);
  // True while the task with this key is the one downloading.
  bool IsRunning(const std::string& key);

  void Add(SdkDownloadUrlRecord* record);
  void Start(const std::string& key);
  void Requeue(const std::string& key);
  void DeleteFile(const std::string& key);
  void Remove(const std::string& key);
  void UpdateProgress(const SdkDownloadUrlRecord& task);
  void SetFailed(const std::string& key);
  void SetFinished(const std::string& key);

  // Makes every running transfer stop at its next chunk (manager shutdown).
  void StopTransfers();

 private:
  struct Effect {
    bool post = false;  // post request 2173 for `record`, else notify
    int msgId = 0;
    SdkDownloadUrlRecord record{};
  };
  using Effects = std::vector<Effect>;

  void Deliver(const Effects& effects);
  void Notice(Effects& effects, int msgId, const SdkDownloadUrlRecord& record);
  SdkDownloadUrlRecord* FindLocked(const std::string& key);
  bool StartLocked(const std::string& key, Effects& effects);
  bool StartFirstQueuedLocked(Effects& effects);
  void BeginLocked(SdkDownloadUrlRecord& task, Effects& effects);
  // Ends the running tasks with this key through `mark`, notifies each, then
  // starts the next queued task (unless stopping) and saves the list.
  void EndRunning(const std::string& key, const std::function<void(SdkDownloadUrlRecord&)>& mark);
  void SaveLocked();
  void LoadLocked();
  std::string StorePathLocked() const;

  PostFn post_;
  NotifyFn notify_;
  std::mutex mutex_;  // guards everything below
  std::string folder_;
  std::vector<SdkDownloadUrlRecord> list_;
  bool stopping_ = false;
};
