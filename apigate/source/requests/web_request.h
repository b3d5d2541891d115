#pragma once
// The steps every handler of the general request family shares: the URL
// (base address from the domain table, path, keys in the order the request
// needs), the masked log line, the transfer and the reading of the answer.
//
// A handler uses them like this:
//
//   RequestUrl url(kServiceBase, "/user/change_pwd");
//   url.Key("old_pwd", oldDigest).Key("new_pwd", newDigest).Token().Key("platform", "pc").Key("av", 2);
//   std::string answer;
//   if (!SendOrReportFailure(self, SDKMSG_MODIFY_PWD, WebCall::Get("[OnModifyPwdReq]", url.Text()), answer)) return;
//   SdkResult result{};
//   Json::Value root;
//   if (ReadAnswer("[ParseModifyPwdResponse]", answer, result, root)) { ... read root["data"] ... }
//
// `Key` encodes the characters of a value that would end it or start another
// key ('&', '=', '#', '%', '+', '?', blanks, control and non-ASCII bytes),
// so a text from the user stays one value; ordinary values (digits, letters,
// "@", ".", "-", "_") go out byte for byte. `RawKey` is for values the
// client made itself and that must go out unchanged.
//
// The log line masks the values of the credential keys (token, pwd,
// old_pwd, new_pwd, password, password_again, verify, vailno, and the
// domain list's signature "s") in the URL and in a form body, and personal
// data the same way wherever a logged text carries it (mobile, phone, tel,
// email, realname, real_name, nickname, manager_mobile; achMobile, achEmail,
// achRealName of the log lines); the request itself keeps them. The account name stays
// readable.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apigate/sdk_result.h"

class webRunable;

// Service indexes of the domain table.
inline constexpr int kServiceEvent = 1;
inline constexpr int kServiceExamine = 4;
inline constexpr int kServiceMessage = 6;
inline constexpr int kServiceStats = 8;
inline constexpr int kServiceWebsite = 9;
inline constexpr int kServiceAuth = 13;
inline constexpr int kServiceBase = 14;
inline constexpr int kServiceStandard = 16;
inline constexpr int kServiceDiscovery = 17;
inline constexpr int kServiceClientUpdate = 19;

// The mask that replaces a credential or personal value in a log line.
inline constexpr char kCredentialMask[] = "******";

// Encodes a value for a query or a form body (see above).
std::string EncodeFormValue(std::string_view value);

// `text` with the value of every masked key (above) replaced by the mask: in
// key=value pairs, where a key counts at the start of the text or after
// '?', '&' or ';', and in JSON members, string or not.
std::string MaskCredentials(std::string_view text);

class RequestUrl {
 public:
  // Base address of the service from the domain table (empty when the table
  // has none, so the transfer fails), the path, then "?". With
  // `ampersandFirst` the first key too is written with its ampersand
  // ("?&token=...").
  RequestUrl(int serviceIndex, std::string_view path, bool ampersandFirst = false);
  // The same from a base address the caller already has.
  static RequestUrl FromBase(std::string base, std::string_view path, bool ampersandFirst = false);

  RequestUrl& Key(std::string_view key, std::string_view value);
  RequestUrl& Key(std::string_view key, const char* value) { return Key(key, std::string_view(value)); }
  RequestUrl& Key(std::string_view key, int64_t value);
  RequestUrl& Key(std::string_view key, int value) { return Key(key, static_cast<int64_t>(value)); }
  RequestUrl& RawKey(std::string_view key, std::string_view value);
  // "token=" and the manager's login token.
  RequestUrl& Token();
  // The common leading keys: token, "av" with the version, "platform=pc".
  RequestUrl& Standard(int apiVersion);

  const std::string& Text() const { return text_; }

 private:
  RequestUrl(std::string text, bool ampersandFirst);
  void Separator();

  std::string text_;
  bool ampersandNext_;
};

// A form body built key by key, values encoded as in RequestUrl::Key. With
// `ampersandFirst` every key starts with '&' ("&account=...").
class FormBody {
 public:
  explicit FormBody(bool ampersandFirst = false) : ampersandNext_(ampersandFirst) {}
  FormBody& Key(std::string_view key, std::string_view value);
  FormBody& Key(std::string_view key, int64_t value);
  FormBody& RawKey(std::string_view key, std::string_view value);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool ampersandNext_;
};

// The line written when a request could not be sent.
enum class SendFailureLine {
  Timeout,            // tag + "Request to send timeout, please check whether the network is normal."
  TimeoutSpaced,      // the same with a blank after the tag
  TimeoutWithHttpId,  // Timeout + "Http error id=" + the transport result
  SendFailed,         // tag + " request send failed,please check up network"
  None,               // the handler writes its own
};

struct WebCall {
  const char* tag = "";  // the handler's name in square brackets
  std::string url;
  std::string body;  // posted when `post` is set
  bool post = false;
  bool acceptCompressed = false;
  bool logRequest = true;
  // 0: log always; else only when the logged line is shorter.
  size_t logLimit = 0;
  // The URL is logged in decoded form (the sign-up family).
  bool logDecoded = false;
  // Written between the URL and the body in the logged line (" [post]=").
  const char* bodySeparator = "";
  SendFailureLine failureLine = SendFailureLine::Timeout;

  static WebCall Get(const char* tag, std::string url);
  static WebCall Post(const char* tag, std::string url, std::string body);
};

// Logs the masked request line, runs the transfer and, when it fails, writes
// the failure line. Returns the transport result (0: `answer` holds the
// answer body).
int SendRequestResult(const WebCall& call, std::string& answer);
// True when an answer arrived.
inline bool SendRequest(const WebCall& call, std::string& answer) { return SendRequestResult(call, answer) == 0; }

// The result code of a request that got no answer (`transport`, the
// transfer's result): the service's certificate is not trusted, or 1.
int32_t TransportFailureCode(int transport);
// The result of a request that could not be sent: zeroed, with that code.
void MarkTransportFailure(SdkResult& result, int transport = 0);

// Sends the call; when no answer arrived, `result` becomes a transport
// failure (MarkTransportFailure) for the caller to report, and false is
// returned.
bool SendOrMarkFailure(const WebCall& call, std::string& answer, SdkResult& result);
// Sends the call; when no answer arrived, `self` is notified of `resultId`
// with a transport failure carrying `echo` as its extra integer and no
// extra record, and false is returned.
bool SendOrReportFailure(webRunable& self, int resultId, const WebCall& call, std::string& answer, int32_t echo = 0);

// Writes the masked information line tag + text (+ body).
void LogRequestLine(const char* tag, std::string_view text, std::string_view body = {});

// Readers of "data" members. A text field keeps at most capacity - 1 bytes
// and ends in NUL; a value that is neither text nor number leaves it empty.
void CopyJsonText(const Json::Value& value, char* field, size_t capacity);
template <size_t N>
void CopyJsonText(const Json::Value& value, char (&field)[N]) {
  CopyJsonText(value, field, N);
}
// A value read as text: a number gives its decimal text, anything else
// that is no text an empty one.
std::string JsonText(const Json::Value& value);
// A number the service sends as decimal text (also accepted as a JSON
// number): converted as 64 bits, the low 32 bits kept.
int32_t TextNumber(const Json::Value& value);
// A JSON integer, read as unsigned when it is one; anything else gives 0.
uint32_t JsonUnsigned(const Json::Value& value);

// The member `key` of an object; null for anything that is not an object.
const Json::Value& Member(const Json::Value& object, const char* key);
// Element `index` of an array; null for anything that is not an array or
// an index past its end.
const Json::Value& Element(const Json::Value& array, Json::ArrayIndex index);
