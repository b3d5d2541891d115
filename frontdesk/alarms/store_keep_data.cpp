/*
 * Keeps one entry per store-duty plan, with its picture pages, pictures, channels and paging
 * position, and tells a listener when plans are loaded, added or removed. SetPlans creates the
 * entries and asks for their first pages and devices; the answers come back later through
 * UpdatePlan, LoadPlanPictures and LoadPlanChannels, which look the entry up by plan id.
 * RequestNextBatchIfDue carries the paging on from the counters these calls leave behind. Clear
 * returns the data to the state before the first load.
 */
#include "alarms/store_keep_data.h"

#include <hublet/hublet.h>
#include <hublet/hublet_main.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <mutex>

namespace {

// Holds the store-duty lock for a scope.
class StoreKeepLockHold {
 public:
  // Taken on construction and released on destruction, so early returns in the methods below
  // unlock too.
  explicit StoreKeepLockHold(CBaseCritSec& lock) : lock_(lock) { lock_.Lock(); }
  ~StoreKeepLockHold() { lock_.Unlock(); }
  StoreKeepLockHold(const StoreKeepLockHold&) = delete;
  StoreKeepLockHold& operator=(const StoreKeepLockHold&) = delete;

 private:
  CBaseCritSec& lock_;
};

bool StoreKeepHasPlan(const std::vector<StoreKeepEntry>& entries, int32_t planId) {
  return std::any_of(entries.begin(), entries.end(), [&](const StoreKeepEntry& e) { return e.plan.nPlanId == planId; });
}

}  // namespace

StoreKeepData* StoreKeepData::GetInstance() {
  // Never deleted, so the object can still be used while other statics are destroyed at exit.
  static StoreKeepData* data = new StoreKeepData();
  return data;
}

StoreKeepEntry StoreKeepData::NewEntry(const SdkPlanInfo& plan) const {
  StoreKeepEntry entry;
  entry.plan = plan;
  return entry;
}

void StoreKeepData::SetPlans() {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  const std::vector<SdkPlanInfo>* list = main->GetPlanListData();
  // Works on a copy of the list, and a missing list is treated as an empty one.
  const std::vector<SdkPlanInfo> plans = list ? *list : std::vector<SdkPlanInfo>{};
  if (loaded_ == 0) {
    for (const SdkPlanInfo& plan : plans) {
      // The entry has to be stored before the paging calls below, because they find it by plan id;
      // for an unknown plan the getters leave the preset 1 and 0 and SetNextPage does nothing.
      entries_.push_back(NewEntry(plan));
      int32_t nextPage = 1;
      int32_t nextCursor = 0;
      GetNextPage(plan.nPlanId, &nextPage);
      GetNextCursor(plan.nPlanId, &nextCursor);
      main->GetMotionList2(plan.nPlanId, nextPage, kPagesPerBatch, nextCursor);
      // Moves past the pages just asked for: starting at page 1 with batches of P pages, the next
      // request starts at P + 1.
      SetNextPage(plan.nPlanId, nextPage + kPagesPerBatch);
      main->GetPlanDeviceList(plan.nPlanId);
    }
    if (listener_) listener_->OnPlansLoaded();
    // Set even when the list was empty, so plans that turn up later are announced one by one with
    // OnPlanAdded instead of OnPlansLoaded.
    loaded_ = 1;
    return;
  }
  for (const SdkPlanInfo& plan : plans) {
    // Later lists just add plans. An entry already held is not refreshed from the list, nor is one
    // dropped because the list lacks it.
    if (StoreKeepHasPlan(entries_, plan.nPlanId)) continue;
    StoreKeepEntry entry = NewEntry(plan);
    main->GetMotionList(plan.nPlanId);
    entries_.push_back(entry);
    if (listener_) listener_->OnPlanAdded(entry);
    main->GetPlanDeviceList(plan.nPlanId);
  }
}

void StoreKeepData::UpdatePlan(const MotionPage& page) {
  StoreKeepLockHold hold(lock_);
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId != page.nPlanId) continue;
    entry.lastPagePlanId = page.nPlanId;
    entry.lastPageNumber = page.nPageIndex;
    entry.lastPageCursor = page.nCursor;
    entry.nextCursor = page.nNextCursor;
    // Pages are appended in order of arrival with no check for repeats; GetPicturePage returns the
    // first one with the wanted number. The last-page fields describe the page that arrived last,
    // not the highest number.
    entry.pages.push_back(page);
  }
}

void StoreKeepData::LoadPlanPictures(int32_t planId) {
  HubletMain* main = GetMainPtr();
  if (!main) return;
  std::vector<SdkMotionInfo> pictures;
  main->GetMotionListData(planId, &pictures);
  // An empty answer leaves the pictures already held in place.
  if (pictures.empty()) return;
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId) entry.pictures = pictures;
  }
}

void StoreKeepData::LoadPlanChannels(int32_t planId) {
  StoreKeepLockHold hold(lock_);
  HubletMain* main = GetMainPtr();
  if (!main) return;
  std::vector<SdkPlanChannelItem> channels;
  main->GetPlanDeviceListData(planId, &channels);
  // As with the pictures, an empty answer keeps the earlier channels.
  if (channels.empty()) return;
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId) entry.channels = channels;
  }
}

bool StoreKeepData::GetPicturePage(int32_t planId, int32_t pageNumber, std::vector<SdkMotionInfo>* out) {
  StoreKeepLockHold hold(lock_);
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const StoreKeepEntry& e) { return e.plan.nPlanId == planId; });
  // False also means that the page has not arrived yet, and `out` is then left untouched.
  if (entry == entries_.end() || entry->pages.empty()) return false;
  for (const MotionPage& page : entry->pages) {
    if (page.nPageIndex != pageNumber) continue;
    if (out) *out = page.items;
    return true;
  }
  return false;
}

void StoreKeepData::SetNextPage(int32_t planId, int32_t value) {
  StoreKeepLockHold hold(lock_);
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId) entry.nextPage = value;
  }
}

// For an unknown plan `out` keeps its value, so callers preset a default; the two getters below
// work the same way.
void StoreKeepData::GetNextPage(int32_t planId, int32_t* out) {
  StoreKeepLockHold hold(lock_);
  for (const StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId && out) *out = entry.nextPage;
  }
}

void StoreKeepData::GetNextCursor(int32_t planId, int32_t* out) {
  StoreKeepLockHold hold(lock_);
  for (const StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId && out) *out = entry.nextCursor;
  }
}

void StoreKeepData::GetLastPageNumber(int32_t planId, int32_t* out) {
  StoreKeepLockHold hold(lock_);
  for (const StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId == planId && out) *out = entry.lastPageNumber;
  }
}

int32_t StoreKeepData::CountControlledPlans() {
  StoreKeepLockHold hold(lock_);
  HubletMain* main = GetMainPtr();
  if (!main) return 0;
  return static_cast<int32_t>(std::count_if(entries_.begin(), entries_.end(), [&](const StoreKeepEntry& e) {
    return main->IsControlledStore(e.plan.nStoreId) != 0;
  }));
}

// `out` may be null, which makes this a plain test for whether the plan is held, as
// RequestNextBatchIfDue uses it. Otherwise the caller gets a copy of the whole entry.
bool StoreKeepData::GetPlan(int32_t planId, StoreKeepEntry* out) {
  StoreKeepLockHold hold(lock_);
  for (const StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId != planId) continue;
    if (out) *out = entry;
    return true;
  }
  return false;
}

void StoreKeepData::SetPlanState(int32_t planId, int32_t state) {
  StoreKeepLockHold hold(lock_);
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId != planId) continue;
    entry.plan.nPlanStatus = state;
    return;
  }
}

// Takes over the start and end time alone; the rest of the held plan, its state included, stays as
// it was.
void StoreKeepData::SetPlanTime(SdkPlanInfo record) {
  StoreKeepLockHold hold(lock_);
  for (StoreKeepEntry& entry : entries_) {
    if (entry.plan.nPlanId != record.nPlanId) continue;
    vexbase::CopyToField(vexbase::FieldText(record.achStartTime, sizeof(record.achStartTime)), entry.plan.achStartTime,
                         sizeof(entry.plan.achStartTime));
    vexbase::CopyToField(vexbase::FieldText(record.achEndTime, sizeof(record.achEndTime)), entry.plan.achEndTime, sizeof(entry.plan.achEndTime));
    return;
  }
}

void StoreKeepData::RemovePlan(int32_t planId) {
  StoreKeepLockHold hold(lock_);
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const StoreKeepEntry& e) { return e.plan.nPlanId == planId; });
  if (entry == entries_.end()) return;
  // Copied first because erasing invalidates the iterator and the listener still needs the entry.
  // The listener is called with the lock held.
  const StoreKeepEntry removed = *entry;
  entries_.erase(entry);
  if (listener_) listener_->OnPlanRemoved(removed);
}

// Returns a snapshot; changes to it do not reach the held entries.
std::vector<StoreKeepEntry> StoreKeepData::Entries() {
  StoreKeepLockHold hold(lock_);
  return entries_;
}

void StoreKeepData::Clear() {
  StoreKeepLockHold hold(lock_);
  entries_.clear();
  // Makes the next SetPlans run as a first load again, with paging requests for the listed plans
  // and OnPlansLoaded at the end.
  loaded_ = 0;
}

bool StoreKeepData::RequestNextBatchIfDue(int32_t planId) {
  int32_t nextPage = 0;
  int32_t nextCursor = -1;
  int32_t lastPage = 0;
  if (!GetPlan(planId, nullptr)) return false;
  GetNextPage(planId, &nextPage);
  GetNextCursor(planId, &nextCursor);
  GetLastPageNumber(planId, &lastPage);
  // A batch is due once the last page asked for has arrived. With batches of P pages, nextPage is
  // P + 1 after the first request, so this holds when the last page received is P and not before.
  // A cursor of -1 ends the paging.
  if (nextPage != lastPage + 1 || nextCursor == -1) return false;
  HubletMain* main = GetMainPtr();
  // Checked before the counter moves; otherwise a batch would be skipped that was never requested.
  if (!main) return false;
  // Moved on before the request, so another call before the answer finds nextPage ahead of
  // lastPage + 1 and does not ask twice.
  SetNextPage(planId, nextPage + kPagesPerBatch);
  main->GetMotionList2(planId, nextPage, kPagesPerBatch, nextCursor);
  return true;
}
