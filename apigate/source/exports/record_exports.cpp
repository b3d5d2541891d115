// Exports whose arguments hold text objects or lists: their copies are made
// member by member, and the lists are staged in the manager before posting.
#include <cstring>

#include "apigate/apigate.h"
#include "apigate/inspection_records.h"
#include "core/request_codes.h"
#include "exports/export_support.h"
#include "vexor/base/text.h"

namespace {

// The fields the page request reads; the two unused values stay zero.
SdkExamPageParam PageQueryCopy(const SdkExamPageParam& query) {
  SdkExamPageParam copy;
  copy.nQueryType = query.nQueryType;
  copy.nExamStatus = query.nExamStatus;
  copy.strUserId = query.strUserId;
  copy.strStoreIds = query.strStoreIds;
  copy.strAuditorId = query.strAuditorId;
  copy.strAuditStatus = query.strAuditStatus;
  copy.strTemplateIds = query.strTemplateIds;
  copy.nPage = query.nPage;
  copy.nCount = query.nCount;
  vexbase::CopyToField(
      std::string_view(query.achStartTime, vexbase::FieldLength(query.achStartTime, sizeof(query.achStartTime))),
      copy.achStartTime, sizeof(copy.achStartTime));
  vexbase::CopyToField(
      std::string_view(query.achEndTime, vexbase::FieldLength(query.achEndTime, sizeof(query.achEndTime))),
      copy.achEndTime, sizeof(copy.achEndTime));
  return copy;
}

int PostPageQuery(int command, const SdkExamPageParam* query) {
  if (query == nullptr) return -1;
  return PostGeneral(command, false, [&] { return Blocks{NewObjectBlock(PageQueryCopy(*query)), nullptr}; });
}

int PostCloudStorage(int command, const SdkCloudStorageParam* param) {
  if (param == nullptr) return -1;
  return PostGeneral(command, false, [&] { return Blocks{NewObjectBlock(SdkCloudStorageParam(*param)), nullptr}; });
}

}  // namespace

extern "C" {

int Sdk_Get_CloudStorageContent(const SdkCloudStorageParam* param) { return PostCloudStorage(generalcmd::kGetCloudStorageList, param); }
int Sdk_Get_CloudStorage(const SdkCloudStorageParam* param) { return PostCloudStorage(generalcmd::kGetCloudStorage, param); }
int Sdk_Get_Exam_QueryData(const SdkExamPageParam* query) { return PostPageQuery(generalcmd::kGetStoreExamPage, query); }
int Sdk_Get_Exam_Page_Data(const SdkExamPageParam* query) { return PostPageQuery(generalcmd::kGetStoreExamPage2, query); }

int Sdk_Get_Exam_Task_List(int page, int count, int userId, int exceedStatus) {
  return PostGeneral(generalcmd::kGetExamTaskList, true, [&] {
    SdkExamPageInfo query;
    query.nUserId = userId;
    query.nPage = page;
    query.nCount = count;
    query.nExceedStatus = exceedStatus;
    return Blocks{NewObjectBlock(std::move(query)), nullptr};
  });
}

int Sdk_Create_Store_Exam(const SdkStoreExamInfo* exam, const void* template420,
                          const std::vector<SdkExamItem>* items, const std::vector<ExamPicture>* pictures,
                          const std::vector<int32_t>* assessorIds) {
  return PostGeneral(generalcmd::kCreateStoreExam, false, [&] {
    // The request carries its own copies of the lists: lists staged in the
    // manager would be overwritten by a later save before a queued one ran,
    // which would then send the other inspection's items and pictures.
    ExamSaveRequest save;
    if (template420 != nullptr) std::memcpy(&save.stTemplate, template420, sizeof(save.stTemplate));
    if (items != nullptr) save.vecItems = *items;
    if (pictures != nullptr) save.vecPictures = *pictures;
    if (assessorIds != nullptr) save.vecAssessorIds = *assessorIds;
    return Blocks{exam != nullptr ? NewCopyBlock(exam, sizeof(SdkStoreExamInfo)) : nullptr,
                  NewObjectBlock(std::move(save))};
  });
}

}  // extern "C"
