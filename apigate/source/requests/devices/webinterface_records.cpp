// Record server nodes for device-record queries and downloads, and the
// cloud clip of a point-of-sale trade.
#include <json/json.h>

#include <cstring>
#include <string>

#include "apigate/device_records.h"
#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/devices/webinterface_devices.h"
#include "requests/web_interface.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

// Passed as the node type by both record handlers, though they build their addresses in different
// ways.
constexpr char kRecordNodeType[] = "10001";
// The offsets from here on are byte positions in three separate raw blocks: query, download and
// session. This 204 and kSessionDevice are equal but index different blocks, so one must not
// replace the other.
constexpr size_t kQueryGbFlag = 204;
constexpr size_t kDownloadSerial = 152;
constexpr size_t kDownloadSerialBytes = 64;
// The session layout closes exactly here: the trade field starts at 996 and takes 128 bytes, and
// 996 + 128 = 1124. Changing one of these numbers alone would make a read or write miss its field
// or run past the record.
constexpr size_t kRecordSessionBytes = 1124;
constexpr size_t kSessionPrev = 4;
constexpr size_t kSessionNext = 200;
constexpr size_t kSessionDevice = 204;
constexpr size_t kRecordSessionUrl = 224;
constexpr size_t kRecordSessionUrlBytes = 512;
constexpr size_t kSessionFileSize = 992;
constexpr size_t kSessionTrade = 996;
constexpr size_t kSessionTradeBytes = 128;

// Copies the bytes out because a position in a raw byte block need not be aligned for an int32_t,
// so casting the pointer would not be valid.
int32_t RecordInt32At(const unsigned char* record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, record + offset, sizeof(value));
  return value;
}

void SetInt32(unsigned char* record, size_t offset, int32_t value) {
  std::memcpy(record + offset, &value, sizeof(value));
}

// The width goes to FieldLength so that a text filling its whole field, with no terminator, is
// still cut at the field's end.
std::string RecordTextAt(const unsigned char* record, size_t offset, size_t width) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  return std::string(text, vexbase::FieldLength(text, width));
}

// Without a manager the token is empty and the request handling goes on.
std::string Token() {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr ? manager->GetToken() : std::string();
}

// The node answer carries its text under "message".
void ReadNodeAnswer(const char* tag, const std::string& answer, SdkResult& result, SdkRecordNodeInfo& node) {
  Json::Value root;
  if (!ParseJsonObject(answer, root)) {
    WEB_LOG_ERROR("%s Parse Failed!", tag);
    result.nCode = kSdkCodeUnparsableAnswer;
    return;
  }
  CopyJsonText(Member(root, "message"), result.achReserved, kSdkResultMessageMaxChars + 1);
  const int code = CWebInterface::JsonToInt(root["code"]);
  // Mapped here but stored only when the answer has a node entry. The raw code is kept for the log
  // line at the end.
  const int mapped = ServerCodeToSdkCode(code);
  const Json::Value& data = Member(root, "data");
  if (!data.isArray() || data.empty()) {
    // An answer without a node gets this code whatever its own code said, so even a service code
    // of 0 does not count as success when there is no address to use.
    result.nCode = kSdkCodeUnknownServiceCode;
  } else {
    result.nCode = mapped;
    // The address and port are taken only on success and only from the first entry; otherwise both
    // keep the values the caller set.
    if (mapped == 0) {
      CopyJsonText(Member(data[0], "ip"), node.achIP);
      node.wPort = static_cast<uint16_t>(JsonUnsigned(Member(data[0], "port")));
    }
  }
  if (code != 0) WEB_LOG_ERROR("%s parse error, code=%d achReserved=%s", tag, code, result.achReserved);
}

void FillToken(SdkRecordNodeInfo& node) { vexbase::CopyToField(Token(), node.achToken, sizeof(node.achToken)); }

// Writes the clip's address and three numbers into the caller's session record and returns the
// code to report. The record must have the full session size, as the fields are reached by fixed
// offsets.
int ParsePosCloudDownloadResponse(unsigned char* record, const std::string& answer) {
  static constexpr char kTag[] = "[ParsePosCloudDownloadResponse]";
  SdkResult result{};
  Json::Value root;
  // A false from ReadAnswer ends the work here only if no JSON object came out. Otherwise the code
  // in result decides on the next line.
  if (!ReadAnswer(kTag, answer, result, root) && !root.isObject()) return result.nCode;
  if (result.nCode != 0) return result.nCode;
  const Json::Value& data = Member(root, "data");
  if (!data.isArray() || data.empty()) return kSdkCodeUnknownServiceCode;
  char* url = reinterpret_cast<char*>(record + kRecordSessionUrl);
  // Clears the whole field first, so no part of an address posted with the record can remain
  // behind a shorter new one. It also makes the emptiness check below reliable.
  std::memset(url, 0, kRecordSessionUrlBytes);
  CopyJsonText(Member(data[0], "url"), url, kRecordSessionUrlBytes);
  if (url[0] == '\0') return kSdkCodeUnknownServiceCode;
  // The defaults are written before info is looked at, because info is optional and each return 0
  // below must leave all three fields set.
  SetInt32(record, kSessionPrev, 480);
  SetInt32(record, kSessionNext, 120);
  SetInt32(record, kSessionFileSize, 0);
  const Json::Value& info = Member(data[0], "info");
  if (info.isNull()) return 0;
  char infoText[256] = {};
  CopyJsonText(info, infoText);
  Json::Value details;
  // info is a text that itself holds JSON, hence the second parse. If it does not parse, the clip
  // still counts as found and the defaults stay.
  if (!ParseJsonObject(infoText, details)) return 0;
  // Each member replaces its default independently. An info with only a filesize of 2048 gives
  // size 2048 while the other two stay at 480 and 120.
  if (!details["filesize"].isNull()) SetInt32(record, kSessionFileSize, TextNumber(details["filesize"]));
  if (!details["prev_timestamp"].isNull()) {
    SetInt32(record, kSessionPrev, static_cast<int32_t>(JsonUnsigned(details["prev_timestamp"])));
  }
  if (!details["next_timestamp"].isNull()) SetInt32(record, kSessionNext, TextNumber(details["next_timestamp"]));
  return 0;
}

}  // namespace

void OnQueryRecordReq(CWebInterface& self, void* param1, void*) {
  if (param1 == nullptr) return;
  SdkResult result{};
  SdkRecordNodeInfo node{};
  std::memcpy(node.stQuery, param1, sizeof(node.stQuery));
  // The flag is read from the copied query and returned in nExtra, on failure as well as success.
  result.nExtra = RecordInt32At(node.stQuery, kQueryGbFlag);
  std::string url;
  webRunable::BuildTwsNodeUrl(kRecordNodeType, url);
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnQueryRecordReq]", url), answer)) {
    // Saved and put back around MarkTransportFailure, so that marking the failure cannot cost the
    // receiver the flag.
    const int32_t flag = result.nExtra;
    MarkTransportFailure(result);
    result.nExtra = flag;
    // A failed transfer sends no node block and size 0, so the receiver must check the code before
    // reading the block.
    self.Notify(SDKMSG_QUERY_RECORD, &result, nullptr, sizeof(result), 0);
    return;
  }
  FillToken(node);
  ReadNodeAnswer("[ParseQueryRecordResponse]", answer, result, node);
  self.Notify(SDKMSG_QUERY_RECORD, &result, &node, sizeof(result), sizeof(node));
}

void OnDownloadRecordReq(CWebInterface& self, void* param1, void* param2) {
  if (param1 == nullptr) return;
  SdkResult result{};
  SdkRecordNodeInfo node{};
  std::memcpy(node.stDownload, param1, sizeof(node.stDownload));
  // param2 points to a single byte, so nExtra is between 0 and 255, and 0 when it is missing.
  result.nExtra = param2 != nullptr ? *static_cast<const uint8_t*>(param2) : 0;
  // Filled before sending because this handler reports the node block on failure too, unlike the
  // query handler.
  FillToken(node);
  // The serial is the device's text: encoded so it stays one value.
  RequestUrl url(kServiceDiscovery, "/middleware/tws/node_sorted_get");
  url.Token().Key("v", 2).Key("platform", "pc").Key("type_id", kRecordNodeType)
      .Key("sn", RecordTextAt(node.stDownload, kDownloadSerial, kDownloadSerialBytes));
  std::string answer;
  if (!SendRequest(WebCall::Get("[OnDownloadRecordReq]", url.Text()), answer)) {
    // Only the code is set here, which leaves the caller's byte in nExtra as it was.
    result.nCode = kSdkCodeTransportFailed;
  } else {
    ReadNodeAnswer("[ParseDownloadRecordResponse]", answer, result, node);
  }
  self.Notify(SDKMSG_DOWNLOAD_RECORD, &result, &node, sizeof(result), sizeof(node));
}

void OnGetPosCloudDownload(CWebInterface& self, void* param1, void*) {
  static constexpr char kTag[] = "[OnGetPosCloudDownload]";
  if (param1 == nullptr) return;
  unsigned char record[kRecordSessionBytes];
  // Reads the full 1124 bytes, so the posted block must be at least that long. All later changes
  // go to this copy, which is what gets reported.
  std::memcpy(record, param1, sizeof(record));
  SdkResult result{};
  // The first four bytes of the record come back as nExtra.
  result.nExtra = RecordInt32At(record, 0);
  try {
    RequestUrl url(kServiceStandard, "/pos/download/get");
    url.Standard(1)
        .Key("trade_id", RecordTextAt(record, kSessionTrade, kSessionTradeBytes))
        .Key("device_auto_id", RecordInt32At(record, kSessionDevice));
    WebCall call = WebCall::Get(kTag, url.Text());
    call.logDecoded = true;
    call.failureLine = SendFailureLine::SendFailed;
    std::string answer;
    result.nCode = SendRequest(call, answer) ? ParsePosCloudDownloadResponse(record, answer) : kSdkCodeTransportFailed;
  } catch (const std::exception& e) {
    WEB_LOG_ERROR("%s exception code=%s", kTag, e.what());
  }
  self.Notify(SDKMSG_GET_POS_CLOUD_DOWNLOAD, &result, record, sizeof(result), sizeof(record));
}
