/*
 * Builds the requests for point-of-sale devices, their camera bindings and the trade list, and
 * parses the answers about devices and bindings. The ids in the device and binding requests come
 * from the setting block that SetSetting copies, so that call has to come before those builders.
 * The trade list takes its values from a separate raw block passed with the call. Both blocks are
 * read by fixed byte offsets, so a change in their layout must be matched here and in the header's
 * accessors. The list parsers append to devices and bindings and do not clear them.
 */
#include "requests/reports/pos_option.h"

#include <json/json.h>

#include <cstring>

#include "requests/answer_reader.h"
#include "requests/web_request.h"

namespace {

// The trade-list request: mode, page, count and the texts of its query.
struct TradeQuery {
  int32_t storeId = 0;
  int32_t mode = 0;
  int32_t page = 0;
  int32_t count = 0;
  std::string tradeNo, startTime, endTime, deviceIds;
};

// Copying the bytes avoids a misaligned read, as the block is a plain byte array. The caller must
// keep offset + 4 within it.
int32_t IntAt(const uint8_t* bytes, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

// The text ends at the first zero byte or at width, so a field filled to its last byte without a
// terminator is still read within bounds.
std::string TextAt(const uint8_t* bytes, size_t offset, size_t width) {
  const char* text = reinterpret_cast<const char*>(bytes + offset);
  return std::string(text, strnlen(text, width));
}

// Expects a non-null block of at least kTradeListRequestBytes; there is no size check here.
TradeQuery ReadTradeQuery(const void* query) {
  const auto* bytes = static_cast<const uint8_t*>(query);
  TradeQuery trade;
  trade.storeId = IntAt(bytes, 4);
  trade.mode = IntAt(bytes, 12);
  trade.page = IntAt(bytes, 16);
  trade.count = IntAt(bytes, 20);
  trade.tradeNo = TextAt(bytes, 40, 64);
  trade.startTime = TextAt(bytes, 168, 64);
  trade.endTime = TextAt(bytes, 232, 64);
  // The last text takes the rest of the block: 552 - 296 = 256 bytes.
  trade.deviceIds = TextAt(bytes, 296, kTradeListRequestBytes - 296);
  return trade;
}

}  // namespace

// The zeroed block makes the id accessors return 0 until SetSetting has been called.
PosOption::PosOption() { std::memset(setting_, 0, sizeof(setting_)); }

// Reads the full kDeviceSettingBytes from the caller's block, whatever part of it is used later.
// Null keeps the previous copy.
void PosOption::SetSetting(const void* setting) {
  if (setting != nullptr) std::memcpy(setting_, setting, sizeof(setting_));
}

int32_t PosOption::SettingInt(size_t offset) const { return IntAt(setting_, offset); }

void PosOption::BuildPosMachineUrl(std::string* url) const {
  RequestUrl request(kServicePos, "/store/device/all");
  request.Standard(1).Key("store_id", StoreId());
  *url = request.Text();
}

// The ids travel in the form body, so *url and *body must be sent together. This URL sets its
// platform and av keys itself instead of going through Standard.
void PosOption::BuildBindPosCameraUrl(std::string* url, std::string* body) const {
  RequestUrl request(kServicePos, "/user/store/device/binding/add");
  request.Token().RawKey("platform", "pc").Key("av", 1);
  *url = request.Text();
  FormBody form(true);
  form.Key("store_id", StoreId())
      .Key("camera_device_id", DeviceAutoId())
      .Key("pos_device_id", PosDeviceId())
      .Key("channel_id", ChannelId());
  *body = form.Text();
}

// Names the binding by the same four ids that the bind request sends, not by the binding's own id
// from the list.
void PosOption::BuildUnbindPosCameraUrl(std::string* url, std::string* body) const {
  RequestUrl request(kServicePos, "/user/store/device/binding/destroy");
  request.Standard(2);
  *url = request.Text();
  FormBody form(true);
  form.Key("store_id", StoreId())
      .Key("camera_device_id", DeviceAutoId())
      .Key("channel_id", ChannelId())
      .Key("pos_device_id", PosDeviceId());
  *body = form.Text();
}

void PosOption::BuildPosCameraBindUrl(std::string* url) const {
  RequestUrl request(kServicePos, "/store/device/binding/all");
  request.Standard(1);
  *url = request.Text();
}

// The URL is written before the query is checked, so a null query still gives a usable *url and
// leaves *body alone. Mode 1 looks up one trade number and ignores store, devices and times; mode
// 2 lists a store's trades between two times in ascending order. Both send count and page.
void PosOption::BuildTradePageUrl(const void* query, std::string* url, std::string* body) const {
  RequestUrl request(kServiceStandard, "/pos/trade/page");
  request.Standard(1);
  *url = request.Text();
  if (query == nullptr) return;
  const TradeQuery trade = ReadTradeQuery(query);
  // The texts come from the user: each stays one value of the form.
  if (trade.mode == 1) {
    FormBody form(true);
    form.Key("trade_no", trade.tradeNo).Key("count", trade.count).Key("page", trade.page);
    *body = form.Text();
  } else if (trade.mode == 2) {
    FormBody form(true);
    form.Key("store_ids", trade.storeId)
        .Key("device_ids", trade.deviceIds)
        .RawKey("sort", "asc")
        .Key("count", trade.count)
        .Key("page", trade.page)
        .Key("start_time", trade.startTime)
        .Key("end_time", trade.endTime);
    *body = form.Text();
  }
}

int PosOption::ParsePosMachineResponse(const std::string& answer) {
  try {
    Json::Value root;
    if (!ParseJsonObject(answer, root)) return -1;
    const int code = TextNumber(Member(root, "code"));
    if (code != 0) return code;
    const Json::Value& list = Member(Member(root, "data"), "devices");
    if (!list.isArray()) return code;
    std::vector<PosMachineInfo> found;
    for (const Json::Value& item : list) {
      PosMachineInfo device{};
      // The store id comes from the copied setting, not from the answer, so the setting must still
      // be the one the request was built from.
      device.nStoreId = StoreId();
      CopyJsonText(Member(item, "last_update_time"), device.achLastUpdateTime);
      CopyJsonText(Member(item, "first_access_time"), device.achFirstAccessTime);
      CopyJsonText(Member(item, "oem_auto_id"), device.achOemAutoId);
      device.nDeviceAutoId = TextNumber(Member(item, "device_auto_id"));
      CopyJsonText(Member(item, "device_id"), device.achDeviceId);
      CopyJsonText(Member(item, "alias"), device.achAlias);
      found.push_back(device);
    }
    // Appended in one step after the loop: an exception while reading a device leaves the list as
    // it was.
    devices.insert(devices.end(), found.begin(), found.end());
    return code;
  } catch (...) {
    return -1;
  }
}

// Lives outside the unnamed namespace because the header offers it to other code that reads
// binding elements.
PosBindInfo ReadPosBinding(const Json::Value& item) {
  PosBindInfo binding{};
  binding.nStoreId = TextNumber(Member(item, "store_id"));
  binding.nId = TextNumber(Member(item, "id"));
  binding.nBAutoId = TextNumber(Member(item, "b_auto_id"));
  binding.nUserId = TextNumber(Member(item, "user_id"));
  binding.nCameraDeviceId = TextNumber(Member(item, "camera_device_id"));
  binding.nChannelId = TextNumber(Member(item, "channel_id"));
  binding.nPosDeviceId = TextNumber(Member(item, "pos_device_id"));
  CopyJsonText(Member(item, "create_time"), binding.achCreateTime);
  CopyJsonText(Member(item, "last_update_time"), binding.achLastUpdateTime);
  return binding;
}

// For answers where the code is all that matters; it touches no object state and so can be static.
int PosOption::ParseResultCode(const std::string& answer) {
  try {
    Json::Value root;
    if (!ParseJsonObject(answer, root)) return -1;
    return TextNumber(Member(root, "code"));
  } catch (...) {
    return -1;
  }
}

int PosOption::ParsePosCameraBindResponse(const std::string& answer) {
  try {
    Json::Value root;
    if (!ParseJsonObject(answer, root)) return -1;
    const int code = TextNumber(Member(root, "code"));
    const Json::Value& data = Member(root, "data");
    // An empty array is checked before data[0] is used; it returns code 0 with no bindings added,
    // so 0 does not promise new records.
    if (code != 0 || !data.isArray() || data.empty()) return code;
    // Bindings are taken from the first element of "data"; further elements are not read.
    const Json::Value& list = Member(data[0], "bindings");
    if (!list.isArray()) return code;
    std::vector<PosBindInfo> found;
    for (const Json::Value& item : list) found.push_back(ReadPosBinding(item));
    bindings.insert(bindings.end(), found.begin(), found.end());
    return code;
  } catch (...) {
    return -1;
  }
}
