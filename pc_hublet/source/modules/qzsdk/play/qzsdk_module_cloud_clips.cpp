// Point-of-sale cloud clips: the clip of a trade is asked for, its span
// goes into the device's cloud segments, its address is signed from where
// the window wants to start, and the signed address plays in the window.
// Clips of window value 3 and 5 are the record-stream module's downloads.
#include <apigate/apigate.h>
#include <apigate/gb28181_session.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "hub/module_set.h"
#include "hublet/hublet_device.h"
#include "hublet/wm_hub_ids.h"
#include "play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int32_t kClipDownloadWindow = 3;
constexpr int32_t kClipOverlayDownloadWindow = 5;
constexpr WPARAM kClipSignFailed = 1;

bool IsDownloadClip(const GB28181Session& clip) {
  return clip.hPlayWnd == kClipDownloadWindow || clip.hPlayWnd == kClipOverlayDownloadWindow;
}

}  // namespace

void CQzSdk::RegisterCloudClipEvents() {
  RegisterEvent(SDKMSG_GET_POS_CLOUD_DOWNLOAD, &CQzSdk::OnGetPosCloudDownloadRsp);
  RegisterEvent(SDKMSG_GET_MARLISK_SIGNED_URL, &CQzSdk::OnGetSignedUrlRsp);
}

int CQzSdk::GetCloudSignedUrl(GB28181Session* clip) {
  if (!clip) return -1;
  if (clip->achUrl[0] != '\0') return Sdk_Get_Marlisk_SignedUrl(clip);
  // Without a serial the clip names no device: no segments of others go.
  const std::string deviceSn = vexbase::FieldText(clip->achDeviceSn);
  if (!deviceSn.empty()) ClearRecordSegments(deviceSn);
  return Sdk_Get_PosCloud_Download(clip);
}

// The clip spans `before` seconds ahead of the trade and `after` behind
// it; the signed address starts `before - start offset` into the clip.
int CQzSdk::OnGetPosCloudDownloadRsp(void* result, void* data) {
  const auto* answer = static_cast<const SdkResult*>(result);
  const auto* received = static_cast<const GB28181Session*>(data);
  if (!answer || !received || IsDownloadClip(*received)) return 0;
  QZSDK_LOG(Info, "[OnGetPosCloudDownloadRsp] code=%d hWnd=%d sn=%.128s", answer->nCode, received->hPlayWnd,
            received->achDeviceSn);
  if (answer->nCode == 0) {
    GB28181Session clip = *received;
    const int64_t trade = clip.tStart;
    registry_->Segments().AddSegment(clip.achDeviceSn, kRecordSourceCloud,
                                     RecordSpan{static_cast<uint32_t>(trade - clip.iSerialIndex),
                                                static_cast<uint32_t>(trade + clip.dwStoreId)});
    clip.nRate = std::max(0, clip.iSerialIndex - clip.nRate);
    Sdk_Get_Marlisk_SignedUrl(&clip);
  }
  Tell(WM_HUB_POS_CLOUD_DOWNLOAD_RSP, static_cast<WPARAM>(answer->nCode),
       reinterpret_cast<LPARAM>(received));
  return 0;
}

int CQzSdk::OnGetSignedUrlRsp(void* result, void* data) {
  const auto* answer = static_cast<const SdkResult*>(result);
  const auto* clip = static_cast<const GB28181Session*>(data);
  if (!answer || !clip || IsDownloadClip(*clip)) return 0;
  const uint32_t window = static_cast<uint32_t>(clip->hPlayWnd);
  HubletDevice* devices = CModuleSet::Existing() ? CModuleSet::Existing()->GetDevice() : nullptr;
  PlayRequest request{};
  std::optional<DeviceTokenInfo> token;
  const bool known = answer->nCode == 0 && devices && devices->GetDeviceInfoBySn(clip->achDeviceSn, &request.stChannel);
  if (known) token = registry_->FindTokenBySerial(clip->achDeviceSn);
  if (!token) {
    QZSDK_LOG(Error, "[OnGetSignedUrlRsp] no signed address to play; code=%d known=%d hWnd=%u", answer->nCode,
              known ? 1 : 0, window);
    Tell(WM_HUB_PLAY_FAILED, kClipSignFailed, static_cast<LPARAM>(window));
    return 0;
  }
  play_request::SetWindow(request, window);
  request.llPlayTime = clip->tStart;
  request.stToken = *token;
  try {
    StartPlay(request, vexbase::FieldText(clip->achUrl));
  } catch (const std::exception& failure) {
    QZSDK_LOG(Error, "[OnGetSignedUrlRsp] start player exception msg=%s", failure.what());
  }
  return 0;
}
