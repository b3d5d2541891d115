/*
 * Keeps the list of download records in memory, moves records through their states and mirrors the
 * list to a file in the chosen folder. A typical change takes lock_, finds the record by id or
 * group name, edits it in place, notifies while the lock is still held, and then saves the whole
 * list. FindLocked and SaveLocked take no lock themselves and rely on the caller holding it.
 * Nothing reaches the disk until UseFolder has set a folder. Notifications point at list entries
 * or at locals, so their data is good only during the call.
 */
#include "download_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <corekit/log_file.h>
#include <vexor/base/clock.h>

#include "download_list_file.h"
#include "net_text.h"

namespace netlet {
namespace {

constexpr int kNetChannel = 8;

int64_t NowSeconds() { return vexbase::Clock().WallTimeMs() / 1000; }


// Puts transfer counters, audio format and both index entries back to start values, while names,
// times, file size and state stay. The entries end with frameIndex 0, so a caller that needs other
// indexes sets them afterwards, as SetStart does.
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

// Names from the list file become path components only when they are one:
// no separator, no "..", not empty, bounded.
bool SafeComponent(const std::string& name) {
  // The longest name taken is 255 bytes. Two dots are refused anywhere in the name, so "a..b"
  // fails as well as "..".
  return !name.empty() && name.size() < 256 && name.find('/') == std::string::npos && name != "." &&
         name.find("..") == std::string::npos;
}

// A part of a custom download answers to its group name and a single record to its own id, so one
// text can stand for several entries. A record of another kind matches nothing.
bool MatchesGroupOrId(const DownloadRecord& r, const std::string& text) {
  return (r.nRecordKind == 1 && FieldText(r.achGroupName) == text) ||
         (r.nRecordKind == 0 && FieldText(r.achRecordID) == text);
}

}  // namespace

bool DownloadList::UseFolder(const std::string& folder) {
  CNetAutoLock guard(lock_);
  // A folder whose list did not load is not read again while it stays the current one. The first
  // attempt still returns true; the repeat returns false, and Net_SetUserDirPath then sends no
  // notification.
  if (unusable_ && folder == folder_) return false;
  folder_ = folder;
  const ListLoad outcome = LoadListFile(folder_, &records_);
  unusable_ = outcome != ListLoad::kLoaded;
  return true;
}

std::string DownloadList::Folder() {
  CNetAutoLock guard(lock_);
  return folder_;
}

// The pointer leads into records_, so it is good only under the lock and until the vector grows,
// shrinks or is sorted.
DownloadRecord* DownloadList::FindLocked(const std::string& id) {
  for (DownloadRecord& r : records_) {
    if (FieldText(r.achRecordID) == id) return &r;
  }
  return nullptr;
}

void DownloadList::SaveLocked() {
  if (!folder_.empty()) SaveListFile(folder_, records_);
}

bool DownloadList::FindById(const std::string& id, DownloadRecord* out) {
  CNetAutoLock guard(lock_);
  for (const DownloadRecord& r : records_) {
    // For a group name this gives the first of its parts in list order.
    if (MatchesGroupOrId(r, id)) {
      *out = r;
      return true;
    }
  }
  return false;
}

int DownloadList::StateOf(const std::string& id, DownloadRecord* out) {
  CNetAutoLock guard(lock_);
  for (const DownloadRecord& r : records_) {
    // Unlike FindById this compares record ids for both kinds and never group names. The result 0
    // stands for an unlisted id as well as for kRecordNew, and out is written only on a match.
    if (r.nRecordKind <= 1 && FieldText(r.achRecordID) == id) {
      *out = r;
      return r.emRecordState;
    }
  }
  return 0;
}

std::vector<DownloadRecord> DownloadList::Copy() {
  CNetAutoLock guard(lock_);
  return records_;
}

void DownloadList::SetWaiting(const DownloadRecord& record) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordWaiting] download file waiting; showName=%s, recordID=%s", (FieldText(record.achShowName)).c_str(), (FieldText(record.achRecordID)).c_str());
  // A listed record keeps its stored fields; only its state and tick bytes change, and the
  // caller's other values are ignored. One that is already waiting causes no notification. An
  // unlisted record is appended as passed.
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    if (listed->emRecordState != kRecordWaiting) {
      listed->emRecordState = kRecordWaiting;
      listed->nTickBytes = 0;
      notify_(NET_NTF_UPDATE_DOWNING_RECORD, listed);
    }
  } else {
    records_.push_back(record);
    notify_(NET_NTF_ADD_DOWN_RECORD, &record);
  }
  SaveLocked();
}

void DownloadList::SetWaiting(const std::string& id) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordWaiting] download file waiting; recordID=%s", (id).c_str());
  // An id alone is not enough to build a record, so an unknown one adds nothing here.
  if (DownloadRecord* listed = FindLocked(id); listed && listed->emRecordState != kRecordWaiting) {
    listed->emRecordState = kRecordWaiting;
    listed->nTickBytes = 0;
    notify_(NET_NTF_UPDATE_DOWNING_RECORD, listed);
  }
  SaveLocked();
}

void DownloadList::SetStart(const DownloadRecord& record, bool restart) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordStart] start download file; showName=%s, bRestart=%d",
                                       FieldText(record.achShowName).c_str(), restart ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    listed->emRecordState = kRecordDownloading;
    if (restart) {
      // The reset has to come before the two copies, because it clears the whole index entries.
      // Without restart the stored progress is left as it is.
      FullReset(listed);
      listed->lastAudioEntry.frameIndex = record.lastAudioEntry.frameIndex;
      listed->lastVideoEntry.frameIndex = record.lastVideoEntry.frameIndex;
    }
    notify_(NET_NTF_UPDATE_DOWNING_RECORD, listed);
  }
  SaveLocked();
}

void DownloadList::SetFailed(const std::string& id, bool restart) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordFailed] download file failed; recordID=%s, bRestart=%d",
                                       id.c_str(), restart ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(id)) {
    listed->emRecordState = kRecordFailed;
    listed->nTickBytes = 0;
    notify_(NET_NTF_UPDATE_DOWNING_RECORD, listed);
    // The host first hears of the failure and then of the wish to download again; both calls carry
    // the record in its failed state.
    if (restart) notify_(NET_NTF_REDOWNLOAD_RECORD, listed);
  }
  SaveLocked();
}

void DownloadList::SetParam(const DownloadRecord& record, bool audio) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel,
                                       "[SetDownloadRecordParam] set download file param; showName=%s, bAudio=%d",
                                       FieldText(record.achShowName).c_str(), audio ? 1 : 0);
  if (DownloadRecord* listed = FindLocked(FieldText(record.achRecordID))) {
    // Only one half of the parameters is copied, so the caller need not fill the other. The codec
    // number is not taken over, and no notification goes out.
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
  const std::string folder = FieldText(r.achSavePath);
  // All three names become parts of paths below, so one unfit name keeps every file of the record.
  // The folder is joined without adding a separator: "/d/" and "a" give "/d/a.h264".
  if (folder.empty() || !SafeComponent(FieldText(r.achFileName)) || !SafeComponent(FieldText(r.achShowName)) ||
      !SafeComponent(FieldText(r.achRecordID))) {
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kNetChannel,
                                          "[SetDownloadRecordDustbin] names that are not file names; files kept");
    return;
  }
  const std::string stem = folder + FieldText(r.achFileName);
  const std::string paths[] = {stem + ".h264",       stem + "_video.dat", stem + ".filter.h264",
                               stem + ".filter.dat", stem + ".g711a",     stem + "_g711a.dat",
                               stem + ".aac",        stem + "_audio.dat", folder + FieldText(r.achShowName),
                               folder + FieldText(r.achRecordID) + ".png"};
  for (const std::string& path : paths) {
    // A record usually has just some of these files; missing ones are passed over without a log
    // line.
    if (access(path.c_str(), F_OK) != 0) continue;
    const int deleted = std::remove(path.c_str()) == 0 ? 1 : 0;
    LogFile::GetInstance()->WriteErrorLog(__FILE__, __LINE__, kNetChannel,
                                          "[SetDownloadRecordDustbin] dustBin file(%d); file=%s, error code=%d(%d)", 0,
                                          path.c_str(), deleted, deleted ? 0 : errno);
  }
}

void DownloadList::SetDustbin(const std::string& text) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownloadRecordDustbin] dust download recordID=%s", (text).c_str());
  for (DownloadRecord& r : records_) {
    if (!MatchesGroupOrId(r, text)) continue;
    r.emRecordState = kRecordDustbin;
    // The reset leaves folder and names alone, which DeleteRecordFiles needs for its paths. The
    // notification follows the deletion, so the host sees the record after its files were dealt
    // with.
    FullReset(&r);
    DeleteRecordFiles(r);
    notify_(NET_NTF_DUSTBIN_DOWNLOAD_RECORD, &r);
    // A single record ends the search, while a part lets it go on to the rest of its group.
    if (r.nRecordKind == 0) break;
  }
  SaveLocked();
}

int DownloadList::Restore(const std::string& text) {
  CNetAutoLock guard(lock_);
  for (DownloadRecord& r : records_) {
    if (!MatchesGroupOrId(r, text)) continue;
    // Only records in the dustbin can come back; a match in another state ends the call with -1,
    // before the sort and the save.
    if (r.emRecordState != kRecordDustbin) return -1;
    r.emRecordState = kRecordWaiting;
    r.nTickBytes = 0;
    r.dwDownSize = 0;
    // The new list time sends the record to the end in the sort below. With times 100, 200 and
    // 250, restoring the first at 300 gives the order 200, 250, 300.
    r.tListTime = NowSeconds();
    if (r.nRecordKind == 0) {
      r.nOverlayWidth = r.nOverlayHeight = 0;
      notify_(NET_NTF_REDUCTION_DOWN_RECORD, &r);
      break;
    }
    // In a group, only a part whose own id equals the group name is announced, although the other
    // parts are restored too.
    if (FieldText(r.achRecordID) == text) notify_(NET_NTF_REDUCTION_DOWN_RECORD, &r);
  }
  // A stable sort keeps parts restored within the same second in their former order.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const DownloadRecord& a, const DownloadRecord& b) { return a.tListTime < b.tListTime; });
  SaveLocked();
  return 0;
}

void DownloadList::Remove(const std::string& text) {
  CNetAutoLock guard(lock_);
  LogFile::GetInstance()->WriteInfoLog(__FILE__, __LINE__, kNetChannel, "[SetDownRecordRemove] delete download recordID=%s", (text).c_str());
  bool erased = false;
  DownloadRecord last{};
  for (auto it = records_.begin(); it != records_.end();) {
    if (it->nRecordKind == 1 && FieldText(it->achGroupName) == text) {
      // The copy outlives the erased entry: the notification and the file deletion after the loop
      // both read it.
      last = *it;
      notify_(NET_NTF_REMOVE_DOWN_RECORD, &last);
      // Erasing invalidates the iterator, so the walk continues from the one erase returns, which
      // is already the next entry.
      it = records_.erase(it);
      erased = true;
      continue;
    }
    if (it->nRecordKind == 0 && FieldText(it->achRecordID) == text) {
      // A single record must be in the dustbin before it can be removed; parts of a group go
      // whatever their state.
      if (it->emRecordState != kRecordDustbin) return;
      last = *it;
      notify_(NET_NTF_REMOVE_DOWN_RECORD, &last);
      records_.erase(it);
      erased = true;
      break;
    }
    ++it;
  }
  if (erased) {
    // One file is deleted per call, named by the last entry removed, even when a group had several
    // parts.
    const std::string mp4 = FieldText(last.achSavePath) + FieldText(last.achShowName);
    if (SafeComponent(FieldText(last.achShowName)) && access(mp4.c_str(), F_OK) == 0) std::remove(mp4.c_str());
  }
  SaveLocked();
}

}  // namespace netlet
