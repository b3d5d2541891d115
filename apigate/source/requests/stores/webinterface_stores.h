#pragma once
// The store, group, channel and play-token requests of the general family:
// store and group lists, store details and reports, company settings,
// channel lists and device status, play tokens and stream limits.
//
// Each handler is given the request's two parameter blocks by the command
// table of web_interface.cpp and reports through self.Notify.
#include <cstdint>
#include <string>

#include "apigate/store_records.h"

class CWebInterface;

// Store and group lists.
void OnGetStoreListReq(CWebInterface& self, void* param1, void* param2);
void OnGetStoreListExReq(CWebInterface& self, void* param1, void* param2);
void OnGetAllGroupReq(CWebInterface& self, void* param1, void* param2);
void OnGetFastGroupReq(CWebInterface& self, void* param1, void* param2);

// Store details, reports and company settings.
void OnRequestStoreDetail(CWebInterface& self, void* param1, void* param2);
void OnCheckStoresHaveReport(CWebInterface& self, void* param1, void* param2);
void OnRequestStoreReportDetailReq(CWebInterface& self, void* param1, void* param2);
void OnCheckStoreWidget(CWebInterface& self, void* param1, void* param2);
void OnGetProjectAngle(CWebInterface& self, void* param1, void* param2);
void OnGetBusConfigDetail(CWebInterface& self, void* param1, void* param2);

// Channels and devices.
void OnGetChannelListReq(CWebInterface& self, void* param1, void* param2);
void OnGetFastChannelListReq(CWebInterface& self, void* param1, void* param2);
void OnGetDeviceStatusReq(CWebInterface& self, void* param1, void* param2);
void OnGetDevicesStatusReq(CWebInterface& self, void* param1, void* param2);
void OnGetDeviceViewingReq(CWebInterface& self, void* param1, void* param2);
// The device id a device-viewing answer carries in nExtra.
int32_t DeviceViewingFailureExtra(void* param1, void* param2);
void OnGetDevicesViewingReq(CWebInterface& self, void* param1, void* param2);

// Play tokens and stream limits.
void OnGetDeviceTokenReq(CWebInterface& self, void* param1, void* param2);
void OnCheckDeviceLimitReq(CWebInterface& self, void* param1, void* param2);
void OnCheckStoreLimitReq(CWebInterface& self, void* param1, void* param2);

// The stream rate of the token's list nearest to the channel's requested
// rate; the requested rate itself when no listed rate is nearer to it than
// it is to 0, and always for a GB28181 channel.
int32_t NearestPlayRate(const PlayRequest* request);

// Runs the batch check; the items' nIsOpened hold the answer. Returns the
// result code (1 when nothing came back).
int RunDeviceLimitCheck(SdkDeviceLimitItem* items, int count);

// URL and form body of the batch check; nothing for null items.
void BuildChannelBatchCheckUrl(const SdkDeviceLimitItem* items, int count, std::string* url, std::string* body);

// The date range of the store-report query: the same month and day a year
// before today, and today, both local and written "%4d-%02d-%02d".
void ReportDateRange(int64_t wallTimeMs, std::string* start, std::string* end);
