#pragma once
// Which page buttons a channel offers, and the settings kind each page
// reads, decided from what the business layer says about the channel and
// the signed-in user.
#include <cstdint>

// The facts the page buttons depend on.
struct DeviceConfigFacts {
  int32_t deviceType = 0;  // 28181: a GB28181 device; 3: a device with an SD card
  int32_t aiCapability = 0;    // capability 9999: 1, 2 or 8 for the AI kinds
  int32_t faceCapability = 0;  // capability 11: 2 when the channel captures faces
  int32_t faceRuleCapability = 0;  // capability 20: 2 when face and flow rules combine
  bool role101 = false;            // the user may edit device settings
  bool overlayRight = false;       // right 50 or 70
};

// Visibility by page index (CDeviceConfigDlg's page table), the face flags
// and whether the main-stream choice is offered.
struct DeviceConfigButtons {
  bool visible[15] = {};
  bool faceCapable = false;
  bool combinedFaceRule = false;
  bool mainStreamOffered = true;
};

inline constexpr int32_t kGb28181DeviceType = 28181;
inline constexpr int32_t kSdCardDeviceType = 3;

// `refreshButtons` false keeps the capability-dependent buttons as they
// were (`previous`).
DeviceConfigButtons DecidePageButtons(const DeviceConfigFacts& facts, bool refreshButtons,
                                      const DeviceConfigButtons& previous);
// The settings kind a page reads: stream 1/3 and picture 2/4 by the stream
// choice (0 main, 1 sub); 0 for pages that read through their own requests.
int32_t PageSettingKind(int pageIndex, uint8_t subStream);
