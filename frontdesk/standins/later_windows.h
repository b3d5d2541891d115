#pragma once
// Stand-ins for what later work builds and start-up or the relay already
// calls: the device-state refresher,
// the relay's handlers of play-window notifications and of the notifications handled in place, and the
// single-instance dialogs of other areas the relay addresses. Each records
// its use (standin_log.h).
#include <vexor/win32/win_types.h>

#include <string>

namespace standins {

// Creates the process-wide object start-up keeps for the device lists (the
// device-state refresher).
void CreateStartupSingletons();
// A notification whose relay behaviour belongs to later work.
void RelayLater(unsigned hubId, WPARAM wParam, LPARAM lParam);
// The window of a single-instance dialog of another area; 0 while it is not
// open. `create` opens it first where the route says so.
HWND DialogWindow(const char* name, bool create = false);
// Tests stand a window in for such a dialog (0 removes it).
void SetDialogWindow(const char* name, HWND window);
// The saved-file box after exports and recordings.
void ShowRecordSaved(int kind, const std::wstring& path);

}  // namespace standins

namespace standins {

// The playback video the idle box acts on (the playback list, the player
// module's window list).
void SavePlayWindows();
// Whether a play window is still playing live or listed for playback;
// tests set it.
bool AnyVideoStillOpen();
void SetVideoStillOpen(bool open);

}  // namespace standins

struct SdkExamPageInfo;
struct SdkStoreInfo;

namespace standins {

// The online check dialog of the live page's inspection (created on first
// use): its size, and its opening for a store's inspection task, placed
// without activation with its top-left corner at `topLeft` (screen).
SIZE OnlineCheckDialogSize();
void OnlineCheckShowForTask(const SdkExamPageInfo& task, const SdkStoreInfo& store, POINT topLeft);

}  // namespace standins
