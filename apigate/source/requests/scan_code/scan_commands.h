/*
 * Declares the handlers that the group's command table selects by command code. They share one
 * signature, but what param1 and param2 point to differs from handler to handler.
 */
#pragma once
// The handlers of request group 6, one per command code; each runs on the
// request's pool worker and reports through self.Notify.
#include "core/interface_classes.h"

// These four read param1 as a ScanCodeQuery; a null one gives a default query.
void OnGetScanStoreStatisticsReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanStatisticsHourlyReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanStatisticsDailyReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanStatisticsExportReq(CScanCodeOverlayInterface& self, void* param1, void* param2);

// The detail takes a store id and a commodity id text, the deletion two ints.
void OnGetScanCommodityDetailReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanCommmodityListReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanCommmodityList2Req(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnDestroyScanCodeCommodityReq(CScanCodeOverlayInterface& self, void* param1, void* param2);

// Takes an OptionItem and sends no notification.
void OnSetScanCodeDeviceReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnGetScanCodeDeviceParamReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
void OnSetScanCodeGetDeviceListReq(CScanCodeOverlayInterface& self, void* param1, void* param2);
