/*
 * Turns the nested inspection detail, categories holding sub-items holding pictures, into three
 * flat lists in one pass. Items and pictures keep the order of the walk and carry the index of
 * their category, which with the sub-item's id ties a picture back to its item.
 */
#include "exam_flattening.h"

#include <vexor/base/text.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

// A picture the service holds is named by its address; one the inspector
// just took by its local file, which the save uploads first.
bool IsStoredAddress(std::string_view address) { return address.find("://") != std::string_view::npos; }

SdkExamItem FlatExamItem(const SdkStoreExamInfo& exam, const SdkExamCategory& category, int32_t index,
                         const SdkExamResultItem& sub) {
  SdkExamItem item;
  // Clears the whole record, so fields not set below go out as zero.
  std::memset(&item, 0, sizeof(item));
  item.nReserved = static_cast<uint8_t>(sub.nIgnore);
  item.nTemplateId = exam.nReserved1;
  item.nCategoryIndex = index;
  item.nCategoryId = sub.nCategoryId;
  item.nReserved2 = sub.nScoreEmpty;
  item.fScore = sub.fScore;
  item.nItemId = sub.nItemId;
  item.nItemType = sub.nItemType;
  vexbase::CopyToField(vexbase::FieldText(category.achTitle), item.achCategoryTitle, sizeof(item.achCategoryTitle));
  vexbase::CopyToField(vexbase::FieldText(sub.achTitle), item.achTitle, sizeof(item.achTitle));
  vexbase::CopyToField(vexbase::FieldText(sub.achRemark), item.achReserved, sizeof(item.achReserved));
  return item;
}

ExamPicture FlatExamPicture(int32_t index, const SdkExamResultItem& sub, const SdkExamItemPicture& picture,
                            const std::string& address) {
  ExamPicture flat;
  flat.nItemId = sub.nItemId;
  flat.nPicId = picture.nExaminePicId;
  flat.nDeviceAutoId = picture.nDeviceAutoId;
  flat.nChannelId = picture.nChannelId;
  flat.nScreenshotTime = static_cast<int32_t>(picture.nScreenshotTime);
  // This is the category's index, not the picture's place among its sub-item's pictures.
  flat.nPicNumber = index;
  vexbase::CopyToField(vexbase::FieldText(picture.achFileName), flat.achFileName, sizeof(flat.achFileName));
  vexbase::CopyToField(address, flat.achLocalPath, sizeof(flat.achLocalPath));
  // An address containing "://" fills both achLocalPath and achUrl; a plain file path fills
  // achLocalPath alone, which marks the picture as still to be uploaded.
  if (IsStoredAddress(address)) vexbase::CopyToField(address, flat.achUrl, sizeof(flat.achUrl));
  flat.strKey = vexbase::FieldText(sub.achTitle);
  return flat;
}

}  // namespace

FlatExam FlattenExamDetail(const SdkStoreExamInfo& exam, const SdkStoreExamDetail& detail) {
  FlatExam flat;
  int32_t index = 0;
  for (const SdkExamCategory& category : detail.lstCategories) {
    for (const SdkExamResultItem& sub : category.lstItems) {
      flat.items.push_back(FlatExamItem(exam, category, index, sub));
      for (const SdkExamItemPicture& picture : sub.lstPictures) {
        const std::string address = vexbase::FieldText(picture.achUrl);
        if (!address.empty()) flat.pictures.push_back(FlatExamPicture(index, sub, picture, address));
      }
    }
    // Counts categories, not items, and rises for an empty category too: categories with 2, 0 and
    // 1 sub-items give the items indices 0, 0 and 2.
    ++index;
  }
  for (const SdkUserInfo& assessor : detail.lstAssessors) flat.assessorIds.push_back(assessor.dwUserId);
  return flat;
}
