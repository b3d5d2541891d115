/*
 * Keeps the arguments of exam create, audit and delete requests, and answers each with the result
 * fakehub::Result gives for its name.
 */
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

int FakeQzSdk::CreateStoreExam(const SdkStoreExamInfo* exam, const SdkStoreExamDetail* detail,
                               ExamTemplateInfo examTemplate) {
  const int result = fakehub::Result<int>("HubletQzSdk.CreateStoreExam");
  // Both are copied by value, so a null in either leaves no entry.
  if (exam && detail) sentChecks.push_back(SentCheck{*exam, *detail, examTemplate});
  return result;
}

int FakeQzSdk::AduitStoreExam(int examId, int status) {
  audits.emplace_back(examId, status);
  return fakehub::Result<int>("HubletQzSdk.AduitStoreExam");
}

bool FakeQzSdk::DeleteStoreExams(int id) {
  deletedExams.push_back(id);
  return fakehub::Result<bool>("HubletQzSdk.DeleteStoreExams");
}
