/*
 * Builds a World from JSON text and finds accounts, stores and devices in it. LoadWorldFile reads
 * the file, ParseWorld parses the text, and ReadWorld fills a fresh World section by section; a
 * failure there is thrown and becomes false with a message in ParseWorld. The order of sections
 * matters: devices come first, then the passes, trades and alarms that are recorded on cameras,
 * and last the daily recordings and motion. The finders scan in file order and return pointers
 * into the World's vectors, so these must not be resized while a pointer is in use.
 */
#include "cloudsim/world.h"

#include "server/json_readers.h"
#include "server/json_util.h"
#include "world/device_media_reader.h"
#include "world/cash_world_reader.h"
#include "world/plate_world_reader.h"
#include "world/inspection_template_reader.h"
#include "world/mission_world_reader.h"
#include "world/face_world_reader.h"
#include "world/event_world_reader.h"
#include "world/store_duty_world_reader.h"
#include "world/human_alarm_world_reader.h"
#include "world/scan_world_reader.h"
#include "world/message_world_reader.h"
#include "world/tour_world_reader.h"
#include "world/gb28181_world_reader.h"
#include "world/widget_world_reader.h"
#include "world/motion_records.h"
#include "world/recorded_days.h"

#include <vexor/base/clock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cloudsim {
namespace {

using namespace worldread;

// Longer than any cloud recording: a card of a month.
constexpr int kMostRecordDays = 31;

Role ReadRole(const Json::Value& v, const std::string& where) {
  Role role;
  role.roleId = Number(v, "role_id", where);
  role.roleName = Text(v, "role_name", where);
  role.roleLevel = Small(v, "role_level", where);
  // Falls back to the role id, which therefore has to be read first: a role with only "role_id" 7
  // gets 7 for both.
  role.roleAutoId = Number(v, "role_auto_id", where, role.roleId);
  role.rolesStatus = Small(v, "roles_status", where, 1);
  role.roleSort = Small(v, "role_sort", where);
  role.roleType = Small(v, "role_type", where);
  return role;
}

Account ReadAccount(const Json::Value& v, const std::string& where) {
  Account a;
  a.userId = Number(v, "user_id", where);
  a.account = Text(v, "account", where);
  // An absent and an empty "account" both read as "", and both are refused; otherwise
  // FindAccount("") would find such an entry.
  if (a.account.empty()) throw WorldError(where + " has no account");
  a.password = Text(v, "password", where);
  // Needs the account read above: an account "amy" without "username" gets the user name "amy".
  a.userName = Text(v, "username", where, a.account);
  a.realName = Text(v, "realname", where);
  a.mobile = Text(v, "mobile", where);
  a.email = Text(v, "email", where);
  a.avatar = Text(v, "avatar", where);
  a.createTime = Text(v, "create_time", where);
  a.status = Small(v, "status", where, 1);
  a.isSystem = Small(v, "is_system", where);
  a.isChangePwd = Small(v, "is_change_pwd", where);
  a.weakPswFlag = Small(v, "weakpswflag", where);
  a.isBill = Small(v, "is_bill", where);
  a.isAffiliatedCompany = Small(v, "is_affiliated_company", where);
  a.platform = Text(v, "platform", where, "pc");
  a.groupId = Number(v, "group_id", where);
  AppendEachOf(v, "roles", where, &ReadRole, &a.roles);
  return a;
}

Device ReadDevice(const Json::Value& v, const std::string& where) {
  Device d;
  d.autoId = Number(v, "device_auto_id", where);
  d.serial = Text(v, "sn", where);
  d.name = Text(v, "name", where);
  d.storeId = Number(v, "store_id", where);
  // A channel without "status" gets 1, while one without "opened" gets 0.
  ForEachOf(v, "channels", where, [&](const Json::Value& channel, const std::string& at) {
    d.channels.push_back(Channel{Small(channel, "channel_id", at), Text(channel, "name", at),
                                 Small(channel, "status", at, 1), Small(channel, "opened", at)});
  });
  d.typeId = Small(v, "device_type_id", where, 1);
  // The serial stands in for a missing "device_id", so "sn" has to be read before this line.
  d.deviceId = Text(v, "device_id", where, d.serial);
  d.online = Small(v, "online", where, 1);
  const Json::Value& rates = List(v, "rates", where);
  for (Json::ArrayIndex i = 0; i < rates.size(); ++i) {
    if (!rates[i].isIntegral()) throw WorldError(At(where + ".rates", i) + " is not a rate");
    d.rates.push_back(rates[i].asInt());
  }
  const Json::Value& camera = worldread::Member(v, "camera", Json::objectValue, where);
  // The camera object is kept as JSON text, not split into fields; without one, cameraJson keeps
  // its default.
  if (!camera.isNull()) d.cameraJson = CompactJson(camera);
  return d;
}

Store ReadStore(const Json::Value& v, const std::string& where) {
  Store store;
  store.id = Number(v, "store_id", where);
  store.groupId = Number(v, "group_id", where);
  store.name = Text(v, "name", where);
  store.address = Text(v, "address", where);
  const Json::Value& creators = List(v, "recent_creators", where);
  for (Json::ArrayIndex i = 0; i < creators.size(); ++i) {
    // Refuses texts and fractions with their place in the file before asInt64 converts the value.
    if (!creators[i].isIntegral()) throw WorldError(At(where + ".recent_creators", i) + " is not a user id");
    store.recentCreators.push_back(creators[i].asInt64());
  }
  store.code = Text(v, "store_code", where);
  store.ownerUserId = Number(v, "owner_user_id", where);
  store.status = Small(v, "store_status", where, 1);
  store.phone = Text(v, "store_phone", where);
  const Json::Value& phones = List(v, "more_phone", where);
  // asString converts scalars as well, so a phone written as the number 123 is kept as "123".
  for (Json::ArrayIndex i = 0; i < phones.size(); ++i) store.morePhones.push_back(phones[i].asString());
  store.prov = Text(v, "prov", where);
  store.city = Text(v, "city", where);
  store.area = Text(v, "area", where);
  store.reportCount = Small(v, "report_count", where);
  const Json::Value& widgets = List(v, "expired_widgets", where);
  for (Json::ArrayIndex i = 0; i < widgets.size(); ++i) store.expiredWidgets.push_back(widgets[i].asInt64());
  store.allowedOpened = Small(v, "allowed_opened", where);
  return store;
}

UpdateFile ReadUpdateFile(const Json::Value& v, const std::string& where) {
  UpdateFile file;
  file.name = Text(v, "name", where);
  if (file.name.empty()) throw WorldError(where + " has no name");
  file.content = Text(v, "content", where);
  // A real package's files (programs, libraries) come from the disk.
  const std::string path = Text(v, "path", where);
  // A path wins over "content": the bytes from the disk replace the text read above. A relative
  // path is resolved against the process's working directory, not the world file's folder. A file
  // that cannot be opened fails the whole world.
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WorldError(where + ": cannot read " + path);
    file.content.assign(std::istreambuf_iterator<char>(in), {});
  }
  file.program = Text(v, "program", where);
  // An empty program means none was given. Otherwise it must be a single path component: "tool"
  // passes, while "bin/tool", "." and ".." throw.
  if (!file.program.empty() &&
      (file.program.find('/') != std::string::npos || file.program == "." || file.program == "..")) {
    throw WorldError(where + ": program " + file.program + " is no plain name");
  }
  // The yes/no members are integers in the file, and anything but 0 counts as yes. When absent, a
  // file is not stamped, but is listed and served.
  file.stamped = Small(v, "stamped", where) != 0;
  file.isMd5 = Small(v, "is_md5", where, 1);
  file.md5 = Text(v, "md5", where);
  file.listed = Small(v, "listed", where, 1) != 0;
  file.served = Small(v, "served", where, 1) != 0;
  return file;
}

// The world's own lists place their elements at "key[i]".
template <typename Item>
void AppendEachOfWorld(const Json::Value& root, const char* key, Item (*read)(const Json::Value&, const std::string&),
                       std::vector<Item>* out) {
  ForEach(List(root, key, "world"), key,
          [&](const Json::Value& element, const std::string& at) { out->push_back(read(element, at)); });
}

// The media and recorded periods of every device, after the world's
// defaults; the first listed start of each device (`now` for none).
std::vector<int64_t> ReadDeviceStreams(const Json::Value& root, World* world, int64_t now) {
  // The world-wide values are read first because each device's own read below takes them as its
  // fallback.
  const DeviceMedia media = ReadDeviceMedia(root, "device_media", "world", DeviceMedia{});
  const std::vector<RecordPeriod> records = ReadRecordPeriods(root, "device_records", "world", {}, now);
  const Json::Value& devices = List(root, "devices", "world");
  std::vector<int64_t> firstListed;
  for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
    const std::string where = At("devices", i);
    // Pairs the JSON array with world->devices by index, so ReadWorld must already have appended
    // one device for each element, in the same order.
    world->devices[i].media = ReadDeviceMedia(devices[i], "media", where, media);
    world->devices[i].records = ReadRecordPeriods(devices[i], "records", where, records, now);
    // Taken now, before passes, trades and alarms are recorded on the cameras, so it reflects only
    // the periods the file lists. The result keeps the order of the devices, one entry for each.
    firstListed.push_back(FirstStartOf(world->devices[i].records, now));
  }
  return firstListed;
}

// Fills a local World and throws at the first bad member, so a failed read never reaches the
// caller's object. An absent section reads as null or as an empty list.
World ReadWorld(const Json::Value& root) {
  if (!root.isObject()) throw WorldError("the world is not a JSON object");
  World world;
  const Json::Value& business = Member(root, "business", Json::objectValue, "world");
  if (!business.isNull()) {
    world.business.id = Number(business, "b_auto_id", "business");
    world.business.name = Text(business, "name", "business");
    world.business.domain = Text(business, "domain", "business");
  }
  AppendEachOfWorld(root, "accounts", &ReadAccount, &world.accounts);
  ForEach(List(root, "groups", "world"), "groups", [&](const Json::Value& group, const std::string& at) {
    world.groups.push_back(Group{Number(group, "group_id", at), Number(group, "parent_id", at), Text(group, "name", at)});
  });
  AppendEachOfWorld(root, "stores", &ReadStore, &world.stores);
  AppendEachOfWorld(root, "devices", &ReadDevice, &world.devices);
  // Whole seconds, rounded down: 1700000000999 ms gives 1700000000. The clock is read once so that
  // the device periods, the recorded days and the motion all share the same present moment.
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  const std::vector<int64_t> firstListed = ReadDeviceStreams(root, &world, now);
  ReadWidgetWorld(Member(root, "widgets", Json::objectValue, "world"), &world.widgets);
  AppendEachOfWorld(root, "update_files", &ReadUpdateFile, &world.updateFiles);
  const std::string updateVersion = Text(root, "update_version", "world");
  // An empty or absent version leaves the default of World in place.
  if (!updateVersion.empty()) world.updateVersion = updateVersion;
  ReadTourWorld(Member(root, "tours", Json::objectValue, "world"), &world.tours);
  ReadMessageWorld(Member(root, "messages", Json::objectValue, "world"), &world.messages);
  ReadEventWorld(Member(root, "events", Json::objectValue, "world"), &world.events);
  ReadPlateWorld(Member(root, "plates", Json::objectValue, "world"), &world.plates);
  // Has to follow both the devices and the plates, since it works on the whole world; the trades
  // and alarms below follow their own sections for the same reason.
  RecordPlatePassesOnCameras(&world);
  ReadFaceWorld(Member(root, "faces", Json::objectValue, "world"), &world.faces);
  ReadCashWorld(Member(root, "cash", Json::objectValue, "world"), &world.cash);
  RecordCashTradesOnCameras(&world);
  ReadStoreDutyWorld(Member(root, "store_duty", Json::objectValue, "world"), &world.storeDuty);
  ReadHumanAlarmWorld(Member(root, "human_alarms", Json::objectValue, "world"), &world.humanAlarms);
  RecordHumanAlarmsOnCameras(&world);
  ReadScanWorld(Member(root, "scan", Json::objectValue, "world"), &world.scan);
  ReadGb28181World(Member(root, "gb28181", Json::objectValue, "world"), &world.gb28181);
  ReadListeningWorld(Member(root, "listening", Json::objectValue, "world"), &world.listening);
  ReadMissionWorld(root, &world.missions);
  ReadInspectionTemplateWorld(root, &world.inspectionTemplates);
  const Json::Value& servers = Member(root, "stream_servers", Json::objectValue, "world");
  // Without this section both defaults of World stay. With it, a missing "devices_per_server" sets
  // 0 and a missing "audio_on_request" sets false.
  if (!servers.isNull()) {
    world.devicesPerStreamServer = Small(servers, "devices_per_server", "stream_servers");
    const Json::Value& audioOnRequest = Member(servers, "audio_on_request", Json::booleanValue, "stream_servers");
    world.streamAudioOnRequest = !audioOnRequest.isNull() && audioOnRequest.asBool();
  }
  // The fallback is the World's own default, so the check below sees a usable number of days
  // whether or not the file gives one; 0 and negative values throw.
  world.cloudRecordDays = Small(root, "cloud_record_days", "world", world.cloudRecordDays);
  if (world.cloudRecordDays < 1) throw WorldError("world: cloud_record_days must be 1 or more");
  const int recordDays = Small(root, "device_record_days", "world");
  // Both ends are allowed: 0, also the value when absent, and 31 pass, while -1 and 32 throw.
  if (recordDays < 0 || recordDays > kMostRecordDays)
    throw WorldError("world: device_record_days must be 0 to " + std::to_string(kMostRecordDays));
  // Last, so that the periods the trades and passes put on the cards stay
  // files of their own.
  RecordDaysOnCards(&world, recordDays, firstListed, now);
  RecordMotionOnCards(&world, ReadDailyMotion(root), now);
  return world;
}

}  // namespace

// The comparison is exact, including case. Reading does not refuse duplicate names, so the first
// account in the file wins.
const Account* World::FindAccount(std::string_view name) const {
  for (const Account& a : accounts) {
    if (a.account == name) return &a;
  }
  return nullptr;
}

Account* World::FindAccount(std::string_view name) {
  // The const overload does the search; casting const away is allowed because this overload runs
  // only on a World that is not const.
  return const_cast<Account*>(static_cast<const World*>(this)->FindAccount(name));
}

const Store* World::FindStore(int64_t storeId) const {
  for (const Store& s : stores) {
    if (s.id == storeId) return &s;
  }
  return nullptr;
}

// The first storeUsers entry for the store decides, even when its list is empty. Without an entry
// the owner stands alone: owner 9 gives {9}, and a store read without "owner_user_id" gives {0}.
std::vector<int64_t> World::StoreUserIds(const Store& store) const {
  for (const StoreUsers& users : humanAlarms.storeUsers) {
    if (users.storeId == store.id) return users.userIds;
  }
  return {store.ownerUserId};
}

const Device* World::FindDevice(int64_t deviceAutoId) const {
  for (const Device& d : devices) {
    if (d.autoId == deviceAutoId) return &d;
  }
  return nullptr;
}

// Accounts without a "user_id" are read with id 0, so looking up 0 gives the first of them.
const Account* World::FindUser(int64_t userId) const {
  for (const Account& a : accounts) {
    if (a.userId == userId) return &a;
  }
  return nullptr;
}

// `error` may be null and is written only on failure. `world` is assigned only after ReadWorld has
// returned, so a failed parse leaves its contents alone.
bool ParseWorld(std::string_view json, World* world, std::string* error) {
  Json::Value root;
  std::string why;
  if (!ParseJson(json, &root, &why)) {
    if (error) *error = "world file is not JSON: " + why;
    return false;
  }
  // Catches std::exception and not only WorldError, because jsoncpp's conversions throw a type of
  // their own, for example when asInt meets a number outside the range of int.
  try {
    *world = ReadWorld(root);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool LoadWorldFile(const std::string& path, World* world, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read world file " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseWorld(text.str(), world, error)) return false;
  // Done here because ParseWorld gets only text and knows no folder. "/a/b/world.json" passes
  // "/a/b", and a bare "world.json" passes an empty string.
  PlacePlatePictures(std::filesystem::path(path).parent_path().string(), &world->plates);
  return true;
}

}  // namespace cloudsim
