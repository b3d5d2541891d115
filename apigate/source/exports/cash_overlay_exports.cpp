// The exports of the cash overlay requests: each copies its arguments into
// the blocks of one message and posts it without dropping an older request
// of the same command. The cash-store reader posts nothing.
#include "apigate/cash_overlay_api.h"
#include "exports/export_support.h"

namespace cashexports {

constexpr bool kCashOverlayKeeps = false;
// A required record that is missing posts nothing.
constexpr int kCashOverlayRefused = -1;

// Fixes the group and the queue rule, so an export below chooses only its command and its blocks.
// The builder is called before this returns, which lets it capture the caller's arguments by
// reference.
template <typename BuildBlocks>
int PostCash(int command, BuildBlocks build) {
  return PostRequestMessage(requestgroup::kCashOverlay, command, kCashOverlayKeeps, build);
}

int PostCash(int command) {
  return PostCash(command, [] { return Blocks{}; });
}

// A record copied whole, with an optional text beside it (none for null).
template <typename Record>
int PostQuery(int command, const Record* query, const char* text) {
  // Tested before the post, so a refused query never reaches the manager or allocates a block.
  if (query == nullptr) return kCashOverlayRefused;
  return PostCash(command, [&] { return Blocks{RecordBlock(query), NewTextBlock(text)}; });
}

// Packs the three numbers into one record for the second block: kind 2, start 1000 and 7 days
// become {2, 1000, 7}. None of them is range-checked.
int PostStatistics(int command, const char* storeIds, int kind, int startTime, int dayCount) {
  return PostCash(command, [&] {
    // This local ends with the builder; RecordBlock copies it, so the message never points into
    // this stack frame.
    const SdkCashStatisticsParam range{kind, startTime, dayCount};
    // A null store list is sent as empty text, while PostQuery hands its null text on unchanged.
    return Blocks{NewTextBlock(storeIds != nullptr ? storeIds : ""), RecordBlock(&range)};
  });
}

}  // namespace cashexports

extern "C" {

int Sdk_Get_Stores_PosBind(const char* storeIds, int tag) {
  // A null list is answered with 0 and posts nothing, while a missing record in the queries below
  // gives -1.
  if (storeIds == nullptr) return 0;
  return cashexports::PostCash(cashcmd::kGetStoresPosBind,
                               [&] { return Blocks{NewTextBlock(storeIds), NewIntBlock(tag)}; });
}

int Sdk_Get_Trade_List(const SdkTradeListParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kGetTradeList, query, storeIds);
}

int Sdk_Statictis_Cash_Stores() { return cashexports::PostCash(cashcmd::kStatisticsCashStores); }

// Answers at once from the manager instead of through the queue. It needs its own try block
// because it does not pass through PostRequestMessage, which catches for the others. A missing
// manager and an exception both give -1.
int Sdk_Get_Cash_Stores(std::vector<int32_t>* boundStores, std::vector<int32_t>* quietStores,
                        std::vector<int32_t>* unboundStores) {
  try {
    CMainManager* manager = CMainManager::GetInstance();
    if (manager == nullptr) return -1;
    // Stand in for the lists the caller does not want, so GetCashStores gets three valid pointers.
    // One for each position keeps the lists from mixing when several are null; they are discarded
    // on return.
    std::vector<int32_t> spare[3];
    return manager->GetCashStores(boundStores != nullptr ? boundStores : &spare[0],
                                  quietStores != nullptr ? quietStores : &spare[1],
                                  unboundStores != nullptr ? unboundStores : &spare[2]);
  } catch (...) {
    return -1;
  }
}

int Sdk_Statictis_Cash_Overlay(const char* storeIds, int kind, int startTime, int dayCount) {
  return cashexports::PostStatistics(cashcmd::kStatisticsCashOverlay, storeIds, kind, startTime, dayCount);
}

// Takes the same arguments and builds the same blocks as the statistics request above; only the
// command differs.
int Sdk_Analysis_Cash_Overlay(const char* storeIds, int kind, int startTime, int dayCount) {
  return cashexports::PostStatistics(cashcmd::kAnalysisCashOverlay, storeIds, kind, startTime, dayCount);
}

int Sdk_Get_Cash_Overlay_Setting() { return cashexports::PostCash(cashcmd::kGetCashOverlaySetting); }

int Sdk_Get_Cash_ExceptList(const SdkLossPreventParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kGetCashExceptList, query, storeIds);
}

int Sdk_Get_Cash_HouseList(const SdkLossPreventParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kGetCashHouseList, query, storeIds);
}

// Has no store list, so null goes in as the text and the message carries only the record.
int Sdk_Get_Trade_Info(const SdkTradeInfoParam* query) {
  return cashexports::PostQuery(cashcmd::kGetTradeInfo, query, nullptr);
}

// The ids are not tested here: a null pointer still posts the request.
int Sdk_Mark_Trade_CorrectAll(const char* exceptionIds) {
  return cashexports::PostCash(cashcmd::kMarkCashCorrectAll,
                               [&] { return Blocks{NewTextBlock(exceptionIds), nullptr}; });
}

int Sdk_View_Trade_List(const SdkLossPreventParam* query) {
  return cashexports::PostQuery(cashcmd::kViewTradeList, query, nullptr);
}

// The tag is carried along as a number in the second block and is not interpreted here.
int Sdk_Get_Cash_Sku(const char* tradeId, int tag) {
  return cashexports::PostCash(cashcmd::kGetCashSku,
                               [&] { return Blocks{NewTextBlock(tradeId), NewIntBlock(tag)}; });
}

int Sdk_Find_Cash_Unusual(const char* tradeId) {
  return cashexports::PostCash(cashcmd::kFindCashUnusual,
                               [&] { return Blocks{NewTextBlock(tradeId), nullptr}; });
}

// This request and the two analyses after it take the same record type and store list and differ
// only in the command.
int Sdk_OverviewCash(const SdkLossPreventParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kOverviewCash, query, storeIds);
}

int Sdk_AnalyCash_StoreRank(const SdkLossPreventParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kAnalyseCashStoreRank, query, storeIds);
}

int Sdk_AnalyCash_Store(const SdkLossPreventParam* query, const char* storeIds) {
  return cashexports::PostQuery(cashcmd::kAnalyseCashStore, query, storeIds);
}

int Sdk_Get_AbnormalList() { return cashexports::PostCash(cashcmd::kGetAbnormalList); }

}  // extern "C"
