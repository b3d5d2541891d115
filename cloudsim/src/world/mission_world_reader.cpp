/*
 * Replaces the mission list with one mission per entry of the world file, in file order.
 */
#include "world/mission_world_reader.h"

#include "server/json_readers.h"

namespace cloudsim {

void ReadMissionWorld(const Json::Value& root, std::vector<Mission>* out) {
  using namespace worldread;
  out->clear();
  ForEachOf(root, "missions", "world", [&](const Json::Value& entry, const std::string& at) {
    Mission m;
    m.id = Number(entry, "mission_id", at);
    m.title = Text(entry, "title", at);
    m.templateId = Number(entry, "template_id", at);
    m.storeIds = IdList(entry, "store_ids", at);
    m.exceedStatus = Small(entry, "exceed_status", at);
    // From here on each default is the new mission's own initial value, so a missing member leaves
    // the field as it was built.
    m.startTime = Text(entry, "start_time", at, m.startTime);
    m.endTime = Text(entry, "end_time", at, m.endTime);
    m.cycle = Text(entry, "cycle", at, m.cycle);
    m.frequency = Small(entry, "frequency", at, m.frequency);
    m.inspectedStores = Small(entry, "examine_store_count", at, m.inspectedStores);
    m.submitted = Small(entry, "examine_count", at, m.submitted);
    // Needs the store ids read above: three stores and no "all_count" give 6.
    m.due = Small(entry, "all_count", at, static_cast<int>(m.storeIds.size()) * 2);
    out->push_back(std::move(m));
  });
}

}  // namespace cloudsim
