#include "cash/protect/cash_protect_receipt_overlay.h"

#include <hublet/hublet.h>
#include <netlet/netlet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cash/overlay/picture_mark.h"
#include "playback/downloads/download_record_init.h"

namespace {

constexpr int32_t kTaskFinished = 4;
constexpr int32_t kTaskInDustbin = 5;

// A task still to be composed (waiting, downloading, failed, composing or
// failed to compose) will read its picture; a finished one or one in the
// dustbin never will, and the record client has cleared its picture away.
bool StillToCompose(const RecordTaskView& task) {
  return task.state != kTaskFinished && task.state != kTaskInDustbin;
}

}  // namespace

bool LayReceiptOverDownload(const TradeInfo& answer) {
  if (answer.nKey == 0) return false;
  // The record id comes back where the request's original number went.
  const std::string recordId = vexbase::FieldText(answer.achCaseText, sizeof(answer.achCaseText));
  const std::wstring key = vexbase::Utf8ToWide(recordId);
  RecordTaskView task;
  if (recordId.empty() || !FindRecordTask(key, &task)) return false;
  HubletAVStream* stream = GetStreamPtr();
  // A receipt that comes after its download was composed would be a
  // picture nothing reads, left beside the video.
  if (!stream || !StillToCompose(task)) return true;
  // The record client reads the picture from the task's folder under the
  // record id made safe as a file name.
  const std::string picture = task.folder + vexbase::MakeSafeComponent(recordId + ".png");
  CPictureMark mark;
  mark.SetTrade(answer);
  const int height = mark.DrawReceiptPicture(picture.c_str());
  if (height <= 0) return true;
  auto record = std::make_unique<DownloadRecord>();
  if (stream->GetDownloadRecord(recordId.c_str(), record.get()) != 0) {
    record->nOverlayWidth = CPictureMark::kReceiptWidth;
    record->nOverlayHeight = height;
    stream->SetDownloadRecord(record.get());
  }
  // The task may have been finished, put in the dustbin or removed while
  // the picture was drawn; the record client clears the picture away only
  // once it has marked the task so, which this look comes after.
  if (!FindRecordTask(key, &task) || !StillToCompose(task)) std::remove(picture.c_str());
  return true;
}
