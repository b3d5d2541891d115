/*
 * Compares the leading integers of a dotted version, major first, and returns the all-false
 * default as soon as a part is too low or absent.
 */
#include "devconfig/keliu_firmware_rule.h"

#include <vector>

#include "base/helpers/formats.h"

KeliuFirmwareRule DecideKeliuFirmwareRule(const std::string& version) {
  KeliuFirmwareRule rule;
  std::vector<int> parts;
  if (!version.empty()) SplitStringToInts(".", parts, version);
  if (parts.empty() || parts[0] < 3) return rule;
  if (parts[0] > 3) return KeliuFirmwareRule{true, true};
  if (parts.size() < 2 || parts[1] < 12) return rule;
  const bool hasPatch = parts.size() >= 3;
  if (parts[1] == 12) {
    rule.drawingAllowed = hasPatch && parts[2] >= 17;
  } else if (parts[1] > 15) {
    rule = KeliuFirmwareRule{true, true};
  } else {
    rule.drawingAllowed = true;
    // 3.14.4 may draw but still needs the entering area, while 3.14.5 may leave it out.
    rule.enteringOptional = hasPatch && parts[2] >= 5;
  }
  return rule;
}
