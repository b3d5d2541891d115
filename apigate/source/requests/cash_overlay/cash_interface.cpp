// Dispatch of request group 3: one handler per command on a fresh instance
// that serves exactly one request, with the PosOption of that request.
#include <iterator>

#include "apigate/cash_overlay_api.h"
#include "apigate/result_ids.h"
#include "core/request_codes.h"
#include "requests/cash_overlay/cash_commands.h"
#include "requests/reports/pos_option.h"

namespace cashinterface {

// Both ends of a pair belong to it, so the ranges cover 18 + 1 + 1 = 20 codes, as many as the
// table below has rows. A new command needs its row, and its code must lie in one of these ranges.
constexpr CommandRange kCashOverlayRanges[] = {{1946, 1963}, {2015, 2015}, {2030, 2030}};

// A refused request is answered with the result that closes its command.
constexpr CommandRow<CCashOverlayInterface> kCashOverlayCommands[] = {
    {cashcmd::kGetStoresPosBind, &OnGetStoresPosBindding, SDKMSG_GET_STORES_POS_BIND},
    {cashcmd::kGetTradeList, &OnGetTradeListReq, SDKMSG_GET_TRADE_LIST},
    {cashcmd::kStatisticsCashStores, &OnGetCashStoresStaticis, SDKMSG_STATICTIS_CASH_STORES},
    {cashcmd::kStatisticsCashOverlay, &OnGetCashOverlayStaticsis, SDKMSG_STATICTIS_CASH_OVERLAY},
    {cashcmd::kAnalysisCashOverlay, &OnGetCashOverlayAnalysis, SDKMSG_ANALYSIS_CASH_OVERLAY},
    {cashcmd::kGetCashOverlaySetting, &OnGetCashOverlaySettingReq, SDKMSG_GET_CASH_OVERLAY_SETTING},
    {cashcmd::kGetCashExceptList, &OnGetCashExceptListReq, SDKMSG_GET_CASH_EXCEPT_LIST},
    {cashcmd::kGetCashHouseList, &OnGetCashHouseListReq, SDKMSG_GET_CASH_HOUSE_LIST},
    {cashcmd::kGetTradeInfo, &OnGetCashInfoReq, SDKMSG_GET_TRADE_INFO},
    {cashcmd::kMarkCashCorrect, &OnMarkCashCorrectReq, SDKMSG_MARK_CASH_CORRECT},
    {cashcmd::kMarkCashCorrectAll, &OnMarkCashCorrectAllReq, SDKMSG_MARK_CASH_CORRECT},
    {cashcmd::kViewTradeList, &OnViewCashListReq, SDKMSG_VIEW_TRADE_LIST},
    {cashcmd::kGetCashSku, &OnGetCashSkuReq, SDKMSG_GET_CASH_SKU},
    {cashcmd::kFindCashUnusual, &OnFindCashUnusualReq, SDKMSG_FIND_CASH_UNUSUAL},
    {cashcmd::kOverviewCash, &OnOverviewCashReq, SDKMSG_OVERVIEW_CASH},
    {cashcmd::kAnalyseCashStoreRank, &OnAnalyseCashStoreRankReq, SDKMSG_ANALY_CASH_STORE_RANK},
    {cashcmd::kAnalyseCashStore, &OnAnalyseCashStoreReq, SDKMSG_ANALY_CASH_STORE},
    {cashcmd::kGetAbnormalList, &OnPosAbnormalListReq, SDKMSG_GET_ABNORMAL_LIST},
    {devicesettingcmd::kGetDeviceSetting, &OnGetDeviceSettingReq, SDKMSG_GET_DEVICE_SETTING},
    {devicesettingcmd::kSetDeviceSetting, &OnSetDeviceSettingReq, SDKMSG_SET_DEVICE_SETTING},
};

}  // namespace cashinterface

// The base gets the range table with its length; the table is static, so it outlives each
// instance. The PosOption is made anew here, so the lists it parses are not shared between
// requests.
CCashOverlayInterface::CCashOverlayInterface(int sequence)
    : CGroupInterface(sequence, cashinterface::kCashOverlayRanges, std::size(cashinterface::kCashOverlayRanges)),
      pos_(std::make_unique<PosOption>()) {}

// Defined here, where PosOption is a complete type, because destroying the unique_ptr needs the
// full definition.
CCashOverlayInterface::~CCashOverlayInterface() = default;

// Returns 1 whatever the handler achieved; success or failure reaches the client only through the
// results the handler sends.
int CCashOverlayInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(cashinterface::kCashOverlayCommands, command, *this, param1, param2);
  return 1;
}

// Uses the same table as Dispatch, so the two cannot disagree about a command. Marking one trade
// and marking all share a single result id, which therefore does not tell them apart.
int CCashOverlayInterface::FailureResultId(int command) const {
  return FailureResultIdOf(cashinterface::kCashOverlayCommands, command);
}
