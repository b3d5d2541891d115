#pragma once
// Stand-ins for the dialogs and services of other areas that the main
// window opens or asks (message centre, device configuration, settings,
// tour store, video play controller, playback list, cash and
// customer-flow caches, store reports, bulletins, online check, face
// detail, inspection export, watermark). Each records its use
// (standin_log.h); the few answers they give are set by tests.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>
#include <vector>

struct PlayWndInfo;
struct SdkHumanAlarmDeal;

namespace standins {

// Device configuration.
void HideDeviceConfig();
// The organisation tree's ready flag (OrgTreeCache).
bool OrgTreeLoaded();
void SetOrgTreeLoaded(bool loaded);
// The tour-group store's running flag (read by the idle monitor's thread).
bool TourRunning();
void SetTourRunning(bool running);
// Whether a window plays in a live cell or is listed for playback (read by
// the idle monitor's thread).
bool IsWndPlaying(HWND window);
bool IsReplayListed(HWND window);
void SetPlayingWindow(HWND window, bool replay);
void ClearPlayingWindows();
// A live cell's overlay: the point-of-sale receipt (trade number).
void CashOverlayShow(HWND cell, const char* tradeNumber);
// The evaluation-content picker opened from a cell for its channel, and the
// store of the online inspection in progress (0: none; tests set it).
void CollectionDialogForCell(int storeId, int deviceAutoId, int channel);
int InspectionStoreId();
void SetInspectionStoreId(int storeId);
// Snapshot dialog and online-check details dialog on a new user list. The
// snapshot dialog's entries below are the real dialog's
// (video/snap_shot_dlg_openers.cpp).
void SnapshotDialogsReloadUsers();


// The snapshot dialog (created once): prepared for a snapshot of the
// window described by `info` (`forEvent`: for a new event), it names the
// picture file in `folder` from the store id, the camera name made one
// safe path component and the clock; the path it returns.
std::wstring SnapshotDialogPrepare(const PlayWndInfo& info, bool forEvent, const std::wstring& folder);
// The picture arrived: the dialog reloads it and its lists and shows.
void SnapshotDialogRefresh(const std::wstring& path);
// The snapshot dialog for a picture that exists apart from a video window
// (a cash case's, a human alarm's): created once, hidden and cleared when
// shown, given a zeroed play record carrying the store, device and channel,
// marked as an event from a picture with its detail button hidden.
void SnapshotDialogOpenForPicture(int32_t storeId, int32_t deviceId, int32_t channel);
// Prepared for the event: from a cash case (event kind, the case's trade
// id) or from a human alarm (its deal record).
void SnapshotDialogSetSnapshotEvent(const std::wstring& picture, int kind, const std::string& textId);
void SnapshotDialogSetHumanAlarmEvent(const std::wstring& picture, const SdkHumanAlarmDeal& source);
// The picture becomes the background when the file exists; the dialog
// reloads and shows centred when hidden.
void SnapshotDialogShowPicture(const std::wstring& picture, bool exists);

}  // namespace standins
