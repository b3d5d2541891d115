// The small value types of the public interface.
#include "cloudsim/simulator.h"

#include <strings.h>

#include "server/json_util.h"

namespace cloudsim {
namespace {

// Scans in stored order, so the first of several pairs with the same name wins. The pointer leads
// into the caller's own pairs and holds only while they stay unchanged. Null means absent, which
// differs from a pair with an empty value.
const std::string* FindIn(const Pairs& pairs, std::string_view key) {
  for (const auto& [name, value] : pairs) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace

// The query goes first: a name in both places gives the query's value, even when that value is
// empty.
const std::string* Request::Find(std::string_view key) const {
  if (const std::string* value = FindIn(query, key)) return value;
  return FindIn(form, key);
}

// An absent parameter and an empty one both read as an empty string; call Find to tell them apart.
std::string Request::Value(std::string_view key) const {
  const std::string* value = Find(key);
  return value ? *value : std::string{};
}

std::string Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The sizes must match first, because strncasecmp compares only name.size() characters:
    // without this, asking for "Host" would also match "Host-Id".
    if (key.size() == name.size() &&
        strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return {};
}

Answer Answer::Envelope(int code, std::string_view msg, std::string_view dataJson) {
  // Built as text so "data" keeps the exact text a route or a test gives.
  Answer answer;
  // The message goes through the JSON writer so that quotes in it are escaped, while dataJson must
  // already be valid JSON. Code 0, "ok" and [1] give {"code":0,"msg":"ok","data":[1]}.
  answer.body = "{\"code\":" + std::to_string(code) + ",\"msg\":" + CompactJson(Json::Value(std::string(msg)));
  // Empty text leaves the member out altogether instead of writing null.
  if (!dataJson.empty()) {
    answer.body += ",\"data\":";
    answer.body += dataJson;
  }
  answer.body += "}";
  return answer;
}

Answer Answer::Text(int status, std::string body, std::string contentType) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.contentType = std::move(contentType);
  return answer;
}

Fault Fault::Delay(uint32_t ms) {
  Fault fault;
  fault.kind = Kind::Delay;
  fault.delayMs = ms;
  return fault;
}

// This kind needs no further field: Simulator::InjectFault hands it to the listener, so it hits
// the whole service and not one route.
Fault Fault::Refuse() {
  Fault fault;
  fault.kind = Kind::Refuse;
  return fault;
}

Fault Fault::Close(size_t bytesBeforeClose) {
  Fault fault;
  fault.kind = Kind::Close;
  fault.bytesBeforeClose = bytesBeforeClose;
  return fault;
}

Fault Fault::Html404() {
  Fault fault;
  fault.kind = Kind::Html404;
  return fault;
}

Fault Fault::NonJson() {
  Fault fault;
  fault.kind = Kind::NonJson;
  return fault;
}

Fault Fault::ServiceCode(int code, std::string message, std::string dataJson) {
  Fault fault;
  fault.kind = Kind::ServiceCode;
  fault.serviceCode = code;
  fault.message = std::move(message);
  fault.dataJson = std::move(dataJson);
  return fault;
}

Fault Fault::WrongJsonType(std::string jsonPath) {
  Fault fault;
  fault.kind = Kind::WrongJsonType;
  fault.jsonPath = std::move(jsonPath);
  return fault;
}

Fault Fault::Gzip() {
  Fault fault;
  fault.kind = Kind::Gzip;
  return fault;
}

Fault Fault::Redirect(std::string location, int status) {
  Fault fault;
  fault.kind = Kind::Redirect;
  fault.location = std::move(location);
  fault.redirectStatus = status;
  return fault;
}

}  // namespace cloudsim
