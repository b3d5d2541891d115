// Lists that exports stage in the manager for the handler of the request
// they post; the handler reads a copy once its message runs.
#include <mutex>

#include "core/main_manager.h"

namespace {

std::mutex& StagingLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void CMainManager::StagePlanLists(bool modify, const std::vector<SdkUserInfo>& receivers,
                                  const std::vector<SdkPlanChannelItem>& channels) {
  std::lock_guard<std::mutex> lock(StagingLock());
  (modify ? modifyPlanReceivers_ : createPlanReceivers_) = receivers;
  (modify ? modifyPlanChannels_ : createPlanChannels_) = channels;
}

std::vector<SdkUserInfo> CMainManager::GetCreatePlanReceivers() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return createPlanReceivers_;
}

std::vector<SdkPlanChannelItem> CMainManager::GetCreatePlanChannels() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return createPlanChannels_;
}

std::vector<SdkUserInfo> CMainManager::GetModifyPlanReceivers() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return modifyPlanReceivers_;
}

std::vector<SdkPlanChannelItem> CMainManager::GetModifyPlanChannels() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return modifyPlanChannels_;
}

void CMainManager::StageExamLists(const std::vector<SdkExamItem>& items, const std::vector<ExamPicture>& pictures,
                                  const std::vector<int32_t>& ids) {
  std::lock_guard<std::mutex> lock(StagingLock());
  stagedExamItems_ = items;
  stagedExamPictures_ = pictures;
  stagedExamIds_ = ids;
}

std::vector<SdkExamItem> CMainManager::GetStagedExamItems() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return stagedExamItems_;
}

std::vector<int32_t> CMainManager::GetStagedExamIds() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return stagedExamIds_;
}

std::vector<ExamPicture> CMainManager::GetStagedExamPictures() {
  std::lock_guard<std::mutex> lock(StagingLock());
  return stagedExamPictures_;
}

void CMainManager::FindStagedExamPictures(int itemId, const char* key, int number, std::vector<ExamPicture>* out) {
  out->clear();
  const std::string wanted = key != nullptr ? key : "";
  std::lock_guard<std::mutex> lock(StagingLock());
  for (const ExamPicture& picture : stagedExamPictures_) {
    if (picture.nItemId == itemId && picture.strKey == wanted && picture.nPicNumber == number) out->push_back(picture);
  }
}
