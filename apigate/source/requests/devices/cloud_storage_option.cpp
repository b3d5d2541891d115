/*
 * Builds signed request addresses for a channel's cloud recordings and turns the history answer
 * into a list of time segments. SetParam must come first: it copies the request into the object
 * and signs that copy, and the two URL builders then read the copy, token included.
 * ParseListResponse works on the separate item list, which it empties at the start of every call.
 * The hosts and the signing key come from the process-wide manager and settings, not from the
 * request.
 */
#include "requests/devices/cloud_storage_option.h"

#include <json/json.h>

#include <atomic>
#include <cstring>
#include <random>

#include "core/main_manager.h"
#include "core/service_settings.h"
#include "core/text_helpers.h"
#include "corekit/base64.h"
#include "corekit/sha1.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "vexor/base/clock.h"

namespace {

constexpr int kServiceCloudHistory = 3;
constexpr int kServiceM3u8 = 2;
constexpr int kSlotSeconds = 20;
constexpr char kTokenLifetime[] = "3600";

// Without a manager the base is empty, the same result BuildListUrl treats as a missing host.
std::string ServiceBase(int index) {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr ? manager->GetDomain(index) : std::string();
}

// Any character outside 1-9 and a-f, '0' among them, counts as zero, so its four slots read as
// empty.
int HexDigitValue(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The result becomes a std::string before the local coder is destroyed, so no pointer obtained
// from the coder outlives it.
std::string Base64(const unsigned char* data, size_t length) {
  lBase64 coder;
  const char* text = coder.Base64Encode(reinterpret_cast<const char*>(data), static_cast<int>(length));
  return text != nullptr ? text : "";
}

// Fills what all segments of one history element share. The end time stays 0 here; AppendSegments
// sets both times on its own copies.
SdkCloudStorageItem TemplateItem(const Json::Value& element) {
  SdkCloudStorageItem item;
  std::memset(&item, 0, sizeof(item));
  const Json::Value& key = Member(element, "platformkey");
  if (key.isString()) {
    const std::string text = key.asString();
    // Copied as bytes and cut at the field size. The zero fill above ends a shorter key; a key
    // that fills the field has no terminator.
    std::memcpy(item.achPlatformKey, text.data(), std::min(text.size(), sizeof(item.achPlatformKey)));
  }
  item.nChannelIndex = TextNumber(Member(element, "channel_index"));
  item.nStartTime = TextNumber(Member(element, "start_utc"));
  item.nTsUtc = TextNumber(Member(element, "ts_utc"));
  CopyJsonText(Member(element, "serice_ip"), item.achServiceIp);
  CopyJsonText(Member(element, "did"), item.achDid);
  CopyJsonText(Member(element, "upload_rate"), item.achUploadRate);
  item.nExpires = TextNumber(Member(element, "expires"));
  CopyJsonText(Member(element, "uploadinfo"), item.achUploadInfo);
  return item;
}

// Every maximal run of recorded slots of the whole bitmap becomes a segment.
void AppendSegments(const SdkCloudStorageItem& base, const std::string& bitmap,
                    std::vector<SdkCloudStorageItem>* out) {
  const int64_t start = base.nStartTime;
  int64_t runStart = -1;
  const int64_t slots = static_cast<int64_t>(bitmap.size()) * 4;
  // The loop runs one step past the last slot: that extra step counts as not recorded and closes a
  // run reaching the end of the bitmap. With "3c" (0011 1100) slots 2 to 5 are recorded, so the
  // run opens at 2 and closes at 6, giving start + 40 to start + 120 seconds. The end time is
  // exclusive.
  for (int64_t slot = 0; slot <= slots; ++slot) {
    const bool recorded = slot < slots && !IsUploadSlotEmpty(bitmap[slot / 4], static_cast<int>(slot % 4));
    if (recorded && runStart < 0) runStart = slot;
    if (!recorded && runStart >= 0) {
      SdkCloudStorageItem item = base;
      item.nStartTime = static_cast<int32_t>(start + kSlotSeconds * runStart);
      item.nEndTime = static_cast<int32_t>(start + kSlotSeconds * slot);
      out->push_back(item);
      runStart = -1;
    }
  }
}

}  // namespace

bool IsUploadSlotEmpty(char digit, int bit) {
  if (bit < 0 || bit > 3) return true;
  // Bit 0 is the highest bit of the digit, so slots run from left to right in time. For 'a' (1010)
  // slots 0 and 2 are recorded, 1 and 3 are empty.
  return (HexDigitValue(digit) & (8 >> bit)) == 0;
}

int CloudSignNonce() {
  // A counter from a random start: two tokens of one second never share
  // their nonce, so the service cannot take the second for a replay.
  static std::atomic<int> next{static_cast<int>(std::random_device{}() % 9000)};
  // The double remainder keeps the result in range after the counter wraps to negative values: -1
  // gives -1, then 8999, and the nonce 9999.
  return 1000 + (next.fetch_add(1) % 9000 + 9000) % 9000;
}

std::string CloudSignToken(const std::string& signedText, const std::string& plain, const std::string& key) {
  unsigned char mac[20] = {};
  lHMacSha hmac;
  hmac.GetHMacSha(reinterpret_cast<const unsigned char*>(signedText.data()), static_cast<int>(signedText.size()),
                  reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()), mac);
  return Base64(mac, sizeof(mac)) + ";" +
         Base64(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
}

void CloudStorageOption::CopyParam(const SdkCloudStorageParam& p) {
  param_.nTag = p.nTag;
  std::memcpy(param_.achDeviceId, p.achDeviceId, sizeof(param_.achDeviceId));
  // The id is later read as a C string by MakeSign and Query, so it is terminated even if the
  // caller filled the whole field.
  param_.achDeviceId[sizeof(param_.achDeviceId) - 1] = '\0';
  param_.nChannelId = p.nChannelId;
  param_.strStartTime = p.strStartTime;
  param_.strEndTime = p.strEndTime;
  param_.strSign = p.strSign;
}

// Null leaves the previous copy and its token in place. The copy has to come before the signing,
// because MakeSign reads the copied members.
void CloudStorageOption::SetParam(const SdkCloudStorageParam* p) {
  if (p == nullptr) return;
  CopyParam(*p);
  param_.strSign = MakeSign();
}

std::string CloudStorageOption::MakeSign() const {
  const ServiceSettings settings = LoadServiceSettings();
  const uint32_t now = static_cast<uint32_t>(vexbase::Clock().WallTimeMs() / 1000);
  const std::string plain = settings.cloudAppNumber + ";" + kTokenLifetime + ";" + std::to_string(now) + ";" +
                            std::to_string(CloudSignNonce());
  // The plain part closes the signed text, so the signature covers the lifetime, time and nonce as
  // well as the device, channel and period. The service gets the plain part beside the signature
  // and can rebuild the same text.
  const std::string text = std::string(param_.achDeviceId) + ";" + std::to_string(param_.nChannelId) + ";" +
                           param_.strStartTime + ";" + param_.strEndTime + ";" + plain;
  return UrlEncode(CloudSignToken(text, plain, settings.cloudSignKey));
}

std::string CloudStorageOption::Query() const {
  RequestUrl url = RequestUrl::FromBase("", "");
  url.Key("device_id", param_.achDeviceId)
      .Key("channel_id", param_.nChannelId)
      .Key("start_time", param_.strStartTime)
      .Key("end_time", param_.strEndTime)
      .RawKey("sign", param_.strSign);
  return url.Text();
}

std::string CloudStorageOption::BuildListUrl() const {
  // The history host is preferred and the playlist host stands in when none is configured.
  // BuildUrl has no such fallback.
  std::string base = ServiceBase(kServiceCloudHistory);
  if (base.empty()) base = ServiceBase(kServiceM3u8);
  return base + "/video/history" + Query();
}

std::string CloudStorageOption::BuildUrl() const {
  return ServiceBase(kServiceM3u8) + "/video/playlist.m3u8" + Query();
}

int CloudStorageOption::ParseListResponse(const std::string& answer) {
  // Cleared before anything can fail, so after an error code the list is empty instead of holding
  // the previous answer.
  items_.clear();
  Json::Value root;
  if (!ParseJsonObject(answer, root)) return -1;
  const int code = TextNumber(root["code"]);
  if (code != 0) return code;
  const Json::Value& data = root["data"];
  // A missing or differently typed data member is a success without recordings, not an error.
  if (!data.isArray()) return 0;
  for (const Json::Value& element : data) {
    // The bitmap is taken from the JSON again, not from the item's upload info field, whose fixed
    // size could cut a long one and lose segments.
    const Json::Value& bitmap = Member(element, "uploadinfo");
    AppendSegments(TemplateItem(element), bitmap.isString() ? bitmap.asString() : std::string(), &items_);
  }
  return 0;
}
