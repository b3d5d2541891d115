// Activity reports and operation logs: the service checks that "data" is a
// JSON array of objects and answers the envelope; what was reported stays
// in the journal for tests to read.
#include "routes/routes.h"
#include "server/json_readers.h"
#include "server/service_codes.h"

namespace cloudsim {

namespace {

bool IsArrayOfObjects(const std::string& text) {
  Json::Value value;
  if (!ParseJson(text, &value) || !value.isArray()) return false;
  for (const Json::Value& item : value) {
    if (!item.isObject()) return false;
  }
  return true;
}

Answer ReportList(const Request& request, RouteContext&) {
  if (!IsArrayOfObjects(request.Value("data"))) {
    return Answer::Envelope(codes::kMissingParameter, "data must be a list of reports", "");
  }
  return Answer::Envelope(0, "ok");
}

Answer OperationLog(const Request& request, RouteContext&) {
  if (request.Find("module") == nullptr || request.Find("operation") == nullptr) {
    return Answer::Envelope(codes::kMissingParameter, "module and operation are required", "");
  }
  return Answer::Envelope(0, "ok");
}

}  // namespace

void AddReportRoutes(Dispatcher& dispatcher) {
  dispatcher.AddRoute(kStandardService, "POST", "/act/log/add", ReportList, TokenRule::Required);
  dispatcher.AddRoute(kMarkingService, "POST", "/dianjian/users/act/add", ReportList, TokenRule::Required);
  dispatcher.AddRoute(kStandardService, "GET", "/common/log/operation/report", OperationLog, TokenRule::Required);
}

}  // namespace cloudsim
