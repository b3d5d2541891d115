/*
 * Sends pictures to the storage one after another and turns each answer into a picture for its
 * item row. QueuePictureUpload builds a record and either starts it or parks it in waiting_;
 * answers for known rows and watchdog ticks both go through UploadNextPicture, which starts the
 * next record or goes idle. The uploading_ flag decides whether a new picture has to wait and
 * whether an answer counts at all. What the record cannot carry, the time a snapshot was taken,
 * stays in takenAt_ until the stored answer comes back.
 */
#include "inspection/online_check/online_check_uploads.h"

#include <apigate/upload_records.h>
#include <hublet/hublet.h>
#include <hublet/hublet_login.h>
#include <vexor/base/text.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

// The record's address is handed to UploadYunFile as it stands, so a field that moves on either
// side must stop the build.
static_assert(sizeof(inspection::YunFileRecord) == sizeof(SdkYunFileItem));
static_assert(offsetof(inspection::YunFileRecord, localPath) == offsetof(SdkYunFileItem, achLocalPath));
static_assert(offsetof(inspection::YunFileRecord, url) == offsetof(SdkYunFileItem, achUrl));
static_assert(offsetof(inspection::YunFileRecord, fileSize) == offsetof(SdkYunFileItem, nFileSize));
static_assert(offsetof(inspection::YunFileRecord, carried1) == offsetof(SdkYunFileItem, abCarried));

namespace inspection {

namespace {

// "C:\a\b.jpg" gives "b.jpg"; a path without a separator is returned whole.
std::wstring UploadNameOfPath(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Start does not look at this result, so even without a login the record counts as running until
// the watchdog moves the queue on.
int UploadThroughHublet(const YunFileRecord& record) {
  HubletLogin* login = GetLoginPtr();
  return login ? login->UploadYunFile(&record) : 0;
}

}  // namespace

YunFileRecord MakeYunFileRecord(uint32_t row, const CheckPictureFile& picture, int32_t fileSize, uint32_t window) {
  YunFileRecord record;
  // The record's fields have no initial values. Zeroing also leaves url empty, which
  // OnPictureUploaded takes as the sign of a failed upload.
  std::memset(&record, 0, sizeof(record));
  vexbase::CopyToField(vexbase::WideToUtf8(UploadNameOfPath(picture.path)), record.fileName, sizeof(record.fileName));
  vexbase::CopyToField(vexbase::WideToUtf8(picture.path), record.localPath, sizeof(record.localPath));
  record.fileSize = fileSize;
  record.carried1 = picture.deviceAutoId;
  record.carried2 = picture.channel;
  record.row = row;
  record.window = window;
  return record;
}

ExamItemPicture PictureOfUpload(const YunFileRecord& answer) {
  ExamItemPicture picture;
  picture.pictureKind = answer.carried1;
  picture.pictureTag2 = answer.carried2;
  picture.channel = answer.carried2;
  // The uploaded file is the picture's local copy, so the row counts as
  // downloaded and the check can be sent. Should it have gone meanwhile,
  // the tile fetches the stored address under the file's own name.
  const std::string uploaded = vexbase::FieldText(answer.localPath);
  std::error_code error;
  if (std::filesystem::is_regular_file(std::filesystem::path(uploaded), error)) {
    picture.localPath = vexbase::Utf8ToWide(uploaded);
  }
  picture.savePath = vexbase::Utf8ToWide(vexbase::FieldText(answer.fileName));
  picture.url = vexbase::Utf8ToWide(vexbase::FieldText(answer.url));
  return picture;
}

// Only the upload hook gets a default; the watchdog hooks may stay empty and are tested before
// each call.
PictureUploadQueue::PictureUploadQueue(Hooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.upload) hooks_.upload = UploadThroughHublet;
}

PictureUploadQueue::Queued PictureUploadQueue::QueuePictureUpload(uint32_t row, const CheckPictureFile& picture,
                                                                  int32_t fileSize, uint32_t window) {
  // Measured in UTF-8 bytes, with one byte kept for the terminator: 511 bytes fit, 512 are
  // refused. It has to come before the record is built, because building cuts the path silently.
  if (vexbase::WideToUtf8(picture.path).size() >= sizeof(YunFileRecord::localPath)) return Queued::kRefused;
  const YunFileRecord record = MakeYunFileRecord(row, picture, fileSize, window);
  if (uploading_ && waiting_.size() >= kMaxWaiting) return Queued::kFull;
  // Stored only after the full check, so a dropped picture leaves no entry. The key is read back
  // from the record because the answer is looked up by the same field.
  if (picture.takenAt != 0) takenAt_[vexbase::FieldText(record.localPath)] = picture.takenAt;
  if (!uploading_) {
    Start(record);
    return Queued::kStarted;
  }
  waiting_.push_back(record);
  return Queued::kWaiting;
}

void PictureUploadQueue::UploadNextPicture() {
  if (waiting_.empty()) {
    uploading_ = false;
    if (hooks_.stopWatchdog) hooks_.stopWatchdog();
    return;
  }
  // A copy, because pop_front destroys the element that front refers to.
  const YunFileRecord next = waiting_.front();
  waiting_.pop_front();
  Start(next);
}

PictureUploadQueue::Answer PictureUploadQueue::OnPictureUploaded(const YunFileRecord& answer,
                                                                 const std::function<bool(uint32_t)>& isKnownRow) {
  Answer result;
  if (!uploading_) return result;
  result.row = answer.row;
  // A missing predicate counts as an unknown row. Returning here skips UploadNextPicture, so
  // uploading_ stays set.
  if (!isKnownRow || !isKnownRow(answer.row)) {
    result.outcome = Outcome::kUnknownRow;
    return result;
  }
  if (answer.url[0] != '\0') {
    result.outcome = Outcome::kStored;
    result.picture = PictureOfUpload(answer);
    const auto taken = takenAt_.find(vexbase::FieldText(answer.localPath));
    if (taken != takenAt_.end()) {
      result.picture.takenAt = taken->second;
      takenAt_.erase(taken);
    }
  } else {
    result.outcome = Outcome::kFailed;
  }
  UploadNextPicture();
  return result;
}

void PictureUploadQueue::Reset() {
  waiting_.clear();
  takenAt_.clear();
  // The flag is still needed here to tell whether a watchdog can be running, so it is cleared
  // afterwards.
  if (uploading_ && hooks_.stopWatchdog) hooks_.stopWatchdog();
  uploading_ = false;
}

void PictureUploadQueue::Start(const YunFileRecord& record) {
  hooks_.upload(record);
  if (hooks_.startWatchdog) hooks_.startWatchdog();
  uploading_ = true;
}

}  // namespace inspection
