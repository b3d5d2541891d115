#pragma once
// What the event detail dialogs (human alarms, blacklist arrivals) share
// around their playback: the record lists asked around a time, the
// timeline's notifications (time tip, seeks) and the cell state of a play
// failure. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace DirectUICore {
struct TNotifyUI;
}
class CScaleTimeTipDlg;

namespace playback {

// The device records from half a day before t and the cloud records of
// the day from t, of the device `key`, for the cell `video`.
void QueryDetailRecords(const std::string& key, HWND video, uint32_t t);
// The timeline's notifications: the time tip shown beside the pointer in
// `owner` or hidden, a finished move or double click seeking through
// `seek`, moves and zooms taken; false for any other notification.
bool HandleDetailScaleNotify(DirectUICore::TNotifyUI& msg, HWND owner, CScaleTimeTipDlg* tip,
                             const std::function<void(uint32_t)>& seek);

}  // namespace playback
