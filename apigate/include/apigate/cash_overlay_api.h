#pragma once
// The cash overlay requests (request group 3): POS bindings of stores and
// POS trade lists, cash statistics and the overlay settings, and cashier
// loss prevention (cashier lists, receipts, marking, analyses and the
// abnormal-trade types). The POS device lists, binding changes and
// human-detection areas come through Sdk_Get_Device_Setting and
// Sdk_Set_Device_Setting (apigate.h) with setting types 31-33, 38 and 39.
//
// Every export that posts copies its arguments into its request, queues it
// (an older request of the same kind is kept) and returns 0, or -1 when the
// manager cannot be created. Results arrive through the notify callback on
// a pool worker: items first, then the result that closes the request.
// Every record is plain bytes (cash_records.h).
#include <cstdint>
#include <vector>

#include "apigate/cash_records.h"
#include "apigate/export.h"
#include "apigate/pos_records.h"

enum CashOverlayMessageId : int {
  SDKMSG_GET_DEVICE_SETTING2 = 2401,  // a POS device list starts: text = store id
  SDKMSG_GET_DEVICE_SETTING3 = 2402,  // the POS device list ends
  SDKMSG_GET_DEVICE_SETTING4 = 2403,  // one POS device (PosMachineInfo)
  // Code 0: text = the store id whose bindings follow; else the failure,
  // extra integer = the caller's tag.
  SDKMSG_GET_STORES_POS_BIND = 2404,
  SDKMSG_GET_STORES_POS_BIND_ITEM = 2405,  // the bindings end; data: the tag (int32)
  SDKMSG_GET_STORES_POS_BIND2 = 2406,      // one binding (PosBindInfo as extra record)
  SDKMSG_STATICTIS_CASH_OVERLAY = 2451,
  SDKMSG_STATICTIS_CASH_STORES = 2452,
  SDKMSG_ANALYSIS_CASH_OVERLAY = 2453,
  SDKMSG_GET_CASH_OVERLAY_SETTING = 2454,
  // The trade list's result (extra: the query as posted), each trade
  // (extra: TradeInfo), and, only after a successful list, its end.
  SDKMSG_GET_TRADE_LIST = 2455,
  SDKMSG_GET_TRADE_LIST2 = 2456,
  // Closes a successful trade list. Its header is no result: nCode holds the
  // query's mode, nExtra its key and the text the mode in decimal; in mode 3
  // the extra record is the SdkTradePageInfo.
  SDKMSG_GET_TRADE_LIST3 = 2457,
  SDKMSG_GET_CASH_EXCEPT_LIST = 2458,
  SDKMSG_GET_CASH_EXCEPT_LIST_ITEM = 2459,
  SDKMSG_GET_CASH_HOUSE_LIST = 2460,
  SDKMSG_GET_CASH_HOUSE_LIST_ITEM = 2461,
  SDKMSG_GET_TRADE_INFO = 2462,
  SDKMSG_MARK_CASH_CORRECT = 2463,
  SDKMSG_VIEW_TRADE_LIST = 2464,
  SDKMSG_GET_CASH_SKU = 2465,
  SDKMSG_GET_CASH_SKU_ITEM = 2466,
  SDKMSG_FIND_CASH_UNUSUAL = 2467,
  SDKMSG_OVERVIEW_CASH = 2468,
  SDKMSG_ANALY_CASH_STORE_RANK_ITEM = 2469,
  SDKMSG_ANALY_CASH_STORE_RANK = 2470,
  SDKMSG_ANALY_CASH_STORE_ITEM = 2471,
  SDKMSG_ANALY_CASH_STORE = 2472,
  SDKMSG_GET_ABNORMAL_LIST = 2473,
  SDKMSG_GET_ABNORMAL_LIST_ITEM = 2474,
};

extern "C" {

// POS bindings of stores ("12" or "12,15"); null posts nothing and gives 0.
// Tag 4 leaves out the failure result and the closing item.
APIGATE_API int Sdk_Get_Stores_PosBind(const char* storeIds, int tag);
// One page of trades. `storeIds` (comma-separated, may be null) is read in
// mode 3 only; callers of the other modes pass null (0).
APIGATE_API int Sdk_Get_Trade_List(const SdkTradeListParam* query, const char* storeIds);

// Today's trade total and the three store lists, which the manager keeps
// until Sdk_Get_Cash_Stores fetches them.
APIGATE_API int Sdk_Statictis_Cash_Stores();
// Posts nothing: moves the kept lists (stores with bound devices, bound
// stores without trades, stores without binding) into the caller's lists
// and empties them. 0, or -1 without a manager.
APIGATE_API int Sdk_Get_Cash_Stores(std::vector<int32_t>* boundStores, std::vector<int32_t>* quietStores,
                                    std::vector<int32_t>* unboundStores);
APIGATE_API int Sdk_Statictis_Cash_Overlay(const char* storeIds, int kind, int startTime, int dayCount);
APIGATE_API int Sdk_Analysis_Cash_Overlay(const char* storeIds, int kind, int startTime, int dayCount);
APIGATE_API int Sdk_Get_Cash_Overlay_Setting();

// Cashier lists; the query is required (-1 without it), the store ids may
// be null.
APIGATE_API int Sdk_Get_Cash_ExceptList(const SdkLossPreventParam* query, const char* storeIds);
APIGATE_API int Sdk_Get_Cash_HouseList(const SdkLossPreventParam* query, const char* storeIds);
APIGATE_API int Sdk_Get_Trade_Info(const SdkTradeInfoParam* query);
// Marks exceptions correct: "id_n,id_n,..." (null sends an empty body).
APIGATE_API int Sdk_Mark_Trade_CorrectAll(const char* exceptionIds);
APIGATE_API int Sdk_View_Trade_List(const SdkLossPreventParam* query);

// Loss-prevention analyses.
APIGATE_API int Sdk_Get_Cash_Sku(const char* tradeId, int tag);
APIGATE_API int Sdk_Find_Cash_Unusual(const char* tradeId);
APIGATE_API int Sdk_OverviewCash(const SdkLossPreventParam* query, const char* storeIds);
APIGATE_API int Sdk_AnalyCash_StoreRank(const SdkLossPreventParam* query, const char* storeIds);
APIGATE_API int Sdk_AnalyCash_Store(const SdkLossPreventParam* query, const char* storeIds);
APIGATE_API int Sdk_Get_AbnormalList();

}  // extern "C"
