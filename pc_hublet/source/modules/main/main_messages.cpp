// The message centre: the start-up pull category by category, the forced
// pull of one category, the retention days, the filter and the unread
// counts. Messages and their pictures are kept in the data cache.
#include <apigate/message_records.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>

#include <cstdio>
#include <cstring>

#include "hub/folders.h"
#include "hublet/hublet_cfg.h"
#include "hublet/hublet_login.h"
#include "hublet/wm_hub_ids.h"
#include "modules/main/data_cache.h"
#include "modules/main/main_log.h"
#include "modules/main/main_module.h"
#include "modules/main/main_pictures.h"
#include "modules/main/main_support.h"
#include "modules/main/msg_categories.h"

namespace {

using mainmodule::AsParam;
using mainmodule::ResultOf;

// The start-up pull's order.
constexpr int kStartupCategories[] = {1, 2, 3, 4, 5, 6, 7, 12, 13};
constexpr int kOwnCompanyKind = 1;

// Without a configuration the filter keeps its zeroed start value, so no push switch reads as on
// and the start-up pull is left with the categories that depend on the company kind.
MsgFilterSetting CurrentFilter() {
  MsgFilterSetting filter{};
  if (HubletCfg* config = mainmodule::Config()) config->GetMsgFilter(&filter);
  return filter;
}

bool CompanyCategories() {
  HubletLogin* login = mainmodule::Login();
  return login && login->GetCompanyKind() == kOwnCompanyKind;
}

// Whether the start-up pull takes the category.
bool PulledAtStart(int category, const MsgFilterSetting& filter) {
  // Seven categories follow their own push switch, and just the value 1 counts as on. The two
  // without a switch hang on the company kind instead, and a category with no case here is
  // skipped.
  switch (category) {
    case MSG_CATEGORY_SYSTEM: return filter.system.push_on == 1;
    case MSG_CATEGORY_EVENT: return filter.event.push_on == 1;
    case MSG_CATEGORY_HUMAN_ALARM: return filter.human_alarm.push_on == 1;
    case MSG_CATEGORY_EXAMINE: return filter.examine.push_on == 1;
    case MSG_CATEGORY_BLACK_LIST: return filter.black_list.push_on == 1;
    case MSG_CATEGORY_FACE: return filter.face.push_on == 1;
    case MSG_CATEGORY_DETACHMENT: return filter.detachment.push_on == 1;
    case MSG_CATEGORY_CHECK_OVERDUE:
    case MSG_CATEGORY_SPOT_INSPECTION: return CompanyCategories();
    default: return false;
  }
}

// The first category of the start-up order after `from` that is pulled; 0
// when none is left.
int NextStartupCategory(int from) {
  // The filter is read anew at each step, so a setting changed between two answers affects the
  // categories still to come. From 3, the loop passes 1 and 2, sets `past` at 3 and tests 4 first;
  // testing before setting keeps 3 itself from coming back. A `from` outside the order, such as 8,
  // never sets `past` and gives 0, which ends the start-up pull.
  const MsgFilterSetting filter = CurrentFilter();
  bool past = from == 0;
  for (int category : kStartupCategories) {
    if (past && PulledAtStart(category, filter)) return category;
    if (category == from) past = true;
  }
  return 0;
}

// The days of a category with a retention, -1 for the others.
bool HasRetention(int category) { return MsgCategorySlot(category) >= 0 && category != MSG_CATEGORY_CHECK_OVERDUE; }

// The slot is looked up first because the cursor array is indexed by slot, not by category. A
// category without a slot reads as 0, the same as one whose cursor is still 0.
int64_t StoredCursor(int category) {
  const int slot = MsgCategorySlot(category);
  return slot >= 0 ? CDataCache::GetInstance()->MessageCursors()[slot] : 0;
}

}  // namespace

// The stored filter stays as it is here; OnSetFilterMsgRsp writes it once the answer reports
// success.
int CMain::SetFilterMsg(const MsgFilterSetting* setting) { return setting ? Sdk_Set_Filter_Msg(setting) : -1; }

// A category without a retention gives 0, the same value as a stored 0, so the caller can't tell
// the two apart.
int CMain::GetMsgSetting(int category) {
  if (!HasRetention(category)) return 0;
  return CDataCache::GetInstance()->MessageCentreValues()[MsgCategorySlot(category)];
}

int CMain::UpdateMsgState(const SdkMsgInfo* message) { return message ? Sdk_Update_Msg_State(message) : -1; }

int CMain::GetNewMsgFlags() {
  // Bit order: 1, 2, 8, 3-7, 12, 13.
  static constexpr int kBitCategories[] = {1, 2, 8, 3, 4, 5, 6, 7, 12, 13};
  // The bit number is the position in the table, not the category: with cursors for 1 and 8 alone,
  // bits 0 and 2 are set and the result is 5. Category 13 is bit 9. Reordering the table would
  // change what callers read.
  int flags = 0;
  for (int bit = 0; bit < static_cast<int>(std::size(kBitCategories)); ++bit)
    if (StoredCursor(kBitCategories[bit]) != 0) flags |= 1 << bit;
  return flags;
}

int CMain::PullMsg(int category) {
  PullStep(category, true);
  return 0;
}

std::vector<SdkMsgInfo>* CMain::GetMsgCache() { return &CDataCache::GetInstance()->Messages(); }
std::vector<SdkMsgImageInfo>* CMain::GetMsgCache2() { return &CDataCache::GetInstance()->Messages2(); }

int CMain::FindMsg(int category, int localId, SdkMsgInfo* out) {
  // The cache's search gives a position, negative when nothing matches, so a hit at position 0
  // still has to count as found.
  return CDataCache::FindMsg(CDataCache::GetInstance()->Messages(), category, localId, out) >= 0 ? 1 : 0;
}

int CMain::FindMsg2(int category, int localId, SdkMsgImageInfo* out) {
  return CDataCache::FindMsg2(CDataCache::GetInstance()->Messages2(), category, localId, out) >= 0 ? 1 : 0;
}

int CMain::GetMsgListByType(int category, std::vector<SdkMsgInfo>* out) {
  CDataCache::GetMsgListByType(out, CDataCache::GetInstance()->Messages(), category);
  return out ? static_cast<int>(out->size()) : 0;
}

int CMain::GetMsgList2ByKey(int category, int localId, std::vector<SdkMsgImageInfo>* out) {
  CDataCache::GetMsgList2ByKey(out, CDataCache::GetInstance()->Messages2(), category, localId);
  return out ? static_cast<int>(out->size()) : 0;
}

void CMain::RequestPull(int category) {
  const int64_t cursor = StoredCursor(category);
  // The 64-bit cursor travels as two 32-bit halves, low half first: 0x0000000100000002 is sent as
  // 2 and then 1.
  Sdk_Get_Pull_Msg(category, static_cast<int32_t>(cursor & 0xffffffff), static_cast<int32_t>(cursor >> 32));
}

void CMain::PullStep(int from, bool force) {
  if (force || m_msgPullFinished) {
    // A forced step with 0 during the start-up pull asks for no category; it closes the start-up
    // pull at once.
    if (from == 0 && !m_msgPullFinished) {
      FinishStartupPull();
      return;
    }
    RequestPull(from);
    return;
  }
  // `from` itself is done, whether it succeeded or failed, so the search starts behind it.
  const int next = NextStartupCategory(from);
  if (next != 0) {
    RequestPull(next);
  } else {
    FinishStartupPull();
  }
}

void CMain::FinishStartupPull() {
  CDataCache* cache = CDataCache::GetInstance();
  MAIN_LOG(Info, "[OnGetPullMsgFin] get pull msg final; count=%d", static_cast<int>(cache->Messages().size()));
  Sdk_Get_Msg_Unread();
  // The flag goes up before the notification, so a client that reacts to it by calling
  // IsMsgPullFinished reads 1.
  m_msgPullFinished = 1;
  // With an empty cache the client gets no notification; it can still learn of the end from
  // IsMsgPullFinished. The first parameter is 0 here because the whole start-up pull is meant, not
  // one category.
  if (!cache->Messages().empty()) mainmodule::Notify(WM_HUB_PULL_MSG_FIN, 0, 0);
  RequestMsgServer();
}

int CMain::OnGetMsgSaveDaysRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  if (!result || !SignedIn()) return 0;
  if (result->nCode != 0 || !extra) {
    MAIN_LOG(Error, "[OnGetMsgSaveDaysRsp] get msg save days failed; code=%d, msg=%.132s", result->nCode,
             result->achReserved);
    return 0;
  }
  // The answer is indexed by the category number and the cache by the slot, so the two arrays
  // can't be copied as a block.
  const SdkMsgSaveDaysInfo* days = static_cast<const SdkMsgSaveDaysInfo*>(extra);
  int32_t* values = CDataCache::GetInstance()->MessageCentreValues();
  for (int category = 1; category < 16; ++category)
    if (HasRetention(category)) values[MsgCategorySlot(category)] = days->days[category];
  return 0;
}

int CMain::OnGetFilterMsgRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  if (!result || !SignedIn()) return 0;
  if (result->nCode == 0 && extra) {
    if (HubletCfg* config = mainmodule::Config()) config->SetMsgFilter(static_cast<const MsgFilterSetting*>(extra));
  } else {
    MAIN_LOG(Error, "[OnGetFilterMsgRsp] get filter msg failed; code=%d, msg=%.132s", result->nCode, result->achReserved);
  }
  // The start-up pull begins here on failure too, with the filter already in the configuration;
  // otherwise one failed answer would keep it from starting.
  PullStep(0, false);
  return 0;
}

int CMain::OnSetFilterMsgRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  if (!result) return 0;
  if (result->nCode == 0 && extra) {
    if (HubletCfg* config = mainmodule::Config()) config->SetMsgFilter(static_cast<const MsgFilterSetting*>(extra));
  } else {
    MAIN_LOG(Error, "[OnSetFilterMsgRsp] get filter msg failed; code=%d", result->nCode);
  }
  return 0;
}

int CMain::OnGetPullMsgRsp(void* data, void*) {
  const SdkResult* result = ResultOf(data);
  MAIN_LOG(Debug, "[OnGetPullMsgRsp] get pull msg respond");
  // A success needs no step here, because OnGetPullMsgFin moves the pull on. Stepping in both
  // handlers would send the following request twice.
  if (!result || result->nCode == 0 || !SignedIn()) return 0;
  MAIN_LOG(Error, "[OnGetPullMsgRsp] get pull msg failed; code=%d, type=%d, msg=%.132s", result->nCode, result->nExtra,
           result->achReserved);
  // The failed category is in nExtra. Going on from it keeps one failure from stopping the rest:
  // after a failure of 3, the next one switched on behind 3 is asked for. Once the start-up pull
  // is over, a failure is just logged.
  if (!m_msgPullFinished) PullStep(result->nExtra, false);
  return 0;
}

int CMain::OnGetPullMsgItem(void* data, void*) {
  if (data && SignedIn()) CDataCache::GetInstance()->Messages().push_back(*static_cast<const SdkMsgInfo*>(data));
  return 0;
}

int CMain::OnGetPullMsgItem2(void* data, void*) {
  if (!data || !SignedIn()) return 0;
  // The work is done on a copy, since PlacePicture gets a pointer to the record and the SDK's own
  // record is const here.
  SdkMsgImageInfo picture = *static_cast<const SdkMsgImageInfo*>(data);
  const int64_t now = vexbase::Clock().WallTimeMs() / 1000;
  char name[sizeof(picture.file_name)];
  // Category 4, second 1700000000, local id 12 and index 0 give "4#1700000000#12#0.jpg". The index
  // keeps several pictures of one message apart, and the buffer has the size of the record's own
  // name field, so a longer name is cut to fit it.
  std::snprintf(name, sizeof(name), "%d#%d#%d#%d.jpg", picture.category, static_cast<int>(now), picture.local_id,
                picture.index);
  mainpictures::PlacePicture(&picture, name);
  CDataCache::GetInstance()->Messages2().push_back(picture);
  return 0;
}

int CMain::OnGetPullMsgFin(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  if (!result || !SignedIn()) return 0;
  const int category = result->nExtra;
  MAIN_LOG(Info, "[OnGetPullMsgFin] get pull msg final; type=%d", category);
  CDataCache* cache = CDataCache::GetInstance();
  const int slot = MsgCategorySlot(category);
  // The cursor is stored before the next request or notification, so RequestPull and
  // GetNewMsgFlags already see the new value. The memcpy reads eight bytes without requiring
  // `extra` to be aligned for an int64_t.
  if (slot >= 0 && extra) std::memcpy(&cache->MessageCursors()[slot], extra, sizeof(int64_t));
  if (m_msgPullFinished) {
    // After the start-up pull each finished category is reported by its own number. The cache as a
    // whole is tested, so messages of other categories are enough for the notification.
    if (!cache->Messages().empty()) mainmodule::Notify(WM_HUB_PULL_MSG_FIN, static_cast<uintptr_t>(category), 0);
    return 0;
  }
  PullStep(category, false);
  return 0;
}

int CMain::OnGetMsgUnreadRsp(void* data, void* extra) {
  const SdkResult* result = ResultOf(data);
  if (!result || !SignedIn()) return 0;
  // A failed answer leaves the old counts in place, yet the client is notified either way and can
  // read the code from the result.
  if (result->nCode == 0 && extra)
    CDataCache::GetInstance()->SetUnreadCounts(*static_cast<const SdkMsgUnreadInfo*>(extra));
  mainmodule::Notify(WM_HUB_MSG_UNREAD_RSP, AsParam(result), AsParam(extra));
  return 0;
}

int CMain::OnUpdateMsgStateRsp(void*, void*) { return 0; }
