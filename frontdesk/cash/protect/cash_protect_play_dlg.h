#pragma once
// The playback of one loss-prevention case: the video of the camera bound
// to the till around the trade, from the device's own records or else from
// the service's cloud clip of the trade, with the receipt floating over the
// video while the trade takes place; pause, listening with a volume, and
// the creation of an event for the case (or a look at the one created).
// The chain on opening: receipt detail (5194) -> play token (5015) -> the
// device's records (5010 wParam 2, or 5 s later at the latest) -> PlayCase.
// One dialog at a time: opening another closes the first. It shares the
// cash playback cell and timeline with the cash-overlay playback. GUI
// thread only; records sent with messages are copied before they are kept.
#include <apigate/cash_records.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/cash_case.h"
#include "cash/overlay/cash_play_dialog.h"

class CCashProtectPlayDlg : public CCashPlayDialog {
  UI_DECLARE_EVENT_TABLE(CCashProtectPlayDlg)

 public:
  static constexpr const wchar_t* kLayout = L"Cash_Protect/Dlg_CashProtect_Play.xml";
  static constexpr UINT kTipHideTimer = 5307;
  static constexpr UINT kReceiptTimer = 5320;
  static constexpr UINT kPlayCaseTimer = 5331;
  static constexpr UINT kPlayCaseMs = 5000;
  static constexpr UINT kSnapshotTimer = 5301;
  static constexpr UINT kSnapshotMs = 50;
  static constexpr int kSnapshotPolls = 11;
  static constexpr int kEventWidget = 1000067;
  static constexpr int kEventRight = 30;
  static constexpr int kSnapshotRight = 17;
  static constexpr int kWidgetOrigin = 3;
  static constexpr int kRecordsBefore = 43200;

  CCashProtectPlayDlg(const SdkCashUnusualInfo& head, int32_t deviceId, int32_t channelId);

  bool Notify(DirectUICore::TNotifyUI& msg) override;

  const CashCase& Case() const { return case_; }
  const TradeInfo& Receipt() const { return *receipt_; }
  bool ReceiptPresent() const { return receipt_->achTradeId[0] != '\0'; }
  const std::string& ClipKey() const { return clipKey_; }
  int32_t ClipStartOffset() const { return clipStart_; }
  int32_t ClipLength() const { return clipLength_; }
  bool Busy() const { return busy_; }
  bool TalkEnabled() const { return talkEnabled_; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCashProtectPlayDlg"; }
  void Init() override;
  void StopOwnTimers() override;

  // The message map's handlers (virtual so that each entry can be traced).
  virtual void OnPauseClick(DirectUICore::TNotifyUI& msg);
  virtual void OnSpeakClick(DirectUICore::TNotifyUI& msg);
  virtual void OnVolumeChanged(DirectUICore::TNotifyUI& msg);
  virtual void OnEventClick(DirectUICore::TNotifyUI& msg);
  virtual void OnTimer(DirectUICore::TNotifyUI& msg);
  virtual LRESULT OnPlayStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayerLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnOverlayPicture(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDeviceToken(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnPlayRequest(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCashInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnTalkState(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnEventCreated(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCloudClip(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnWidgetState(WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCashUnusual(WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  // The case from the timeline's point once the records are known (or the
  // wait for them ended); a seek on the timeline plays from its time.
  void PlayCase();
  void PlayFrom(uint32_t t);
  void ShowCaseTitle();
  void QueryDeviceRecords(uint32_t t);
  void SeekAndPlay(uint32_t t);
  void PlayCloudClip(int32_t offset);
  bool InDeviceRecords(uint32_t t) const;
  void ShowReceiptNow();
  void ResetScale();
  void CreateEvent();
  void PollSnapshot();
  void ApplyVolume(int volume);
  void StartTimer(UINT id, UINT ms);
  void StopTimer(UINT id);
  void Notice(const std::wstring& text);
  std::string DeviceKey() const;
  std::string SnapshotFile() const;

  CashCase case_{};
  std::unique_ptr<TradeInfo> receipt_;  // 46 KB: kept on the heap
  std::string clipKey_;
  int32_t clipStart_ = 0;
  int32_t clipLength_ = 0;
  bool talkEnabled_ = false;
  bool busy_ = false;
  int snapshotPolls_ = 0;
  DirectUICore::CControlUI* timerHost_ = nullptr;
  DirectUICore::CControlUI* pauseButton_ = nullptr;
  DirectUICore::CControlUI* speakButton_ = nullptr;
  DirectUICore::CControlUI* volumeSlider_ = nullptr;
  DirectUICore::CControlUI* eventButton_ = nullptr;
};

// The window of the open loss-prevention playback and the dialog, or null.
HWND OpenCashProtectPlayWindow();
CCashProtectPlayDlg* OpenCashProtectPlayDialog();
// Closes an open one, then plays the trade of `head` on the camera (device
// id, channel) over `owner`. The new dialog's window (it frees itself with
// its window), or null when it could not be made.
HWND OpenCashProtectPlayDlg(HWND owner, const SdkCashUnusualInfo& head, int32_t deviceId, int32_t channelId);
