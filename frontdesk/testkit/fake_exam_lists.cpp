// The inspection list requests of the fake, recorded with their arguments.
#include <string>

#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

namespace {

std::string FakeExamText(const char* text) { return text ? text : ""; }

}  // namespace

// Flattens the request into one line, with labels marking the text arguments so that an empty one
// stays visible. Type 1, status 2, page 1, size 20, user "7" and times "a" to "b" give "query 1 2
// 1 20 u=7 s= a= st= t= a..b". The unnamed third argument is not logged.
int FakeQzSdk::SendQueryExamData(int queryType, int examStatus, const char*, const char* startTime,
                                 const char* endTime, int page, int pageSize, const char* userId,
                                 const char* storeIds, const char* auditorId, const char* auditStatus,
                                 const char* templateIds) {
  fakehub::RecordCall("HubletQzSdk.SendQueryExamData");
  examListRequests.push_back("query " + std::to_string(queryType) + " " + std::to_string(examStatus) + " " +
                             std::to_string(page) + " " + std::to_string(pageSize) + " u=" + FakeExamText(userId) +
                             " s=" + FakeExamText(storeIds) + " a=" + FakeExamText(auditorId) +
                             " st=" + FakeExamText(auditStatus) + " t=" + FakeExamText(templateIds) + " " +
                             FakeExamText(startTime) + ".." + FakeExamText(endTime));
  return static_cast<int>(fakehub::ScriptedValue("HubletQzSdk.SendQueryExamData"));
}

// Shares examListRequests with SendQueryExamData. The leading "tasks" or "query" tells the two
// apart, and the shared list keeps their order.
int FakeQzSdk::GetExamTaskList(int page, int count, int userId, int exceedStatus) {
  fakehub::RecordCall("HubletQzSdk.GetExamTaskList");
  examListRequests.push_back("tasks " + std::to_string(page) + " " + std::to_string(count) + " " +
                             std::to_string(userId) + " " + std::to_string(exceedStatus));
  return static_cast<int>(fakehub::ScriptedValue("HubletQzSdk.GetExamTaskList"));
}

int FakeQzSdk::GetExamRecords(std::vector<SdkStoreExamInfo>* out, int queryType) {
  fakehub::RecordCall("HubletQzSdk.GetExamRecords");
  auto found = examRecords.find(queryType);
  // An empty stored list counts as no answer, just like an unknown query type: 0 is returned and
  // out is left as it was.
  if (!out || found == examRecords.end() || found->second.empty()) return 0;
  *out = found->second;
  return 1;
}
