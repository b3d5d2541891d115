// Stores, groups and the organisation refresh: the lists go into the store
// registry; the organisation is complete (2672) once both lists are in
// during a refresh.
#include <apigate/apigate.h>
#include <apigate/widget_api.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "hublet/hublet_device.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/dev_rate_setting.h"
#include "modules/login/store_registry.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_log.h"
#include "modules/main/main_module.h"
#include "modules/main/main_support.h"

namespace {

using mainmodule::AsParam;
using mainmodule::ResultOf;

constexpr int kTokenLoginMode = 3;
// The first request is not counted: three repeats make four requests in all before a list is given
// up.
constexpr int kMaxListRepeats = 3;
constexpr int kUnfiledStoreGroup = 3;
constexpr int kCompanyRootId = 2;
constexpr char kDefaultCompanyName[] = "企业";

// Without a login module the mode reads 0, which the callers treat as an ordinary login, not a
// token login.
int KefuMode() {
  HubletLogin* login = mainmodule::Login();
  return login ? login->GetKefuMode() : 0;
}

const SdkLoginInfo* LoginResult() {
  HubletLogin* login = mainmodule::Login();
  return login ? reinterpret_cast<const SdkLoginInfo*>(login->GetLoginResult()) : nullptr;
}

// The store of a token login: the number after the login answer's texts.
int TokenStoreId() {
  const SdkLoginInfo* result = LoginResult();
  return result ? result->nWeakPswFlag : 0;
}

// This takes the list out of the web-API client, which hands it out once. Call it one time for
// each answer and keep the result; a second call cannot count on finding the stores again.
std::vector<SdkStoreInfo> CachedStores() {
  std::vector<SdkStoreInfo> stores;
  Get_StoreList(&stores);
  return stores;
}

void RefreshDevices() {
  if (HubletDevice* device = mainmodule::Device()) device->RefreshDeviceStatus();
}

}  // namespace

// True tells the caller to send the request again. False means either success or a series used up,
// so callers look at the code once more to tell the two apart. With a fresh counter, failures at
// 0, 1 and 2 return true; the one at 3 returns false and sets the counter back.
bool CMain::RetryAfter(const SdkResult* result, int* counter) {
  if (mainmodule::CodeOf(result) == 0) {
    *counter = 0;
    return false;
  }
  if (*counter >= kMaxListRepeats) {
    // Given up: the next request of this kind starts its own series.
    *counter = 0;
    return false;
  }
  ++*counter;
  return true;
}

void CMain::QueueJob(int32_t job) { m_worker->Push(job); }

int CMain::GetAllStoreList() {
  MAIN_LOG(Info, "[GetAllStoreList] modul get store list");
  // The finished mark drops and the asked mark rises before the request: the first keeps
  // SetGroupListPreFin from counting the old list, the second lets the answer handlers accept the
  // new one.
  m_bStoreListGetFin = 0;
  m_storeListAsked = true;
  CStoreRegistry::GetInstance()->ClearStores();
  return Sdk_Get_Store_List(0);
}

int CMain::GetAllGroupList() {
  MAIN_LOG(Info, "[GetAllGroupList]");
  m_bGroupListGetFin = 0;
  m_groupListAsked = true;
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  // The items arrive one by one through OnGetGroupListItem, so a repeat has to start from an empty
  // registry, not on top of what a failed try left behind.
  if (registry->GroupCount() > 0) registry->ClearGroups();
  return Sdk_Get_Group_List();
}

int CMain::GetStoreInfo(int storeId, SdkStoreInfo* out) {
  const SdkStoreInfo* store = CStoreRegistry::GetInstance()->GetStore(storeId);
  if (!store || !out) return 0;
  *out = *store;
  return 1;
}

// Appends to the caller's list without clearing it. The company root is made here from the login
// answer's business name and comes first; the registry's groups follow.
void CMain::GetGroupList(std::vector<GroupInfo>* out) {
  if (!out) return;
  const SdkLoginInfo* result = LoginResult();
  std::string company = result ? vexbase::FieldText(result->achBusiness, sizeof(result->achBusiness)) : "";
  if (company.empty()) company = kDefaultCompanyName;
  GroupInfo root{};
  root.nGroupId = kCompanyRootId;
  root.nParentId = 1;
  root.nDepth = 1;
  vexbase::CopyToField(company, root.achGroupName, sizeof(root.achGroupName));
  out->push_back(root);
  std::vector<GroupInfo> groups;
  CStoreRegistry::GetInstance()->GetGroups(&groups);
  // Ordered by parent id, then by sort number, with ties left in registry order: (parent 5, sort
  // 2), (5, 1), (2, 9) becomes (2, 9), (5, 1), (5, 2). This is no tree walk, so a child can stand
  // before its parent. Parents compare unsigned, which puts a negative id last.
  std::stable_sort(groups.begin(), groups.end(), [](const GroupInfo& a, const GroupInfo& b) {
    const uint32_t parentA = static_cast<uint32_t>(a.nParentId), parentB = static_cast<uint32_t>(b.nParentId);
    if (parentA != parentB) return parentA < parentB;
    return a.nSort < b.nSort;
  });
  out->insert(out->end(), groups.begin(), groups.end());
}

int CMain::GetStoreIdLists(std::vector<int>* a, std::vector<int>* b) {
  if (!a || !b) return 0;
  a->clear();
  b->clear();
  // A widget store answer leaves its list in the web-API client, which
  // hands it out once: it is taken here. Without one, the registry's copies
  // (the organisation's handler took the client's list to fill them).
  std::vector<SdkStoreInfo> stores = CachedStores();
  if (stores.empty()) stores = CStoreRegistry::GetInstance()->Stores();
  // Entries with bIsStore equal to 1 go to the second list and the others to the first; the
  // returned number counts both together.
  for (const SdkStoreInfo& store : stores) (store.bIsStore == 1 ? b : a)->push_back(store.nStoreId);
  return static_cast<int>(stores.size());
}

int CMain::GetWidgetStoreList(const char* widgetId) { return Sdk_Get_Widget_Store_List(widgetId); }

int CMain::GetWidgetSceneData(std::vector<SdkWidgetSceneItem>* out) {
  if (out) *out = CDataCache::GetInstance()->WidgetScenes();
  return 0;
}

int CMain::GetWidgetScene(const SdkWidgetSceneParam* param) {
  // Emptied before the request because OnGetWidgetScenceItem only appends; otherwise the items of
  // the last scene would mix with the new ones.
  CDataCache::GetInstance()->WidgetScenes().clear();
  return Sdk_Get_Widget_Scence(param);
}

int CMain::IsControlledStore(int storeId) { return CStoreRegistry::GetInstance()->IsControlledStore(storeId) ? 1 : 0; }

void CMain::RefreshOrg() {
  MAIN_LOG(Info, "[RefreshOrg]");
  CDevRateSetting::GetInstance()->Load();
  StartLoginActiveTimer();
  // SetGroupListPreFin does nothing until this is set, so it has to be up before a list is
  // requested.
  m_bOrgRefreshing = 1;
  // Only a token login fetches the two lists from here; other modes just have the device states
  // refreshed.
  if (KefuMode() != kTokenLoginMode) {
    RefreshDevices();
    return;
  }
  GetAllGroupList();
  m_worker->Start();
  // The store list is fetched again: an earlier refresh's list must not make
  // the organisation look complete before it is in.
  m_bStoreListGetFin = 0;
  // OnStoreListJob skips the queued fetch unless this is set, so it is raised before the job is
  // queued.
  m_storeListAsked = true;
  QueueJob(JOB_FETCH_STORE_LIST);
}

int CMain::OnStoreListJob(void*, void*) {
  // A repeat queued for an account that has left is not this session's.
  if (m_storeListAsked) GetAllStoreList();
  return 0;
}

int CMain::OnGetStoreListRsp(void* data, void*) {
  if (!m_storeListAsked) return 0;
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetStoreListRsp] Get shop list respond");
  if (RetryAfter(result, &m_storeListRetries)) {
    // The repeat goes through the worker's queue and OnStoreListJob, which checks the asked mark
    // again when the job is run.
    QueueJob(JOB_FETCH_STORE_LIST);
    return 0;
  }
  // On success the asked mark stays up, since OnGetStoreListFin still needs it to accept the end
  // of the list.
  if (mainmodule::CodeOf(result) == 0) return 0;
  m_storeListAsked = false;
  MAIN_LOG(Error, "[OnGetStoreListRsp]  Get shop list failed; code=%d, msg=%.132s", result->nCode, result->achReserved);
  mainmodule::Notify(WM_HUB_ORG_LIST_FAILED, AsParam(result), 0);
  return 0;
}

int CMain::OnGetStoreListFin(void*, void*) {
  if (!m_storeListAsked) return 0;
  m_storeListAsked = false;
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  MAIN_LOG(Info, "[OnGetStoreListFin] Get store list final; listCount=%d", registry->StoreCount());
  const std::vector<SdkStoreInfo> stores = CachedStores();
  if (KefuMode() == kTokenLoginMode) {
    const int storeId = TokenStoreId();
    auto found = std::find_if(stores.begin(), stores.end(), [&](const SdkStoreInfo& s) { return s.nStoreId == storeId; });
    // A token login sees its own store only. If the list lacks that store nothing is added, yet
    // the list still counts as received below.
    if (found != stores.end()) registry->AddStore(*found);
  } else {
    registry->SetStoreList(stores);
  }
  // Set before the call, which tests it; whichever of the two lists ends last carries the refresh
  // on.
  m_bStoreListGetFin = 1;
  SetGroupListPreFin();
  return 0;
}

int CMain::OnGetControlledStoreListRsp(void* data, void*) {
  if (!m_controlledListAsked) return 0;
  const SdkResult* result = ResultOf(data);
  if (RetryAfter(result, &m_controlledListRetries)) {
    QueueJob(JOB_FETCH_CONTROLLED_STORES);
    return 0;
  }
  if (mainmodule::CodeOf(result) == 0) {
    MAIN_LOG(Debug, "[OnGetControlledStoreListRsp] Get controll store list respond");
    return 0;
  }
  m_controlledListAsked = false;
  MAIN_LOG(Error, "[OnGetControlledStoreListRsp]  Get store list failed; code=%d, msg=%.132s", result->nCode,
           result->achReserved);
  return 0;
}

int CMain::OnGetControlledStoreListFin(void*, void*) {
  if (!m_controlledListAsked) return 0;
  m_controlledListAsked = false;
  // The controlled stores are the last fetch a refresh queues, so the worker's loop can end here.
  m_worker->EndLoop();
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  registry->MarkControlledStores(CachedStores());
  MAIN_LOG(Info, "[OnGetControlledStoreListFin] Get controlled store list final; listCount=%d", registry->StoreCount());
  return 0;
}

int CMain::OnGetAllGroupRsp(void* data, void*) {
  if (!m_groupListAsked) return 0;
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetAllGroupRsp] Get a list of groups respond");
  if (RetryAfter(result, &m_groupListRetries)) {
    // Unlike the store list, the group list is asked again directly from the handler, and
    // GetAllGroupList empties the registry's groups first.
    GetAllGroupList();
    return 0;
  }
  if (mainmodule::CodeOf(result) == 0) return 0;
  m_groupListAsked = false;
  MAIN_LOG(Error, "[OnGetAllGroupRsp] Get a list of groups failed; code=%d, msg=%.132s", result->nCode,
           result->achReserved);
  mainmodule::Notify(WM_HUB_ORG_LIST_FAILED, AsParam(result), 0);
  return 0;
}

int CMain::OnGetGroupListItem(void* data, void*) {
  // The items of the group list and of the fast group list; none belongs
  // to a session that has left.
  if (data && SignedIn()) CStoreRegistry::GetInstance()->AddGroup(*static_cast<const GroupInfo*>(data));
  return 0;
}

int CMain::OnGetAllGroupFin(void*, void*) {
  if (!m_groupListAsked) return 0;
  m_groupListAsked = false;
  MAIN_LOG(Info, "[OnGetAllGroupFin] Get a list of groups final; listCount=%d", CStoreRegistry::GetInstance()->GroupCount());
  // The narrowing comes before the list is marked finished, because SetGroupListPreFin may go on
  // at once to build the store nodes from these groups.
  if (KefuMode() == kTokenLoginMode) NarrowGroupsToTokenStore(TokenStoreId());
  m_bGroupListGetFin = 1;
  SetGroupListPreFin();
  return 0;
}

// Keeps only the store's own node and its ancestors. A store is looked up by its id among the
// groups: store 40 under group 7, whose parent is not in the registry, leaves 40 and 7. An id that
// is not found leaves no groups at all.
void CMain::NarrowGroupsToTokenStore(int storeId) {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  std::vector<GroupInfo> chain;
  std::set<int> seen;
  // A parent chain that runs in a circle ends at the first repeated node.
  for (const GroupInfo* node = registry->FindGroup(storeId); node && seen.insert(node->nGroupId).second;
       node = registry->FindGroup(node->nParentId)) {
    // Nodes are copied, not kept as pointers, because the registry that holds them is emptied
    // before they are added back.
    chain.push_back(*node);
  }
  registry->ClearGroups();
  for (const GroupInfo& group : chain) registry->AddGroup(group);
}

void CMain::SetGroupListPreFin() {
  MAIN_LOG(Info, "[SetGroupListPreFin] m_bGroupListGetFin=%d &m_bStoreListGetFin=%d&m_bOrgRefreshing=%d",
           m_bGroupListGetFin, m_bStoreListGetFin, m_bOrgRefreshing);
  // Both list endings call this. The first finds the other list's mark still down and returns, so
  // the steps below run when the second arrives. Outside a refresh they do not run at all.
  if (!m_bGroupListGetFin || !m_bStoreListGetFin || !m_bOrgRefreshing) return;
  mainmodule::Notify(WM_HUB_GROUP_LIST_READY, 0, 0);
  // Raised ahead of the job, since the handlers of the controlled list ignore answers nobody asked
  // for.
  m_controlledListAsked = true;
  QueueJob(JOB_FETCH_CONTROLLED_STORES);
  BuildStoreNodeList();
  RefreshDevices();
}

// Makes one fetch entry for each store node that the store registry also knows. It needs both
// lists in place, which is why SetGroupListPreFin calls it only after its test; with stores
// missing, their nodes would be left out.
void CMain::BuildStoreNodeList() {
  CStoreRegistry* registry = CStoreRegistry::GetInstance();
  std::vector<GroupInfo> groups;
  registry->GetGroups(&groups);
  // The list is built afresh for each complete organisation.
  registry->ClearFetchEntries();
  for (const GroupInfo& group : groups) {
    if (group.bIsStore == 0 || group.nGroupId == kUnfiledStoreGroup) continue;
    if (registry->IsStoreKnown(group.nGroupId)) registry->AddFetchEntry({group.nGroupId, 0, 0});
  }
}

int CMain::OnGetFastGroupRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Info, "[OnGetFastGroupRsp] Get a list of groups respond");
  // The fast group list is not repeated on failure; the client is told at once.
  if (mainmodule::CodeOf(result) == 0 || !SignedIn()) return 0;
  MAIN_LOG(Error, "[OnGetFastGroupRsp] Get a list of groups failed; code=%d, msg=%.132s", result->nCode,
           result->achReserved);
  mainmodule::Notify(WM_HUB_ORG_LIST_FAILED, AsParam(result), 0);
  return 0;
}

int CMain::OnGetFastGroupFin(void*, void*) {
  if (!SignedIn()) return 0;
  MAIN_LOG(Info, "[OnGetFastGroupFin] Get a list of groups respond");
  CStoreRegistry::GetInstance()->SetStoreList(CachedStores());
  // The fast answer brings groups and stores together, so both marks rise here. The client is told
  // directly and SetGroupListPreFin is passed by: no controlled stores are queued and no fetch
  // entries built.
  m_bGroupListGetFin = 1;
  m_bStoreListGetFin = 1;
  mainmodule::Notify(WM_HUB_GROUP_LIST_READY, 0, 0);
  return 0;
}

int CMain::OnGetWidgetStoreListRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode != 0)
    MAIN_LOG(Error, "[OnGetWidgetStoreListRsp] get list failed; code=%d, msg=%.132s", result->nCode, result->achReserved);
  // Sent on failure as well, with the code as first value, so a client waiting for the list also
  // learns that it failed.
  mainmodule::Notify(WM_HUB_WIDGET_STORE_LIST_RSP, static_cast<uintptr_t>(result->nCode),
                     static_cast<uintptr_t>(result->nExtra));
  return 0;
}

int CMain::OnGetWidgetSceneRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode != 0)
    MAIN_LOG(Error, "[OnGetWidgetSceneRsp] get list failed; code=%d, msg=%.132s", result->nCode, result->achReserved);
  mainmodule::Notify(WM_HUB_WIDGET_SCENE_RSP, static_cast<uintptr_t>(result->nCode), 0);
  return 0;
}

int CMain::OnGetWidgetScenceItem(void* data, void*) {
  if (data) CDataCache::GetInstance()->WidgetScenes().push_back(*static_cast<const SdkWidgetSceneItem*>(data));
  return 0;
}

int CMain::GetStoreTagList2(std::vector<SdkStoreTagInfo>* out) { return Sdk_Get_Store_Tag_List2(out); }

// Only the low byte of the answer is passed on: -1 comes out as 255, and 256 as 0.
int CMain::GetStoreTagList() { return Sdk_Get_Store_Tag_List() & 0xff; }

int CMain::GetStoreListFromTag(int tagId) { return Sdk_Get_StoreList_From_Tag(tagId); }

// A tag item comes as (tag, stores); a failed list comes as its result
// header with no extra, which the client reads as the failure.
int CMain::OnGetStoreTagListItem(void* data, void* extra) {
  mainmodule::Notify(WM_HUB_STORE_TAG_LIST_RSP, AsParam(data), AsParam(extra));
  return 0;
}
