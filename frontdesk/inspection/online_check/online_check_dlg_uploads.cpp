// The online check's picture uploads: the queue of the dialog handed to
// the business layer one at a time, the check list's timers (the snapshot
// wait, the upload watchdog, the reveal scroll) and the answers the relay
// hands back as 5042.
#include <vexor/win32/windows.h>

#include "inspection/online_check/online_check_dlg.h"
#include "inspection/online_check/online_check_pictures.h"
#include "inspection/check_list/widget_check_item.h"
#include "base/notify_boxes.h"
#include "ui/lang_text.h"

namespace inspection {

PictureUploadQueue::Queued CDlgOnlineCheck::AddPictureToRow(int row, const CheckPictureFile& picture) {
  const int64_t size = PictureFileSize(picture.path);
  const auto queued = uploads_.QueuePictureUpload(static_cast<uint32_t>(row), picture, static_cast<int32_t>(size),
                                                  VexHandleValue(GetHWND()));
  if (queued == PictureUploadQueue::Queued::kFull) {
    ShowNotifyMsg(LangText("STRING_PICTURE_QUEUE_FULL_TIP"), GetHWND());
  } else if (queued == PictureUploadQueue::Queued::kRefused) {
    ShowNotifyMsg(LangText("STRING_PICTURE_UPLOAD_FAIL_TIP"), GetHWND());
  }
  return queued;
}

LRESULT CDlgOnlineCheck::OnPictureUploaded(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (!wParam || !list_) return 0;
  const auto& record = *reinterpret_cast<const YunFileRecord*>(wParam);
  const PictureUploadQueue::Answer answer = uploads_.OnPictureUploaded(
      record, [this](uint32_t row) { return list_->FindRowByIndex(static_cast<int>(row)) != nullptr; });
  if (answer.outcome == PictureUploadQueue::Outcome::kFailed) {
    ShowNotifyMsg(LangText("STRING_PICTURE_UPLOAD_FAIL_TIP"), GetHWND());
  } else if (answer.outcome == PictureUploadQueue::Outcome::kStored) {
    DirectUICore::Node* row = list_->FindRowByIndex(static_cast<int>(answer.row));
    std::vector<ExamItemPicture> pictures;
    if (const std::vector<ExamItemPicture>* held = list_->RowPictures(row)) pictures = *held;
    // Pictures added while others still uploaded may pass the six slots; a
    // seventh would never be shown nor sent, so the user is told instead.
    if (pictures.size() >= static_cast<size_t>(kPictureSlots)) {
      ShowNotifyMsg(LangFormatText("STRING_PICTURE_FILES_REFUSED_TIP", answer.picture.savePath), GetHWND());
      return 0;
    }
    pictures.push_back(answer.picture);
    list_->SetRowPictures(row, pictures);
    modified_ = true;
  }
  return 0;
}

void CDlgOnlineCheck::OnCheckListTimer(DirectUICore::TNotifyUI& msg) {
  switch (msg.wParam) {
    case kSnapshotTimer:
      OnSnapshotTick();
      break;
    case kUploadTimer:
      uploads_.UploadNextPicture();
      break;
    case CWidgetCheckItem::kRevealTimerId:
      if (list_) {
        list_->ScrollToPendingRow();
        GetPaintManager().KillTimer(list_, CWidgetCheckItem::kRevealTimerId);
      }
      break;
    default:
      break;
  }
}

}  // namespace inspection
