// The result caches of the manager: filled by the answer parsers on pool
// workers, read by the synchronous exports. Every operation runs under the
// manager lock and copies in and out by value.
#include "core/main_manager.h"

#include <utility>

namespace {

// The result is 1 for an empty map and 0 for one with entries, the reverse of TakeNonEmpty. A
// cache of three entries fills `out` and gives 0. `out` is overwritten even when the cache is
// empty. The caller holds the manager lock.
template <typename Map>
int CopyMapOut(const Map& cache, Map* out) {
  if (out != &cache) *out = cache;
  return out->empty() ? 1 : 0;
}

// Replaces the whole cache rather than merging, so keys absent from `source` are gone afterwards.
// `source` must not be null.
template <typename Map>
void CopyMapIn(Map& cache, const Map* source) {
  if (source != &cache) cache = *source;
}

// Gives 1 when something was copied and 0 when the cache is empty. In the empty case `out` keeps
// what it held before, so callers must go by the result and not by the size of `out`. The caller
// holds the manager lock, which makes the copy and the clear one step.
template <typename T>
int TakeNonEmpty(std::vector<T>& cache, std::vector<T>* out, bool clear) {
  if (cache.empty()) return 0;
  *out = cache;
  if (clear) cache.clear();
  return 1;
}

}  // namespace

int CMainManager::SetStoreList(std::vector<SdkStoreInfo> stores) {
  vex_AutoLock guard(&lock_);
  storeList_ = std::move(stores);
  return 1;
}

// Hands each stored list out once: a second call gives 0 and leaves `out` alone until SetStoreList
// stores a non-empty list again.
int CMainManager::TakeStoreList(std::vector<SdkStoreInfo>* out) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(storeList_, out, true);
}

// Adds to what earlier calls left, keeping duplicates, until TakeChannelList empties the list. A
// null `channels` adds nothing and still gives 1.
int CMainManager::AppendChannelList(const std::vector<SdkChannelInfo>* channels) {
  vex_AutoLock guard(&lock_);
  if (channels != nullptr) channelList_.insert(channelList_.end(), channels->begin(), channels->end());
  return 1;
}

// Unlike TakeStoreList, this overwrites `out` even with an empty list, and 1 means empty while 0
// means channels were delivered.
int CMainManager::TakeChannelList(std::vector<SdkChannelInfo>* out) {
  vex_AutoLock guard(&lock_);
  *out = channelList_;
  channelList_.clear();
  return out->empty() ? 1 : 0;
}

int CMainManager::SetSignedUrlList(const std::vector<std::string>* urls) {
  vex_AutoLock guard(&lock_);
  if (urls != &signedUrls_) signedUrls_ = *urls;
  return 0;
}

// The result is 0 with or without urls, so only the size of `out` tells whether there were some.
int CMainManager::TakeSignedUrlList(std::vector<std::string>* out) {
  vex_AutoLock guard(&lock_);
  *out = signedUrls_;
  signedUrls_.clear();
  return 0;
}

// The three lists change under one hold of the lock, so a reader never gets lists from two
// different calls. None of the pointers may be null.
int CMainManager::SetCashStores(const std::vector<int32_t>* first, const std::vector<int32_t>* second,
                                const std::vector<int32_t>* third) {
  vex_AutoLock guard(&lock_);
  cashStores_[0] = *first;
  cashStores_[1] = *second;
  cashStores_[2] = *third;
  return 0;
}

int CMainManager::GetCashStores(std::vector<int32_t>* first, std::vector<int32_t>* second,
                                std::vector<int32_t>* third) {
  vex_AutoLock guard(&lock_);
  *first = cashStores_[0];
  *second = cashStores_[1];
  *third = cashStores_[2];
  // Reading uses the lists up: the next call delivers three empty ones unless SetCashStores ran in
  // between.
  for (auto& list : cashStores_) list.clear();
  return 0;
}

void CMainManager::SetReportStoreIds(const std::vector<int32_t>& ids) {
  vex_AutoLock guard(&lock_);
  reportStoreIds_ = ids;
}

// Leaves the ids in place, so repeated reads give the same list until the next SetReportStoreIds.
void CMainManager::GetReportStoreIds(std::vector<int32_t>* out) {
  vex_AutoLock guard(&lock_);
  *out = reportStoreIds_;
}

void CMainManager::AppendActReports(const std::vector<SdkActReportItem>& reports) {
  vex_AutoLock guard(&lock_);
  actReports_.insert(actReports_.end(), reports.begin(), reports.end());
}

// Copy and clear share one hold of the lock, so a report appended meanwhile lands in this batch or
// the next and is not lost between them.
void CMainManager::TakeActReports(std::vector<SdkActReportItem>* out) {
  vex_AutoLock guard(&lock_);
  *out = actReports_;
  actReports_.clear();
}

// Builds the list one device per call. Adding A with `clearFirst`, then B without it, leaves A and
// B; adding C with it leaves only C.
int CMainManager::AddAlarmSetDevice(const SdkAlarmSetDevice& device, bool clearFirst) {
  vex_AutoLock guard(&lock_);
  if (clearFirst) alarmSetDevices_.clear();
  alarmSetDevices_.push_back(device);
  return 1;
}

// With `clear` false the list stays for another read. An empty list gives 0 and does not touch
// `out`.
int CMainManager::GetAlarmSetDevices(std::vector<SdkAlarmSetDevice>* out, bool clear) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(alarmSetDevices_, out, clear);
}

int CMainManager::AddAlarmSetUser(const SdkUserInfo& user, bool clearFirst) {
  vex_AutoLock guard(&lock_);
  if (clearFirst) alarmSetUsers_.clear();
  alarmSetUsers_.push_back(user);
  return 1;
}

int CMainManager::GetAlarmSetUsers(std::vector<SdkUserInfo>* out, bool clear) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(alarmSetUsers_, out, clear);
}

int CMainManager::AddAlarmSetAlias(std::string alias, bool clearFirst) {
  vex_AutoLock guard(&lock_);
  if (clearFirst) alarmSetAliases_.clear();
  alarmSetAliases_.push_back(std::move(alias));
  return 1;
}

int CMainManager::GetAlarmSetAliases(std::vector<std::string>* out, bool clear) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(alarmSetAliases_, out, clear);
}

int CMainManager::SetHumanAlarmTelList(const std::map<std::string, int32_t>* channels) {
  vex_AutoLock guard(&lock_);
  CopyMapIn(humanAlarmTelList_, channels);
  return 1;
}

int CMainManager::GetHumanAlarmTelList(std::map<std::string, int32_t>* out) {
  vex_AutoLock guard(&lock_);
  return CopyMapOut(humanAlarmTelList_, out);
}

int CMainManager::SetHumanAlarmUserList(const std::map<int32_t, std::vector<SdkUserInfo>>* users) {
  vex_AutoLock guard(&lock_);
  CopyMapIn(humanAlarmUserList_, users);
  return 1;
}

int CMainManager::GetHumanAlarmUserList(std::map<int32_t, std::vector<SdkUserInfo>>* out) {
  vex_AutoLock guard(&lock_);
  return CopyMapOut(humanAlarmUserList_, out);
}

int CMainManager::SetOperateLogContent(const std::map<int32_t, std::string>* contents) {
  vex_AutoLock guard(&lock_);
  CopyMapIn(operateLogContent_, contents);
  return 1;
}

// Drops the empty/non-empty result of CopyMapOut: 1 comes back even when `out` ends up empty.
int CMainManager::GetOperateLogContent(std::map<int32_t, std::string>* out) {
  vex_AutoLock guard(&lock_);
  CopyMapOut(operateLogContent_, out);
  return 1;
}

void CMainManager::SetHumanStoreManagers(std::vector<SdkHumanStoreManager> managers) {
  vex_AutoLock guard(&lock_);
  humanStoreManagers_ = std::move(managers);
}

std::vector<SdkHumanStoreManager> CMainManager::GetHumanStoreManagers() {
  vex_AutoLock guard(&lock_);
  // The returned copy is made before the guard releases the lock.
  return humanStoreManagers_;
}

// Sets the base that ReservePulledMsgIds counts on from; a lower value makes it hand out numbers
// again that it gave before.
void CMainManager::SetPulledMsgCount(int32_t count) {
  vex_AutoLock guard(&lock_);
  pulledMsgCount_ = count;
}

int32_t CMainManager::GetPulledMsgCount() {
  vex_AutoLock guard(&lock_);
  return pulledMsgCount_;
}

// With a count of 10, reserving 5 returns 10 and leaves 15, so the next caller starts from 15.
// Separate calls to GetPulledMsgCount and SetPulledMsgCount would let two threads start from the
// same number.
int32_t CMainManager::ReservePulledMsgIds(int32_t count) {
  vex_AutoLock guard(&lock_);
  const int32_t before = pulledMsgCount_;
  pulledMsgCount_ += count;
  return before;
}

int CMainManager::SetDevDotNameList(const std::vector<SdkDevDotNameInfo>* names) {
  vex_AutoLock guard(&lock_);
  if (names != &devDotNames_) devDotNames_ = *names;
  return 1;
}

int CMainManager::TakeDevDotNameList(std::vector<SdkDevDotNameInfo>* out) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(devDotNames_, out, true);
}

void CMainManager::SetStoreTagList(const std::vector<SdkStoreTagInfo>* tags) {
  vex_AutoLock guard(&lock_);
  if (tags != &storeTags_) storeTags_ = *tags;
}

// True even for an empty list, and the tags stay cached for later reads.
bool CMainManager::GetStoreTagList(std::vector<SdkStoreTagInfo>* out) {
  vex_AutoLock guard(&lock_);
  *out = storeTags_;
  return true;
}

int CMainManager::SetStoreExamDetail(const SdkStoreExamDetail* detail) {
  vex_AutoLock guard(&lock_);
  examDetail_ = *detail;
  return 1;
}

// Before the first SetStoreExamDetail this delivers the value-initialized record, also with 1, so
// the result does not show whether a detail was stored.
int CMainManager::GetStoreExamDetail(SdkStoreExamDetail* out) {
  vex_AutoLock guard(&lock_);
  *out = examDetail_;
  return 1;
}

void CMainManager::SetStoreReportDetail(const std::vector<SdkStoreReportInfo>* reports) {
  vex_AutoLock guard(&lock_);
  if (reports != &storeReports_) storeReports_ = *reports;
}

bool CMainManager::GetStoreReportDetail(std::vector<SdkStoreReportInfo>* out) {
  vex_AutoLock guard(&lock_);
  *out = storeReports_;
  return true;
}

void CMainManager::SetUpdatePopupList(const std::vector<SdkUpdatePopupInfo>* popups) {
  vex_AutoLock guard(&lock_);
  if (popups != &updatePopups_) updatePopups_ = *popups;
}

bool CMainManager::GetUpdatePopupList(std::vector<SdkUpdatePopupInfo>* out) {
  vex_AutoLock guard(&lock_);
  *out = updatePopups_;
  return true;
}

int CMainManager::SetExamDataList(std::vector<SdkStoreExamInfo> exams) {
  vex_AutoLock guard(&lock_);
  examDataList_ = std::move(exams);
  return 1;
}

int CMainManager::TakeExamDataList(std::vector<SdkStoreExamInfo>* out) {
  vex_AutoLock guard(&lock_);
  return TakeNonEmpty(examDataList_, out, true);
}
