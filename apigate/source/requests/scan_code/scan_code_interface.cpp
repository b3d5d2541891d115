// Dispatch of request group 6: one handler per command on a fresh instance
// that serves exactly one request.
#include <iterator>

#include "apigate/scan_code_api.h"
#include "core/request_codes.h"
#include "requests/reports/pos_option.h"
#include "requests/scan_code/scan_commands.h"

namespace scaninterface {

constexpr CommandRange kScanCodeRanges[] = {{1964, 1974}};

// A refused request is answered with the result that closes its command;
// the setting write's failures are answered as the channel's setting.
constexpr CommandRow<CScanCodeOverlayInterface> kScanCodeCommands[] = {
    {scancodecmd::kStoreStatistics, &OnGetScanStoreStatisticsReq, SDKMSG_SCAN_GET_STORE_STATISTICS},
    {scancodecmd::kCommodityDetail, &OnGetScanCommodityDetailReq, SDKMSG_SCAN_GET_COMMODITY_DETAIL2},
    {scancodecmd::kStatisticsHourly, &OnGetScanStatisticsHourlyReq, SDKMSG_SCAN_GET_STATISTICS_HOURLY},
    {scancodecmd::kStatisticsDaily, &OnGetScanStatisticsDailyReq, SDKMSG_SCAN_GET_STATISTICS_DAILY},
    {scancodecmd::kStatisticsExport, &OnGetScanStatisticsExportReq, SDKMSG_SCAN_GET_STATISTICS_EXPORT},
    {scancodecmd::kSetDevice, &OnSetScanCodeDeviceReq, SDKMSG_SCAN_CODE_DEVICE_GET},
    {scancodecmd::kGetDevice, &OnGetScanCodeDeviceParamReq, SDKMSG_SCAN_CODE_DEVICE_GET},
    {scancodecmd::kDeviceList, &OnSetScanCodeGetDeviceListReq, SDKMSG_SCAN_CODE_GET_DEVICE_LIST},
    {scancodecmd::kCommodityCursorList, &OnGetScanCommmodityListReq, SDKMSG_SCAN_GET_COMMMODITY_LIST},
    {scancodecmd::kCommodityPageList, &OnGetScanCommmodityList2Req, SDKMSG_SCAN_GET_COMMMODITY_LIST2},
    {scancodecmd::kDestroyCommodity, &OnDestroyScanCodeCommodityReq, SDKMSG_DESTROY_SCAN_COMMODITY_INFO},
};

}  // namespace scaninterface

CScanCodeOverlayInterface::CScanCodeOverlayInterface(int sequence)
    : CGroupInterface(sequence, scaninterface::kScanCodeRanges, std::size(scaninterface::kScanCodeRanges)),
      pos_(std::make_unique<PosOption>()) {}

CScanCodeOverlayInterface::~CScanCodeOverlayInterface() = default;

int CScanCodeOverlayInterface::Dispatch(int command, void* param1, void* param2) {
  RunCommandRow(scaninterface::kScanCodeCommands, command, *this, param1, param2);
  return 1;
}

int CScanCodeOverlayInterface::FailureResultId(int command) const {
  return FailureResultIdOf(scaninterface::kScanCodeCommands, command);
}
