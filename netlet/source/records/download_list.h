#pragma once
// The download list of the server manager: the records in list order, the
// user folder whose DownloadRecord.db holds them, and every operation that
// reads or changes them. Each operation holds the list lock for its whole
// run, file work included; its notifications go out once the lock is
// released, each with a copy of its record, so the host may call back into
// the list (from any thread) while it handles one.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/net_lock.h"
#include "netlet/netlet.h"

namespace netlet {

// Progress, start stamps and both last entries back to nothing, the audio
// parameters to their defaults (dustbin, failed composition).
void FullReset(DownloadRecord* record);

class DownloadList {
 public:
  // (notification id, record) for the notifications that carry one record.
  using Notify = std::function<void(int id, const DownloadRecord* record)>;
  explicit DownloadList(Notify notify) : notify_(std::move(notify)) {}

  // Takes the folder and reads its list, unless the list of this very
  // folder could not be used (then the folder and the list in memory stay).
  // A different folder is always taken: the list follows the signed-in
  // user. True when the folder was taken.
  bool UseFolder(const std::string& folder);
  std::string Folder();

  bool FindById(const std::string& id, DownloadRecord* out);           // Net_GetDownloadRecord
  int StateOf(const std::string& id, DownloadRecord* out);              // Net_RecordDownloadState
  std::vector<DownloadRecord> Copy();

  void SetWaiting(const DownloadRecord& record);
  void SetWaiting(const std::string& id);
  void SetStart(const DownloadRecord& record, bool restart);
  void SetFailed(const std::string& id, bool restart);
  // SetFailed for a record still waiting; false for any other state.
  bool FailWaiting(const std::string& id);
  void SetParam(const DownloadRecord& record, bool audio);
  void SetDustbin(const std::string& text);
  int Restore(const std::string& text);
  void Remove(const std::string& text);

  // The record with exactly this id (a part of a group by its own id).
  bool FindRecord(const std::string& id, DownloadRecord* out);
  // The part before part n of a group (fileIndex n - 1).
  bool FindPreviousPart(const std::string& group, uint32_t n, DownloadRecord* out);
  void SetData(const DownloadRecord& record);
  void SetCompose(const std::string& id);
  void SetFinish(const std::string& id);
  // Compose failed: the state says so and the side files stay, so that a
  // later compose request can try again from them.
  void SetComposeFailed(const std::string& id);
  void UpdateStartStamps(const DownloadRecord& update);
  void AddVideoBytes(const DownloadRecord& update);
  void AddAudioBytes(const DownloadRecord& update);
  void Tick(const std::string& id);
  // A download by URL: the list record becomes the worker's copy.
  void UpdateUrl(const DownloadRecord& record, bool save);

 private:
  // One operation: holds the list lock while it lives and, once it has
  // released it, delivers the notifications the operation collected.
  class Call {
   public:
    explicit Call(DownloadList& list);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    void Notice(int id, const DownloadRecord& record);

   private:
    DownloadList& list_;
    std::vector<std::pair<int, DownloadRecord>> notices_;
  };

  DownloadRecord* FindLocked(const std::string& id);
  // Writes the list; another client of the same account may have written
  // the file since (the same user folder): its records are merged in, not
  // lost (see MergeWithFile).
  void SaveLocked();
  // The list as it should be written: this list's records that it changed
  // since it last read or wrote the file, the file's version of the others,
  // the records added to the file by another client; a record this list
  // removed stays removed, and one the other client removed, unchanged
  // here, goes.
  std::vector<DownloadRecord> MergeWithFile() const;
  void DeleteRecordFiles(const DownloadRecord& record);
  // Compose (state 6, 2213) and finish (state 4, 2212) share their steps.
  void SetDoneLocked(Call& call, const std::string& id, int32_t state, int notification);
  void MarkFailedLocked(Call& call, DownloadRecord* listed);
  void AddBytesLocked(const DownloadRecord& update, bool video);

  Notify notify_;
  CNetCritSec lock_;
  std::string folder_;
  bool unusable_ = false;
  std::vector<DownloadRecord> records_;
  // The records as this list last read them from the file or wrote them.
  std::vector<DownloadRecord> written_;
};

}  // namespace netlet
