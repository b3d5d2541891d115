#pragma once
// Local MP4 recording of what the selected playback cell plays: the record
// button, its look and label, the file being written and the notices of
// its start and end. Its click and the notices come through the page's
// dispatch to its event table.
#include <vexor/directui/notify_impl.h>

#include <string>

#include "playback/page/replay_page_host.h"

class CReplayRecording : public DirectUICore::CNotifyUIImpl {
  UI_DECLARE_EVENT_TABLE(CReplayRecording)

 public:
  explicit CReplayRecording(ReplayPageHost& page) : page_(page) {}

  // Finds the record button and its label.
  void Init();
  // Starts recording the selected cell; false when it could not and the
  // user was told why (true also for a refusal shown to the user).
  bool StartLocalRecording();
  // The file of the recording running, empty when none runs.
  const std::wstring& RecordFile() const { return strRecordFile; }

 private:
  void OnRecordButton(DirectUICore::TNotifyUI& msg);
  void SetRecordLook(bool recording);
  LRESULT OnRecordStarted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRecordStopped(WPARAM wParam, LPARAM lParam, bool& handled);

  ReplayPageHost& page_;
  std::wstring strRecordFile;
  DirectUICore::CControlUI* pBtnReRecord = nullptr;
  DirectUICore::CControlUI* pLbReRecordVideo = nullptr;
};
