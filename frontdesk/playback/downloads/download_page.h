#pragma once
// The download manager tab of the main window: every record task and URL
// task of the signed-in user in three lists (downloading, finished,
// dustbin). The business layer runs the tasks and reports each change; the
// page keeps the lists in step, shows progress and speed, and hands the
// user's commands back. In each list the URL rows stand above the record
// rows, in their order of arrival. Each row carries its task's key as user
// data; a URL row's tag is 1. GUI thread only; records that arrive with a
// message are copied before use.
#include <apigate/download_records.h>
#include <vexor/directui/dialog_builder.h>

#include <memory>
#include <string>

#include "playback/downloads/download_record_init.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CButtonUI;
class CControlUI;
class CListUI;
struct TNotifyUI;
}  // namespace DirectUICore

class CDownLoadPage : public CBasePage, public DirectUICore::IDialogBuilderCallback {
 public:
  enum class View { kDownloading, kFinished, kDustbin };
  // The key a record task is known by for an operation.
  enum class KeyUse { kAddOrFinish, kUpdate, kRecordId };

  CDownLoadPage();
  ~CDownLoadPage() override;
  // The page of the main window that is open (null when none).
  static CDownLoadPage* Current();

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void ShowInNewLanguage() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR) override { return nullptr; }

  static std::wstring RecordKey(const RecordTaskView& record, KeyUse use);

  DirectUICore::CControlUI* AddDownloadingRow(const RecordTaskView& record);
  DirectUICore::CControlUI* UpdateDownloadingRow(const RecordTaskView& record, bool watermark);
  void SetDownloadingRowImage(const RecordTaskView& record);
  void RemoveDownloadingRow(const std::wstring& key);
  void AddFinishedRow(const RecordTaskView& record);
  void RemoveFinishedRow(const RecordTaskView& record);
  void AddDustbinRow(const RecordTaskView& record);
  void RemoveDustbinRow(const RecordTaskView& record);
  void AddUrlDownloadingRow(SdkDownloadUrlRecord record);
  bool UpdateUrlDownloadingRow(SdkDownloadUrlRecord record);
  void RemoveUrlDownloadingRow(SdkDownloadUrlRecord record);
  void AddUrlFinishedRow(SdkDownloadUrlRecord record);
  void RemoveUrlFinishedRow(SdkDownloadUrlRecord record);
  void AddUrlDustbinRow(SdkDownloadUrlRecord record);
  void RemoveUrlDustbinRow(SdkDownloadUrlRecord record);
  void LoadUrlTasks();
  void LoadRecordTasks();

  // The views as the main window opens them.
  void OnBtnDownLoading();
  void OnBtnDownLoadFin();
  void OnBtnDustbin();
  void RefreshDownloadingTab();
  void RefreshFinishedTab();
  void RefreshDustbinTab();
  std::wstring GetSelectedKey() const;
  // 1 a record task, 2 a URL task, 0 nothing selected in the shown list.
  int GetSelectedKind() const;
  // Whether the account's downloads pass the watermark after they are
  // downloaded: their percentage then runs over both steps.
  void SetWatermarked(bool watermarked);

  DirectUICore::CListUI* List(View view) const { return lists_[Index(view)].list; }
  int UrlRowCount(View view) const { return lists_[Index(view)].urlRows; }
  View ShownView() const;

  // Notifications.
  LRESULT OnDownloadAdded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadTrashed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadRestored(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadRemoved(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadPaused(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadFinished(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadComposed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadCreated(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadStateChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDownloadListRefresh(WPARAM wParam, LPARAM lParam, bool& handled);

  UI_DECLARE_EVENT_TABLE(CDownLoadPage)

 private:
  // The buttons' and rows' handlers.
  void OnBtnDownLoading(DirectUICore::TNotifyUI& msg);
  void OnBtnDownLoadFin(DirectUICore::TNotifyUI& msg);
  void OnBtnDustbin(DirectUICore::TNotifyUI& msg);
  void OnBtnDLStart(DirectUICore::TNotifyUI& msg);
  void OnBtnDLPause(DirectUICore::TNotifyUI& msg);
  void OnBtnDLReduction(DirectUICore::TNotifyUI& msg);
  void OnBtnDLClear(DirectUICore::TNotifyUI& msg);
  void OnBtnDLDel(DirectUICore::TNotifyUI& msg);
  void OnBtnDLLookFile(DirectUICore::TNotifyUI& msg);
  void OnBtnDLLookVideo(DirectUICore::TNotifyUI& msg);
  void SetSelection(const std::wstring& key, bool record);
  void UpdateButtons(bool force);
  struct ListState {
    DirectUICore::CListUI* list = nullptr;
    std::wstring recordKey;
    std::wstring urlKey;
    int urlRows = 0;
  };
  static int Index(View view) { return static_cast<int>(view); }
  ListState& StateOf(View view) { return lists_[Index(view)]; }
  const ListState& StateOf(View view) const { return lists_[Index(view)]; }
  DirectUICore::CControlUI* Control(const wchar_t* name) const;
  DirectUICore::CControlUI* BuildRow(bool downloading);
  DirectUICore::CControlUI* FindRow(View view, const std::wstring& key, bool url) const;
  void AppendRecordRow(View view, DirectUICore::CControlUI* row);
  void InsertUrlRow(View view, DirectUICore::CControlUI* row);
  void RemoveRow(View view, const std::wstring& key, bool url);
  void RefreshTab(View view);
  void ShowViewButtonText(View view);
  void ShowView(View view);
  void ApplyFinishedRule();
  bool DustbinShown() const;
  void SetStateImage(DirectUICore::CControlUI* row, int state);
  void Notice(const char* key) const;
  int Confirm(const char* key) const;
  void OpenFolderOrRecordFolder(const std::string& folder);

  ListState lists_[3];
  View view_ = View::kDownloading;
  DirectUICore::CButtonUI* currentView_ = nullptr;
  std::unique_ptr<DirectUICore::CDialogBuilder> downloadingBuilder_;
  std::unique_ptr<DirectUICore::CDialogBuilder> finishedBuilder_;
  bool watermarked_ = false;
  bool downloadingBuilt_ = false;
  bool finishedBuilt_ = false;
};
