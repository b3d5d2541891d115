/*
 * Builds, logs and sends the handlers' web requests and reads values out of the JSON answers.
 * RequestUrl and FormBody collect the keys, a WebCall holds the finished request, and
 * SendRequestResult logs it masked, sends it and returns the transport code, where 0 is success.
 * SendOrMarkFailure and SendOrReportFailure build on that and turn a failed transport into an
 * SdkResult. The JSON readers at the end answer an absent or mistyped member with an empty text, 0
 * or a null value, so parsers can chain them without checking first.
 */
#include "requests/web_request.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/main_manager.h"
#include "core/text_helpers.h"
#include "core/web_log.h"
#include "core/web_runable.h"
#include "requests/web_interface.h"
#include "transport/http_transport.h"
#include "vexor/base/text.h"

namespace {

// Keys whose values never reach a log line: the credentials, the domain
// list's signature ("s"), and the personal data of answers and forms
// (mobile numbers, e-mail addresses, real names) under the names the
// service and the log lines give them. The account name stays readable.
constexpr std::array<std::string_view, 20> kMaskedKeys = {
    "token", "pwd", "old_pwd", "new_pwd", "password", "password_again", "verify", "vailno", "s",
    "mobile", "phone", "tel", "email", "realname", "real_name", "nickname", "achMobile", "achEmail", "achRealName",
    "manager_mobile"};

// Names must match whole and in the same case, so each spelling in use needs its own entry in the
// list, and the array size must grow with it.
bool IsMaskedKey(std::string_view key) {
  for (std::string_view masked : kMaskedKeys) {
    if (key == masked) return true;
  }
  return false;
}

bool KeepsByte(unsigned char byte) {
  // Dropping byte 0 here matters, because strchr below would find it as the terminator of its own
  // list.
  if (byte <= 0x20 || byte >= 0x7f) return false;
  return std::strchr("&=#%+?", byte) == nullptr;
}

// Keeps a listed name from matching inside a longer one: the "token" in "mytoken=1" follows a
// letter and starts no key.
bool StartsKey(std::string_view text, size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return before == '?' || before == '&' || before == ';';
}

// key=value pairs: the value runs to the next '&' or the end.
std::string MaskPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    if (StartsKey(text, at)) {
      const size_t equals = text.find('=', at);
      const size_t nextPair = text.find_first_of("&?;", at);
      // The '=' has to come before the next separator, or it belongs to a later pair: in
      // "a&token=1" the key "a" has no value.
      if (equals != std::string_view::npos && (nextPair == std::string_view::npos || equals < nextPair) &&
          IsMaskedKey(text.substr(at, equals - at))) {
        out.append(text.substr(at, equals + 1 - at));
        out.append(kCredentialMask);
        // Only '&' ends a value, so "token=ab;c&av=1" loses all of "ab;c". The '&' itself is
        // copied on the next pass.
        const size_t end = text.find('&', equals + 1);
        at = end == std::string_view::npos ? text.size() : end;
        continue;
      }
    }
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

// The end of the JSON value that starts at `at`: past the closing quote's
// text for a string (the quotes stay), else at the next ',', '}' or ']'.
size_t JsonValueEnd(const std::string& text, size_t at, size_t* valueStart) {
  if (at < text.size() && text[at] == '"') {
    *valueStart = at + 1;
    // A backslash skips the character after it, so an escaped quote does not end the value. That
    // step can pass the end of a cut-off text, hence the min.
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    return std::min(end, text.size());
  }
  *valueStart = at;
  const size_t end = text.find_first_of(",}]", at);
  return end == std::string::npos ? text.size() : end;
}

// "key":value members of a JSON text, string or not ("mobile":13800000001).
std::string MaskJsonMembers(std::string text) {
  for (std::string_view key : kMaskedKeys) {
    const std::string pattern = "\"" + std::string(key) + "\":";
    size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
      size_t value = at + pattern.size();
      while (value < text.size() && text[value] == ' ') ++value;
      // An object or array is not replaced as a whole; the search goes on inside it and still
      // finds listed members there.
      if (value < text.size() && (text[value] == '{' || text[value] == '[')) {
        at = value;
        continue;
      }
      size_t valueStart = value;
      const size_t valueEnd = JsonValueEnd(text, value, &valueStart);
      text.replace(valueStart, valueEnd - valueStart, kCredentialMask);
      // Resumes behind the mask, whose length may differ from that of the value it replaced.
      at = valueStart + std::strlen(kCredentialMask);
    }
  }
  return text;
}

std::string Decimal(int64_t value) { return std::to_string(value); }

void WriteFailureLine(const WebCall& call, int transport) {
  static constexpr char kTimeout[] = "Request to send timeout, please check whether the network is normal.";
  switch (call.failureLine) {
    case SendFailureLine::Timeout:
      WEB_LOG_ERROR("%s%s", call.tag, kTimeout);
      break;
    case SendFailureLine::TimeoutSpaced:
      WEB_LOG_ERROR("%s %s", call.tag, kTimeout);
      break;
    case SendFailureLine::TimeoutWithHttpId:
      WEB_LOG_ERROR("%s%sHttp error id=%d", call.tag, kTimeout, transport);
      break;
    case SendFailureLine::SendFailed:
      WEB_LOG_ERROR("%s request send failed,please check up network", call.tag);
      break;
    case SendFailureLine::None:
      break;
  }
}

// The scheme, host and port of a request's address: what names the service
// in a log line without the path and query, which may carry a token.
std::string ServiceAddressOf(const std::string& url) {
  const size_t host = url.find("://");
  // Starts behind "://" so that its slashes do not end the address. Without a path, npos makes
  // substr return the whole text.
  const size_t path = url.find_first_of("/?#", host == std::string::npos ? 0 : host + 3);
  return url.substr(0, path);
}

}  // namespace

// Works byte by byte: a space becomes "%20", and "a&b" becomes "a%26b". Encoding twice changes the
// value, as '%' is itself encoded.
std::string EncodeFormValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeepsByte(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    }
  }
  return out;
}

std::string MaskCredentials(std::string_view text) { return MaskJsonMembers(MaskPairs(text)); }

RequestUrl::RequestUrl(std::string text, bool ampersandFirst) : text_(std::move(text)), ampersandNext_(ampersandFirst) {}

RequestUrl::RequestUrl(int serviceIndex, std::string_view path, bool ampersandFirst) : ampersandNext_(ampersandFirst) {
  CMainManager* manager = CMainManager::GetInstance();
  // Without a manager the address has no domain and starts with the path.
  if (manager != nullptr) text_ = manager->GetDomain(serviceIndex);
  text_.append(path);
  text_.push_back('?');
}

RequestUrl RequestUrl::FromBase(std::string base, std::string_view path, bool ampersandFirst) {
  base.append(path);
  base.push_back('?');
  return RequestUrl(std::move(base), ampersandFirst);
}

// The first key gets no '&' unless the constructor was told that one is needed; each later key
// does.
void RequestUrl::Separator() {
  if (ampersandNext_) text_.push_back('&');
  ampersandNext_ = true;
}

RequestUrl& RequestUrl::Key(std::string_view key, std::string_view value) {
  return RawKey(key, EncodeFormValue(value));
}

RequestUrl& RequestUrl::Key(std::string_view key, int64_t value) { return RawKey(key, Decimal(value)); }

// Writes the value as it stands, so the caller must pass text that needs no encoding or already
// has it.
RequestUrl& RequestUrl::RawKey(std::string_view key, std::string_view value) {
  Separator();
  text_.append(key);
  text_.push_back('=');
  text_.append(value);
  return *this;
}

RequestUrl& RequestUrl::Token() {
  CMainManager* manager = CMainManager::GetInstance();
  // The key is written even without a manager, then with an empty value.
  return Key("token", manager != nullptr ? manager->GetToken() : std::string());
}

RequestUrl& RequestUrl::Standard(int apiVersion) { return Token().Key("av", apiVersion).RawKey("platform", "pc"); }

FormBody& FormBody::Key(std::string_view key, std::string_view value) { return RawKey(key, EncodeFormValue(value)); }

FormBody& FormBody::Key(std::string_view key, int64_t value) { return RawKey(key, Decimal(value)); }

FormBody& FormBody::RawKey(std::string_view key, std::string_view value) {
  if (ampersandNext_) text_.push_back('&');
  ampersandNext_ = true;
  text_.append(key);
  text_.push_back('=');
  text_.append(value);
  return *this;
}

// Stores the tag as a pointer, so its text must outlive the call; handlers pass static arrays.
WebCall WebCall::Get(const char* tag, std::string url) {
  WebCall call;
  call.tag = tag;
  call.url = std::move(url);
  return call;
}

WebCall WebCall::Post(const char* tag, std::string url, std::string body) {
  WebCall call = Get(tag, std::move(url));
  call.body = std::move(body);
  call.post = true;
  return call;
}

void LogRequestLine(const char* tag, std::string_view text, std::string_view body) {
  std::string line = MaskCredentials(text);
  if (!body.empty()) line += MaskCredentials(body);
  WEB_LOG_INFO("%s%s", tag, line.c_str());
}

int SendRequestResult(const WebCall& call, std::string& answer) {
  // Removes the text of an earlier request from a reused string.
  answer.clear();
  if (call.logRequest) {
    std::string line = MaskCredentials(call.url);
    // Masking comes first: decoding "token=a%26b" early would create a real '&' and leave "b"
    // readable.
    if (call.logDecoded) line = UrlDecode(line);
    if (call.post) line.append(call.bodySeparator).append(MaskCredentials(call.body));
    // A line that is too long is left out, not shortened; 0 means no limit.
    if (call.logLimit == 0 || std::strlen(call.tag) + line.size() < call.logLimit) {
      WEB_LOG_INFO("%s%s", call.tag, line.c_str());
    }
  }
  const int transport = call.post ? HttpPost(call.url, call.body, answer, call.acceptCompressed)
                                  : HttpGet(call.url, answer, call.acceptCompressed);
  if (transport != 0) WriteFailureLine(call, transport);
  if (IsUntrustedPeer(transport)) {
    WEB_LOG_ERROR("%s the certificate of the service at %s is not trusted", call.tag, ServiceAddressOf(call.url).c_str());
  }
  return transport;
}

int32_t TransportFailureCode(int transport) {
  return IsUntrustedPeer(transport) ? kSdkCodeUntrustedService : kSdkCodeTransportFailed;
}

void MarkTransportFailure(SdkResult& result, int transport) {
  // Clears every field, so values such as nExtra must be set after this.
  std::memset(&result, 0, sizeof(result));
  result.nCode = TransportFailureCode(transport);
}

bool SendOrMarkFailure(const WebCall& call, std::string& answer, SdkResult& result) {
  const int transport = SendRequestResult(call, answer);
  if (transport == 0) return true;
  MarkTransportFailure(result, transport);
  return false;
}

// On false the failure notice has already gone out and the caller should just return; on true
// nothing was sent and the result is still the caller's to report.
bool SendOrReportFailure(webRunable& self, int resultId, const WebCall& call, std::string& answer, int32_t echo) {
  SdkResult result{};
  if (SendOrMarkFailure(call, answer, result)) return true;
  result.nExtra = echo;
  self.Notify(resultId, &result, nullptr, sizeof(result), 0);
  return false;
}

void CopyJsonText(const Json::Value& value, char* field, size_t capacity) {
  if (capacity == 0) return;
  // Zeroes the whole field, so an absent value gives an empty text and no old bytes remain.
  std::memset(field, 0, capacity);
  if (value.isString()) {
    vexbase::CopyToField(value.asString(), field, capacity);
  } else if (value.isNumeric() || value.isBool()) {
    vexbase::CopyToField(value.asString(), field, capacity);
  }
}

std::string JsonText(const Json::Value& value) {
  if (value.isString()) return value.asString();
  // Whole numbers go first so that 5.0 reads "5", not "5.0". Unlike in CopyJsonText, a bool gives
  // an empty text.
  if (value.isInt64()) return std::to_string(value.asInt64());
  if (value.isUInt64()) return std::to_string(value.asUInt64());
  if (value.isNumeric()) return value.asString();
  return std::string();
}

int32_t TextNumber(const Json::Value& value) {
  if (!value.isString() && !value.isNumeric()) return 0;
  // Keeps the low 32 bits, so "4294967295" becomes -1 and converts back to the same unsigned
  // number.
  return static_cast<int32_t>(static_cast<uint32_t>(CWebInterface::JsonToInt64(value)));
}

uint32_t JsonUnsigned(const Json::Value& value) {
  if (value.isUInt()) return value.asUInt();
  // A negative number wraps, -1 to 4294967295; texts and numbers beyond 32 bits give 0.
  if (value.isInt()) return static_cast<uint32_t>(value.asInt());
  return 0;
}

// The result refers into object or to a shared null, so do not pass a temporary and keep the
// reference.
const Json::Value& Member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return Json::Value::nullSingleton();
  const Json::Value* found = object.find(key, key + std::strlen(key));
  return found != nullptr ? *found : Json::Value::nullSingleton();
}

const Json::Value& Element(const Json::Value& array, Json::ArrayIndex index) {
  // The type check comes first, since size() also counts the members of an object.
  if (!array.isArray() || index >= array.size()) return Json::Value::nullSingleton();
  return array[index];
}
