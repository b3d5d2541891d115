/*
 * Asks for the device and cloud records around an event's time and turns the timeline's
 * notifications into seeks. The time tip gets each notification first, and only what it leaves is
 * examined here.
 */
#include "playback/detail_playback.h"

#include <hublet/hublet.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/win32/windows.h>

#include "playback/scale_time_tip_dlg.h"

namespace {

constexpr uint32_t kDetailDeviceLookBack = 43200;
constexpr int kDetailCloudSpan = 86400;

}  // namespace

namespace playback {

void QueryDetailRecords(const std::string& key, HWND video, uint32_t t) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !video) return;
  player->QueryLocalHistory(key, static_cast<int>(t - kDetailDeviceLookBack), 0);
  player->GetCloudStorageContent(key, static_cast<int>(VexHandleValue(video)), static_cast<int>(t), kDetailCloudSpan);
}

bool HandleDetailScaleNotify(DirectUICore::TNotifyUI& msg, HWND owner, CScaleTimeTipDlg* tip,
                             const std::function<void(uint32_t)>& seek) {
  if (FollowScaleTimeTip(msg, owner, tip)) return true;
  // Taken without a seek, so that dragging the timeline seeks once, when the move finishes.
  if (msg.type == L"scale_timechangedmove" || msg.type == L"scale_scalezoom") return true;
  if (msg.type == L"scale_timechangedfinish" || msg.type == L"scale_dbclick_seek") {
    // The wanted time travels in wParam; `seek` must hold a function, as calling an empty
    // std::function throws.
    seek(static_cast<uint32_t>(msg.wParam));
    return true;
  }
  return false;
}

}  // namespace playback
