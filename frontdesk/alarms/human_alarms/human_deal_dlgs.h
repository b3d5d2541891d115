#pragma once
// The two small dialogs of human-alarm handling: the offline dialog, where
// the user writes how one or more alarms were dealt with outside the
// system and submits it (one open at a time, its handle kept process-wide),
// and the result dialog, which shows how an alarm was dealt with. Both
// delete themselves when their window goes. GUI thread only.
#include <apigate/human_alarm_records.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

class COfflineProcessDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/DLG_HUMAN__OFFPROCESS.xml";

  explicit COfflineProcessDlg(std::vector<int32_t> alarmIds);
  ~COfflineProcessDlg() override;
  // Closes the open offline dialog first, then opens one for `alarmIds`
  // owned by `parent`.
  static COfflineProcessDlg* Show(HWND parent, const std::vector<int32_t>& alarmIds);
  // Closes the open one, if any (the page on a successful offline deal and
  // when it goes).
  static void CloseOpen();
  static COfflineProcessDlg* Open();
  // Whether a successful answer `deal` dealt with `alarmId`. An offline
  // deal of several alarms names none of them in its record, so the ids of
  // the last submission (kept past the dialog's close, which the page does
  // on that very answer) tell which it covered.
  static bool Covers(const SdkHumanAlarmDeal& deal, int32_t alarmId);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"COfflineProcessDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSubmit(DirectUICore::TNotifyUI&);
  void OnTextChanged(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(COfflineProcessDlg)

 private:
  // The deal record and the ids text that a submit sends.
  SdkHumanAlarmDeal BuildDeal(const std::wstring& text) const;
  std::string IdsText() const;

  std::vector<int32_t> alarmIds_;
  DirectUICore::CControlUI* edit_ = nullptr;
  DirectUICore::CControlUI* submit_ = nullptr;
};

class CProcessResultDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/DLG_HUMAN_CONTENT.xml";

  CProcessResultDlg();
  static CProcessResultDlg* Show(HWND parent, const SdkHumanAlarmDeal& deal);
  void SetResult(const SdkHumanAlarmDeal& deal);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CProcessResultDlg"; }
  void OnCloseButton(DirectUICore::TNotifyUI&) { Close(2); }
  UI_DECLARE_EVENT_TABLE(CProcessResultDlg)
};

// The content shown for a deal: the text, and for an event deal the event
// state's suffix.
std::wstring DealContentText(const SdkHumanAlarmDeal& deal);
