#pragma once
// The report-event dialog: up to three pictures of the live or playback
// windows, a report type chosen from the report-event templates (sent as
// its three levels from the top of the template down) and a description,
// reported to the service through the player module. One instance per
// process, created on first use, hidden between uses. GUI thread only.
//
// The main window opens it for a cell: Show, HideAndClear when visible,
// SetEventInfo, InitPictures; it then writes the first picture to
// CurrentPath() itself and calls RefreshPicture and ClearFields once the
// picture is there.
#include <apigate/event_records.h>
#include <apigate/sdk_result.h>
#include <hublet/event_records.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/app_window.h>

#include <string>
#include <vector>

#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/snapshot_wait.h"
#include "video/snapshots/event_picture.h"

class ReportEventDlg : public DirectUICore::CAppWindow, public AddNameForPic {
 public:
  static constexpr int kSlots = 3;
  static constexpr UINT kCaptureTimer = 5301;
  static constexpr UINT kCaptureWaitMs = kSnapshotLookMs;
  static constexpr int kDescriptionChars = 300;

  // Creates the dialog once and centres it; the dialog.
  static ReportEventDlg* Show();
  static ReportEventDlg* Get();
  static void Destroy();

  void HideAndClear();
  void SetEventInfo(const PlayWndInfo& info);
  void InitPictures();
  void RefreshPicture();
  void ClearFields();

  const std::wstring& CurrentPath() const { return currentPath_; }
  int CurrentSlot() const { return slotIndex_; }
  const EventPicture& Slot(int index) const { return slots_[index]; }
  const EventTempleItem& ChosenItem() const { return chosen_; }
  const PlayWndInfo& PlayWindow() const { return playWindow_; }
  // The type's chain read from the device module, top first: template,
  // category, item (fewer when the chain is shorter). A chain that comes
  // back to an entry it already holds ends there.
  std::vector<EventTempleItem> TypeChainFromTop() const;
  // The record the submission sends, filled from the dialog's state.
  void FillReport(SdkReportEventInfo* report) const;

 protected:
  ReportEventDlg();
  ~ReportEventDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"ReportEventDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;

  void OnCloseClick(DirectUICore::TNotifyUI&) { CloseDialog(); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnPrevious(DirectUICore::TNotifyUI&);
  void OnNext(DirectUICore::TNotifyUI&);
  void OnDelete(DirectUICore::TNotifyUI&);
  void OnAdd(DirectUICore::TNotifyUI&);
  void OnMark(DirectUICore::TNotifyUI&);
  void OnChooseType(DirectUICore::TNotifyUI&);
  void OnCaptureTimer(DirectUICore::TNotifyUI& msg);
  void OnDescriptionChanged(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(ReportEventDlg)

 private:
  void MakeEventPictureName(bool keepSlots);
  void StorePicture();
  void UpdateNavButtons();
  void MoveTo(int slot);
  void ShowCurrentPicture();
  void ShowEventType();
  void EnableSave(bool enabled);
  void OnTemplates(WPARAM code);
  void OnReported(const SdkResult* result);
  void CloseDialog();
  HWND SourceWindow() const;
  void Enable(const wchar_t* name, bool enabled);

  std::wstring currentPath_;
  PlayWndInfo playWindow_{};
  EventPicture slots_[kSlots]{};
  int slotIndex_ = 0;
  EventTempleItem chosen_{};
  SnapshotWait captureWait_;
};
