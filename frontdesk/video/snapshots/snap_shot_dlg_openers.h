#pragma once
// The openers of the snapshot and event dialog for the main window, the
// live page and the device list: each creates the one dialog over the main
// window on first use and hides and clears a visible one before preparing
// it for its use. GUI thread only.
#include <cstdint>
#include <string>

struct PlayWndInfo;
struct SdkHumanAlarmDeal;

// Prepared for a snapshot of the window described by `info` (`forEvent`:
// for a new event); the path of the picture it waits for.
std::wstring SnapshotDialogPrepare(const PlayWndInfo& info, bool forEvent, const std::wstring& folder);
// The picture arrived: the dialog reloads it and its lists and shows.
void SnapshotDialogRefresh(const std::wstring& path);
// A new user list: the dialog reloads its pictures and lists.
void SnapshotDialogsReloadUsers();
// For a picture that exists apart from a video window (a cash case's, a
// human alarm's): a zeroed play record carrying the store, device and
// channel, marked as an event from a picture.
void SnapshotDialogOpenForPicture(int32_t storeId, int32_t deviceId, int32_t channel);
// Prepared for the event: from a cash case (event kind, the case's trade
// id) or from a human alarm (its deal record).
void SnapshotDialogSetSnapshotEvent(const std::wstring& picture, int kind, const std::string& textId);
void SnapshotDialogSetHumanAlarmEvent(const std::wstring& picture, const SdkHumanAlarmDeal& source);
// The picture becomes the background when the file exists; the dialog
// reloads and shows centred when hidden.
void SnapshotDialogShowPicture(const std::wstring& picture, bool exists);
// With a device as its picture source (an offline event).
void SnapshotDialogForDevice(int storeId, int deviceId, int channelId);
