// Faces: the two arrival lists, member details with their consumption and
// tags, look-alikes, shopping guides and the account's tags, kept in the
// data cache for the client to read after the notification. A member whose
// details are held is answered from inside the asking call; nothing is
// held across that notification, so the client may call in again.
#include <algorithm>
#include <apigate/face_list_api.h>
#include <vexor/base/text.h>

#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::CodeOf;
using mainmodule::ResultOf;

CDataCache* FaceCache() { return CDataCache::GetInstance(); }
uintptr_t FaceCode(const void* data) { return static_cast<uintptr_t>(CodeOf(ResultOf(data))); }

// The face list answer's wParam when the main module has no list to fill.
constexpr uintptr_t kFaceListUnavailable = 1;
// More entries than a page can sensibly hold are not taken.
constexpr int32_t kFaceListMaxEntries = 10000;

}  // namespace

// Reads the switches that OnGetFacePrivacyRsp last stored and asks the server for nothing. A
// selector outside 1 to 3 gives 0, which the caller cannot tell from a switch that holds 0.
int CMain::GetFacePrivacySetting(int which) {
  const SdkFacePrivacyInfo& privacy = FaceCache()->FacePrivacy();
  switch (which) {
    case 1:
      return privacy.arrive_num_hide_switch;
    case 2:
      return privacy.arrive_record_hide_switch;
    case 3:
      return privacy.arrive_img_hide_switch;
    default:
      return 0;
  }
}

// Only posts the request: the held page keeps its old entries until OnGetFaceListRsp replaces
// them, so a reader in between sees the previous answer.
int CMain::GetFaceList(const SdkFaceListParam* query, const char* storeIds) { return Sdk_Get_FaceList(query, storeIds); }

// Hands out the cache's own page, not a copy: the next good answer for that list rewrites it in
// place. Any list value but 0 picks the second page. Check the pointer for null, as
// OnGetFaceListRsp does.
FaceListPage* CMain::GetFaceListItem(int list) { return FaceCache()->GetFaceList(list != 0); }

int CMain::HaveFaceUser(const SdkFaceUserParam* request) { return Sdk_Have_FaceUser(request); }
int CMain::GetFaceStore() { return Sdk_Get_FaceStore(); }

int CMain::GetFacePlay(const char* deviceId, int channelId, int deviceAutoId) {
  return Sdk_Get_FacePlay(deviceId, channelId, deviceAutoId);
}

// The three lookups are independent and their outcomes are dropped, so the 0 returned here does
// not mean that the member is held. Call it once WM_HUB_FACE_USER_DETAIL_RSP has come with code 0.
int CMain::GetFaceUserDetailData(const char* userId, SdkFaceUserDetailInfo* detail, SdkFaceConsumptionInfo* record,
                                 std::vector<SdkFaceTagItem>* tags) {
  CDataCache* cache = FaceCache();
  cache->GetFaceUserDetail(userId, detail);
  cache->GetFaceUserRecord(userId, record);
  cache->GetFaceUserItems(userId, tags);
  return 0;
}

int CMain::GetFaceUserDetail(const SdkFaceUserParam* query, int force) {
  // A null query has no user id to look up, so it goes straight to the web-API client and leaves
  // the cache alone.
  if (!query) return Sdk_Get_FaceUserDetai(query);
  const std::string userId = vexbase::FieldText(query->user_id);
  // A forced call drops the held member first, so that a later unforced call does not answer with
  // the old details while the new ones are under way.
  if (force) {
    FaceCache()->RemoveFaceUser(userId.c_str());
  } else if (FaceCache()->GetFaceUserDetail(userId.c_str(), nullptr) >= 0) {
    // lParam is the caller's own query here, while OnGetFaceUserDetailRsp passes the answer's
    // extra pointer under the same message. The client handles it before this call returns, so it
    // must be ready for it before asking.
    mainmodule::Notify(WM_HUB_FACE_USER_DETAIL_RSP, 0, AsParam(query));
    return 0;
  }
  return Sdk_Get_FaceUserDetai(query);
}

void CMain::GetFaceUserLikeData(const char* userId, std::vector<SdkFaceUserLikeItem>* out) {
  FaceCache()->GetFaceLikeUsers(out, userId);
}

// Look-alikes arrive one record at a time through OnGetFaceUserLikeItem, so the old ones have to
// go before the request. The clear covers the look-alikes of all users, not only the one asked
// about, and stands even if the request cannot be posted.
int CMain::GetFaceUserLike(const SdkFaceUserLikeParam* request) {
  FaceCache()->FaceLikes().clear();
  return Sdk_Get_FaceUserLike(request);
}

int CMain::MergeFaceUser(const char* firstUser, const char* secondUser) {
  return Sdk_Merge_FaceUser(firstUser, secondUser);
}

void CMain::GetFaceUserGuideData(int storeId, std::vector<SdkFaceUserGuideInfo>* out) {
  FaceCache()->GetFaceGuides(out, storeId);
}

// Clears the guides of all stores, not just this one. Asking for store 7 therefore also drops what
// was held for store 5, which must then be asked for again.
int CMain::GetFaceUserGuide(int storeId) {
  FaceCache()->FaceGuides().clear();
  return Sdk_Get_FaceUserGuide(storeId);
}

int CMain::SetFaceUserGuide(const SdkFaceUserGuideInfo* guide) { return Sdk_Set_FaceUserGuide(guide); }
int CMain::SetFaceUserVip(const SdkFaceUserVipParam* vip) { return Sdk_Set_FaceUserVip(vip); }

void CMain::GetFaceUserTagData(std::vector<SdkFaceTagItem>* out) {
  if (out) *out = FaceCache()->FaceTags();
}

int CMain::GetFaceUserTag() {
  FaceCache()->FaceTags().clear();
  return Sdk_Get_FaceUserTag();
}

// The web-API client takes over (and frees) an array made with new[] when
// it posted the request (0); otherwise the array stays here. So the tags go
// over in an array of their own, never the vector's storage, and are freed
// exactly once.
int CMain::SetFaceUserTag(std::vector<SdkFaceTagItem> tags) {
  // With no tags there is nothing to hand over, so a count of 0 goes with a null array and nothing
  // has to be freed.
  if (tags.empty()) return Sdk_Set_FaceUserTag(0, nullptr);
  auto* handed = new SdkFaceTagItem[tags.size()];
  std::copy(tags.begin(), tags.end(), handed);
  const int result = Sdk_Set_FaceUserTag(static_cast<int>(tags.size()), handed);
  if (result != 0) delete[] handed;
  return result;
}

// A failed answer, or one without its block, leaves the earlier settings in place. The client is
// not notified from here; new values show at the next GetFacePrivacySetting.
int CMain::OnGetFacePrivacyRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFacePrivacyRsp] get Faceprivacy failed");
  if (data && CodeOf(ResultOf(data)) == 0 && extra)
    FaceCache()->FacePrivacy() = *static_cast<const SdkFacePrivacyInfo*>(extra);
  return 0;
}

// List 0 for all arrivals, 1 for one user's (the result's extra integer).
int CMain::OnGetFaceListRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE(result, "[OnGetFaceListRsp] get Facelist failed");
  // Any extra integer but 0 is folded to 1, so lParam below is 0 or 1 and names the page
  // concerned. Without a result the list counts as 0.
  const int list = result && result->nExtra != 0 ? 1 : 0;
  uintptr_t outcome = FaceCode(data);
  if (result && outcome == 0) {
    const auto* block = static_cast<const SdkFaceListInfo*>(extra);
    FaceListPage* page = FaceCache()->GetFaceList(list != 0);
    if (!page) {
      outcome = kFaceListUnavailable;
    } else if (!block || block->item_count < 0 || block->item_count > kFaceListMaxEntries) {
      // The count is checked before any entry is touched: -1 or 10001 is refused, while 0 and
      // 10000 pass. A refused block leaves the page's old content as it was, with only the outcome
      // telling the client.
      outcome = kFaceListNoArrival;
    } else {
      const auto* first = reinterpret_cast<const SdkFaceListItem*>(block + 1);
      page->nPageNo = block->page;
      page->nPageSize = block->limit;
      page->nTotal = block->total_count;
      page->nCount = block->item_count;
      // The entries are copied, so the page does not depend on the answer's memory after this
      // call; a count of 0 empties the list.
      page->entries.assign(first, first + block->item_count);
    }
  }
  // Sent after the page is filled, because the client may call GetFaceListItem from inside it, and
  // sent on failure too, so that a waiting client hears of it.
  mainmodule::Notify(WM_HUB_FACE_LIST_RSP, outcome, static_cast<uintptr_t>(list));
  return 0;
}

int CMain::OnGetFaceUserRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFaceUserRsp] get FaceUser failed");
  mainmodule::Notify(WM_HUB_FACE_USER_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetFaceStoreRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFaceStoreRsp] get face store info failed");
  mainmodule::Notify(WM_HUB_FACE_STORE_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetFacePlayRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFacePlayRsp] get face play info failed");
  mainmodule::Notify(WM_HUB_FACE_PLAY_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

// The first argument is the record itself here, not an SdkResult, so it must not go through
// ResultOf. The item handlers only store; OnGetFaceUserDetailRsp does the telling.
int CMain::OnGetFaceUserDetaiItem(void* data, void*) {
  FaceCache()->SetFaceUserDetail(static_cast<const SdkFaceUserDetailInfo*>(data));
  return 0;
}

int CMain::OnGetFaceUserDetaiItem2(void* data, void*) {
  FaceCache()->SetFaceUserRecord(static_cast<const SdkFaceConsumptionInfo*>(data));
  return 0;
}

int CMain::OnGetFaceUserDetaiItem3(void* data, void*) {
  FaceCache()->AddFaceUserItem(static_cast<const SdkFaceTagItem*>(data));
  return 0;
}

int CMain::OnGetFaceUserDetailRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFaceUserDetailRsp] get face user detail info failed");
  mainmodule::Notify(WM_HUB_FACE_USER_DETAIL_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetFaceUserLikeItem(void* data, void*) {
  FaceCache()->SetFaceLikeUser(static_cast<const SdkFaceUserLikeItem*>(data));
  return 0;
}

int CMain::OnGetFaceUserLikeRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFaceUserLikeRsp] get face user like info failed");
  mainmodule::Notify(WM_HUB_FACE_USER_LIKE_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

// Held member details are not touched here, so call GetFaceUserDetail with force set to read a
// merged member afresh.
int CMain::OnMergeFaceUserRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnMergeFaceUserRsp] merge face user failed");
  mainmodule::Notify(WM_HUB_MERGE_FACE_USER_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetFaceUserGuideItem(void* data, void*) {
  FaceCache()->SetFaceGuide(static_cast<const SdkFaceUserGuideInfo*>(data));
  return 0;
}

// lParam is the result's extra integer, not the extra pointer as in the handlers around it, and 0
// when there is no result.
int CMain::OnGetFaceUserGuideRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG_FAILURE(result, "[OnGetFaceUserGuideRsp] get face user guide failed");
  mainmodule::Notify(WM_HUB_FACE_USER_GUIDE_RSP, FaceCode(data), result ? static_cast<uintptr_t>(result->nExtra) : 0);
  return 0;
}

int CMain::OnSetFaceUserGuideRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnSetFaceUserGuideRsp] set face user guide failed");
  mainmodule::Notify(WM_HUB_SET_FACE_USER_GUIDE_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnSetFaceUserVipRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnSetFaceUserVipRsp] set face user vip failed");
  mainmodule::Notify(WM_HUB_SET_FACE_USER_VIP_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

int CMain::OnGetFaceUserTagItem(void* data, void*) {
  FaceCache()->UpdateFaceTag(static_cast<const SdkFaceTagItem*>(data));
  return 0;
}

int CMain::OnGetFaceUserTagRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnGetFaceUserTagRsp] get face all tag failed");
  mainmodule::Notify(WM_HUB_FACE_USER_TAG_RSP, FaceCode(data), AsParam(extra));
  return 0;
}

// The held tags stay as they were; GetFaceUserTag has to be called to read the new set.
int CMain::OnSetFaceUserTagRsp(void* data, void* extra) {
  MAIN_LOG_FAILURE(ResultOf(data), "[OnSetFaceUserTagRsp] set face user tag failed");
  mainmodule::Notify(WM_HUB_SET_FACE_USER_TAG_RSP, FaceCode(data), AsParam(extra));
  return 0;
}
