/*
 * Turns the facts about a channel into the set of visible page buttons, and maps a page to the
 * settings kind it reads. Both functions use the same page indexes and keep no state. The button
 * decision starts from the previous answer, so a caller has to hand back the last result for the
 * capability-dependent buttons to survive a call without refresh.
 */
#include "devconfig/device_config_pages.h"

namespace {

// The values index DeviceConfigButtons::visible, whose 15 entries end at kPageKeliu; 8 has no page
// here.
enum DeviceConfigPageIndex {
  kPageStream = 0,
  kPagePicture = 1,
  kPageOverlay = 2,
  kPageOsd = 3,
  kPageMotion = 4,
  kPageFlip = 5,
  kPageCaptureArea = 6,
  kPageCaptureCar = 7,
  kPageHuman = 9,
  kPageGb28181 = 10,
  kPageSdCard = 11,
  kPageAiParam = 12,
  kPageAcceptance = 13,
  kPageKeliu = 14,
};

constexpr int32_t kAiCapabilityFace = 1;
constexpr int32_t kAiCapabilityFlow = 8;
constexpr int32_t kCapabilityYes = 2;

}  // namespace

DeviceConfigButtons DecidePageButtons(const DeviceConfigFacts& facts, bool refreshButtons,
                                      const DeviceConfigButtons& previous) {
  DeviceConfigButtons buttons = previous;
  bool* shown = buttons.visible;
  // This branch returns early, so the face flags and mainStreamOffered stay as they were in the
  // previous answer.
  if (facts.deviceType == kGb28181DeviceType) {
    for (bool& b : buttons.visible) b = false;
    shown[kPageOverlay] = true;
    shown[kPageGb28181] = true;
    return buttons;
  }
  for (int page : {kPageStream, kPagePicture, kPageOsd, kPageMotion, kPageFlip}) shown[page] = true;
  shown[kPageHuman] = facts.role101;
  shown[kPageGb28181] = false;
  shown[kPageSdCard] = facts.deviceType == kSdCardDeviceType;
  if (refreshButtons) {
    const int32_t ai = facts.aiCapability;
    shown[kPageAiParam] = ai == 1 || ai == 2 || ai == 8;
    shown[kPageAcceptance] = ai == kAiCapabilityFlow;
    shown[kPageKeliu] = ai == kAiCapabilityFlow && facts.role101;
    buttons.faceCapable = facts.faceCapability == kCapabilityYes;
    buttons.combinedFaceRule = ai == kAiCapabilityFace;
    shown[kPageCaptureArea] = ai == kAiCapabilityFace || buttons.faceCapable;
    if (buttons.faceCapable && facts.faceRuleCapability == kCapabilityYes) buttons.combinedFaceRule = true;
    shown[kPageCaptureCar] = false;
    shown[kPageOverlay] = facts.overlayRight;
  }
  // Worked out on both paths; without a refresh it follows the faceCapable carried over.
  buttons.mainStreamOffered = !buttons.faceCapable;
  return buttons;
}

int32_t PageSettingKind(int pageIndex, uint8_t subStream) {
  switch (pageIndex) {
    case kPageStream:
      return subStream ? 3 : 1;
    case kPagePicture:
      return subStream ? 4 : 2;
    case kPageOverlay:
      return 7;
    case kPageOsd:
      return 5;
    case kPageMotion:
      return 6;
    case kPageCaptureArea:
      return 8;
    case kPageCaptureCar:
      return 9;
    case kPageHuman:
      return 10;
    case kPageGb28181:
      return 11;
    case kPageSdCard:
      return 12;
    case kPageAiParam:
      return 13;
    // The flip, acceptance and keliu pages end here, as does an unknown index.
    default:
      return 0;
  }
}
