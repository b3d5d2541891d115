// Channel lists and device state: the channel list of a set of stores (one
// request at a time), the positional flash list of the whole account, the
// status of one device and of every channel of some stores, and the viewer
// counts of devices.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/stores/webinterface_stores.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/clock.h"

namespace {

constexpr int kFlashListLimit = 12000;
// The flash list sends each channel as a bare array; the meaning of a cell lies in its position, 0
// to 10.
constexpr Json::ArrayIndex kFlashRowCells = 11;
// A store-id text this long is not repeated in the success line.
constexpr size_t kLongStoreIdText = 1000;

// For an empty id the first comparison fails on the terminator, so the second character is not
// read.
bool IsGbDeviceId(const char* deviceId) { return deviceId[0] == 'G' && deviceId[1] == 'b'; }

// An integer the service sends as a JSON number or as decimal text.
int32_t IntOrText(const Json::Value& value) { return TextNumber(value); }

bool ChannelPresent(const Json::Value& element, const char* key) { return !Member(element, key).isNull(); }

// Every element starts from a cleared record: a key one element lacks must
// not take the value of the element before it.
SdkChannelInfo ReadChannel(const Json::Value& element, int32_t listPos) {
  SdkChannelInfo channel{};
  CopyJsonText(Member(element, "alias"), channel.achAlias);
  channel.nUploadRate = TextNumber(Member(element, "upload_rate"));
  channel.nDeviceAutoId = TextNumber(Member(element, "device_auto_id"));
  channel.nChannelId = TextNumber(Member(element, "channel_id"));
  channel.nPropertyId = TextNumber(Member(element, "property_id"));
  channel.nStoreId = TextNumber(Member(element, "store_id"));
  // A device id that is no text leaves the field empty, and the Gb test below then fails.
  if (Member(element, "device_id").isString()) CopyJsonText(Member(element, "device_id"), channel.achDeviceId);
  channel.nDeviceTypeId = IntOrText(Member(element, "device_type_id"));
  // The id prefix overrides the type the service sent, so this must follow both the copy of the id
  // and the reading of the type.
  if (IsGbDeviceId(channel.achDeviceId)) channel.nDeviceTypeId = kGb28181DeviceTypeId;
  // An absent key keeps the value of the cleared record; the same holds for channel_status below.
  if (ChannelPresent(element, "index")) channel.nIndex = IntOrText(Member(element, "index"));
  channel.nListPos = listPos;
  channel.nShareDeviceFlag = IntOrText(Member(element, "sharedevice_flag"));
  if (ChannelPresent(element, "channel_status")) channel.nChannelStatus = IntOrText(Member(element, "channel_status"));
  channel.bListed = 1;
  return channel;
}

// Appends the channels to `out` and returns the code for the notice. The result it reads into is
// local, so only the code gets back to the caller.
int ParseGetChannelListResponse(const std::string& answer, std::vector<SdkChannelInfo>* out) {
  static constexpr char kTag[] = "[ParseGetChannelListResponse]";
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer(kTag, answer, result, root)) return result.nCode;
  const Json::Value& data = Member(root, "data");
  // A store without channels is a normal outcome: it is logged, but the code stays 0. The flash
  // list below treats an empty list as a failure instead.
  if (!data.isArray() || data.empty()) {
    WEB_LOG_ERROR("%s count = 0", kTag);
    return 0;
  }
  for (const Json::Value& element : data) {
    // The position is the size before the append, so skipped nulls leave no gap: for A, null, B
    // the positions are 0 for A and 1 for B.
    if (!element.isNull()) out->push_back(ReadChannel(element, static_cast<int32_t>(out->size())));
  }
  return 0;
}

int ParseGetFastChannelListResponse(const std::string& answer, std::vector<SdkChannelInfo>* out) {
  static constexpr char kTag[] = "[ParseGetFastChannelListResponse]";
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer(kTag, answer, result, root)) return result.nCode;
  // The rows lie one level deeper than in the plain channel list, in "data" inside "data".
  const Json::Value& rows = Member(Member(root, "data"), "data");
  if (rows.isNull() || !rows.isArray()) {
    WEB_LOG_ERROR("%s Parse2 Failed!", kTag);
    return kSdkCodeUnparsableAnswer;
  }
  if (rows.empty()) {
    WEB_LOG_ERROR("%s size = 0!", kTag);
    // An empty page gets the same code as an unreadable one, so the caller cannot tell them apart
    // by the code, only by the log line.
    return kSdkCodeUnparsableAnswer;
  }
  for (const Json::Value& row : rows) {
    // With no keys to go by, a row of another length cannot be matched to the fields, so it is
    // dropped and the rest of the page is kept.
    if (!row.isArray() || row.size() != kFlashRowCells) continue;
    SdkChannelInfo channel{};
    channel.nStoreId = TextNumber(row[0]);
    CopyJsonText(row[1], channel.achDeviceId);
    channel.nDeviceAutoId = TextNumber(row[2]);
    channel.nChannelId = TextNumber(row[3]);
    CopyJsonText(row[4], channel.achAlias);
    channel.nPropertyId = TextNumber(row[5]);
    channel.nUploadRate = TextNumber(row[6]);
    channel.nDeviceTypeId = TextNumber(row[7]);
    if (IsGbDeviceId(channel.achDeviceId)) channel.nDeviceTypeId = kGb28181DeviceTypeId;
    channel.nIndex = TextNumber(row[8]);
    channel.nShareDeviceFlag = TextNumber(row[9]);
    channel.nChannelStatus = TextNumber(row[10]);
    // Counts kept rows only and starts at 0 for each page, as `out` is new for each request.
    channel.nListPos = static_cast<int32_t>(out->size());
    channel.bListed = 1;
    out->push_back(channel);
  }
  return 0;
}

std::string ChannelListUrl(const std::string& storeIds) {
  RequestUrl url(kServiceBase, "/fastDevice/channel_list");
  url.Standard(1).Key("store_id", storeIds);
  return url.Text();
}

std::string TextBlock(const void* block) {
  if (block == nullptr) return {};
  const auto* text = static_cast<const char*>(block);
  // The length ends at the first terminator or at the end of the block, whichever comes first.
  // "12,15" in a 16-byte block gives 5 characters, and a block filled to its end needs no
  // terminator.
  return std::string(text, strnlen(text, ParamBlockSize(block)));
}

// Used for the two list requests that feed the manager; the status request for the same channel
// list address uses a plain Get.
WebCall CompressedGet(const char* tag, std::string url) {
  WebCall call = WebCall::Get(tag, std::move(url));
  call.acceptCompressed = true;
  return call;
}

void ParseReqDeviceStatusResponse(CWebInterface& self, const SdkChannelInfo& request, const std::string& answer) {
  SdkResult result{};
  SdkDeviceStatusInfo status{};
  // The ids come from the request and are set before the answer is read, so the receiver can match
  // the status to its device even when the answer is a failure.
  status.nStoreId = request.nStoreId;
  status.nDeviceAutoId = request.nDeviceAutoId;
  Json::Value root;
  if (ReadAnswer("[ParseReqDeviceStatusResponse]", answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    status.nStatus = IntOrText(Member(data, "status"));
    const Json::Value& channels = Member(data, "channel");
    if (channels.isArray()) {
      // stChannels has a fixed size, so channels beyond kMaxStatusChannels are left out.
      // nChannelCount is the capped number and thus never points past the filled entries.
      const Json::ArrayIndex count = std::min<Json::ArrayIndex>(channels.size(), kMaxStatusChannels);
      status.nChannelCount = static_cast<int32_t>(count);
      for (Json::ArrayIndex i = 0; i < count; ++i) {
        status.stChannels[i].nChannelId = IntOrText(Member(channels[i], "channel_id"));
        status.stChannels[i].nStatus = IntOrText(Member(channels[i], "status"));
      }
    }
  }
  // Both records go out whatever the code is; after a failure the status holds just the two ids.
  self.Notify(SDKMSG_GET_DEVICE_STATUS, &result, &status, sizeof(result), sizeof(status));
}

void ParseGetDevicesStatusResponse(CWebInterface& self, const std::string& answer) {
  static constexpr char kTag[] = "[ParseGetDevicesStatusResponse]";
  SdkResult result{};
  Json::Value root;
  std::vector<SdkChannelInfo> channels;
  if (ReadAnswer(kTag, answer, result, root)) {
    const Json::Value& data = Member(root, "data");
    // No channels is logged as an error, but the result stays a success without items.
    if (!data.isArray() || data.empty()) WEB_LOG_ERROR("%s count = 0", kTag);
    if (data.isArray()) {
      for (const Json::Value& element : data) {
        if (element.isNull()) continue;
        SdkChannelInfo channel{};
        channel.nDeviceAutoId = TextNumber(Member(element, "device_auto_id"));
        channel.nChannelId = TextNumber(Member(element, "channel_id"));
        channel.nStoreId = TextNumber(Member(element, "store_id"));
        if (Member(element, "device_id").isString()) CopyJsonText(Member(element, "device_id"), channel.achDeviceId);
        if (ChannelPresent(element, "channel_status")) channel.nChannelStatus = IntOrText(Member(element, "channel_status"));
        channels.push_back(channel);
      }
    }
  }
  // The channels were gathered first so that the result can precede them; after a failure code
  // none follow. No closing notice marks the end of this list.
  storesteps::NotifyResult(self, SDKMSG_GET_DEVICES_STATUS, result);
  if (result.nCode != 0) return;
  for (SdkChannelInfo& channel : channels) {
    self.Notify(SDKMSG_GET_DEVICES_STATUS_ITEM, &channel, nullptr, sizeof(channel), 0);
  }
}

void ParseGetDeviceViewingResponse(CWebInterface& self, int32_t deviceAutoId, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  std::vector<SdkDeviceViewingItem> items;
  if (ReadAnswer("[ParseGetDeviceViewingResponse]", answer, result, root)) {
    const Json::Value& channels = Member(Member(root, "data"), "channel");
    if (channels.isArray()) {
      for (const Json::Value& element : channels) {
        if (element.isNull()) continue;
        items.push_back({deviceAutoId, IntOrText(Member(element, "channel")), IntOrText(Member(element, "views"))});
      }
    }
  }
  // Set after the answer is read and before the code is checked, so success and failure both name
  // the device.
  result.nExtra = deviceAutoId;
  storesteps::NotifyResult(self, SDKMSG_GET_DEVICE_VIEWING, result);
  if (result.nCode != 0) return;
  for (SdkDeviceViewingItem& item : items) self.Notify(SDKMSG_GET_DEVICE_VIEWING_ITEM, &item, nullptr, sizeof(item), 0);
}

// Makes one full exchange for one device and answers it with one result in either case, so callers
// can run it in a loop. The id travels in nExtra because the receiver may have several devices
// under way.
void RequestDeviceViewing(CWebInterface& self, const char* tag, int32_t deviceAutoId) {
  RequestUrl url(kServiceStats, "/device/viewing");
  url.Token().Key("av", 1).Key("device_auto_id", deviceAutoId).Key("platform", "pc");
  std::string answer;
  if (!SendRequest(WebCall::Get(tag, url.Text()), answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    result.nExtra = deviceAutoId;
    storesteps::NotifyResult(self, SDKMSG_GET_DEVICE_VIEWING, result);
    return;
  }
  ParseGetDeviceViewingResponse(self, deviceAutoId, answer);
}

}  // namespace

void OnGetChannelListReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetChannelListReq]";
  // Tick counts are unsigned, so the differences below stay right when the counter wraps: from
  // 4294967290 to 10 the cost is 16.
  const uint32_t begin = vexbase::Clock().TickCount();
  const std::string storeIds = TextBlock(param1);
  SdkResult result{};
  {
    // The lock covers sending, parsing and handing over to the manager, so the lists of two
    // requests reach it one after the other. The block ends before the notice, so the receiver is
    // not called with this lock held.
    vex_AutoLock serialised(&CWebInterface::ChannelListLock());
    std::string answer;
    if (!SendRequest(CompressedGet(kTag, ChannelListUrl(storeIds)), answer)) {
      MarkTransportFailure(result);
    } else {
      const uint32_t now = vexbase::Clock().TickCount();
      DebugPrintf("[DEVICE_LIST_TEST] channel_list threadid:%d stores:%s begin:%u end:%u cost:%u\n", storesteps::ThreadId(),
                  storeIds.substr(0, 11).c_str(), begin, now, now - begin);
      std::vector<SdkChannelInfo> channels;
      // Only the code is taken over; other fields the parser read, such as a message, do not reach
      // this notice.
      result.nCode = ParseGetChannelListResponse(answer, &channels);
      if (result.nCode != 0) {
        WEB_LOG_INFO("%s", storeIds.c_str());
      } else {
        CMainManager* manager = CMainManager::GetInstance();
        // Handed over before the notice goes out, so a receiver told of success finds the channels
        // already passed on. Without a manager the request still reports success.
        if (manager != nullptr) manager->AppendChannelList(&channels);
        // 999 characters are still logged in full; from 1000 on the line starts with the bare
        // path.
        const std::string prefix = storeIds.size() < kLongStoreIdText ? storeIds : std::string();
        WEB_LOG_INFO("%s/fastDevice/channel_list ------>  %d", prefix.c_str(), static_cast<int>(channels.size()));
      }
    }
  }
  storesteps::NotifyResult(self, SDKMSG_GET_CHANNEL_LIST, result);
  const uint32_t end = vexbase::Clock().TickCount();
  DebugPrintf("[DEVICE_LIST_TEST] all threadid[%d] stores:%s begin:%u end:%u cost:%u\n", storesteps::ThreadId(),
              storeIds.substr(0, 11).c_str(), begin, end, end - begin);
}

void OnGetFastChannelListReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetFastChannelListReq]";
  const uint32_t begin = vexbase::Clock().TickCount();
  // Only the low byte is used: 1 to 255 stand as they are, 256 becomes 0 and 257 becomes 1. Page 0
  // leaves the "page" key out of the URL.
  const int32_t page = storesteps::BlockInt(param1) & 0xff;
  RequestUrl url(kServiceBase, "/FastDevice/flash_channel_list");
  url.Standard(1);
  if (page != 0) url.Key("page", page);
  url.Key("limit", kFlashListLimit);
  SdkResult result{};
  std::string answer;
  if (!SendRequest(CompressedGet(kTag, url.Text()), answer)) {
    MarkTransportFailure(result);
  } else {
    const uint32_t now = vexbase::Clock().TickCount();
    DebugPrintf("[DEVICE_LIST_TEST] channel_list threadid:%d page:%d begin:%u end:%u cost:%u\n", storesteps::ThreadId(), page,
                begin, now, now - begin);
    std::vector<SdkChannelInfo> channels;
    result.nCode = ParseGetFastChannelListResponse(answer, &channels);
    CMainManager* manager = CMainManager::GetInstance();
    // Only a fully read page goes to the manager. A missing manager changes neither the code nor
    // the log.
    if (result.nCode == 0 && manager != nullptr) {
      manager->AppendChannelList(&channels);
    } else if (result.nCode != 0) {
      // The URL carries the token, so it has to pass through MaskCredentials before it is logged.
      WEB_LOG_ERROR("%s%s", kTag, MaskCredentials(url.Text()).c_str());
    }
  }
  // Returns the page after masking, on failure too, so the receiver can tell which page this
  // notice answers.
  result.nExtra = page;
  storesteps::NotifyResult(self, SDKMSG_GET_FAST_CHANNEL_LIST, result);
  const uint32_t end = vexbase::Clock().TickCount();
  DebugPrintf("[DEVICE_LIST_TEST] all threadid[%d] page:%d begin:%u end:%u cost:%u\n", storesteps::ThreadId(), page, begin, end,
              end - begin);
}

void OnGetDeviceStatusReq(CWebInterface& self, void* param1, void*) {
  SdkChannelInfo request{};
  if (param1 != nullptr) std::memcpy(&request, param1, sizeof(request));
  RequestUrl url(kServiceBase, "/device/device_status");
  // The key is called device_id but carries the numeric nDeviceAutoId, not the text in
  // achDeviceId.
  url.Token().RawKey("av", "1.1").Key("device_id", request.nDeviceAutoId).Key("platform", "pc");
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnGetDeviceStatusReq]", url.Text()), answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    // The extra record here is the request's SdkChannelInfo, while an answered request sends an
    // SdkDeviceStatusInfo under the same message id. A receiver must look at the code or the size
    // before it reads the record.
    self.Notify(SDKMSG_GET_DEVICE_STATUS, &result, &request, sizeof(result), sizeof(request));
    return;
  }
  ParseReqDeviceStatusResponse(self, request, answer);
}

void OnGetDevicesStatusReq(CWebInterface& self, void* param1, void*) {
  std::string answer;
  // Asks the same address as OnGetChannelListReq but reports the channels as notices: it takes no
  // channel list lock and passes nothing to the manager.
  if (!SendRequest(WebCall::Get("[OnGetDevicesStatusReq]", ChannelListUrl(TextBlock(param1))), answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    storesteps::NotifyResult(self, SDKMSG_GET_DEVICES_STATUS, result);
    return;
  }
  ParseGetDevicesStatusResponse(self, answer);
}

void OnGetDeviceViewingReq(CWebInterface& self, void* param1, void*) {
  const int32_t deviceAutoId = storesteps::BlockInt(param1);
  // An id of 0 names no device; the request ends without sending and without a notice.
  if (deviceAutoId == 0) return;
  RequestDeviceViewing(self, "[OnGetDeviceViewingReq]", deviceAutoId);
}

// Reads the same integer as OnGetDeviceViewingReq, so a failure reported with it names the device
// in the way that handler's own notices do.
int32_t DeviceViewingFailureExtra(void* param1, void*) { return storesteps::BlockInt(param1); }

void OnGetDevicesViewingReq(CWebInterface& self, void* param1, void*) {
  std::stringstream ids(TextBlock(param1));
  std::string piece;
  // Each id gets its own request and its own result, one after the other, and a failed one does
  // not stop the rest. "5,,0,7" asks for 5 and 7; an empty text asks for nothing and sends no
  // notice.
  while (std::getline(ids, piece, ',')) {
    if (piece == "0" || piece.empty()) continue;
    // The piece is wrapped as a JSON text so that TextNumber reads it like a number the service
    // sent as text.
    RequestDeviceViewing(self, "[OnGetDevicesViewingReq]", TextNumber(Json::Value(piece)));
  }
}
