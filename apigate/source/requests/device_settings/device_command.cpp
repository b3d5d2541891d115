/*
 * Builds the text of a device command, posts it to the relay and turns the JSON that comes back
 * into a code, a message and typed record fields. A command body is put together from an open
 * head, optional members and a closing tail, so the builders differ only in what they place
 * between the two. After the transfer, the answer is checked as an envelope first, and only a
 * usable one should have its data read. The reader refers to the parsed JSON without owning it, so
 * the answer has to outlive the reader.
 */
#include "requests/device_settings/device_command.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vexor/base/json_number.h>

#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "vexor/base/text.h"

namespace {

constexpr char kSendTimeout[] = " Request to send timeout, please check whether the network is normal.";

// Leaves both the data object and the outer object open; kCommandTail closes them, so text placed
// between must be empty or start with a comma. The channel is widened to 64 bits before the
// subtraction: channel 5 is sent as 4, and channel 0 as -1 instead of a wrapped value.
std::string CommandHead(int serial, std::string_view word, bool subChannel, const SdkDeviceSettingParam& record) {
  std::string body = "cmd={\"serial\":\"" + std::to_string(serial) + "\",\"cmd\":\"";
  body.append(word);
  body += "\",\"data\":{\"channel\":" + std::to_string(int64_t{record.dwChannelId} - 1) +
          ",\"device_id\":" + std::to_string(record.dwDeviceAutoId) + ",\"sub_channel\":" + (subChannel ? "1" : "0");
  return body;
}

constexpr char kCommandTail[] = ",\"from\":\"web\"}}";

// An empty result makes the body the same as that of a plain read, which is what other setting
// types and unlisted algorithm kinds get.
const char* AlgorithmMember(const SdkDeviceSettingParam& record) {
  if (record.emType != emSettingAIParam) return "";
  switch (record.wAlgType) {
    case 1:
      return ",\"alg\":\"JZ\"";
    case 2:
      return ",\"alg\":\"PT\"";
    case 8:
      return ",\"alg\":\"JJ\"";
    default:
      return "";
  }
}

// A code member: an integer (or an integral number); absent reads as 0.
bool ReadCode(const Json::Value& value, int* code) {
  if (value.isNull()) {
    *code = 0;
    return true;
  }
  if (value.isInt()) {
    *code = value.asInt();
    return true;
  }
  // Only values above the int range get here. The cast keeps their 32 bits, so 4294967295 becomes
  // -1 and a nonzero code cannot turn into 0.
  if (value.isUInt()) {
    *code = static_cast<int>(value.asUInt());
    return true;
  }
  return false;
}

}  // namespace

std::string GetMiddlewareDeviceSetUrl() {
  CMainManager* manager = CMainManager::GetInstance();
  std::string url = manager != nullptr ? manager->GetDomain(kServiceMiddleware) : std::string();
  return url + "/middleware/device/set" + "?" + "v=1";
}

std::string BuildDeviceGetCmd(int serial, std::string_view word, bool subChannel, const SdkDeviceSettingParam& record) {
  return CommandHead(serial, word, subChannel, record) + kCommandTail;
}

std::string BuildDeviceSetCmd(int serial, std::string_view word, std::string_view data, bool subChannel,
                              const SdkDeviceSettingParam& record) {
  std::string body = CommandHead(serial, word, subChannel, record);
  body.append(data);
  return body + kCommandTail;
}

std::string BuildDeviceAlgGetCmd(int serial, std::string_view word, bool subChannel,
                                 const SdkDeviceSettingParam& record) {
  return CommandHead(serial, word, subChannel, record) + AlgorithmMember(record) + kCommandTail;
}

std::string JsonStringContents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The backslash goes in ahead of the character it protects: a"b becomes a\"b, and a single
    // backslash becomes two.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The relay undoes the form encoding before it parses the JSON, so the two are applied here in the
// opposite order. Swapping them would leave the backslashes added for JSON without form encoding.
std::string CommandText(std::string_view text) { return EncodeFormValue(JsonStringContents(text)); }

std::string FieldString(const char* field, size_t capacity) { return vexbase::FieldText(field, capacity); }

bool PostDeviceCommand(const char* tag, const std::string& body, std::string& answer, bool oneLine,
                       bool failureLine) {
  WebCall call = WebCall::Post(tag, GetMiddlewareDeviceSetUrl(), body);
  // The call's own request and failure lines are switched off because this function writes both in
  // the wording its callers choose.
  call.logRequest = false;
  call.failureLine = SendFailureLine::None;
  if (oneLine) {
    LogRequestLine(tag, " ulr=" + call.url + " param=", body);
  } else {
    LogRequestLine(tag, call.url);
    LogRequestLine(tag, body);
  }
  if (SendRequest(call, answer)) return true;
  if (failureLine) WEB_LOG_ERROR("%s%s", tag, kSendTimeout);
  return false;
}

// A reader built on this reference needs the RelayAnswer to stay alive and its root unchanged.
const Json::Value& RelayAnswer::Data() const { return Member(root, "data"); }

bool ReadRelayAnswer(const char* parserTag, const std::string& answer, RelayEnvelope envelope, RelayAnswer& out,
                     bool parseFailError) {
  const auto parseFailed = [&] {
    if (parseFailError) {
      WEB_LOG_ERROR("%s Parse Failed!", parserTag);
    } else {
      WEB_LOG_INFO("%s Parse Failed!", parserTag);
    }
    return false;
  };
  if (!ParseJsonObject(answer, out.root)) return parseFailed();
  const char* codeKey = envelope == RelayEnvelope::Code ? "code" : "error";
  const char* messageKey = envelope == RelayEnvelope::Code ? "message" : "reason";
  // Without this switch, an answer such as {"code":5} would have its absent "error" read as 0 and
  // pass for a success.
  if (envelope == RelayEnvelope::ErrorOrCode && Member(out.root, "error").isNull()) codeKey = "code";
  const Json::Value& message = Member(out.root, messageKey);
  if (!ReadCode(Member(out.root, codeKey), &out.code) || !(message.isNull() || message.isString())) {
    return parseFailed();
  }
  out.message = message.isString() ? message.asString().substr(0, 127) : std::string();
  // The raw code decides whether a line is logged, while the mapped code decides the result.
  if (out.code != 0) WEB_LOG_ERROR("%s achReserved=%s, nCode=%d", parserTag, out.message.c_str(), out.code);
  return ServerCodeToSdkCode(out.code) == 0;
}

bool ReadServiceAnswer(const char* parserTag, const std::string& answer, ServiceAnswer& out, bool logRefusal) {
  Json::Value root;
  if (!ParseJsonObject(answer, root)) {
    WEB_LOG_ERROR("%s Parse Failed!", parserTag);
    return false;
  }
  DataReader envelope(parserTag, root);
  char message[130] = {};
  envelope.Text("msg", message, sizeof(message));
  out.code = envelope.Int("code");
  // One test after both reads covers a wrong type in either member. On this exit out.code has
  // already been assigned, but the message and data have not, so callers must not use the answer
  // after false.
  if (!envelope.Ok()) return false;
  out.message = message;
  out.data = envelope.Member("data");
  if (out.code != 0 && logRefusal) WEB_LOG_ERROR("%s achReserved=%s, nCode=%d", parserTag, message, out.code);
  return true;
}

bool IsUsable(const ServiceAnswer& answer) { return ServerCodeToSdkCode(answer.code) == 0; }

bool ParseDeviceSettingResponse(const char* name, const std::string& answer) {
  Json::Value root;
  int code = 0;
  if (!ParseJsonObject(answer, root) || !ReadCode(Member(root, "code"), &code)) {
    WEB_LOG_INFO("[ParseDeviceSettingResponse] Parse Failed(%s)!", name);
    return false;
  }
  // A message that is not a string only leaves the log text empty here; in ReadRelayAnswer it
  // makes the whole answer a parse failure.
  const Json::Value& message = Member(root, "message");
  const std::string text = message.isString() ? message.asString().substr(0, 127) : std::string();
  if (code != 0) {
    WEB_LOG_ERROR("[ParseDeviceSettingResponse] achType = %s, nCode=%d, achReserved=%s", name, code, text.c_str());
  }
  return ServerCodeToSdkCode(code) == 0;
}

// Null data is accepted, so an answer without data can still be read and gives zeros and empty
// texts; a list or a plain value fails the reader at once.
DataReader::DataReader(const char* tag, const Json::Value& data) : tag_(tag), data_(data) {
  if (!data.isNull() && !data.isObject()) Fail("data");
}

// The flag is never set back, so the first mismatch is the one logged and later ones stay silent.
// Callers can read all their fields and test Ok() once at the end.
void DataReader::Fail(const char* what) {
  if (ok_) WEB_LOG_ERROR("%s %s has a JSON type that does not fit its field", tag_, what);
  ok_ = false;
}

// The leading :: is needed because the plain name would find this method instead of the free
// function.
const Json::Value& DataReader::Member(const char* key) const { return ::Member(data_, key); }

int32_t DataReader::Int(const Json::Value& value) {
  if (value.isNull()) return 0;
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isInt()) return value.asInt();
  if (value.isUInt()) return static_cast<int32_t>(value.asUInt());
  // Integers outside both 32-bit ranges, such as 5000000000, reach this step. If the conversion
  // yields no value the reader fails, as it does for a fraction such as 1.5.
  if (value.isInt64() || value.isUInt64()) {
    if (const auto number = vexbase::JsonNumberAs<int32_t>(value.asDouble())) return *number;
  }
  Fail("a number");
  return 0;
}

uint32_t DataReader::Unsigned(const char* key) {
  const Json::Value& value = Member(key);
  // Taken first so that large values keep their full range. Other values go through Int, where -1
  // comes back as 4294967295 after the cast.
  if (value.isUInt()) return value.asUInt();
  return static_cast<uint32_t>(Int(value));
}

int32_t DataReader::NumberOrText(const Json::Value& value) {
  if (!value.isString()) return Int(value);
  const std::string text = value.asString();
  int64_t number = 0;
  // Conversion stops at the first character that is not a digit, so "12abc" gives 12. Leading
  // blanks are not skipped, so " 12" gives 0, as does a number too large for 64 bits; none of
  // these fails the reader.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  (void)end;
  return error == std::errc() ? static_cast<int32_t>(number) : 0;
}

double DataReader::Double(const char* key) {
  const Json::Value& value = Member(key);
  if (value.isNull()) return 0.0;
  if (value.isNumeric()) return value.asDouble();
  if (value.isString()) {
    char* end = nullptr;
    const std::string text = value.asString();
    const double number = std::strtod(text.c_str(), &end);
    // Some characters must have been consumed and the result must be finite: "12.5x" gives 12.5,
    // while "abc", "inf" and "nan" give 0.
    return end != text.c_str() && std::isfinite(number) ? number : 0.0;
  }
  Fail("a number");
  return 0.0;
}

bool DataReader::Bool(const Json::Value& value) { return Int(value) != 0; }

void DataReader::Text(const Json::Value& value, char* field, size_t capacity) {
  if (value.isNull()) {
    std::memset(field, 0, capacity);
    return;
  }
  if (!value.isString()) {
    // The field keeps its earlier content on this path, unlike the null case, which clears it.
    Fail("a text");
    return;
  }
  std::memset(field, 0, capacity);
  vexbase::CopyToField(value.asString(), field, capacity);
}

// Returns the value itself or the shared null, never a copy. A wrong type can therefore be walked
// as an empty list, and the mistake shows only in Ok().
const Json::Value& DataReader::List(const Json::Value& value) {
  if (value.isNull() || value.isArray()) return value;
  Fail("a list");
  return Json::Value::nullSingleton();
}

const Json::Value& DataReader::Object(const Json::Value& value) {
  if (value.isNull() || value.isObject()) return value;
  Fail("an object");
  return Json::Value::nullSingleton();
}
