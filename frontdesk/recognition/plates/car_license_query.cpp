/*
 * Turns the values chosen on the plate page into a request structure and a separate lane filter
 * string. The two functions share no state and do not call each other, so a caller runs both for
 * one search. Page, tag and positions are checked here; the days and kinds go through as given.
 */
#include "recognition/plates/car_license_query.h"

#include <vexor/base/text.h>

#include <cstdio>

#include "base/helpers/text_convert.h"

namespace carlicense {

SdkCheliuListParam BuildQuery(const CarQueryInputs& inputs) {
  SdkCheliuListParam query{};
  query.start_time = inputs.firstDay;
  // Both days are midnights in seconds, so a last day 259200 s after the first gives 3 and the
  // same day gives 0.
  query.day_count = (inputs.lastDay - inputs.firstDay) / 86400;
  query.limit = 20;
  query.page = inputs.page < 1 ? 1 : inputs.page;
  query.arrive_num_type = inputs.arrivalKind;
  query.haveCarPlate = inputs.plateKind;
  if (inputs.tagId != 0) vexbase::CopyToField(std::to_string(inputs.tagId), query.tag_id, sizeof(query.tag_id));
  CStringToUtf8(inputs.plate, query.szCarPlate, static_cast<int>(sizeof(query.szCarPlate)));
  query.data_type = inputs.fullData ? 1 : 2;
  query.list_index = 0;
  return query;
}

std::string BuildLaneFilter(const std::vector<int>& cameraPositions, const std::vector<int>& spacePositions,
                            const std::vector<SdkCheliuDeviceInfo>& cameras,
                            const std::vector<SdkCheliuParkingInfo>& spaces,
                            const std::function<int(const std::string& cameraId)>& spacesOf) {
  std::string filter;
  if ((cameraPositions.empty() && spacePositions.empty()) || (cameras.empty() && spaces.empty())) return filter;
  auto append = [&filter](const std::string& lane) { filter += (filter.empty() ? "" : ",") + lane; };
  for (int p : cameraPositions) {
    if (p < 1 || p > static_cast<int>(cameras.size())) continue;
    const std::string camera = vexbase::FieldText(cameras[static_cast<size_t>(p - 1)].cardevice_id);
    // A camera with parking spaces is left out here, since its lanes come from the spaces chosen
    // below. Without a `spacesOf` callback no camera is added.
    if (spacesOf && spacesOf(camera) == 0) append(camera + "_01");
  }
  for (int q : spacePositions) {
    if (q < 1 || q > static_cast<int>(spaces.size())) continue;
    const SdkCheliuParkingInfo& space = spaces[static_cast<size_t>(q - 1)];
    char number[16] = {};
    // Pads to two digits but does not cut: sort 3 gives "_03", 112 gives "_112".
    std::snprintf(number, sizeof(number), "_%02d", space.sort);
    append(vexbase::FieldText(space.cardevice_id) + number);
  }
  return filter;
}

}  // namespace carlicense
