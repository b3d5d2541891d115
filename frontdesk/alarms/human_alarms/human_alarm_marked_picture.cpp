/*
 * Loads the source picture, paints four filled bars for each usable frame and writes the result to
 * the target path. Frames are cut to the picture first, so the bars stay inside it.
 */
#include "alarms/human_alarms/human_alarm_marked_picture.h"

#include <vexor/gfx/picture.h>

#include <algorithm>

namespace human_alarm {
namespace {

constexpr vexgfx::Argb kHumanMarkColour = 0xFFFF0000;
constexpr int32_t kHumanMarkLine = 2;

}  // namespace

bool SaveMarkedAlarmPicture(const std::string& source, const std::string& target, const SdkHumanAlarmInfo& alarm) {
  std::optional<vexgfx::Picture> picture = vexgfx::Picture::FromFile(source);
  if (!picture || !picture->IsValid()) return false;
  const int32_t width = picture->Width();
  const int32_t height = picture->Height();
  vexgfx::PictureGraphics graphics(*picture);
  // Keeps the index inside rects whatever count the record carries; a negative count draws
  // nothing, and the picture is still saved.
  const int count = std::max(0, std::min(alarm.rect_count, kHumanAlarmMaxRects));
  for (int k = 0; k < count; ++k) {
    const SdkHumanAlarmRect& r = alarm.rects[k];
    const int32_t left = std::clamp(r.x, 0, width);
    const int32_t top = std::clamp(r.y, 0, height);
    const int32_t right = std::clamp(r.x + std::max(r.w, 0), 0, width);
    const int32_t bottom = std::clamp(r.y + std::max(r.h, 0), 0, height);
    // In a picture 640 wide, x = 700 clamps both sides to 640 and the frame is skipped.
    if (right <= left || bottom <= top) continue;
    // The bars grow inwards from the edges; min and max keep them inside frames thinner than two
    // pixels.
    graphics.FillRect({left, top, right, std::min(bottom, top + kHumanMarkLine)}, kHumanMarkColour);
    graphics.FillRect({left, std::max(top, bottom - kHumanMarkLine), right, bottom}, kHumanMarkColour);
    graphics.FillRect({left, top, std::min(right, left + kHumanMarkLine), bottom}, kHumanMarkColour);
    graphics.FillRect({std::max(left, right - kHumanMarkLine), top, right, bottom}, kHumanMarkColour);
  }
  return picture->SaveJpeg(target);
}

}  // namespace human_alarm
