/*
 * Provides the steps a licence-plate handler strings together: build the call, read the envelope,
 * take "data" from the parsed root, notify. The array helpers expect an envelope already read with
 * code 0, since they overwrite the result's code with 3. The pointer they return may point into
 * `root`, which must therefore outlive it.
 */
#include "requests/car_license/car_license_steps.h"

#include "requests/answer_reader.h"

WebCall CheliuGet(const char* tag, const RequestUrl& url, bool logRequest) {
  WebCall call = WebCall::Get(tag, url.Text());
  call.logRequest = logRequest;
  return call;
}

WebCall CheliuPost(const char* tag, const RequestUrl& url, std::string body) {
  WebCall call = WebCall::Post(tag, url.Text(), std::move(body));
  call.logLimit = kCheliuLogLimit;
  return call;
}

bool ReadCheliuAnswer(const char* parserTag, const std::string& answer, SdkResult& result, Json::Value& root) {
  return ReadAnswer(parserTag, answer, result, root, ServiceErrorLine::Comma);
}

const Json::Value* CheliuDataArray(const Json::Value& root, SdkResult& result) {
  const Json::Value& data = Member(root, "data");
  if (data.isArray()) return &data;
  result.nCode = 3;
  return nullptr;
}

const Json::Value* CheliuListOrEmpty(const Json::Value& root, SdkResult& result) {
  // Static, because its address is returned and must stay valid after the call.
  static const Json::Value kEmpty(Json::arrayValue);
  const Json::Value& data = Member(root, "data");
  if (data.isNull()) return &kEmpty;
  return CheliuDataArray(root, result);
}

void NotifyCheliu(CCarLicenseInterface& self, int msgId, SdkResult& result, void* extra, int extraSize) {
  self.Notify(msgId, &result, extra, sizeof(result), extraSize);
}
