#pragma once
// The online check's picture uploads: pictures added to item rows go to the
// cloud file storage one at a time; at most six wait behind the running
// one. The upload watchdog (timer 5351, 15 s, on the check list) starts the
// next upload when no answer came; a late answer is still taken while an
// upload runs.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "inspection/check_list/check_records.h"

namespace inspection {

// A picture to add to an item: its local file and, for a snapshot, the
// camera it came from and when it was taken (seconds since 1970); the
// group id is used by the collection dialog only.
struct CheckPictureFile {
  std::wstring path;
  int32_t deviceAutoId = 0;
  int32_t channel = 0;
  int32_t groupId = 0;
  int64_t takenAt = 0;
};

// The upload request and its answer, byte for byte the business layer's
// upload record: the carried bytes hold the two values of the picture, the
// row and the window that asked.
struct YunFileRecord {
  char fileName[256];   // the part of the path after the last separator, UTF-8
  char localPath[512];  // UTF-8
  char url[512];        // empty in the request; the stored address in a good answer
  int32_t fileSize;
  int32_t carried1;  // device auto id of a snapshot
  int32_t carried2;  // channel of a snapshot
  uint32_t row;      // the item row's id
  uint32_t window;   // the asking dialog
};
static_assert(sizeof(YunFileRecord) == 1300);

// A zeroed record for the picture; texts cut to their fields at a
// character boundary.
YunFileRecord MakeYunFileRecord(uint32_t row, const CheckPictureFile& picture, int32_t fileSize, uint32_t window);
// The row picture of a stored upload: the uploaded file as its local copy
// (none when the file is gone), the address, the file's name to fetch the
// address under, and the snapshot's camera.
ExamItemPicture PictureOfUpload(const YunFileRecord& answer);

class PictureUploadQueue {
 public:
  static constexpr size_t kMaxWaiting = 6;
  static constexpr int kWatchdogTimerId = 5351;
  static constexpr int kWatchdogMs = 15000;

  struct Hooks {
    // Hands one record to the business layer (`HubletLogin::UploadYunFile`
    // when empty).
    std::function<int(const YunFileRecord&)> upload;
    // (Re)starts or stops the watchdog timer.
    std::function<void()> startWatchdog;
    std::function<void()> stopWatchdog;
  };
  // kRefused: the path does not fit the record (a cut path names another
  // file).
  enum class Queued { kStarted, kWaiting, kFull, kRefused };
  enum class Outcome {
    kIgnored,     // no upload runs: nothing changes
    kUnknownRow,  // the row is gone: the queue waits for the watchdog
    kStored,      // add `picture` to `row`
    kFailed,      // tell "STRING_PICTURE_UPLOAD_FAIL_TIP"
  };
  struct Answer {
    Outcome outcome = Outcome::kIgnored;
    uint32_t row = 0;
    ExamItemPicture picture;
  };

  explicit PictureUploadQueue(Hooks hooks);

  // kFull: six are waiting; the picture is dropped and the caller tells
  // the user.
  Queued QueuePictureUpload(uint32_t row, const CheckPictureFile& picture, int32_t fileSize, uint32_t window);
  // The watchdog's tick and the end of every answer: the next waiting
  // record, or the queue goes idle.
  void UploadNextPicture();
  // WM_UI_PICTURE_UPLOADED. A known row's answer starts the next upload.
  Answer OnPictureUploaded(const YunFileRecord& answer, const std::function<bool(uint32_t)>& isKnownRow);
  // A refilled list: the queue empties and the flag clears, so answers for
  // rows of the old list are ignored.
  void Reset();

  bool IsUploading() const { return uploading_; }
  size_t Waiting() const { return waiting_.size(); }

 private:
  void Start(const YunFileRecord& record);

  Hooks hooks_;
  std::deque<YunFileRecord> waiting_;
  // When each queued snapshot was taken, by its local path (the upload
  // record has no room for it).
  std::map<std::string, int64_t> takenAt_;
  bool uploading_ = false;
};

}  // namespace inspection
