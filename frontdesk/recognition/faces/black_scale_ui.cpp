/*
 * Answers to the interface name "BlackScale" and compares the centre time with the loaded record
 * segments through playback::RecordEndAt, giving -1 when none load.
 */
#include "recognition/faces/black_scale_ui.h"

#include <cwchar>

#include "playback/scale_marks.h"

void* CBlackScaleUI::GetInterface(LPCWSTR name) {
  if (name && std::wcscmp(name, L"BlackScale") == 0) return this;
  return CReplayScaleUI::GetInterface(name);
}

int32_t CBlackScaleUI::CheckRecordAt(int kind) const {
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return -1;
  return playback::RecordEndAt(info, kind, GetDeviceState(), GetCloudState(), GetCentreTime());
}
