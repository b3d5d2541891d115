#pragma once
// The device-command relay of the middleware service: the body of one
// command ("cmd=" and a small JSON object naming the command word, the
// channel and the command's data), its transfer, and the two envelopes the
// relay answers in. Every read and write of a camera parameter goes through
// these steps; the parameters kept by the service use ordinary endpoints.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apigate/device_setting_records.h"

inline constexpr int kServiceMiddleware = 15;
inline constexpr int kServiceStatgin = 21;

// base of the middleware service + "/middleware/device/set?v=1"; no token.
std::string GetMiddlewareDeviceSetUrl();

// "cmd={"serial":"<serial>","cmd":"<word>","data":{"channel":<channel - 1>,
// "device_id":<device>,"sub_channel":<0|1>,"from":"web"}}".
std::string BuildDeviceGetCmd(int serial, std::string_view word, bool subChannel, const SdkDeviceSettingParam& record);
// The same with `data` (members starting with ',') after the sub-channel.
std::string BuildDeviceSetCmd(int serial, std::string_view word, std::string_view data, bool subChannel,
                              const SdkDeviceSettingParam& record);
// The read body of the AI parameters: the algorithm kind's "alg" member
// ("JZ", "PT" or "JJ") after the sub-channel for type 45.
std::string BuildDeviceAlgGetCmd(int serial, std::string_view word, bool subChannel,
                                 const SdkDeviceSettingParam& record);

// A text written inside a JSON string of a command body: '"' and '\'
// escaped for the JSON, then the bytes that would end or change the form
// value ('&', '+', '%', '=', blanks, control and non-ASCII bytes) encoded,
// so the relay's form decoding gives the text back unchanged.
std::string CommandText(std::string_view text);
// The JSON escaping alone.
std::string JsonStringContents(std::string_view text);
// A whole number as the decimal text the command bodies carry.
inline std::string DecimalText(int64_t value) { return std::to_string(value); }
// A fixed text field up to its NUL (or its whole width).
std::string FieldString(const char* field, size_t capacity);
template <size_t N>
std::string FieldString(const char (&field)[N]) {
  return FieldString(field, N);
}

// Posts a command body to the relay, logging the URL and the body after
// `tag` (on one line when `oneLine`, as "ulr=... param=..."); on a failed
// transfer writes tag + " Request to send timeout, please check whether the
// network is normal." unless `failureLine` is false. True when an answer
// arrived.
bool PostDeviceCommand(const char* tag, const std::string& body, std::string& answer, bool oneLine = false,
                       bool failureLine = true);

// Where the relay puts its code and message. The relay's own refusals come
// in the service's envelope, so an answer without "error" is read by its
// "code": a refusal is never taken for an empty success.
enum class RelayEnvelope {
  Code,         // "code" and "message"
  ErrorOrCode,  // "error" and "reason", or "code" when "error" is absent or null
};

struct RelayAnswer {
  Json::Value root;
  int code = 0;
  std::string message;
  // "data" of the answer (null when absent).
  const Json::Value& Data() const;
};

// Parses an answer in `envelope`. Not a JSON object: logs
// "<tag> Parse Failed!" (at error level when `parseFailError`) and returns
// false. A code other than 0 is logged at error level with the message; a
// code or message of the wrong JSON type is a parse failure. True when the
// answer is usable, that is when the mapped code is 0.
bool ReadRelayAnswer(const char* parserTag, const std::string& answer, RelayEnvelope envelope, RelayAnswer& out,
                     bool parseFailError = false);

// The answer of the service's own endpoints: "code", "msg" and "data".
struct ServiceAnswer {
  int32_t code = 0;
  std::string message;  // at most 129 bytes
  Json::Value data;
};
// Parses such an answer. Not a JSON object, or a code or message of the
// wrong JSON type: "<tag> Parse Failed!" (or the wrong-type line) at error
// level and false. Otherwise fills `out`, writes a code other than 0 at
// error level with the message unless `logRefusal` is false, and returns
// true; whether the code maps to 0 is the caller's test.
bool ReadServiceAnswer(const char* parserTag, const std::string& answer, ServiceAnswer& out, bool logRefusal = true);
// True for a parsed answer whose code maps to 0.
bool IsUsable(const ServiceAnswer& answer);

// The write-answer check of every write: true when the answer is a JSON
// object whose "code" maps to 0; `name` names the write in the log lines.
bool ParseDeviceSettingResponse(const char* name, const std::string& answer);

// Reads members of an answer's "data" into a record's fields. A member that
// is absent or null gives 0 (an empty text); a member of a JSON type that
// does not fit its field fails the reader, which then logs one error line
// under its tag; reading goes on so the fields already read stay.
class DataReader {
 public:
  DataReader(const char* tag, const Json::Value& data);
  int32_t Int(const Json::Value& value);
  int32_t Int(const char* key) { return Int(Member(key)); }
  uint32_t Unsigned(const char* key);
  // A number, or a decimal text converted (a text that is no number gives 0).
  int32_t NumberOrText(const Json::Value& value);
  double Double(const char* key);
  bool Bool(const Json::Value& value);
  void Text(const Json::Value& value, char* field, size_t capacity);
  void Text(const char* key, char* field, size_t capacity) { Text(Member(key), field, capacity); }
  // A list member: an array, or empty (null) when absent; another type fails.
  const Json::Value& List(const Json::Value& value);
  const Json::Value& Object(const Json::Value& value);
  const Json::Value& Member(const char* key) const;
  const Json::Value& Data() const { return data_; }
  bool Ok() const { return ok_; }
  void Fail(const char* what);

 private:
  const char* tag_;
  const Json::Value& data_;
  bool ok_ = true;
};
