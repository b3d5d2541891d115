#pragma once
// The client's one process-wide record of window handles and UI state.
// Single-instance dialogs store their handle when their window is created
// and 0 when it is destroyed, so the relay window can reach them. GUI
// thread only.
#include <apigate/sdk_records.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <vector>

struct AppContext {
  HWND hLoginDlg = nullptr;
  HWND hMainWnd = nullptr;
  HWND hDownloadDlg = nullptr;
  HWND hRegisterDlg = nullptr;  // no window of this program registers here
  HWND hMsgBox = nullptr;
  HWND hNotifyMsg = nullptr;
  HWND hRecordSusDlg = nullptr;
  HWND hUpdateDlg = nullptr;
  HWND hAddMyListDlg = nullptr;
  HWND hPollConfigDlg = nullptr;
  HWND hPollOrderDlg = nullptr;
  HWND hInterviewAlarmPage = nullptr;
  HWND hDeviceConfigTab[5] = {};
  HWND hHumanAlarmSetDlg = nullptr;
  HWND hHumanBatchSetDlg = nullptr;
  HWND hHumanAlarmDetailFore = nullptr;
  HWND hHumanAlarmDetailDlg = nullptr;
  HWND hCashPlayDlg = nullptr;
  HWND hCashPlayFore = nullptr;
  HWND hScanCodePlayDlg = nullptr;
  HWND hBlackArriveDlg = nullptr;
  HWND hBlackDetailDlg = nullptr;
  HWND hBlackDetailFore = nullptr;
  HWND hFaceVipDlg = nullptr;
  HWND hFaceTagDlg = nullptr;
  HWND hCarArriveDlg = nullptr;
  HWND hCarDetailDlg = nullptr;
  HWND hCarDetailFore = nullptr;
  int32_t nCurTab = 1;             // 1 live view, 2 playback, 3 downloads, 4 app centre
  int32_t nLeftListMode = 1001;    // 1001 devices, 1002 my list, 1003 tours
  int32_t nReplaySource = 0;
  int32_t nDeviceFilter = 0;
  int32_t nDeviceListState = 1;
  std::vector<SdkChannelInfo> vecTymbrDevices;
  int32_t nKefuPage = 0;
  int32_t nKefuSubPage = 0;
  int32_t nKefuItem = 0;
  int32_t nKefuParam = 0;
  int32_t nAuditUnreadCount = 0;
  int32_t nEventUnreadCount = 0;
  int32_t nPasswordLevel = 0;
  int32_t controlUserStatus[36] = {};
  int32_t lastWidgetCheck[7] = {};
  int32_t nOverdueTaskState = -1;
  // Playback mode of the playback page: 0 every cell on its own, 1 cells 1
  // to 9 move together, 2 together while a trade video plays.
  int32_t nSyncPlayback = 0;
};

// The process's record (created by start-up; null before). Tests make
// their own with ResetAppContext.
AppContext* GetAppContext();
// Replaces the record by a fresh one with every field at its default.
AppContext* ResetAppContext();
