// Car parks, plate cameras, inspection lists and the video binding of a
// plate record.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apigate/car_license_api.h"
#include "requests/car_license/car_license_commands.h"
#include "requests/car_license/car_license_steps.h"

namespace {

// No length travels with the block, so it must be a NUL-terminated text; null counts as empty
// text.
std::string TextOf(const void* block) { return block != nullptr ? static_cast<const char*>(block) : ""; }

// Which keys of a "data" element fill a car-park name entry.
struct NameKeys {
  // The service names this key differently per request: "device_id" in the parking-name answer,
  // "cardevice_id" in the inspection list.
  const char* cardeviceId;
  const char* parkingId;     // null: not filled
  const char* parkingAlias;  // null: not filled
  const char* deviceId;
  bool listDeviceId;  // the list's device_id follows the elements
};

std::string StringMember(const Json::Value& element, const char* key) {
  const Json::Value& value = Member(element, key);
  // Unlike TakeText, a missing or non-text value yields an empty string here, so the caller's old
  // value does not survive.
  return value.isString() ? value.asString() : std::string();
}

// Sets `field` from the element's key only when that key holds text.
void TakeText(const Json::Value& element, const char* key, std::string& field) {
  const Json::Value& value = Member(element, key);
  // A JSON number is not text, so it leaves the field alone just as a missing key does.
  if (value.isString()) field = value.asString();
}

// One working entry serves every element and is appended as a copy after
// each: a key one element lacks keeps the previous element's value.
void ReadNameList(const Json::Value& data, const NameKeys& keys, SdkCheliuParkingNameList& list) {
  // Declared outside the loop on purpose: if the first element has the alias "P1" and the second
  // has none, the second entry is also appended with "P1". Moving it into the loop would change
  // what callers receive.
  SdkCheliuParkingNameInfo working;
  for (const Json::Value& element : data) {
    TakeText(element, keys.cardeviceId, working.cardevice_id);
    if (keys.parkingId != nullptr) TakeText(element, keys.parkingId, working.parking_id);
    if (keys.parkingAlias != nullptr) TakeText(element, keys.parkingAlias, working.parking_alias);
    if (keys.listDeviceId) {
      // Overwritten by every element, so the last one decides: "A" followed by an element without
      // the key leaves an empty device_id on the list. In this mode the entries' own device_id is
      // not filled.
      list.device_id = StringMember(element, keys.deviceId);
    } else {
      TakeText(element, keys.deviceId, working.device_id);
    }
    list.items.push_back(working);
  }
}

void RunNameList(CCarLicenseInterface& self, const char* tag, const char* parserTag, int msgId, RequestUrl& url,
                 const NameKeys& keys) {
  std::string answer;
  SdkResult result{};
  SdkCheliuParkingNameList list;
  Json::Value root;
  // A failed transfer is only logged; an answer that came is reported with
  // its code.
  if (!SendRequest(CheliuGet(tag, url, false), answer)) return;
  // A refusal skips the list, and a "data" of the wrong kind turns the code into 3; in both cases
  // the notification below still goes out, with a list that has no entries.
  if (ReadCheliuAnswer(parserTag, answer, result, root)) {
    if (const Json::Value* data = CheliuListOrEmpty(root, result)) ReadNameList(*data, keys, list);
  }
  // The extra block is the list object itself, strings and entries included, and not a flat
  // buffer. Its size is that of the struct, however many entries it holds.
  NotifyCheliu(self, msgId, result, &list, sizeof(list));
}

// The store ids body of the camera and car-park lists; empty without ids.
std::string StoreIdsBody(const void* storeIds) {
  FormBody body;
  if (storeIds != nullptr) body.Key("store_ids", static_cast<const char*>(storeIds));
  return body.Text();
}

// Posts a store-ids list, reads each element of "data" with `read` and
// sends one `itemId` per record, then `resultId`.
template <typename Record, typename Read>
void RunStoreList(CCarLicenseInterface& self, const char* tag, const char* parserTag, const char* path,
                  const void* storeIds, int itemId, int resultId, Read read) {
  RequestUrl url(kServiceCheliu, path);
  url.Standard(2);
  std::string answer;
  SdkResult result{};
  std::vector<Record> records;
  Json::Value root;
  // Unlike RunNameList, a failed transfer is marked in the result instead of ending the function,
  // so the closing message below is sent on this path too.
  if (SendOrMarkFailure(CheliuPost(tag, url, StoreIdsBody(storeIds)), answer, result) &&
      ReadCheliuAnswer(parserTag, answer, result, root)) {
    if (const Json::Value* data = CheliuListOrEmpty(root, result)) {
      for (const Json::Value& element : *data) {
        // A fresh zeroed record per element: a key missing here does not inherit the previous
        // element's value, as it would in ReadNameList.
        Record record{};
        read(element, record);
        records.push_back(record);
      }
    }
  }
  // Records are sent after the whole answer has been read, and the closing result comes last.
  // After a failure the vector is empty and the closing message goes out alone.
  for (Record& record : records) NotifyCheliuItem(self, itemId, record);
  NotifyCheliu(self, resultId, result);
}

}  // namespace

void OnGetCheliuParkingName(CCarLicenseInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceCheliu, "/cheliu/getparkingname");
  url.Standard(1).Key("store_id", IntOf(param1)).Key("cardevice_id", TextOf(param2));
  // "device_id" is used twice: it fills the entry's cardevice_id and, through the last flag, the
  // device_id of the list.
  RunNameList(self, "[OnGetCheliuParkingName]", "[ParseGetCheliuParkingNameJsonStr]", SDKMSG_GET_CHELIU_PARING_NAME,
              url, NameKeys{"device_id", "id", "parking_alias", "device_id", true});
}

void OnGetCheliuInspectionList(CCarLicenseInterface& self, void* param1, void* param2) {
  RequestUrl url(kServiceCheliu, "/cheliu/vehicleinspectionlist");
  url.Standard(1).Key("store_ids", IntOf(param1)).Key("device_id", TextOf(param2));
  // Both parking keys are null, so the entries' parking id and alias stay as constructed; the
  // device id goes into the entry and not onto the list.
  RunNameList(self, "[OnGetCheliuInspectionList]", "[ParseGetCheliuInspectionListJsonStr]",
              SDKMSG_GET_CHELIU_INSPECTION_LIST, url, NameKeys{"cardevice_id", nullptr, nullptr, "device_id", false});
}

void OnSetCheliuParkingName(CCarLicenseInterface& self, void* param1, void* param2) {
  const int parkingId = IntOf(param1);
  const std::string alias = TextOf(param2);
  RequestUrl url(kServiceCheliu, "/cheliu/setparkingname");
  url.Standard(1).Key("parking_id", parkingId).Key("parking_alias", alias);
  std::string answer;
  SdkResult result{};
  // Filled from the request and not from the answer, so the receiver gets back the id and alias it
  // asked for even when the service refused them.
  SdkCheliuParkingNameInfo entry;
  entry.parking_alias = alias;
  entry.parking_id = std::to_string(parkingId);
  Json::Value root;
  // A failed transfer ends the command without a notification, as in RunNameList.
  if (!SendRequest(CheliuGet("[OnSetCheliuParkingName]", url, false), answer)) return;
  const bool done = ReadCheliuAnswer("[ParseSetCheliuParkingNameJsonStr]", answer, result, root);
  // Success and refusal close with different message ids; the refusal id is the one the dispatch
  // table lists for this command.
  NotifyCheliu(self, done ? SDKMSG_SET_CHELIU_PARING_NAME2 : SDKMSG_SET_CHELIU_PARING_NAME, result, &entry,
               sizeof(entry));
}

void OnGetCheliuDevlist(CCarLicenseInterface& self, void* param1, void*) {
  // Uses the same service path as OnGetCheliuInspectionList, but posts a text of store ids where
  // that one sends a single int in the URL.
  RunStoreList<SdkCheliuDeviceInfo>(
      self, "[OnGetCheliuDevlist]", "[ParseCheliuDevlistResponse]", "/cheliu/vehicleinspectionlist", param1,
      SDKMSG_GET_CHELIU_DEVLIST_ITEM, SDKMSG_GET_CHELIU_DEVLIST,
      [](const Json::Value& element, SdkCheliuDeviceInfo& camera) {
        camera.store_id = TextNumber(Member(element, "store_id"));
        CopyJsonText(Member(element, "group_name"), camera.group_name);
        CopyJsonText(Member(element, "cardevice_id"), camera.cardevice_id);
        CopyJsonText(Member(element, "device_id"), camera.device_id);
        CopyJsonText(Member(element, "alias"), camera.alias);
      });
}

void OnGetCheliuPacklist(CCarLicenseInterface& self, void* param1, void*) {
  // The closing id is SDKMSG_GET_STORE_LIST_EX2 and not one named after the car-park list; the
  // dispatch table relies on the same id.
  RunStoreList<SdkCheliuParkingInfo>(
      self, "[OnGetCheliuPacklist]", "[ParseCheliuPacklistResponse]", "/cheliu/parkinglist", param1,
      SDKMSG_GET_CHELIU_PACKLIST_ITEM, SDKMSG_GET_STORE_LIST_EX2,
      [](const Json::Value& element, SdkCheliuParkingInfo& park) {
        CopyJsonText(Member(element, "cardevice_id"), park.cardevice_id);
        CopyJsonText(Member(element, "device_id"), park.device_id);
        park.sort = TextNumber(Member(element, "sort"));
        CopyJsonText(Member(element, "parking_alias"), park.parking_alias);
      });
}

void OnGetCheliuPlay(CCarLicenseInterface& self, void* param1, void*) {
  SdkCheliuRecordInfo record{};
  if (param1 != nullptr) std::memcpy(&record, param1, sizeof(record));
  // The bytes come straight from the caller's block, and the field is read as a C string just
  // below; the forced terminator keeps that read inside the array.
  record.sDeviceID[sizeof(record.sDeviceID) - 1] = '\0';
  RequestUrl url(kServiceStandard, "/device/getbinding");
  url.Standard(1);
  // An empty device id or a lane of 0 leaves its key out of the URL, so lane 0 cannot be asked for
  // explicitly.
  if (record.sDeviceID[0] != '\0') url.Key("ipc_device_id", record.sDeviceID);
  if (record.lLaneID != 0) url.Key("ipc_channel_id", record.lLaneID);
  std::string answer;
  SdkResult result{};
  Json::Value root;
  if (!SendOrMarkFailure(CheliuGet("[OnGetCheliuPlay]", url), answer, result) ||
      !ReadCheliuAnswer("[ParseCheliuPlayResponse]", answer, result, root)) {
    NotifyCheliu(self, SDKMSG_GET_CHELIU_PLAY, result);
    return;
  }
  const Json::Value& data = Member(root, "data");
  // An accepted answer without a "data" object has no binding to report and is closed as code 3,
  // without the extra block.
  if (!data.isObject()) {
    result.nCode = 3;
    NotifyCheliu(self, SDKMSG_GET_CHELIU_PLAY, result);
    return;
  }
  // This flag picks the device and the channel together, so the pair always describes one device.
  // With is_bind_channel 1, nvr_device_auto_id 77 and channel_id 4 the text is "77,4"; with
  // is_bind_channel 0 and ipc_device_auto_id 52 it is "52,1", since a camera of its own is given
  // channel 1.
  const bool onNvr = TextNumber(Member(data, "is_bind_channel")) != 0;
  const int device = TextNumber(Member(data, onNvr ? "nvr_device_auto_id" : "ipc_device_auto_id"));
  const int channel = onNvr ? TextNumber(Member(data, "channel_id")) : 1;
  // Two 32-bit ints, a comma and the terminator need at most 24 bytes. The buffer is zeroed
  // because all 64 bytes are passed on.
  char binding[64] = {};
  std::snprintf(binding, sizeof(binding), "%d,%d", device, channel);
  NotifyCheliu(self, SDKMSG_GET_CHELIU_PLAY, result, binding, sizeof(binding));
}
