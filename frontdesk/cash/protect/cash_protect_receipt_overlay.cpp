#include "cash/protect/cash_protect_receipt_overlay.h"

#include <hublet/hublet.h>
#include <netlet/netlet.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>

#include <memory>
#include <string>

#include "cash/overlay/picture_mark.h"
#include "playback/downloads/download_record_init.h"

bool LayReceiptOverDownload(const TradeInfo& answer) {
  if (answer.nKey == 0) return false;
  // The record id comes back where the request's original number went.
  const std::string recordId = vexbase::FieldText(answer.achCaseText, sizeof(answer.achCaseText));
  RecordTaskView task;
  if (recordId.empty() || !FindRecordTask(vexbase::Utf8ToWide(recordId), &task)) return false;
  HubletAVStream* stream = GetStreamPtr();
  if (!stream) return true;
  // The record client reads the picture from the task's folder under the
  // record id made safe as a file name.
  const std::string picture = task.folder + vexbase::MakeSafeComponent(recordId + ".png");
  CPictureMark mark;
  mark.SetTrade(answer);
  const int height = mark.DrawReceiptPicture(picture.c_str());
  if (height <= 0) return true;
  auto record = std::make_unique<DownloadRecord>();
  if (stream->GetDownloadRecord(recordId.c_str(), record.get()) == 0) return true;
  record->nOverlayWidth = CPictureMark::kReceiptWidth;
  record->nOverlayHeight = height;
  stream->SetDownloadRecord(record.get());
  return true;
}
