#pragma once
// The main module (the feature-request hub) as the client sees it. Its
// operations start web-API requests or answer from the module's caches;
// the answers come back as notifications to the relay window. Called on the
// GUI thread; a list it hands out is the module's own, valid until the next
// change on that thread.
//
// The order of the operations is the module's slot order (the client is
// built against it): new families append after the last one.
#include <apigate/message_records.h>
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <apigate/widget_records.h>

#include <vector>

#include "hublet/disp_event.h"

class HUBLET_API HubletMain : public CDispEvent {
 public:
  ~HubletMain() override = default;
  // Clears the module's per-login state and the organisation store.
  virtual void Reset() = 0;

  // Stores, groups and the organisation refresh.
  virtual int GetAllStoreList() = 0;
  virtual int GetAllGroupList() = 0;
  // 1 and a copy of the store, or 0 with `out` untouched.
  virtual int GetStoreInfo(int storeId, SdkStoreInfo* out) = 0;
  // Starts (again) the 60-second keep-alive timer on the driver window; 0.
  virtual int StartLoginActiveTimer() = 0;
  // Appends the company root, then every group in display order.
  virtual void GetGroupList(std::vector<GroupInfo>* out) = 0;
  // The held stores by id: plain stores' ids into a, those flagged as
  // stores (bIsStore 1) into b; the number of stores.
  virtual int GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) = 0;
  virtual int GetWidgetStoreList(const char* widgetId) = 0;
  virtual int GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) = 0;
  virtual int GetWidgetScene(const SdkWidgetSceneParam* param) = 0;
  virtual int IsControlledStore(int storeId) = 0;
  virtual void RefreshOrg() = 0;

  // The message centre and the push-message server.
  virtual int SetFilterMsg(const MsgFilterSetting* setting) = 0;
  // Days the service keeps a category's messages; 0 before the answer.
  virtual int GetMsgSetting(int category) = 0;
  virtual int UpdateMsgState(const SdkMsgInfo* message) = 0;
  virtual int IsMsgPullFinished() = 0;
  // Bit per category with a non-zero cursor: bit 0 category 1, bit 1
  // category 2, bit 2 category 8, bits 3-7 categories 3-7, bit 8 category
  // 12, bit 9 category 13.
  virtual int GetNewMsgFlags() = 0;
  virtual int PullMsg(int category) = 0;
  virtual std::vector<SdkMsgInfo>* GetMsgCache() = 0;
  virtual std::vector<SdkMsgImageInfo>* GetMsgCache2() = 0;
  // By (category, local id); 1 when found.
  virtual int FindMsg(int category, int localId, SdkMsgInfo* out) = 0;
  virtual int FindMsg2(int category, int localId, SdkMsgImageInfo* out) = 0;
  virtual int GetMsgListByType(int category, std::vector<SdkMsgInfo>* out) = 0;
  virtual int GetMsgList2ByKey(int category, int localId, std::vector<SdkMsgImageInfo>* out) = 0;
  // Saves the picture at `url` as `localPath`; 1 done, 0 failed.
  virtual int DownloadPic(const char* url, const char* localPath) = 0;
};
