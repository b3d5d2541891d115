/*
 * Sends the host's activity reports to the service as JSON text in a form body, and operation
 * records as a plain query. Queued reports are taken from the main manager, written into one array
 * and posted; when the transfer fails they go back ahead of newer ones. The start time of a login
 * report is remembered for the whole process and added to later reports of other operations, so
 * the order of reports in a batch matters. Answers are at most logged, and nothing is passed back
 * to the host.
 */
#include "requests/reports/webinterface_reports.h"

#include <json/json.h>

#include <cstring>
#include <ctime>
#include <mutex>

#include "apigate/result_ids.h"
#include "core/main_manager.h"
#include "core/param_block.h"
#include "core/web_log.h"
#include "requests/answer_reader.h"
#include "requests/web_request.h"
#include "requests/webinterface_store_steps.h"
#include "vexor/base/debug_output.h"

namespace {

constexpr size_t kLogLineLimit = 1000;
// Indexed by nOperation - 1, so the order is fixed: 1 is "login", 2 is "view" and 6 is
// "record_video".
constexpr const char* kOperationNames[] = {"login", "view", "download", "screenshot", "view_record", "record_video"};
constexpr int kLoginOperation = 1;

std::mutex& LoginTimeLock() {
  static std::mutex lock;
  return lock;
}
// Shared by all threads that build reports; hold LoginTimeLock for as long as the returned
// reference is in use.
std::string& RememberedLoginTime() {
  static std::string text;
  return text;
}

// The host's address text as one JSON string that also stays one value of
// the form body.
std::string MacValue(const char* field, size_t capacity) {
  // The field may fill its whole capacity without a terminator, so the length is bounded here.
  const std::string mac(field, strnlen(field, capacity));
  Json::StreamWriterBuilder writer;
  writer["emitUTF8"] = true;
  // The order matters: JSON quoting first, form encoding second. An "&" in the text would
  // otherwise end the data value of the body early.
  return EncodeFormValue(Json::writeString(writer, Json::Value(mac)));
}

// Collects members of one JSON object in call order. Number("flow", 5) followed by
// Text("operation", "view") gives {"flow":5,"operation":"view"}.
class ObjectText {
 public:
  // The value is inserted as it stands and must already be valid JSON, such as a number or a
  // quoted text.
  void Member(const char* key, const std::string& value) {
    if (!text_.empty()) text_ += ',';
    text_ += '"';
    text_ += key;
    text_ += "\":";
    text_ += value;
  }
  void Number(const char* key, int64_t value) { Member(key, std::to_string(value)); }
  // Adds quotes but escapes nothing, so it suits the fixed names and formatted times used here;
  // free text has to go through MacValue or similar.
  void Text(const char* key, const std::string& value) { Member(key, "\"" + value + "\""); }
  std::string Object() const { return "{" + text_ + "}"; }

 private:
  std::string text_;
};

// Zero and empty fields are left out, except is_finished, which is always sent as 0 or 1. An
// operation outside 1 to 6 sends no name and no download times, but still counts as not being a
// login.
std::string ReportObject(const SdkActReportItem& report) {
  ObjectText object;
  const bool isLogin = report.nOperation == kLoginOperation;
  const bool hasOperation = report.nOperation >= 1 && report.nOperation <= 6;
  const bool isTransfer = report.nOperation >= 2 && report.nOperation <= 6;
  if (report.achMac[0] != '\0') object.Member("mac", MacValue(report.achMac, sizeof(report.achMac)));
  object.Number("is_finished", report.bFinished != 0 ? 1 : 0);
  if (hasOperation) object.Text("operation", kOperationNames[report.nOperation - 1]);
  if (report.nDeviceAutoId != 0) object.Number("device_auto_id", report.nDeviceAutoId);
  if (report.nChannelId != 0) object.Number("channel_id", report.nChannelId);
  if (report.nStartTime != 0) {
    const std::string start = ReportTimeText(report.nStartTime);
    object.Text("start_time", start);
    if (isLogin) {
      std::lock_guard<std::mutex> lock(LoginTimeLock());
      // Remembered while the body is being built, before the transfer, so a view report later in
      // the same batch already carries this login's time.
      RememberedLoginTime() = start;
    }
  }
  if (report.nEndTime != 0) object.Text("end_time", ReportTimeText(report.nEndTime));
  if (isTransfer && report.nDownloadStartTime != 0) {
    object.Text("download_start_time", ReportTimeText(report.nDownloadStartTime));
  }
  if (isTransfer && report.nDownloadEndTime != 0) {
    object.Text("download_end_time", ReportTimeText(report.nDownloadEndTime));
  }
  if (report.nFlow != 0) object.Number("flow", report.nFlow);
  if (report.nFunction != 0) object.Number("function", report.nFunction);
  // A login report has its own start time and gets no login_time; other reports get one once a
  // login with a non-zero start time has been seen.
  if (!isLogin) {
    std::lock_guard<std::mutex> lock(LoginTimeLock());
    if (!RememberedLoginTime().empty()) object.Text("login_time", RememberedLoginTime());
  }
  return object.Object();
}

std::string ReportMessageText(const Json::Value& root) {
  char message[130] = {};
  CopyJsonText(Member(root, "msg"), message);
  return message;
}

// Logs the request (when the line is short enough) and posts it; no
// outcome of a report reaches the host.
bool PostReport(const char* tag, const std::string& url, const std::string& body, std::string& answer) {
  WebCall call = WebCall::Post(tag, url, body);
  call.logLimit = kLogLineLimit;
  // The line holds the full URL and body, so it is masked before it goes out.
  vexbase::OutputDebugText(MaskCredentials(std::string(tag) + url + " [post]" + body));
  return SendRequest(call, answer);
}

// Reports that could not be sent go back before any queued since.
void KeepForNextAttempt(std::vector<SdkActReportItem> reports) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return;
  std::vector<SdkActReportItem> newer;
  // Reports queued during the failed transfer are fetched so that they can be put behind the older
  // ones; appending the failed ones directly would reverse the order.
  manager->TakeActReports(&newer);
  reports.insert(reports.end(), newer.begin(), newer.end());
  if (reports.size() > kMaxKeptActReports) {
    // Over the limit the oldest go first: two reports too many remove the first two entries.
    reports.erase(reports.begin(), reports.end() - static_cast<std::ptrdiff_t>(kMaxKeptActReports));
  }
  manager->AppendActReports(reports);
}

}  // namespace

std::string ReportTimeText(int32_t seconds) {
  // Going through uint32_t reads the value as unsigned, so times past January 2038 work: -1
  // becomes 4294967295, a moment in 2106, not one in 1969. The text is in the machine's local time
  // zone.
  const time_t value = static_cast<time_t>(static_cast<uint32_t>(seconds));
  std::tm local{};
  localtime_r(&value, &local);
  char text[64];
  std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Two reports give data=[{...},{...}] and an empty list gives data=[]. Building the body also
// updates the remembered login time.
std::string BuildReportActBody(const std::vector<SdkActReportItem>& reports) {
  std::string body = "data=[";
  for (size_t i = 0; i < reports.size(); ++i) {
    if (i > 0) body += ',';
    body += ReportObject(reports[i]);
  }
  return body + "]";
}

// The operation is "view" whatever nOperation says, and neither the ids nor the login time are
// sent.
std::string BuildReportActQuellinBody(const SdkActReportItem& report) {
  ObjectText object;
  object.Text("operation", "view");
  object.Number("is_finished", report.bFinished != 0 ? 1 : 0);
  if (report.nStartTime != 0) object.Text("start_time", ReportTimeText(report.nStartTime));
  if (report.nEndTime != 0) object.Text("end_time", ReportTimeText(report.nEndTime));
  return "data=[" + object.Object() + "]";
}

// A failed transfer keeps the reports for the next attempt, so a network
// outage loses none of them.
void OnReportAct(CWebInterface&, void*, void*) {
  CMainManager* manager = CMainManager::GetInstance();
  if (manager == nullptr) return;
  std::vector<SdkActReportItem> reports;
  manager->TakeActReports(&reports);
  RequestUrl url(kServiceStandard, "/act/log/add");
  url.Standard(2);
  std::string answer;
  if (!PostReport("[OnReportAct]", url.Text(), BuildReportActBody(reports), answer)) {
    // The body was built from a const reference, so the reports are still complete here and can be
    // moved away.
    KeepForNextAttempt(std::move(reports));
    return;
  }
  Json::Value root;
  // From here on the transfer has succeeded: an unreadable answer or a non-zero code is logged,
  // but the reports are not queued again.
  if (!ParseJsonObject(answer, root)) {
    WEB_LOG_ERROR("[ParseReportActResponse] Parse Failed!");
    return;
  }
  WEB_LOG_INFO("[ParseReportActResponse] achReserved=%s &nCode=%d", ReportMessageText(root).c_str(),
               TextNumber(Member(root, "code")));
}

void OnReportAct_Quellin(CWebInterface&, void* param1, void*) {
  // The block's size is checked before the copy, which reads a whole SdkActReportItem; a missing
  // or short block ends the call without a request.
  if (param1 == nullptr || ParamBlockSize(param1) < sizeof(SdkActReportItem)) return;
  SdkActReportItem report{};
  std::memcpy(&report, param1, sizeof(report));
  RequestUrl url(kServiceMarking, "/dianjian/users/act/add");
  url.Standard(1);
  std::string answer;
  // Unlike OnReportAct, a failed transfer drops this report, as it never came from the manager's
  // queue.
  if (!PostReport("[OnReportAct_Quellin]", url.Text(), BuildReportActQuellinBody(report), answer)) return;
  Json::Value root;
  if (!ParseJsonObject(answer, root)) {
    WEB_LOG_ERROR("[ParseReportAct_Quellin_Response] Parse Failed!");
    return;
  }
  WEB_LOG_INFO("[ParseReportAct_Quellin_Response] achReserved=%s", ReportMessageText(root).c_str());
}

// The answer is not read and nothing is reported.
void OnReportLogOperation(CWebInterface&, void* param1, void* param2) {
  RequestUrl url(kServiceStandard, "/common/log/operation/report");
  url.Standard(1).Key("module", storesteps::BlockInt(param1)).Key("operation", storesteps::BlockInt(param2));
  WebCall call = WebCall::Get("[OnReportLogOperation]", url.Text());
  call.logRequest = false;
  call.failureLine = SendFailureLine::TimeoutSpaced;
  std::string answer;
  // The return value is ignored as well, so a failed transfer is not tried again here.
  SendRequest(call, answer);
}
