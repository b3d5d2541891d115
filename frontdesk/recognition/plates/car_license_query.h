#pragma once
// The plate list's query and its lane filter, apart from the page's
// controls. Stateless; any thread.
#include <apigate/car_license_api.h>

#include <functional>
#include <string>
#include <vector>

namespace carlicense {

struct CarQueryInputs {
  int32_t firstDay = 0;  // local midnight of the first day, seconds since 1970
  int32_t lastDay = 0;   // local midnight of the last day
  int page = 1;          // the page box's value
  int arrivalKind = 0;   // 0 all, 1 first, 2 repeated
  int plateKind = 2;     // 2 all, 0 without plate, 1 with plate
  int tagId = 0;         // 0: every tag
  std::wstring plate;
  bool fullData = false;
};

// The query of list 0: 20 a page, page 1 at least, the day span, the
// kinds, "%d" of the tag (none for 0), the plate cut to the field, data
// kind 1 (full) or 2.
SdkCheliuListParam BuildQuery(const CarQueryInputs& inputs);

// The lane filter beside the query: "<camera>_01" for each chosen camera
// without parking spaces (`spacesOf` gives a camera's space count), then
// "<camera>_<space, two digits>" for each chosen space, comma-separated;
// positions are 1-based and those out of range are skipped. Empty when
// nothing is chosen.
std::string BuildLaneFilter(const std::vector<int>& cameraPositions, const std::vector<int>& spacePositions,
                            const std::vector<SdkCheliuDeviceInfo>& cameras,
                            const std::vector<SdkCheliuParkingInfo>& spaces,
                            const std::function<int(const std::string& cameraId)>& spacesOf);

}  // namespace carlicense
