#pragma once
// The detail window of one human alarm: the alarm picture with the persons
// framed in red, the camera's recording around the alarm on a timeline
// (played from 15 seconds before the alarm), a switch to live video, a
// 60-second talk to the store, a 30-second alarm sound on the device,
// event creation and offline handling. At most one is open: opening
// another closes the first. Closing it by any path stops its player, the
// talk and the alarm sound. Deletes itself when its window goes. GUI
// thread only.
#include <apigate/human_alarm_records.h>
#include <vexor/directui/app_window.h>

#include <string>

class CHumanWndUI;
class CHumanScaleUI;
class CHumanPicUI;
class CScaleTimeTipDlg;
class CDeviceItem;
struct PlayWndInfo;
namespace DirectUICore {
class COptionUI;
}

class CHumanAlarmDetailDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/DLG_HUMANALARM_DETAIL.xml";
  static constexpr UINT kTalkTimer = 5299;
  static constexpr UINT kSoundTimer = 5330;
  static constexpr UINT kFirstSeekTimer = 5331;
  static constexpr int kTalkSeconds = 60;
  static constexpr int kSoundSeconds = 30;
  static constexpr int kFirstSeekMs = 5000;
  // While the cell's record lists are still on their way the timer waits
  // for them, for at most this many turns (longer than the lists' own
  // bounds).
  static constexpr int kFirstSeekTurns = 8;
  // The stretch before the alarm that is marked and played.
  static constexpr uint32_t kLeadSeconds = 15;

  CHumanAlarmDetailDlg();
  ~CHumanAlarmDetailDlg() override;

  // Closes the open detail window, then opens one for `alarm` over
  // `parent`; its window (null when it could not be made).
  static HWND ShowHumanAlarmDetail(HWND parent, const SdkHumanAlarmInfo& alarm);
  static CHumanAlarmDetailDlg* Open();
  // The seconds left of the current voice recording (process-wide).
  static int TalkCountdown();

  // Keeps a copy of `alarm` and prepares its framed picture.
  void SetAlarmInfo(const SdkHumanAlarmInfo& alarm);
  const SdkHumanAlarmInfo& Alarm() const { return alarm_; }
  // -1 idle and disabled, 0 idle and usable, n > 0 seconds left of the sound.
  void SetDeviceAlarmCountdown(int n);
  int DeviceAlarmCountdown() const { return soundCountdown_; }
  bool FirstSeekPending() const { return firstSeekPending_; }
  // Whether the device voice actions may run; the reason when not.
  bool CheckTalkAllowed(std::wstring* error) const;

  CHumanWndUI* VideoCell() const { return videoWnd_; }
  CHumanScaleUI* Timeline() const { return scale_; }

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CHumanAlarmDetailDlg"; }
  void Prepare() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnTitleClose(DirectUICore::TNotifyUI&);
  void OnCall(DirectUICore::TNotifyUI&);
  void OnSendNow(DirectUICore::TNotifyUI&) { SendRecordingNow(); }
  void OnLiveClick(DirectUICore::TNotifyUI&) { SwitchToLive(); }
  void OnCreateEvent(DirectUICore::TNotifyUI&);
  void OnOfflineProcess(DirectUICore::TNotifyUI&);
  void OnDeviceAlarm(DirectUICore::TNotifyUI&);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  void OnFirstSeekTimer();
  UI_DECLARE_EVENT_TABLE(CHumanAlarmDetailDlg)

 private:
  void FindControls();
  void ShowAlarm();
  void ShowTitle(const CDeviceItem* device, const std::wstring& storeName);
  void MarkDealt();
  void RedrawTimeline(uint32_t t);
  void QueryRecords(uint32_t t);
  void FirstSeek();
  // Plays the recording from t (refused without the playback right or in
  // the future).
  void SeekPlayback(uint32_t t);
  void SwitchToLive();
  void SendRecordingNow();
  void StopTalkUi();
  void SetRecordUsable(bool usable);
  void AskDeviceFunction(int tag);
  void ForgetRegistration();
  bool Names(HWND window) const;
  PlayWndInfo VideoRecord() const;
  CDeviceItem* AlarmDevice() const;
  HWND VideoHwnd() const;

  bool HandleUiMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnPlayStarted(HWND window);
  void OnPlayStartResult(const PlayWndInfo* record);
  void OnPlayFailed(const PlayWndInfo* record, LPARAM kind);
  void OnDeviceFunction(int result, int tag);
  void OnTalkFailed(bool startRefused);
  void OnDealt(int code, const SdkHumanAlarmDeal* deal);
  void OnWidgetUsable();
  void PlayState(int code);

  SdkHumanAlarmInfo alarm_{};
  CHumanWndUI* videoWnd_ = nullptr;
  CHumanScaleUI* scale_ = nullptr;
  CScaleTimeTipDlg* timeTip_ = nullptr;
  CHumanPicUI* picture_ = nullptr;
  DirectUICore::COptionUI* btnRecord_ = nullptr;
  DirectUICore::CControlUI* lbRecord_ = nullptr;
  DirectUICore::CControlUI* lbSend_ = nullptr;
  DirectUICore::CControlUI* sendContainer_ = nullptr;
  DirectUICore::CControlUI* soundSendHt_ = nullptr;
  DirectUICore::CControlUI* btnCreateEvent_ = nullptr;
  DirectUICore::CControlUI* btnOffline_ = nullptr;
  DirectUICore::CControlUI* btnDeviceAlarm_ = nullptr;
  int soundCountdown_ = -1;
  bool firstSeekPending_ = true;
  int firstSeekTurns_ = 0;
  bool talking_ = false;  // a voice recording is open
};
