// What every GB28181 request shares: the service's base address from the
// settings, the leading keys, the envelope of its answers and the
// keep-alive address of a media server.
#include <cstdio>
#include <cstring>

#include "core/main_manager.h"
#include "core/result_codes.h"
#include "core/service_settings.h"
#include "core/text_helpers.h"
#include "requests/answer_reader.h"
#include "requests/gb28181/gb28181_commands.h"
#include "vexor/base/text.h"

namespace gb28181req {

// Builds, sends and reads the parts that GB28181 requests have in common. An address starts in
// ServiceUrl, gains the request's own keys and is wrapped by Get or Post; an answer goes through
// ReadGbAnswer, and ReadStreamAddress builds on that to fetch a stream address with its keep-alive
// address. CloseVideo walks the whole path by itself and returns nothing. No state is kept here:
// the settings are loaded at each ServiceUrl call and the user id is taken from the manager at
// each use.
RequestUrl ServiceUrl(std::string_view path) {
  RequestUrl url = RequestUrl::FromBase(LoadServiceSettings().gb28181BaseUrl, path);
  url.Token().RawKey("platform", "pc");
  return url;
}

WebCall Get(const char* tag, const std::string& url) {
  WebCall call = WebCall::Get(tag, url);
  call.failureLine = SendFailureLine::TimeoutSpaced;
  return call;
}

WebCall Post(const char* tag, const std::string& url, const std::string& body) {
  WebCall call = WebCall::Post(tag, url, body);
  call.failureLine = SendFailureLine::TimeoutSpaced;
  return call;
}

int32_t ClientId() {
  CMainManager* manager = CMainManager::GetInstance();
  return manager != nullptr ? manager->GetUserId() : 0;
}

// The serial sits in a fixed-size field, so its width goes along. An empty serial leaves the key
// out altogether.
void AddSerial(RequestUrl& url, const char* field, size_t width) {
  const std::string serial = FieldText(field, width);
  if (!serial.empty()) url.Key("sn", serial);
}

GbAnswer ReadGbAnswer(const char* parserTag, const std::string& answer, Json::Value& root, char* message,
                      size_t messageSize) {
  AnswerRules rules;
  rules.line = ServiceErrorLine::Comma;
  SdkResult result{};
  const AnswerEnvelope envelope = ReadEnvelope(rules, parserTag, answer, &result, root);
  GbAnswer read;
  read.parsed = envelope.parsed;
  read.serviceCode = envelope.serviceCode;
  // The service code counts only in an answer that could be parsed, so an unparsable one gets a
  // code of its own.
  read.mappedCode = envelope.parsed ? ServerCodeToSdkCode(envelope.serviceCode) : kSdkCodeUnparsableAnswer;
  if (message != nullptr && messageSize > 0) vexbase::CopyToField(result.achReserved, message, messageSize);
  return read;
}

namespace {

// A host name or address that stays one host in "http://<host>:<port>/":
// letters, digits, '.', '-' and the brackets and colons of an IPv6 address.
bool GbPlainHost(const std::string& host) {
  // 253 characters is the longest a DNS name can be in text form.
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '-' || c == ':' || c == '[' || c == ']';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

bool KeepAliveAddress(const Json::Value& data, char* out, size_t size) {
  const Json::Value& ip = Member(data, "http_ip");
  const std::string host = ip.isString() ? ip.asString() : std::string();
  const int32_t port = TextNumber(Member(data, "http_port"));
  // Both parts are checked before `out` is touched, so on false the buffer keeps what it held.
  if (!GbPlainHost(host) || port <= 0 || port > 65535) return false;
  const Json::Value& did = Member(data, "did");
  // Every byte of the id but letters, digits and "-_.~" is encoded, so the
  // address keeps the one path and query the client wrote.
  const std::string device = UrlEncode(did.isString() ? did.asString() : std::string());
  std::memset(out, 0, size);
  // Host "media1", port 8080 and id "a/b" give "media1:8080/media_keep_alive?sn=a%2Fb". The scheme
  // is left off, and OnCloseHeartReq adds it and appends further keys with '&'.
  std::snprintf(out, size, "%s:%d/media_keep_alive?sn=%s", host.c_str(), port, device.c_str());
  return true;
}

int ReadStreamAddress(const char* parserTag, const std::string& answer, char* url, size_t urlSize, char* keepAlive,
                      size_t keepAliveSize) {
  Json::Value root;
  const GbAnswer read = ReadGbAnswer(parserTag, answer, root);
  if (!read.parsed) return kSdkCodeUnparsableAnswer;
  if (read.serviceCode != 0) return read.serviceCode;
  const Json::Value& data = Member(root, "data");
  CopyJsonText(Member(data, "url"), url, urlSize);
  if (url[0] == '\0') return kSdkCodeUnknownServiceCode;
  // The stream address stays in `url` even when the keep-alive part fails, so callers must go by
  // the code and not by the buffer.
  return KeepAliveAddress(data, keepAlive, keepAliveSize) ? 0 : kSdkCodeUnknownServiceCode;
}

void CloseVideo(const GB28181Session& session) {
  static constexpr char kTag[] = "[OnCloseVideoReq]";
  RequestUrl url = ServiceUrl("/gb28181/device/close_video");
  // 1 is live, 2 playback, 3 download. A session with tStart 1 and nRate 1, for instance, gives 3.
  const int live = session.tStart == 0 ? 1 : (session.nRate <= 0 ? 2 : 3);
  url.Key("live", live);
  AddSerial(url, session.achSn, sizeof(session.achSn));
  url.Key("channel_id", session.dwChannelId).Key("client_id", ClientId());
  std::string answer;
  if (!SendRequest(Get(kTag, url.Text()), answer)) return;
  Json::Value root;
  // The outcome is dropped, so a failed close does not keep a caller from opening its next stream.
  ReadGbAnswer("[ParseCloseVideoResponse]", answer, root);
}

}  // namespace gb28181req
