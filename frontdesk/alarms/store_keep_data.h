#pragma once
// The client's copy of the signed-in user's store-duty plans: per plan its
// record, its alarm pictures fetched in pages of nine (five pages a
// request, by cursor), its cameras and the paging position. One object for
// the process; the relay window fills it from the business layer's plan
// notifications, the store-duty page and the plan editor read it. GUI
// thread; the lock is recursive, so a listener may call back in.
#include <apigate/sdk_records.h>
#include <apigate/store_keep_api.h>

#include <cstdint>
#include <vector>

#include "base/helpers/worker_thread.h"

using MotionPage = SdkMotionPage;

struct StoreKeepEntry {
  SdkPlanInfo plan{};
  std::vector<SdkMotionInfo> pictures;
  std::vector<SdkPlanChannelItem> channels;
  int32_t nextPage = 1;
  int32_t lastPagePlanId = 0;
  int32_t lastPageNumber = 0;
  int32_t lastPageCursor = 0;
  int32_t nextCursor = 0;  // -1: the service has no later page
  std::vector<MotionPage> pages;
};

// Told about the plan list; every call runs on the GUI thread.
class IStoreKeeplnterface {
 public:
  virtual ~IStoreKeeplnterface() = default;
  virtual void OnPlansLoaded() {}
  virtual void OnPlanAdded(StoreKeepEntry) {}
  virtual void OnPlanRemoved(StoreKeepEntry) {}
};

class StoreKeepData {
 public:
  // Picture pages asked for by one request.
  static constexpr int kPagesPerBatch = 5;

  static StoreKeepData* GetInstance();

  void SetListener(IStoreKeeplnterface* listener) { listener_ = listener; }
  IStoreKeeplnterface* Listener() const { return listener_; }

  // Takes the business layer's plan list: the first one fills the entries
  // and asks each plan's first picture batch and cameras; later ones only
  // add plans not yet known.
  void SetPlans();
  void UpdatePlan(const MotionPage& page);
  void LoadPlanPictures(int32_t planId);
  void LoadPlanChannels(int32_t planId);
  bool GetPicturePage(int32_t planId, int32_t pageNumber, std::vector<SdkMotionInfo>* out);
  void SetNextPage(int32_t planId, int32_t value);
  void GetNextPage(int32_t planId, int32_t* out);
  void GetNextCursor(int32_t planId, int32_t* out);
  void GetLastPageNumber(int32_t planId, int32_t* out);
  int32_t CountControlledPlans();
  bool GetPlan(int32_t planId, StoreKeepEntry* out);
  void SetPlanState(int32_t planId, int32_t state);
  void SetPlanTime(SdkPlanInfo record);
  void RemovePlan(int32_t planId);

  // A copy of every entry, in list order.
  std::vector<StoreKeepEntry> Entries();
  bool Loaded() const { return loaded_ != 0; }
  // Forgets every plan and the loaded flag (sign-out); the listener stays.
  void Clear();

  // Asks the next picture batch of a plan when the whole previous batch
  // has arrived and the service has more; true when it asked.
  bool RequestNextBatchIfDue(int32_t planId);

 private:
  StoreKeepData() = default;
  StoreKeepEntry NewEntry(const SdkPlanInfo& plan) const;

  int32_t loaded_ = 0;
  IStoreKeeplnterface* listener_ = nullptr;
  std::vector<StoreKeepEntry> entries_;
  CBaseCritSec lock_;
};
