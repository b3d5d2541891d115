// PTZ control, the cloud recordings of a channel (segments and playlist),
// signed object addresses one at a time and in a batch, and the store tags.
#include <json/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "apigate/device_records.h"
#include "apigate/result_ids.h"
#include "apigate/sdk_records.h"
#include "apigate/url_paths.h"
#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/devices/cloud_storage_option.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/text.h"

namespace {

// The session record is handled as flat bytes, so these offsets must match the layout the caller
// fills. The URL field covers bytes 224 to 735 of the 1124, and the start value sits at 212, in
// front of it.
constexpr size_t kSessionBytes = 1124;
constexpr size_t kSessionCallerValue = 0;
constexpr size_t kSessionStart = 212;
constexpr size_t kSessionUrl = 224;
constexpr size_t kSessionUrlBytes = 512;
constexpr size_t kPlaylistUrlBytes = 1024;
// Used by the segment list alone; the playlist and signed address handlers report
// kSdkCodeTransportFailed for the same situation.
constexpr int kCloudListTransportFailed = 4;

// Copying the bytes avoids reading an int through a pointer that may be misaligned for it.
int32_t Int32At(const unsigned char* record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, record + offset, sizeof(value));
  return value;
}

std::string PtzUrl(int control, const SdkChannelInfo& channel) {
  // Controls 1 to 6 start a movement and any other value stops it. Control 3 goes to ptz_start
  // with type 3 and a speed taken from the channel's nUploadRate field; control 0 goes to ptz_stop
  // with the device and channel alone.
  const bool start = control >= 1 && control <= 6;
  RequestUrl url(kServiceBase, start ? "/ptz/ptz_start" : "/ptz/ptz_stop");
  url.Standard(1).Key("device_auto_id", channel.nDeviceAutoId).Key("channel_id", channel.nChannelId);
  if (start) url.Key("type", control).Key("speed", channel.nUploadRate);
  return url.Text();
}


// The request line of the cloud requests shows the URL decoded.
WebCall DecodedGet(const char* tag, const std::string& url, SendFailureLine failure) {
  WebCall call = WebCall::Get(tag, url);
  call.logDecoded = true;
  call.failureLine = failure;
  return call;
}

// Replaces the address in place, so urlField must have room for kSessionUrlBytes. The field is
// cleared only after the answer has been accepted: on a refusal the caller's original address is
// still there, while an accepted answer without an address leaves it empty and returns an error
// code.
int ParseGetSignedUrlResponse(char* urlField, const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseGetSignedUrlResponse]", answer, result, root)) return result.nCode;
  std::memset(urlField, 0, kSessionUrlBytes);
  CopyJsonText(Member(Member(root, "data"), "video_url"), urlField, kSessionUrlBytes);
  return urlField[0] == '\0' ? kSdkCodeUnknownServiceCode : 0;
}

int ParseBatchSignedUrlResponse(const std::string& answer) {
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseBatchMarlisSignedUrlResponse]", answer, result, root)) return result.nCode;
  const Json::Value& files = Member(Member(root, "data"), "files_url");
  if (!files.isArray() || files.empty()) return kSdkCodeUnknownServiceCode;
  std::vector<std::string> signedUrls;
  for (const Json::Value& file : files) {
    // Empty and non-text entries are dropped, so the kept list can be shorter than the requested
    // one and positions need not correspond.
    if (file.isString() && !file.asString().empty()) signedUrls.push_back(file.asString());
  }
  // The signed addresses travel through the manager; the notification sent afterwards carries just
  // the result.
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetSignedUrlList(&signedUrls);
  return 0;
}

SdkStoreTagInfo ReadStoreTag(const Json::Value& item) {
  SdkStoreTagInfo tag;
  tag.nTagId = TextNumber(Member(item, "tag_id"));
  const Json::Value& name = Member(item, "tag_name");
  // The name is limited to 64 bytes before the copy, whatever the size of the field.
  if (name.isString()) vexbase::CopyToField(name.asString().substr(0, 64), tag.achTagName, sizeof(tag.achTagName));
  const Json::Value& stores = Member(item, "store_ids");
  if (stores.isArray()) {
    for (const Json::Value& id : stores) tag.lstStoreIds.push_back(TextNumber(id));
  }
  return tag;
}

}  // namespace

void ParsePlayerControlResponse(webRunable& self, int control, const std::string& answer) {
  static constexpr char kTag[] = "[ParsePlayerControlResponse]";
  SdkResult result{};
  SdkPlayerControlInfo info{};
  Json::Value root;
  // The return value is left unused on purpose of the flow below: a refusal can still carry the
  // user data, so any answer that is a JSON object is read on. One that is not leaves the info
  // record all zero, its control included.
  ReadAnswer(kTag, answer, result, root);
  if (root.isObject()) {
    const Json::Value& data = Member(root, "data");
    if (data.isObject() && !data.empty()) {
      info.nUserId = TextNumber(Member(data, "user_id"));
      CopyJsonText(Member(data, "user_name"), info.achUserName);
      CopyJsonText(Member(data, "real_name"), info.achRealName);
    }
    info.nControl = control;
    WEB_LOG_INFO("%s achReserved=%s &nCode=%d", kTag, result.achReserved, CWebInterface::JsonToInt(root["code"]));
  }
  self.Notify(SDKMSG_PLAYER_CONTROL, &result, &info, sizeof(result), sizeof(info));
}

void OnPlayerControlReq(CWebInterface& self, void* param1, void* param2) {
  // Without a channel block there is nothing to address, so the request ends with no notification.
  if (param2 == nullptr) return;
  int32_t control = storesteps::BlockInt(param1);
  SdkChannelInfo channel;
  std::memcpy(&channel, param2, sizeof(channel));
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnPlayerControlReq]", PtzUrl(control, channel)), answer)) {
    SdkResult result{};
    MarkTransportFailure(result);
    // On a failed transfer the second block is the bare control number, not an
    // SdkPlayerControlInfo, so a receiver has to tell the two apart by result code or size.
    self.Notify(SDKMSG_PLAYER_CONTROL, &result, &control, sizeof(result), sizeof(control));
    return;
  }
  ParsePlayerControlResponse(self, control, answer);
}

void OnGetCloudStorageListReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetCloudStorageListReq]";
  if (param1 == nullptr) return;
  // The option object signs its own copy of this one, so the block reported below still holds the
  // strSign the caller passed, not the fresh token.
  SdkCloudStorageParam copy(*static_cast<const SdkCloudStorageParam*>(param1));
  SdkResult result{};
  try {
    CloudStorageOption option;
    option.SetParam(&copy);
    std::string answer;
    if (!SendRequest(DecodedGet(kTag, option.BuildListUrl(), SendFailureLine::SendFailed), answer)) {
      result.nCode = kCloudListTransportFailed;
      self.Notify(SDKMSG_GET_CLOUD_STORAGE_CONTENT, &result, &copy, sizeof(result), sizeof(copy));
      return;
    }
    // A positive or negative code covers both a service refusal and the parser's -1 for an answer
    // that is no JSON object; both are mapped to an SDK code before they are reported.
    const int code = option.ParseListResponse(answer);
    if (code != 0) {
      WEB_LOG_ERROR("%s request failed, code=%d", kTag, code);
      result.nCode = ServerCodeToSdkCode(code);
      self.Notify(SDKMSG_GET_CLOUD_STORAGE_CONTENT, &result, &copy, sizeof(result), sizeof(copy));
      return;
    }
    // A successful list is reported in a fixed order: an opening message with the number of
    // segments, one message per segment, and a closing message with the same result. Three
    // segments make five messages, and an empty list still sends the opening and closing ones.
    result.nExtra = static_cast<int32_t>(option.items().size());
    self.Notify(SDKMSG_GET_CLOUD_STORAGE_CONTENT, &result, &copy, sizeof(result), sizeof(copy));
    for (const SdkCloudStorageItem& item : option.items()) {
      SdkCloudStorageItem segment = item;
      self.Notify(SDKMSG_GET_CLOUD_STORAGE_CONTENT_ITEM, &segment, nullptr, sizeof(segment), 0);
    }
    self.Notify(SDKMSG_GET_CLOUD_STORAGE_CONTENT2, &result, &copy, sizeof(result), sizeof(copy));
  } catch (const std::exception& e) {
    WEB_LOG_ERROR("%s exception code=%s", kTag, e.what());
  }
}

void OnGetCloudStorageReq(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetCloudStorageReq]";
  if (param1 == nullptr) return;
  SdkCloudStorageParam copy(*static_cast<const SdkCloudStorageParam*>(param1));
  SdkResult result{};
  // The caller's tag and start time go back in the result, so the receiver can match the answer to
  // its request even when the second block is just the URL.
  result.nExtra = copy.nTag;
  vexbase::CopyToField(copy.strStartTime, result.achReserved, kSdkResultMessageMaxChars + 1);
  try {
    CloudStorageOption option;
    option.SetParam(&copy);
    const std::string url = option.BuildUrl();
    std::string answer;
    // The request tests whether the address can be fetched; the playlist text that comes back is
    // not used. What the receiver gets on success is the address itself.
    if (!SendRequest(DecodedGet(kTag, url, SendFailureLine::SendFailed), answer)) {
      result.nCode = kSdkCodeTransportFailed;
      self.Notify(SDKMSG_GET_CLOUD_STORAGE, &result, &copy, sizeof(result), sizeof(copy));
      return;
    }
    char playlist[kPlaylistUrlBytes] = {};
    vexbase::CopyToField(url, playlist, sizeof(playlist));
    // The second block depends on the outcome: the full 1024-byte URL buffer here, but the request
    // record after a failed transfer.
    self.Notify(SDKMSG_GET_CLOUD_STORAGE, &result, playlist, sizeof(result), sizeof(playlist));
  } catch (const std::exception& e) {
    WEB_LOG_ERROR("%s exception code=%s", kTag, e.what());
  }
}

void OnGetSignedUrlByMarlisk(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetSignedUrlByMarlisk]";
  if (param1 == nullptr) return;
  unsigned char record[kSessionBytes];
  // The full session size is copied whatever the caller filled in, so param1 must point to at
  // least 1124 readable bytes.
  std::memcpy(record, param1, sizeof(record));
  SdkResult result{};
  result.nExtra = Int32At(record, kSessionCallerValue);
  try {
    char* urlField = reinterpret_cast<char*>(record + kSessionUrl);
    // The length is bounded by the field size, so an address that fills the field without a
    // terminator is still read correctly.
    std::string video(urlField, vexbase::FieldLength(urlField, kSessionUrlBytes));
    const int32_t start = Int32At(record, kSessionStart);
    // The start value is joined to the object address before encoding, so it becomes part of
    // video_url and not a parameter of this request. A start of 90 appends "?start=90"; 0 appends
    // nothing.
    if (start != 0) video += "?start=" + std::to_string(start);
    RequestUrl url(kServiceStandard, vexpaths::kSignedUrlGet);
    // The address is encoded here as a whole and therefore added raw, which avoids encoding it
    // twice.
    url.Standard(1).Key("type", 6).RawKey("video_url", UrlEncode(video));
    std::string answer;
    if (!SendRequest(DecodedGet(kTag, url.Text(), SendFailureLine::SendFailed), answer)) {
      result.nCode = kSdkCodeTransportFailed;
    } else {
      // urlField points into the local record, so the signed address lands in the very block that
      // is sent back below.
      result.nCode = ParseGetSignedUrlResponse(urlField, answer);
    }
  } catch (const std::exception& e) {
    WEB_LOG_ERROR("%s exception code=%s", kTag, e.what());
  }
  self.Notify(SDKMSG_GET_MARLISK_SIGNED_URL, &result, record, sizeof(result), sizeof(record));
}

void OnBatchMarlisSignedUrl(CWebInterface& self, void*, void* param2) {
  static constexpr char kTag[] = "[OnBatchMarlisSignedUrl]";
  SdkResult result{};
  result.nExtra = storesteps::BlockInt(param2);
  try {
    std::vector<std::string> urls;
    // The addresses to sign are not in the parameter blocks: they are taken from the manager,
    // which also receives the signed ones from ParseBatchSignedUrlResponse.
    if (CMainManager* manager = CMainManager::GetInstance()) manager->TakeSignedUrlList(&urls);
    std::string joined;
    // The comma is added once the text is non-empty, so "a" and "b" become "a,b" with no leading
    // comma. The joined text is encoded as one value below, commas included.
    for (const std::string& u : urls) joined += (joined.empty() ? "" : ",") + u;
    RequestUrl url(kServiceStandard, vexpaths::kSignedUrlBatchGet);
    url.Standard(1);
    const std::string body = "&type=8&files_url=" + UrlEncode(joined);
    WebCall call = WebCall::Post(kTag, url.Text(), body);
    call.failureLine = SendFailureLine::SendFailed;
    call.logLimit = 2000;
    std::string answer;
    if (!SendRequest(call, answer)) {
      result.nCode = kSdkCodeTransportFailed;
    } else {
      result.nCode = ParseBatchSignedUrlResponse(answer);
    }
  } catch (const std::exception& e) {
    WEB_LOG_ERROR("%s exception code=%s", kTag, e.what());
  }
  storesteps::NotifyResult(self, SDKMSG_BATCH_MARLISK_SIGNED_URL, result);
}

// The tag list replaces the manager's copy and is announced without data;
// a failed transfer, an answer that does not parse or a refusal reports
// nothing and leaves the kept list as it was.
void OnRequestStoreTagList(CWebInterface& self, void*, void*) {
  RequestUrl url(kServiceBase, "/store/list_tag");
  url.Standard(1);
  WebCall call = WebCall::Get("[OnRequestStoreTagList]", url.Text());
  call.logLimit = 500;
  std::string answer;
  if (!SendRequest(call, answer)) return;
  SdkResult result{};
  Json::Value root;
  if (!ReadAnswer("[ParseStoreTagListResponse]", answer, result, root, ServiceErrorLine::None)) return;
  // An accepted answer whose data is not a list yields an empty tag list, and that too replaces
  // the kept one.
  std::vector<SdkStoreTagInfo> tags;
  const Json::Value& data = Member(root, "data");
  if (data.isArray()) {
    for (const Json::Value& item : data) tags.push_back(ReadStoreTag(item));
  }
  // The list is stored before the message goes out, so a receiver that reads the manager on the
  // message finds the new tags.
  if (CMainManager* manager = CMainManager::GetInstance()) manager->SetStoreTagList(&tags);
  storesteps::NotifyEmpty(self, SDKMSG_GET_STORE_TAG_LIST_ITEM);
}

// No service request lists the stores of one tag (the tag list carries
// them): the request is taken and answered by nothing.
void OnRequestStoreListFromTag(CWebInterface&, void*, void*) {
  WEB_LOG_INFO("[OnRequestStoreListFromTag]");
  WEB_LOG_ERROR("[OnRequestStoreListFromTag]Request to send timeout, please check whether the network is normal.");
}
