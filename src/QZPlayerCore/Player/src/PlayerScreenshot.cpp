// Screenshots of the picture the player presents: copied out of the
// renderer and queued to the process's screenshot worker, or, with hardware
// decoding, written by the hardware renderer itself.
#include <cstdio>
#include <cstring>

#include "CQZMediaPlayer.h"
#include "mediakit/vex_log.h"
#include "videorender/IVideoRender.h"
#include "videorender/ScreenShot.h"
#include "videorender/WatermarkImage.h"

namespace VEX_Common_Player {

namespace {
// Text beyond 511 characters is cut so that the terminator fits; a null source leaves the target
// as it was.
void CopyText(char (&to)[512], const char* from) {
  if (from != nullptr) std::snprintf(to, sizeof to, "%s", from);
}
}  // namespace

// The render lock is held to the end, so the picture's planes are copied out under the same lock
// they were fetched under.
int32_t CQZMediaPlayer::Screenshot(const VmpScreenshot* record) {
  vex_AutoMutex guard(&renderLock_);
  // With hardware decoding the renderer's own result goes straight back and no task is queued; a
  // null record falls through to the check below, which refuses it.
  if (hardwareDecode_.load() && videoRender_ != nullptr && record != nullptr) {
    VideoPicture request;
    request.snapshotPath = record->filePath;
    return videoRender_->GetCurrentVideoData(&request);
  }
  VideoPicture copy;
  for (int i = 0; i < 3; ++i) {
    copy.planes[i] = screenshotPlanes_[i];
    copy.lineSizes[i] = screenshotLineSizes_[i];
  }
  copy.formatCode = screenshotFormat_;
  // The renderer is asked last, once the pointers before it are known to be set.
  if (record == nullptr || record->filePath == nullptr || videoRender_ == nullptr || screenshotBlock_ == nullptr ||
      videoRender_->GetCurrentVideoData(&copy) != 0) {
    VEX_WARNING("ffmpegScreenShot sScrshotParams | m_pVideoRender | GetCurrentVideoData is null\n");
    return VMP_RESULT_FAIL;
  }
  ScreenShotTask task;
  CopyText(task.filePath, record->filePath);
  CopyText(task.fontFile, record->fontFile);
  CopyText(task.text, record->text);
  task.pixelFormat = copy.formatCode;
  task.width = static_cast<int32_t>(width_.load());
  task.height = static_cast<int32_t>(height_.load());
  const size_t height = static_cast<size_t>(task.height);
  const size_t yBytes = height * static_cast<size_t>(copy.lineSizes[0]);
  // Sizes go by line size, not width, so row padding is copied too. Chroma has half the rows:
  // height 1080 with line sizes 1920, 960 and 960 gives 2073600 + 518400 + 518400 bytes. A line
  // size of zero or less means no such plane, and nothing is copied for it.
  const size_t uBytes = copy.lineSizes[1] > 0 ? height * static_cast<size_t>(copy.lineSizes[1]) / 2 : 0;
  const size_t vBytes = copy.lineSizes[2] > 0 ? height * static_cast<size_t>(copy.lineSizes[2]) / 2 : 0;
  uint8_t* block = AllocScreenShotPlanes(yBytes + uBytes + vBytes);
  if (block == nullptr) {
    VEX_WARNING("ffmpegScreenShot new fail\n");
    return VMP_RESULT_FAIL;
  }
  std::memcpy(block, copy.planes[0], yBytes);
  if (uBytes > 0) std::memcpy(block + yBytes, copy.planes[1], uBytes);
  if (vBytes > 0) std::memcpy(block + yBytes + uBytes, copy.planes[2], vBytes);
  task.planes[0] = block;
  task.planes[1] = block + yBytes;
  task.planes[2] = block + yBytes + uBytes;
  for (int i = 0; i < 3; ++i) task.lineSizes[i] = copy.lineSizes[i];
  // A picture shown with its mark laid over it gets the mark at its own size.
  const WatermarkImage* mark = copy.watermark;
  // The mark goes into the copy, before the task is queued, so the renderer's picture keeps its
  // pixels.
  if (mark != nullptr && mark->width == task.width && mark->height == task.height) {
    BurnWatermark(*mark, task.planes, task.lineSizes);
  }
  // Success from here on means queued, not that a file has been written.
  CScreenShot::GetInstance()->AddTask(&task);
  return VMP_RESULT_OK;
}

}  // namespace VEX_Common_Player
