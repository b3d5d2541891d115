#pragma once
// The store-inspection requests of the general family: the template
// listing with each template's items, saving an inspection (with its
// pictures and the audit on save), audit, count and delete, the task list
// and tasks of a store, and the three people lists.
//
// Each handler is given the request's two parameter blocks by the command
// table of web_interface.cpp and reports through self.Notify.
#include <string>

#include "apigate/inspection_records.h"

class CWebInterface;

void OnGetExamTemplateAllReq(CWebInterface& self, void* param1, void* param2);
void OnGetExamTemplateDetailsReq(CWebInterface& self, void* param1, void* param2);
void OnGetExamTemplateReq(CWebInterface& self, void* param1, void* param2);
void OnGetExamTaskDetailsReq(CWebInterface& self, void* param1, void* param2);
void OnCreateStoreExamReq(CWebInterface& self, void* param1, void* param2);
void OnSendExamAuditReq(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamCount(CWebInterface& self, void* param1, void* param2);
void OnDeleteStoreExam(CWebInterface& self, void* param1, void* param2);
void OnGetExamTaskListReq(CWebInterface& self, void* param1, void* param2);
void OnGetExamTaskReq(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamCreatorList(CWebInterface& self, void* param1, void* param2);
void OnGetAdminList(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamAuditorList(CWebInterface& self, void* param1, void* param2);
void OnCheckTaskState(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamPage(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamPage2(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamDetails(CWebInterface& self, void* param1, void* param2);
void OnGetStoreExamDetails2(CWebInterface& self, void* param1, void* param2);

// Sends the audit of one inspection and reports its answer.
void SendExamAudit(CWebInterface& self, int examineId, int auditStatus);

// The form body of a save request (exposed for its tests).
std::string BuildStoreExamSaveBody(const SdkStoreExamInfo& exam, const ExamSaveRequest& save);
// The URL of a save by the record's mode; empty for an unknown mode.
std::string BuildStoreExamSaveUrl(const SdkStoreExamInfo& exam);
// Result code of a save answer and the new id in `newId`.
int ParseAddStoreExamResponse(const std::string& answer, int* newId);
