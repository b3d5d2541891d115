// The answer of a store playback-limit check: a store over its allowance
// loses the checked window's picture, and with more than one stream too
// many every window of the store; a tour window keeps its place in the
// tour and only its player stops. Then the next queued check goes out.
#include <apigate/apigate.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>

#include <vector>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int32_t kLimitOverAllowance = 0;
constexpr int32_t kLimitWithinAllowance = 2;
constexpr int kLimitStopReason = 3;

bool IsLimitTourState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

}  // namespace

void CQzSdk::RegisterStoreLimitEvents() { RegisterEvent(SDKMSG_CHECK_STORE_LIMIT, &CQzSdk::OnCheckStoreLimitRsp); }

void CQzSdk::StopForStoreLimit(HWND window) {
  PlayWndInfo record{};
  const int32_t state = GetHwndPlayState(window, &record);
  if (!IsLimitTourState(state)) {
    StopPlayerWindow(window, kLimitStopReason);
    return;
  }
  ReportPlayEnd(record);
  StopNativePlayer(record, 2);
  PostWorkerRecord(kWorkerDeleteRecords, record);
  Notify(WM_HUB_PLAY_STOPPED, record, kLimitStopReason);
}

// Code 2 is the answer of a store within its allowance, and also of one
// whose answer gave no figures; code 1 a check that failed. Neither stops
// anything.
int CQzSdk::OnCheckStoreLimitRsp(void* result, void* data) {
  if (!data) return 0;
  StoreLimitCheck check = *static_cast<const StoreLimitCheck*>(data);
  if (const auto* answer = static_cast<const SdkResult*>(result)) {
    QZSDK_LOG(Info, "[OnCheckStoreLimitRsp] check palyer limit; err_id=%d,store_id=%d", answer->nCode, check.nStoreId);
    if (answer->nCode == kLimitOverAllowance) {
      StopForStoreLimit(WindowHandle(check.hPlayWnd));
      if (check.nExceedCount > 1) {
        for (const PlayWndInfo& record : registry_->GetPlayWnds()) {
          if (record.nStoreId == check.nStoreId && record.hWnd != check.hPlayWnd)
            StopForStoreLimit(WindowHandle(record.hWnd));
        }
      }
    } else if (answer->nCode != kLimitWithinAllowance) {
      QZSDK_LOG(Error, "[OnCheckStoreLimitRsp] the check failed; err_id=%d,store_id=%d", answer->nCode, check.nStoreId);
    }
  }
  if (NextStoreLimitCheck(&check) > 0) Sdk_Check_Store_Limit(&check);
  return 0;
}
