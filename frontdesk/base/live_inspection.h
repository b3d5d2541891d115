#pragma once
// What the live page and the cells ask of the online inspection, which sits
// above them: the online check dialog of the page's inspection button and
// the evaluation-content picker of a cell's collection button. The
// inspection area hands these in at start-up (SetLiveInspection); until
// then the windows are null and nothing opens. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <functional>

namespace DirectUICore {
class CControlUI;
}
struct SdkExamPageInfo;
struct SdkStoreInfo;

struct LiveInspection {
  // The online check dialog's window (null before it was made).
  std::function<HWND()> checkWindow;
  // The window made if need be and fitted to the monitor of `opener` (null
  // when it could not be made).
  std::function<HWND(HWND opener)> ensureCheckWindowFitted;
  // The check begun on a store's task: assignee reset to the store, task
  // and template lists filled, the check begun on its first page.
  std::function<void(const SdkStoreInfo& store, const SdkExamPageInfo& task)> beginCheckTask;
  std::function<void()> startCheckAutosave;
  // The evaluation-content picker (created once), given the cell's channel
  // and placed without activation at the top-right corner of the cell's
  // collection button window.
  std::function<void(DirectUICore::CControlUI* collectionWindow, int32_t deviceAutoId, int32_t channel)>
      openCollectionAt;
};

void SetLiveInspection(LiveInspection inspection);
HWND OnlineCheckDialogWindow();
HWND EnsureOnlineCheckWindowFitted(HWND opener);
void BeginOnlineCheckTask(const SdkStoreInfo& store, const SdkExamPageInfo& task);
void StartOnlineCheckAutosave();
void OpenCollectionDialogAt(DirectUICore::CControlUI* collectionWindow, int32_t deviceAutoId, int32_t channel);
