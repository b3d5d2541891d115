#pragma once
// The handlers of request group 3, the cash overlay family; their codes are
// cashcmd's and devicesettingcmd's. Each is given the request's two
// parameter blocks by CCashOverlayInterface::Dispatch, runs on the pool
// worker of its request and reports through self.Notify.
#include <string>

#include "core/interface_classes.h"

// POS bindings of stores and trade lists (cash_trades.cpp).
void OnGetStoresPosBindding(CCashOverlayInterface& self, void* param1, void* param2);
void OnGetTradeListReq(CCashOverlayInterface& self, void* param1, void* param2);
// The bindings of the stores of `storeIds`; tag 4 leaves out the failure
// result and the closing item (the trade list's own follow-up).
void RequestStoresPosBind(CCashOverlayInterface& self, const std::string& storeIds, int tag);

// Device settings of the POS and human-detection types (cash_pos_settings.cpp).
void OnGetDeviceSettingReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnSetDeviceSettingReq(CCashOverlayInterface& self, void* param1, void* param2);

// Statistics and overlay settings (cash_statistics.cpp).
void OnGetCashStoresStaticis(CCashOverlayInterface& self, void* param1, void* param2);
void OnGetCashOverlayStaticsis(CCashOverlayInterface& self, void* param1, void* param2);
void OnGetCashOverlayAnalysis(CCashOverlayInterface& self, void* param1, void* param2);
void OnGetCashOverlaySettingReq(CCashOverlayInterface& self, void* param1, void* param2);

// Cashier lists (cash_loss_lists.cpp).
void OnGetCashExceptListReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnGetCashHouseListReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnViewCashListReq(CCashOverlayInterface& self, void* param1, void* param2);

// Receipts and marking (cash_receipts.cpp).
void OnGetCashInfoReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnMarkCashCorrectReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnMarkCashCorrectAllReq(CCashOverlayInterface& self, void* param1, void* param2);

// Analyses and abnormal-trade types (cash_analysis.cpp).
void OnGetCashSkuReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnFindCashUnusualReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnOverviewCashReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnAnalyseCashStoreRankReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnAnalyseCashStoreReq(CCashOverlayInterface& self, void* param1, void* param2);
void OnPosAbnormalListReq(CCashOverlayInterface& self, void* param1, void* param2);
