/*
 * Grows a base world file into one with a large chain of stores and writes it to a new file.
 * WriteChainWorld parses the base, AddChain appends a region, one city group per fifty stores, the
 * stores and their cameras, and the result is written out as JSON. The same base and size give the
 * same ids and names, since everything is counted up from fixed starting numbers.
 */
#include "cloudsim/chain_world.h"

#include <json/json.h>

#include <fstream>

namespace cloudsim {
namespace {

constexpr int kStoresPerCity = 50;
// City groups are numbered on from the region, 900001 for the first, and stores begin at 100001.
// Nothing compares these with the ids in the base world, so a base file has to stay clear of them.
constexpr int64_t kRegionGroupId = 900000;
constexpr int64_t kFirstStoreId = 100000;
constexpr int64_t kFirstDeviceId = 1000000;
// Many cameras to a stream server: a server holds its clips in memory.
constexpr int kDevicesPerStreamServer = 1000;

// The number in `width` digits at least, zeros in front.
std::string Padded(int64_t number, size_t width) {
  std::string digits = std::to_string(number);
  return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
}

// The group the base world's stores hang under (its first root group).
int64_t ChainRootGroup(const Json::Value& groups) {
  for (const Json::Value& group : groups) {
    // A group without "parent_id" counts as a root. If no group qualifies, the 0 returned below
    // makes the chain's region a root itself.
    if (group.get("parent_id", 0).asInt64() == 0) return group["group_id"].asInt64();
  }
  return 0;
}

Json::Value ChainStore(const Json::Value& pattern, int64_t storeId, int64_t groupId, int number) {
  // Members not set below, whatever the base store has, are the same in every chain store.
  Json::Value store = pattern;
  store["store_id"] = Json::Int64(storeId);
  store["group_id"] = Json::Int64(groupId);
  store["name"] = "Chain Store " + std::to_string(number);
  store["store_code"] = "CH" + Padded(number, 6);
  store["address"] = std::to_string(number) + " Chain Road";
  store["report_count"] = 0;
  return store;
}

Json::Value ChainCamera(int64_t deviceId, int64_t storeId, int store, int camera) {
  Json::Value device(Json::objectValue);
  device["device_auto_id"] = Json::Int64(deviceId);
  // Device 1000000 becomes "VXC01000000".
  device["sn"] = "VXC" + Padded(deviceId, 8);
  device["name"] = "Chain Store " + std::to_string(store) + " camera " + std::to_string(camera);
  device["store_id"] = Json::Int64(storeId);
  Json::Value channel(Json::objectValue);
  channel["channel_id"] = 1;
  channel["name"] = "Camera " + std::to_string(camera);
  device["channels"].append(channel);
  return device;
}

void AddChain(Json::Value& world, const ChainWorldSize& size) {
  Json::Value& groups = world["groups"];
  Json::Value region(Json::objectValue);
  region["group_id"] = Json::Int64(kRegionGroupId);
  region["parent_id"] = Json::Int64(ChainRootGroup(groups));
  region["name"] = "Chain region";
  groups.append(region);
  // Copied before any chain store is appended, so the pattern is the base world's own first store,
  // or an empty object if it has none.
  const Json::Value pattern = world["stores"].empty() ? Json::Value(Json::objectValue) : world["stores"][0];
  int64_t device = kFirstDeviceId;
  for (int store = 1; store <= size.stores; ++store) {
    // Stores count from 1, so the subtraction keeps store 50 in city 1 and puts store 51 in city
    // 2.
    const int city = (store - 1) / kStoresPerCity + 1;
    const int64_t cityGroup = kRegionGroupId + city;
    // True for the first store of each city (1, 51, 101), so a group is added once, before the
    // stores that refer to it.
    if ((store - 1) % kStoresPerCity == 0) {
      Json::Value group(Json::objectValue);
      group["group_id"] = Json::Int64(cityGroup);
      group["parent_id"] = Json::Int64(kRegionGroupId);
      group["name"] = "Chain City " + std::to_string(city);
      groups.append(group);
    }
    const int64_t storeId = kFirstStoreId + store;
    world["stores"].append(ChainStore(pattern, storeId, cityGroup, store));
    for (int camera = 1; camera <= size.camerasPerStore; ++camera) {
      // The id runs on across stores: with two cameras each, store 1 gets 1000000 and 1000001, and
      // store 2 starts at 1000002.
      world["devices"].append(ChainCamera(device++, storeId, store, camera));
    }
  }
  world["stream_servers"]["devices_per_server"] = kDevicesPerStreamServer;
}

}  // namespace

bool WriteChainWorld(const std::string& baseFile, const ChainWorldSize& size, const std::string& outFile,
                     std::string* error) {
  std::ifstream in(baseFile);
  Json::Value world;
  Json::CharReaderBuilder reader;
  std::string problem;
  // The root must be an object, because AddChain looks its members up by name.
  if (!in || !Json::parseFromStream(reader, in, &world, &problem) || !world.isObject()) {
    *error = "cannot read the world " + baseFile + (problem.empty() ? "" : ": " + problem);
    return false;
  }
  AddChain(world, size);
  std::ofstream out(outFile);
  Json::StreamWriterBuilder writer;
  // An empty indentation makes JsonCpp write everything on one line, which keeps a large world
  // small.
  writer["indentation"] = "";
  out << Json::writeString(writer, world);
  // Flushing before the test brings out errors of the buffered data; a file that could not be
  // opened fails here too.
  if (!out.flush()) {
    *error = "cannot write " + outFile;
    return false;
  }
  return true;
}

}  // namespace cloudsim
