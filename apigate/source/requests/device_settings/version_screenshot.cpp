// The version text of a device (base service) and a fresh screenshot of a
// channel (statgin service), which is downloaded into the caller's file.
#include <algorithm>
#include <cctype>

#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/device_settings/device_setting_handlers.h"
#include "requests/web_request.h"
#include "requests/widgets/widget_params.h"
#include "transport/http_transport.h"

namespace {

constexpr int kScreenshotSeconds = 30;
// A request line that reaches this length, tag included, is left out of the log as a whole rather
// than cut.
constexpr size_t kScreenshotLogLimit = 2000;
constexpr size_t kPictureAddressBytes = 1023;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Only a web address is fetched: a picture address of another scheme
// (file:, ftp: ...) would let an answer read or write local files.
bool IsWebAddress(std::string_view address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// The file name of the picture path must name a file of its folder: not
// empty, not "." or "..", no control bytes.
bool HasSafeFileName(std::string_view path) {
  // Both separators count, so "shots/a.jpg" and "shots\a.jpg" yield the name a.jpg. A path that
  // ends in a separator yields an empty name and is refused, and a path without one is itself the
  // name. The folders in front are not examined.
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return false;
  // Without the cast, the bytes of a UTF-8 name would be negative where char is signed, compare
  // below 0x20 and get the name refused.
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The picture address of a screenshot answer; empty when it is unusable.
std::string ParsScreenshotDeviceResponse(const std::string& answer) {
  static constexpr char kParser[] = "[ParsScreenshotDeviceResponse]";
  ServiceAnswer service;
  if (!ReadServiceAnswer(kParser, answer, service) || !IsUsable(service)) return {};
  const Json::Value& data = service.data;
  if (data.isNull()) return {};
  // The data of this answer is the list itself, not an object with named members, so the reader
  // starts on a null value and is handed the list explicitly.
  DataReader reader(kParser, Json::Value::nullSingleton());
  const Json::Value& shots = reader.List(data);
  if (shots.empty()) return {};
  char address[kPictureAddressBytes + 1] = {};
  reader.Text(Member(reader.Object(shots[0]), "img_url"), address, sizeof(address));
  if (!reader.Ok()) return {};
  if (!IsWebAddress(address)) {
    WEB_LOG_ERROR("%s the picture address is not an http or https address", kParser);
    return {};
  }
  return address;
}

int32_t TakeScreenshot(const SdkScreenshotDeviceParam& shot) {
  static constexpr char kTag[] = "[OnScreenshotDeviceReq]";
  RequestUrl url(kServiceStatgin, "/device/screenshot/batch");
  url.Token().RawKey("platform", "pc");
  // Device 12, channel 1 and serial AB give
  // [{"device_auto_id":12,"channel_id":1,"device_sn":"AB"}]: a batch of one, which is why the
  // parser reads the first element of the answer.
  const std::string devices = "[{\"device_auto_id\":" + std::to_string(shot.device_auto_id) + ",\"channel_id\":" +
                              std::to_string(shot.channel_id) + ",\"device_sn\":\"" +
                              CommandText(FieldString(shot.device_sn)) + "\"}]";
  WebCall call = WebCall::Post(kTag, url.Text(), "devices=" + devices);
  // The standard request line is switched off because this function writes its own, with the
  // credentials in the URL masked and the length limit applied.
  call.logRequest = false;
  const std::string line = MaskCredentials(call.url) + "[post]=" + call.body;
  if (line.size() + sizeof(kTag) - 1 < kScreenshotLogLimit) WEB_LOG_INFO("%s%s", kTag, line.c_str());
  std::string answer;
  if (!SendRequest(call, answer)) return kSettingCodePostTimeout;
  const std::string address = ParsScreenshotDeviceResponse(answer);
  if (address.empty()) return kSdkCodeUnparsableAnswer;
  const std::string path = FieldString(shot.achPicturePath);
  // The name is checked before the download starts, so a refused path causes no transfer and no
  // file is written for it.
  if (!HasSafeFileName(path)) {
    WEB_LOG_ERROR("%s the picture path has no usable file name", kTag);
    return kSdkCodeUnknownServiceCode;
  }
  const int downloaded = HttpDownloadToFileTimeout(address, path, kScreenshotSeconds);
  if (downloaded != 0) {
    WEB_LOG_ERROR("%s[download-code:%d]%s", kTag, downloaded, address.c_str());
    return kSdkCodeUnknownServiceCode;
  }
  return 0;
}

}  // namespace

bool OnGetDeviceVersionReq(CDeviceSettingInterface&, SdkDeviceSettingParam& record, bool) {
  static constexpr char kParser[] = "[ParseDeviceGetVersionResponse]";
  RequestUrl url(kServiceBase, "/device/common/get_device_version_req");
  url.Token().RawKey("platform", "pc").Key("device_auto_id", int64_t{record.dwDeviceAutoId})
      .Key("channel", int64_t{record.dwChannelId});
  WebCall call = WebCall::Get("[OnGetDeviceVersionReq] ", url.Text());
  std::string answer;
  if (!SendRequest(call, answer)) return false;
  ServiceAnswer service;
  // The earlier exits leave the caller's record untouched. Empty data counts as a failure too, so
  // true means that a version was read into the record.
  if (!ReadServiceAnswer(kParser, answer, service) || !IsUsable(service) || service.data.empty()) return false;
  DataReader data(kParser, service.data);
  data.Text("version", record.value.achText, sizeof(record.value.achText));
  return data.Ok();
}

void OnScreenshotDeviceReq(CDeviceSettingInterface& self, void* param1, void*) {
  const SdkScreenshotDeviceParam shot = CopyOrZero<SdkScreenshotDeviceParam>(param1);
  SdkResult result{};
  // Every outcome, success or failure, becomes one code in a single notification; the picture
  // itself is found in the file the caller named.
  result.nCode = TakeScreenshot(shot);
  self.Notify(SDKMSG_SCREENSHOT_DEVICE, &result, nullptr, sizeof(result), 0);
}
