/*
 * Answers inspection template lookups from maps that a test fills beforehand. Headers are keyed by
 * task id, while group and item records are keyed by template id, so a caller goes from task to
 * header to the template's records. An unknown template empties the caller's list.
 */
#include "testkit/fake_calls.h"
#include "testkit/fake_hublet.h"

bool FakeQzSdk::GetExamTemplate(int taskId, ExamTemplateInfo* out) {
  fakehub::RecordCall("HubletQzSdk.GetExamTemplate");
  const auto found = taskTemplates.find(taskId);
  if (found == taskTemplates.end()) return false;
  if (out) *out = found->second;
  return true;
}

void FakeQzSdk::GetExamTemplateItems(int templateId, std::vector<SdkExamItem>* out) {
  fakehub::RecordCall("HubletQzSdk.GetExamTemplateItems");
  if (!out) return;
  const auto found = templateGroupRecords.find(templateId);
  *out = found == templateGroupRecords.end() ? std::vector<SdkExamItem>{} : found->second;
}

void FakeQzSdk::GetExamTemplateItems2(int templateId, std::vector<SdkExamItem>* out) {
  fakehub::RecordCall("HubletQzSdk.GetExamTemplateItems2");
  if (!out) return;
  const auto found = templateItemRecords.find(templateId);
  *out = found == templateItemRecords.end() ? std::vector<SdkExamItem>{} : found->second;
}

int FakeQzSdk::GetExamTemplateType(int taskId) {
  const auto found = taskTemplates.find(taskId);
  return found == taskTemplates.end() ? -1 : found->second.nValueType;
}

int FakeQzSdk::GetExamTemplateValue(int templateId) {
  // The map is keyed by task, so a template id needs a scan over the headers. The first header
  // with that id answers, and -1 means none has it.
  for (const auto& [task, header] : taskTemplates) {
    if (header.nTemplateId == templateId) return header.nIsLinkEventAudit;
  }
  return -1;
}

int FakeQzSdk::GetExamTaskDetails(int taskId, int, int third) {
  fakehub::RecordCall("HubletQzSdk.GetExamTaskDetails");
  taskDetailRequests.emplace_back(taskId, third);
  return 0;
}
