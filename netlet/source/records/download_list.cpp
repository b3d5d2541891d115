/*
 * Keeps the user's download records in memory and in a list file, and moves them through waiting,
 * downloading, composing, finished, failed and dustbin. A public method opens a Call, which holds
 * the lock, changes records_, queues notices and usually ends in SaveLocked. Saving first merges
 * the file's present content, with written_ as the common base, so that several clients can share
 * one folder. The queued notices go out when the Call ends, after the save and outside the lock.
 * Byte counts and start stamps change memory alone and reach the file with a later save.
 */
#include "download_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <corekit/log_file.h>
#include <vexor/base/clock.h>
#include <vexor/base/file_lock.h>

#include "download_list_file.h"
#include "download_record_codec.h"
#include "net_text.h"
#include "side_files.h"

namespace netlet {
namespace {

constexpr int kNetChannel = 8;

int64_t NowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }
// A download by URL saves the list every this many record updates.
constexpr int32_t kUrlUpdatesPerSave = 20;

const DownloadRecord* WithId(const std::vector<DownloadRecord>& list, const std::string& id) {
  for (const DownloadRecord& r : list) {
    if (FieldText(r.achRecordID) == id) return &r;
  }
  return nullptr;
}

// Equality is that of the encoded form: a difference EncodeRecord31 does not carry is no change in
// the eyes of the merge.
bool SameRecord(const DownloadRecord& a, const DownloadRecord& b) { return EncodeRecord31(a) == EncodeRecord31(b); }

// A part (kind 1) answers to its group's name and a single record (kind 0) to its own id, so one
// text can select many parts. Other kinds never match.
bool MatchesGroupOrId(const DownloadRecord& r, const std::string& text) {
  return (r.nRecordKind == 1 && FieldText(r.achGroupName) == text) ||
         (r.nRecordKind == 0 && FieldText(r.achRecordID) == text);
}

void RemoveOverlayPicture(const DownloadRecord& r) {
  if (FieldText(r.achSavePath).empty() || !CarriesOverlayPicture(r)) return;
  RemoveIfPresent(SidePathsOf(r).overlay);
}

}  // namespace

DownloadList::Call::Call(DownloadList& list) : list_(list) { list_.lock_.Lock(); }

// Unlocking comes before notifying so that a callback may call the list again without meeting a
// lock its own thread holds. Each notice carries a copy of the record from the moment it was
// queued, so later changes, a merge or an erase do not alter what the client sees.
DownloadList::Call::~Call() {
  list_.lock_.Unlock();
  for (const auto& [id, record] : notices_) list_.notify_(id, &record);
}

void DownloadList::Call::Notice(int id, const DownloadRecord& record) { notices_.emplace_back(id, record); }

// Clears progress, start stamps and index entries and puts the audio parameters back to their
// defaults. State, file size, save path and nTickBytes stay, so callers set the state themselves
// and can still derive the record's file paths.
void FullReset(DownloadRecord* r) {
  r->dwDownSize = 0;
  r->dwReserved2 = 0;
  r->start_i_timestamp = r->start_rtp_video_timestamp = r->start_rtp_audio_timestamp = 0;
  r->nAudioCodec = 1;
  r->nChannels = 1;
  r->nPCMBitSize = 16;
  r->nSampleRate = 8000;
  r->bitrate = 1;
  r->lastAudioEntry = MediaIndexEntry{};
  r->lastVideoEntry = MediaIndexEntry{};
}

bool DownloadList::UseFolder(const std::string& folder) {
  Call call(*this);
  // Only a folder whose list failed to load last time is refused when named again; a usable one is
  // read anew, which replaces the records in memory. The loaded records also become the base of
  // the next merge.
  if (unusable_ && folder == folder_) return false;
  folder_ = folder;
  const ListLoad outcome = LoadListFile(folder_, &records_);
  unusable_ = outcome != ListLoad::kLoaded;
  written_ = records_;
  return true;
}

std::string DownloadList::Folder() {
  Call call(*this);
  return folder_;
}

// The caller holds the lock. The pointer leads into records_ and dies with the next push, erase or
// SaveLocked, which replaces the vector: finish all changes to the record before saving.
DownloadRecord* DownloadList::FindLocked(const std::string& id) {
  for (DownloadRecord& r : records_) {
    if (FieldText(r.achRecordID) == id) return &r;
  }
  return nullptr;
}

void DownloadList::SaveLocked() {
  if (folder_.empty()) return;
  // Two clients of one user folder read and write the list one after the other.
  const vexbase::FileLock fileLock(folder_ + kListFileName + ".lock", vexbase::FileLock::Kind::kExclusive);
  records_ = MergeWithFile();
  // The base moves on only after a successful write. When the write fails, the changes still
  // differ from written_, and the next merge again takes them as this client's own.
  if (SaveListFile(folder_, records_)) written_ = records_;
}

// A three-way merge of records_, the file and written_, the state of the last load or save. A
// record changed here wins; one unchanged here takes the file's version, or goes when the file
// lacks it, since another client removed it. A record only in the file is added unless written_
// knows it, which means it was removed here. With written_ A, B, own A, changed B, and file B, C,
// the result is the changed B and C.
std::vector<DownloadRecord> DownloadList::MergeWithFile() const {
  std::vector<DownloadRecord> file;
  // A list that cannot be read has nothing to merge, so the records in memory are written as they
  // stand.
  if (LoadListFile(folder_, &file) != ListLoad::kLoaded) return records_;
  std::vector<DownloadRecord> merged;
  for (const DownloadRecord& own : records_) {
    const std::string id = FieldText(own.achRecordID);
    const DownloadRecord* before = WithId(written_, id);
    const DownloadRecord* there = WithId(file, id);
    if (!before || !SameRecord(own, *before) || (there && SameRecord(*there, AsReadBack(*before)))) {
      merged.push_back(own);
    } else if (there) {
      merged.push_back(*there);
    }
  }
  for (const DownloadRecord& there : file) {
    const std::string id = FieldText(there.achRecordID);
    if (!WithId(records_, id) && !WithId(written_, id)) merged.push_back(there);
  }
  return merged;
}

bool DownloadList::FindById(const std::string& id, DownloadRecord* out) {
  Call call(*this);
  for (const DownloadRecord& r : records_) {
    if (MatchesGroupOrId(r, id)) {
      *out = r;
      return true;
    }
  }
  return false;
}

int DownloadList::StateOf(const std::string& id, DownloadRecord* out) {
  Call call(*this);
  for (const DownloadRecord& r : records_) {
    if (r.nRecordKind <= 1 && FieldText(r.achRecordID) == id) {
      *out = r;
      return r.emRecordState;
    }
  }
  return 0;
}

std::vector<DownloadRecord> DownloadList::Copy() {
  Call call(*this);
  return records_;
}

void DownloadList::SetWaiting(const DownloadRecord& record) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordWaiting] download file waiting; showName=%s, recordID=%s", (FieldText(record.achShowName)).c_str(), (FieldText(record.achRecordID)).c_str());
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    // A record that already waits causes no second notice; one in another state goes back to
    // waiting and keeps its dwDownSize.
    if (listed->emRecordState != kRecordWaiting) {
      listed->emRecordState = kRecordWaiting;
      listed->nTickBytes = 0;
      call.Notice(NET_NTF_UPDATE_DOWNING_RECORD, *listed);
    }
  } else {
    records_.push_back(record);
    call.Notice(NET_NTF_ADD_DOWN_RECORD, record);
  }
  SaveLocked();
}

void DownloadList::SetWaiting(const std::string& id) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordWaiting] download file waiting; recordID=%s", (id).c_str());
  if (DownloadRecord* listed = FindLocked(id); listed && listed->emRecordState != kRecordWaiting) {
    listed->emRecordState = kRecordWaiting;
    listed->nTickBytes = 0;
    call.Notice(NET_NTF_UPDATE_DOWNING_RECORD, *listed);
  }
  SaveLocked();
}

void DownloadList::SetStart(const DownloadRecord& record, bool restart) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordStart] start download file; showName=%s, bRestart=%d",
                                       FieldText(record.achShowName).c_str(), restart ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    listed->emRecordState = kRecordDownloading;
    if (restart) {
      FullReset(listed);
      // The reset has just cleared both index entries, so the frame numbers must be set after it;
      // they come from the caller's record, not from the listed one.
      listed->lastAudioEntry.frameIndex = record.lastAudioEntry.frameIndex;
      listed->lastVideoEntry.frameIndex = record.lastVideoEntry.frameIndex;
    }
    call.Notice(NET_NTF_UPDATE_DOWNING_RECORD, *listed);
  }
  SaveLocked();
}

void DownloadList::SetFailed(const std::string& id, bool restart) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordFailed] download file failed; recordID=%s, bRestart=%d",
                                       id.c_str(), restart ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(id)) {
    MarkFailedLocked(call, listed);
    if (restart) call.Notice(NET_NTF_REDOWNLOAD_RECORD, *listed);
  }
  SaveLocked();
}

bool DownloadList::FailWaiting(const std::string& id) {
  Call call(*this);
  DownloadRecord* listed = FindLocked(id);
  // Test and change happen under one lock, so a download that has started in the meantime is left
  // alone and the caller learns it from false.
  if (!listed || listed->emRecordState != kRecordWaiting) return false;
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordFailed] waiting download failed; recordID=%s", id.c_str());
  MarkFailedLocked(call, listed);
  SaveLocked();
  return true;
}

void DownloadList::MarkFailedLocked(Call& call, DownloadRecord* listed) {
  listed->emRecordState = kRecordFailed;
  listed->nTickBytes = 0;
  call.Notice(NET_NTF_UPDATE_DOWNING_RECORD, *listed);
}

void DownloadList::SetParam(const DownloadRecord& record, bool audio) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordParam] set download file param; showName=%s, bAudio=%d",
                                       FieldText(record.achShowName).c_str(), audio ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    if (audio) {
      listed->nChannels = record.nChannels;
      listed->nPCMBitSize = record.nPCMBitSize;
      listed->nSampleRate = record.nSampleRate;
    } else {
      listed->nOverlayWidth = record.nOverlayWidth;
      listed->nOverlayHeight = record.nOverlayHeight;
      listed->nDeviceType = record.nDeviceType;
    }
  }
  SaveLocked();
}

void DownloadList::DeleteRecordFiles(const DownloadRecord& r) {
  if (FieldText(r.achSavePath).empty()) return;
  const SidePaths side = SidePathsOf(r);
  const std::string paths[] = {side.video, side.videoIndex, side.filterVideo, side.filterIndex, side.g711,
                               side.g711Index, side.aac, side.aacIndex, side.mp4, side.overlay};
  for (const std::string& path : paths) {
    if (access(path.c_str(), F_OK) != 0) continue;
    const int deleted = std::remove(path.c_str()) == 0 ? 1 : 0;
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kNetChannel,
                                          "[SetDownloadRecordDustbin] dustBin file(%d); file=%s, error code=%d(%d)", 0,
                                          path.c_str(), deleted, deleted ? 0 : errno);
  }
}

void DownloadList::SetDustbin(const std::string& text) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordDustbin] dust download recordID=%s", (text).c_str());
  for (DownloadRecord& r : records_) {
    if (!MatchesGroupOrId(r, text)) continue;
    r.emRecordState = kRecordDustbin;
    FullReset(&r);
    DeleteRecordFiles(r);
    call.Notice(NET_NTF_DUSTBIN_DOWNLOAD_RECORD, r);
    // A single record's id names one entry, so the search can end; for a group the loop goes on to
    // reach every part.
    if (r.nRecordKind == 0) break;
  }
  SaveLocked();
}

int DownloadList::Restore(const std::string& text) {
  Call call(*this);
  for (DownloadRecord& r : records_) {
    if (!MatchesGroupOrId(r, text)) continue;
    if (r.emRecordState != kRecordDustbin) return -1;
    r.emRecordState = kRecordWaiting;
    r.nTickBytes = 0;
    r.dwDownSize = 0;
    r.tListTime = NowSeconds();
    if (r.nRecordKind == 0) {
      r.nOverlayWidth = r.nOverlayHeight = 0;
      call.Notice(NET_NTF_REDUCTION_DOWN_RECORD, r);
      break;
    }
    // Of a restored group, only the part whose own id equals the text is announced; the other
    // parts change silently.
    if (FieldText(r.achRecordID) == text) call.Notice(NET_NTF_REDUCTION_DOWN_RECORD, r);
  }
  // The restored records carry the present time and so move behind older entries. The sort is
  // stable: parts restored within the same second keep their order.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const DownloadRecord& a, const DownloadRecord& b) { return a.tListTime < b.tListTime; });
  SaveLocked();
  return 0;
}

void DownloadList::Remove(const std::string& text) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownRecordRemove] delete download recordID=%s", (text).c_str());
  bool erased = false;
  DownloadRecord last{};
  for (auto it = records_.begin(); it != records_.end();) {
    if (it->nRecordKind == 1 && FieldText(it->achGroupName) == text) {
      last = *it;
      call.Notice(NET_NTF_REMOVE_DOWN_RECORD, last);
      it = records_.erase(it);
      erased = true;
      continue;
    }
    if (it->nRecordKind == 0 && FieldText(it->achRecordID) == text) {
      // A single record must be in the dustbin before it can be removed; otherwise nothing is
      // erased or saved. Parts of a group go whatever their state.
      if (it->emRecordState != kRecordDustbin) return;
      last = *it;
      call.Notice(NET_NTF_REMOVE_DOWN_RECORD, last);
      records_.erase(it);
      erased = true;
      break;
    }
    ++it;
  }
  if (erased) {
    if (!FieldText(last.achSavePath).empty()) RemoveIfPresent(SidePathsOf(last).mp4);
  }
  SaveLocked();
}

}  // namespace netlet

namespace netlet {

bool DownloadList::FindRecord(const std::string& id, DownloadRecord* out) {
  Call call(*this);
  const DownloadRecord* found = FindLocked(id);
  if (found) *out = *found;
  return found != nullptr;
}

bool DownloadList::FindPreviousPart(const std::string& group, uint32_t n, DownloadRecord* out) {
  Call call(*this);
  for (const DownloadRecord& r : records_) {
    // Adding to fileIndex instead of subtracting from n avoids an unsigned wrap when n is 0. For n
    // = 3 this finds the part with fileIndex 2.
    if (FieldText(r.achGroupName) == group && r.fileIndex + 1 == n) {
      *out = r;
      return true;
    }
  }
  return false;
}

void DownloadList::SetData(const DownloadRecord& record) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordData] set download file vedio bitrate param; bitrate=%d",
                                       record.bitrate);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    // An unknown bitrate of 0 is stored as 1, the same value FullReset gives.
    listed->bitrate = record.bitrate == 0 ? 1 : record.bitrate;
  }
  SaveLocked();
}

void DownloadList::SetDoneLocked(Call& call, const std::string& id, int32_t state, int notification) {
  const bool finish = state == kRecordFinished;
  std::string group;
  uint32_t part = 0;
  for (DownloadRecord& r : records_) {
    if (r.nRecordKind > 1 || FieldText(r.achRecordID) != id) continue;
    r.emRecordState = state;
    r.tDoneTime = NowSeconds();
    if (!finish) r.nTickBytes = 0;
    if (r.nRecordKind == 1 && r.fileIndex == r.fileCount) {
      const auto first = std::find_if(records_.begin(), records_.end(), [&](const DownloadRecord& other) {
        return SameText(other.achGroupName, r.achGroupName) && other.fileIndex == 1;
      });
      if (first == records_.end()) break;
      r.s_tm = first->dwGroupStart;
      r.dwDownSize = r.dwFileSize;
    } else if (r.nRecordKind == 0) {
      r.dwDownSize = r.dwFileSize;
    }
    // A finished record's composition needs its overlay picture no more.
    // It goes under the list's lock once the state says finished, so that
    // a picture the client draws late is either removed here or finds the
    // record finished and is removed by the client.
    if (finish) RemoveOverlayPicture(r);
    call.Notice(notification, r);
    if (finish && r.nRecordKind == 1) {
      group = FieldText(r.achGroupName);
      part = r.fileIndex;
    }
    break;
  }
  // The erase waits until the loop is over, because it moves elements and would invalidate the
  // reference r. When part 3 finishes, part 2 of the same group leaves the list; composing leaves
  // part at 0 and erases nothing.
  if (part > 0) {
    std::erase_if(records_, [&](const DownloadRecord& r) {
      return FieldText(r.achGroupName) == group && r.fileIndex + 1 == part;
    });
  }
  SaveLocked();
}

void DownloadList::SetCompose(const std::string& id) {
  Call call(*this);
  SetDoneLocked(call, id, kRecordComposing, NET_NTF_DOWNLOAD_RECORD_COMPOSE);
}

void DownloadList::SetFinish(const std::string& id) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordFinish] download file finish; recordID=%s", id.c_str());
  SetDoneLocked(call, id, kRecordFinished, NET_NTF_DOWNLOAD_RECORD_FIN);
}

void DownloadList::SetComposeFailed(const std::string& id) {
  Call call(*this);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadComploseFaild] dust download recordID=%s",
                                       id.c_str());
  if (DownloadRecord* listed = FindLocked(id)) {
    listed->emRecordState = kRecordComposeFailed;
    listed->nTickBytes = 0;
    // The notice has the same code as the one SetCompose sends; the receiver tells failure from
    // progress by the record's state.
    call.Notice(NET_NTF_DOWNLOAD_RECORD_COMPOSE, *listed);
  }
  SaveLocked();
}

void DownloadList::UpdateStartStamps(const DownloadRecord& update) {
  Call call(*this);
  DownloadRecord* listed = FindLocked(FieldText(update.achRecordID));
  // Stamps that arrive after the download was stopped or put in the dustbin must not overwrite the
  // values a reset left.
  if (!listed || listed->emRecordState != kRecordDownloading) return;
  listed->start_i_timestamp = update.start_i_timestamp;
  listed->start_rtp_video_timestamp = update.start_rtp_video_timestamp;
  listed->start_rtp_audio_timestamp = update.start_rtp_audio_timestamp;
}

// Here update.dwDownSize is an increment, not a total. A group name reaches all its parts, while a
// single record ends the loop. With dwFileSize 1000 and 980 bytes counted, 50 more give dwDownSize
// 1000, yet nTickBytes grows by the full 50.
void DownloadList::AddBytesLocked(const DownloadRecord& update, bool video) {
  const std::string id = FieldText(update.achRecordID);
  const uint64_t bytes = update.dwDownSize;
  auto add = [&](DownloadRecord& r) {
    r.dwDownSize += bytes;
    r.nTickBytes += static_cast<int32_t>(bytes);
    if (r.emRecordState != kRecordDownloading) return;
    if (video) {
      r.lastVideoEntry = update.lastVideoEntry;
    } else {
      r.lastAudioEntry = update.lastAudioEntry;
    }
    // A server that sends more than it announced: the record counts as
    // whole, and the second's bytes still tell how fast the rest comes.
    if (r.dwDownSize >= r.dwFileSize) r.dwDownSize = r.dwFileSize;
  };
  for (DownloadRecord& r : records_) {
    if (r.nRecordKind == 1 && (FieldText(r.achGroupName) == id || FieldText(r.achRecordID) == id)) {
      add(r);
    } else if (r.nRecordKind == 0 && FieldText(r.achRecordID) == id) {
      if (r.emRecordState == kRecordDownloading) add(r);
      return;
    }
  }
}

void DownloadList::AddVideoBytes(const DownloadRecord& update) {
  Call call(*this);
  AddBytesLocked(update, true);
}

void DownloadList::AddAudioBytes(const DownloadRecord& update) {
  Call call(*this);
  AddBytesLocked(update, false);
}

void DownloadList::Tick(const std::string& id) {
  Call call(*this);
  DownloadRecord* listed = FindLocked(id);
  if (!listed || listed->emRecordState != kRecordDownloading) return;
  // The notice copies the record first, so it still holds the bytes since the previous tick; only
  // then is the counter cleared for the next one. Counting from 0, the 16th tick saves the list,
  // which also brings the byte counts to the file.
  call.Notice(NET_NTF_DOWNLOAD_PROGRESS, *listed);
  listed->nTickBytes = 0;
  if (++listed->nTickCount > 15) {
    listed->nTickCount = 0;
    SaveLocked();
  }
}

// The list record takes the worker's copy whole, but the overlay size,
// which only the client sets. Saving every update would write the list
// file for every frame: it is saved every 20th (or when asked).
void DownloadList::UpdateUrl(const DownloadRecord& record, bool save) {
  Call call(*this);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    const int32_t overlayWidth = listed->nOverlayWidth;
    const int32_t overlayHeight = listed->nOverlayHeight;
    // The count is taken from the listed record before the copy overwrites it. From 19 it becomes
    // 20, which forces a save and stores 0. A save asked for at count 7 leaves 7 in place, so the
    // regular rhythm goes on undisturbed.
    const int32_t updates = listed->nTickCount + 1;
    *listed = record;
    listed->nOverlayWidth = overlayWidth;
    listed->nOverlayHeight = overlayHeight;
    listed->nTickCount = updates >= kUrlUpdatesPerSave ? 0 : updates;
    if (updates >= kUrlUpdatesPerSave) save = true;
  }
  if (save) SaveLocked();
}

}  // namespace netlet
