#pragma once
// The snapshot and event dialog: one instance per process (created by
// Show, hidden between uses), it turns a picture into a saved JPEG or into
// a store event with up to three pictures. Six uses: a plain snapshot of a
// video window, an event from such a snapshot, an offline event of a
// device, a stored picture, an event from a human alarm and an event from
// a handed-over picture with its source text. GUI thread only; the media
// stack writes a capture into the picture file on its own thread and the
// dialog learns of it by polling the file.
#include <apigate/event_records.h>
#include <apigate/human_alarm_records.h>
#include <apigate/sdk_records.h>
#include <hublet/event_records.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/pickers/user_sel_dlg.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/snapshot_wait.h"
#include "video/snapshots/event_picture.h"

class CDownLoadPicUI;

// The event record handed to the business layer and the record of the
// event's source (a human alarm's deal; zero for the other uses).
using SdkEventParam = SdkEventInfo;
using SdkEventSource = SdkHumanAlarmDeal;

class CSnapShotDlg : public DirectUICore::CAppWindow, public AddNameForPic {
 public:
  static constexpr UINT kCaptureTimer = 5301;
  static constexpr UINT kCapturePeriodMs = kSnapshotLookMs;
  static constexpr int kSlots = 3;

  // Source kinds of the event record.
  static constexpr int32_t kSourceStoredPicture = 2;
  static constexpr int32_t kSourceVideo = 4;
  static constexpr int32_t kSourceHumanAlarm = 10;
  static constexpr int32_t kSourceHandedPicture = 12;

  static void Show(HWND parent);
  static CSnapShotDlg* Get();
  static void Destroy();

  void HideAndClear();
  void SetPlayWindow(bool forEvent, PlayWndInfo info);
  void SetDeviceSource(int32_t storeId, int32_t deviceId, int32_t channel);
  void SetPictureSource(int32_t storeId, const std::wstring& path, CDownLoadPicUI* tile);
  void SetHumanAlarmEvent(const std::string& pathUtf8, const SdkEventSource& source);
  void SetSnapshotEvent(const std::string& pathUtf8, const std::string& sourceText);
  void InitTitle();
  void LoadPictures();
  void RefreshPicture();
  void UpdateButtons();

  // The picture written for the current path has arrived (the opener's own
  // poll saw it complete): it is kept in the first empty slot and shown.
  void TakeCapturedPicture();
  // The opener's capture: resets the poll and starts it on the dialog.
  void StartCapturePoll();

  const std::wstring& CurrentPath() const { return currentPath_; }
  const std::array<EventPicture, kSlots>& Slots() const { return slots_; }
  int CurrentSlot() const { return currentSlot_; }
  int32_t SourceKind() const { return sourceKind_; }
  bool ForEvent() const { return forEvent_; }
  int32_t StoreId() const { return storeId_; }
  bool IsSaved() const { return saved_; }
  bool CapturePolling();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CSnapShotDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  void OnCancel(DirectUICore::TNotifyUI&) { CloseDialog(); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnMark(DirectUICore::TNotifyUI&);
  void OnPrevious(DirectUICore::TNotifyUI&) { MoveTo((currentSlot_ + 2) % kSlots); }
  void OnNext(DirectUICore::TNotifyUI&) { MoveTo((currentSlot_ + 1) % kSlots); }
  void OnDelete(DirectUICore::TNotifyUI&);
  void OnAdd(DirectUICore::TNotifyUI&);
  void OnCaptureTimer(DirectUICore::TNotifyUI& msg);
  void OnChooseAssignees(DirectUICore::TNotifyUI&) { ChooseUsers(false); }
  void OnChooseFollowers(DirectUICore::TNotifyUI&) { ChooseUsers(true); }
  void OnChooseEventType(DirectUICore::TNotifyUI&);
  void OnShowDetail(DirectUICore::TNotifyUI&);
  void OnScoreChanged(DirectUICore::TNotifyUI&);
  void OnScoreLeft(DirectUICore::TNotifyUI&);
  void OnDescriptionChanged(DirectUICore::TNotifyUI&);
  void OnFileNameChanged(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CSnapShotDlg)

 private:
  CSnapShotDlg();

  // Pictures and saving.
  void MakeSnapshotFileName();
  void MakeEventPictureName(bool keepSlots);
  void StorePicture();
  void ClearSlots();
  void UpdateNavButtons();
  void MoveTo(int slot);
  void ShowPicture(const std::wstring& path);
  void ClearPictureArea();
  void EndCapture();
  void SaveSnapshot();
  void CloseDialog();
  void DeleteOwnPicture();
  void ReportSnapshotActivity();
  void SetTitle(const std::wstring& title);
  void ShowNavigation(bool shown);
  void SetText(const wchar_t* control, const std::wstring& text);
  void NoticeHere(const char* key);

  // Event fields and submission.
  void ShowEventType();
  void ShowScoreFields();
  void FillLevels();
  void ApplyRecentCreators();
  void ShowNames(bool followers);
  void ChooseUsers(bool followers);
  void OnEventTemplates(WPARAM code);
  void OnEventCreated(WPARAM code);
  bool CheckEventInput();
  void SubmitEvent();
  SdkEventParam BuildEventParam(bool offline, std::vector<int32_t>* userIds, std::vector<int32_t>* concernIds);

  std::wstring currentPath_;
  std::array<EventPicture, kSlots> slots_{};
  int currentSlot_ = 0;
  bool forEvent_ = false;
  bool noPicture_ = false;
  bool saved_ = false;
  int32_t sourceKind_ = 0;
  int32_t storeId_ = 0;
  PlayWndInfo playWindow_{};
  SdkEventSource source_{};
  std::string sourceText_;
  SnapshotWait captureWait_;
  CDownLoadPicUI* tile_ = nullptr;

  EventTempleItem eventType_{};
  SdkExamItem itemDetail_{};
  std::vector<UserRoleGroup> roleGroups_;
  std::vector<int32_t> groupWords_;
  std::vector<SdkUserInfo> assignees_;
  std::vector<int32_t> assigneeWords_;
  std::vector<SdkUserInfo> followers_;
  std::vector<int32_t> followerWords_;

  static CSnapShotDlg* instance_;
};
