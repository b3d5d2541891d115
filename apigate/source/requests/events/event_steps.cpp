// Steps the store-event handlers share: the failure answer of a request
// that could not be sent, the upload configuration and picture uploads,
// local time texts and ordered JSON objects.
#include <json/json.h>

#include <cstdio>
#include <ctime>

#include "apigate/event_records.h"
#include "core/interface_classes.h"
#include "core/web_log.h"
#include "requests/reports/webinterface_reports.h"
#include "requests/events/event_commands.h"
#include "uploads/upyun_proc.h"
#include "vexor/base/text.h"

// On true the caller goes on to parse the answer. On false the failure has already been notified
// under resultId, so the caller must return without a second notification. The echo value travels
// in nExtra, as the template requests use it.
bool SendOrAnswerEventFailure(CEventInterface& self, int resultId, int32_t echo, const WebCall& call,
                              std::string& answer) {
  if (SendRequest(call, answer)) return true;
  SdkResult result{};
  MarkTransportFailure(result);
  result.nExtra = echo;
  self.Notify(resultId, &result, nullptr, sizeof(result), 0);
  return false;
}

// Zeroed at once, because the destructor hands the configuration to ForgetUPYunConfig even when
// Fetch never ran.
EventUploadConfig::EventUploadConfig() : config_{} {}

EventUploadConfig::~EventUploadConfig() { ForgetUPYunConfig(&config_); }

bool EventUploadConfig::Fetch(const char* tag) {
  std::string url;
  BuildUPYunConfigUrl(&url);
  std::string answer;
  if (!SendRequest(WebCall::Get(tag, url), answer)) return false;
  if (ParseUPYunResponse(answer, &config_)) return true;
  // A failed parse may have filled some fields already, so they are dropped before returning.
  ForgetUPYunConfig(&config_);
  WEB_LOG_ERROR("%s ParseUPYunResponse exception", tag);
  return false;
}

// Needs a successful Fetch first. Unused slots are skipped, so a call with no used slot returns
// true without uploading.
bool EventUploadConfig::UploadSlots(const SdkEventPicture* slots, int count) {
  SdkUploadFileInfo file{};
  for (int i = 0; i < count; ++i) {
    const SdkEventPicture& slot = slots[i];
    if (slot.device_auto_id == 0) continue;
    file.nSize = slot.file_size;
    file.nDate = slot.screenshot_time;
    // The path is UTF-16, so its room is counted in elements; sizeof would give twice that number.
    vexbase::CopyToField(vexbase::Utf8ToUtf16(vexbase::FieldText(slot.local_path)), file.achPath,
                         std::size(file.achPath));
    vexbase::CopyToField(vexbase::FieldText(slot.upload_name), file.achFile, sizeof(file.achFile));
    if (!UploadFileToUPYun(&config_, &file)) return false;
  }
  return true;
}

// Plain joining: no slash is inserted between domain and name.
std::string EventUploadConfig::StoredAddress(const std::string& name) const {
  return vexbase::FieldText(config_.achDomain) + name;
}

// Zero stands for the current time. Only the low 32 bits are passed on, so seconds must fit a
// signed 32-bit value.
std::string EventTimeText(int64_t seconds) {
  const int64_t when = seconds != 0 ? seconds : static_cast<int64_t>(std::time(nullptr));
  return ReportTimeText(static_cast<int32_t>(static_cast<uint32_t>(when)));
}

// 7.5 becomes "7.50"; a text too long for the buffer is cut and still terminated.
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

void OrderedJsonObject::Key(const char* key) {
  // Relies on text_ starting as one opening character: only from the second member on is it
  // longer, and then a comma is due.
  if (text_.size() > 1) text_ += ',';
  text_ += Json::valueToQuotedString(key);
  text_ += ':';
}

OrderedJsonObject& OrderedJsonObject::Text(const char* key, const std::string& value) {
  Key(key);
  text_ += Json::valueToQuotedString(value.c_str());
  return *this;
}

// Writes the value without quotes, whereas Text would send the same number as a string.
OrderedJsonObject& OrderedJsonObject::Number(const char* key, int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}
