#pragma once
// The scan-code playback dialog: the store video around a day's goods
// scans in one cell or four, each cell with its timeline and the scans
// floating over the video as they come, a button per scan-code camera of
// the store and a goods search with a short history. The scan-code page
// keeps one (GetScanCodePlayDlg), fills and shows it; closing only hides
// it. Its cells' windows are ScanCodePlayWnds', so the relay routes their
// player notifications here. GUI thread only.
#include <apigate/scan_code_api.h>
#include <vexor/directui/app_window.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DirectUICore {
class CTileLayoutUI;
class CContainerUI;
}  // namespace DirectUICore
class CScanWndUI;
class CScanScaleUI;
struct PlayWndInfo;

inline constexpr int kScanPlayCellCount = 4;
inline constexpr int kScanSearchHistoryMax = 5;
inline constexpr size_t kScanSearchTextMax = 40;
inline constexpr int64_t kScanPlayLeadSeconds = 10;
// Clears the timelines' device serials a second after the cells stop.
inline constexpr UINT kScanPlayCleanTimer = 5329;
inline constexpr UINT kScanPlayCleanMs = 1000;

class CScanCodeOverPlayDlg : public DirectUICore::CAppWindow {
  UI_DECLARE_EVENT_TABLE(CScanCodeOverPlayDlg)

 public:
  static constexpr const wchar_t* kLayout = L"ScanCode_Overlay/Dlg_ScanCodeOverlay_Play.xml";
  static constexpr const wchar_t* kSearchMenuLayout = L"SECRCH_MENU.xml";

  CScanCodeOverPlayDlg();
  ~CScanCodeOverPlayDlg() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  // A day's goods of a store (`store`: its id, name and count texts): the
  // cells stop, the records become the goods list and the records' first
  // one plays from 10 s before its scan.
  void SetScanData(const std::vector<ScanCodeRecord>& records, const SdkScanStoreItem& store);
  // The store's scan-code cameras, one button each.
  void FillDevices(const std::vector<OptionItem>& devices);
  // Empties and hides the state text of each cell.
  void ClearCellLabels();
  // Shows the window (activating it when asked) and names it in AppContext
  // as the open scan-code playback dialog.
  void Present(bool activate);
  // Lowers the window to its monitor's work area when it is taller.
  void FitToWorkArea();

  int ScreenMode() const { return screenMode_; }
  int CurrentIndex() const { return currentIndex_; }
  CScanWndUI* Cell(int index) const { return cells_[static_cast<size_t>(index)]; }
  CScanScaleUI* Scale(int index) const { return scales_[static_cast<size_t>(index)]; }
  const std::vector<ScanCodeRecord>& Records() const { return *records_; }
  const std::vector<OptionItem>& Devices() const { return devices_; }
  const std::vector<std::string>& SearchHistory() const { return history_; }
  bool OverlayInfo() const { return overlayInfo_ != 0; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CScanCodeOverPlayDlg"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;
  // The title names the store in the new language.
  void OnLanguageChange() override;

  // Event table handlers.
  void OnTitleClose(DirectUICore::TNotifyUI& msg);
  void OnSearchButton(DirectUICore::TNotifyUI& msg);
  void OnChangeScreen(DirectUICore::TNotifyUI& msg);
  void OnOneScreenButton(DirectUICore::TNotifyUI& msg);
  void OnFourScreenButton(DirectUICore::TNotifyUI& msg);
  void OnPlayButton(DirectUICore::TNotifyUI& msg);
  void OnStopAllButton(DirectUICore::TNotifyUI& msg);
  void OnOverlayInfoButton(DirectUICore::TNotifyUI& msg);
  void OnSearchEditFocus(DirectUICore::TNotifyUI& msg);
  void OnSearchEditBlur(DirectUICore::TNotifyUI& msg);
  void OnHistoryItem(DirectUICore::TNotifyUI& msg);
  LRESULT OnPlayStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOverlayPicture(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnScanDetail(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNetworkDataFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPauseState(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  void OneScreen();
  void FourScreen();
  // The cell a new playback goes to; it becomes current.
  CScanWndUI* ChooseCell();
  void PlayNextRecord(const PlayWndInfo& record);
  void UpdateCell(const PlayWndInfo& record, int kind);
  void StopAll();
  void OnSearchClick();
  void OnSearchFocus();
  // Pauses or resumes the current cell's playback.
  void OnPlayClick();
  void UpdatePauseButton(HWND window);
  void SelectCell(int index);
  int IndexOf(const CScanWndUI* cell) const;
  void StartRecordOnCell(CScanWndUI* cell, const ScanCodeRecord& record, int deviceAutoId, int channelId);
  void StartFirstRecord();
  void OnDeviceButton(DirectUICore::CControlUI* button);
  void OnSeek(uint32_t t, LPARAM windowNumber);
  void ResetCell(CScanWndUI* cell);
  void MarkDeviceButton(const PlayWndInfo& record, bool playing);
  void UpdateScreenButton();
  void ApplyScreenMode();
  void StopCellsAndClean();
  void PlaceTips();
  void SetSerialOfWindow(HWND window, const std::string& serial);
  CScanWndUI* CellOf(HWND window) const;
  bool HasPlayRecord(CScanWndUI* cell) const;
  std::wstring SearchText() const;
  void ShowTitle();

  DirectUICore::CTileLayoutUI* videoLayout_ = nullptr;
  DirectUICore::CContainerUI* deviceContainer_ = nullptr;
  DirectUICore::CControlUI* screenContainer_ = nullptr;
  DirectUICore::CControlUI* lastScreenButton_ = nullptr;
  std::array<CScanWndUI*, kScanPlayCellCount> cells_{};
  std::array<CScanScaleUI*, kScanPlayCellCount> scales_{};
  std::array<DirectUICore::CControlUI*, kScanPlayCellCount> boxes_{};
  int currentIndex_ = 0;
  int screenMode_ = 1;
  uint8_t overlayInfo_ = 1;
  // Shared with the cells' timelines, which mark the scans of this list.
  std::shared_ptr<std::vector<ScanCodeRecord>> records_;
  std::vector<OptionItem> devices_;
  std::vector<std::string> history_;
  std::wstring storeName_;
  // The record each cell plays.
  std::array<ScanCodeRecord, kScanPlayCellCount> cellRecords_{};
  // A goods list waits for its store's devices when they come after it;
  // devices that came first wait for their goods list.
  bool startPending_ = false;
  bool devicesFresh_ = false;
  bool windowGone_ = false;

  friend CScanCodeOverPlayDlg* GetScanCodePlayDlg();
};

// The process-wide dialog, created (without a window) on first use; a new
// one once the window of the last was destroyed.
CScanCodeOverPlayDlg* GetScanCodePlayDlg();
// The dialog with its window: created the first time as a popup without
// owner, centred; null when the window cannot be built.
CScanCodeOverPlayDlg* OpenScanCodePlayDlg();
// Destroys the dialog and its window (program end, tests).
void ReleaseScanCodePlayDlg();
