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
