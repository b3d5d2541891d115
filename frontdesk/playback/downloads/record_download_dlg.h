#pragma once
// The record-download dialog: for one device and one day it lists the
// recorded files (video mode) or the listening clips (audio mode) of a
// time span, one tick box per row, and turns the ticked rows into download
// tasks: record tasks for the record-stream module, URL tasks for the
// download store. The list is asked 2 s after the day is set (timer 5319);
// a failure of the first request after a date pick or an answer is asked
// again once after 3 s. Its handle lives in AppContext while it is open,
// so the relay can hand it the list answers.
#include <vexor/directui/app_window.h>
#include <vexor/directui/tree_list.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playback/downloads/download_record_init.h"
#include "base/helpers/local_date.h"

struct SdkTymbrAudioItem;

// The file list of the dialog: the toolkit's tree list, emptied with its
// nodes by RemoveAll. Class name "FileList".
class CFileList : public DirectUICore::CTreeListUI {
 public:
  LPCWSTR GetClass() const override { return L"FileListUI"; }
  void* GetInterface(LPCWSTR name) override;
};

// One file of the list.
struct DownloadListRow {
  int ticked = 0;
  int size = 0;  // audio mode: the clip's file size
  std::wstring key;
  std::wstring name;
  std::wstring place;
  std::wstring store;
  std::wstring start;
  std::wstring end;
  std::wstring sizeText;
  std::wstring url;
  bool held = false;  // already being or been downloaded: the row is disabled
};

class CDownLoadDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kListTimer = 5319;
  static constexpr UINT kFirstRequestMs = 2000;
  static constexpr UINT kRetryMs = 3000;
  static constexpr uint32_t kMinFileBytes = 1048576;
  static constexpr int kTickColumnWidth = 60;

  CDownLoadDlg() : CAppWindow(L"DLG_DOWNLOAD.xml", 255, true) {}

  // The opener's state, set before the window is created.
  void SetQueryHeader(const RecordQueryBytes& header) { header_ = header; }
  void SetNames(const std::wstring& deviceName, const std::wstring& storeName);
  void SetAudioMode(int audio) { audioMode_ = audio; }
  // Shows the dialog over its owner, which takes no input until the
  // dialog ends.
  void ShowOverDisabledOwner();

  // Shows the day and asks its list 2 s later.
  void SetDate(const std::wstring& dateText, const LocalSystemTime& date);
  // The text of row r, column c (column 0 the tick-box image text).
  std::wstring GetItemText(int row, int column) const;
  const std::vector<DownloadListRow>& rows() const { return rows_; }
  int retryCount() const { return retries_; }
  int64_t spanStart() const;
  int64_t spanEnd() const;
  // The folder the downloads go to, made of the save root, the day and the
  // device name (one safe component), with its closing '/'.
  std::wstring TargetFolder() const;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDownLoadDlg"; }
  void Init() override;
  void OnFinalMessage(HWND hwnd) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnBtnClose(DirectUICore::TNotifyUI&) { Close(2); }
  void OnBtnBrowse(DirectUICore::TNotifyUI&);
  void OnBtnDownFile(DirectUICore::TNotifyUI&);
  void OnCustomTimer(DirectUICore::TNotifyUI&);
  // A day picked in the day field's pop-up.
  void OnChooseTime(DirectUICore::TNotifyUI&);
  // The two time buttons open the time dialog on the end they name, held
  // on the right side of the other end.
  void OnTimeButton(DirectUICore::TNotifyUI& msg);
  void OnListTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnRecordList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRequestFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTimeSet(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAudioList(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CDownLoadDlg)

 private:
  // A click in a row's choose column ticks or unticks its file.
  void ToggleRow(int index);
  // Turns the ticked rows into tasks; false (and the dialog stays) when
  // nothing is ticked or the folder cannot be made.
  bool StartDownloads();
  // The chosen span as one custom download; false (the dialog stays, the
  // reason shown) when no record holds its start or its file exists.
  bool StartCustomDownload(const std::wstring& folder);
  // A day after today becomes today.
  void OnDatePicked(const LocalSystemTime& date);
  // The day field's pop-up opens on the day shown.
  void ShowDayInField(const LocalSystemTime& day);
  void StartListQuery(int64_t start, int64_t end);
  void ShowRequestTip();
  void ClearList();
  void AddListElement(int index, bool disabled);
  void ShowListed();
  // True when the answer belongs to the span shown; otherwise the shown
  // span is asked now and the answer dropped.
  bool TakeAnswer();
  void AddVideoRows(const std::vector<RecordSegmentView>& segments);
  void AddAudioRows(const std::vector<SdkTymbrAudioItem>& clips);
  void StartAudioTasks(const std::wstring& folder);
  void SetTimerOn(UINT ms);
  void StopTimer();
  void EnableOwnerAgain();

  RecordQueryBytes header_{};
  HWND disabledOwner_ = nullptr;
  int audioMode_ = 0;
  std::wstring deviceName_;
  std::wstring storeName_;
  int retries_ = 0;
  bool outstanding_ = false;
  bool askAgain_ = false;
  std::vector<DownloadListRow> rows_;
  LocalSystemTime begin_{};
  LocalSystemTime end_{};
  CFileList* list_ = nullptr;
  DirectUICore::CControlUI* tip_ = nullptr;
  DirectUICore::CControlUI* body_ = nullptr;
  DirectUICore::CControlUI* curDate_ = nullptr;
  DirectUICore::CControlUI* savePath_ = nullptr;
};

// What the playback page calls to open the dialog for a device and day:
// centred over `owner`, shown, with the day set.
struct RecordDownloadRequest {
  RecordQueryBytes header{};
  std::wstring deviceName;
  std::wstring storeName;
  int audioMode = 0;
  LocalSystemTime day{};
};
CDownLoadDlg* OpenRecordDownloadDlg(HWND owner, const RecordDownloadRequest& request);
