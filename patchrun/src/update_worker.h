#pragma once
// The update run on a thread of its own (OperateFun): close the client,
// check and stage the downloaded update (every file and package entry
// checked before anything installed is touched), replace the install
// folder's files from the staging tree through the journal, renew the menu
// entries, the uninstall entry and the INI flags, and report to the window
// with posted messages only. A failed replacement puts every file back; no
// folder is emptied, so a file the update does not carry stays. The update
// is kept only when the installation's client starts with its files in
// place; otherwise every file is put back too.
#include <vexor/win32/windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "install_journal.h"

inline constexpr UINT WM_UPDATE_FAILED = 1524;    // wParam: error code
inline constexpr UINT WM_UPDATE_TOTAL = 1525;     // wParam: files total
inline constexpr UINT WM_UPDATE_PROGRESS = 1526;  // wParam: files done
inline constexpr UINT WM_UPDATE_DONE = 1527;      // wParam: restart needed (always 0 here)

enum UpdateErrorCode : int {
  kUpdateNoError = 0,
  kUpdateClientsRunning = 1,     // the client's processes did not end
  kUpdateNoFiles = 3,            // nothing to install
  kUpdateReplaceFailed = 4,      // a file could not be replaced (or the journal written); everything was put back
  kUpdateRefused = 5,            // the downloaded update failed its check; nothing changed
  kUpdateClientCannotStart = 6,  // the client did not start with the update's files; everything was put back
};

// Retries of a file that could not be replaced, and the pause before each.
inline constexpr int kUpdateFileRetries = 3;
inline constexpr uint32_t kUpdateRetryPauseMs = 150;
// How long a client asked to end (SIGTERM) has to go, in real time.
inline constexpr int kUpdateClientEndWaitMs = 2000;

class CUpdateWorker {
 public:
  CUpdateWorker() = default;
  ~CUpdateWorker();
  CUpdateWorker(const CUpdateWorker&) = delete;
  CUpdateWorker& operator=(const CUpdateWorker&) = delete;

  // Joins an earlier run, then runs the whole sequence anew.
  void Start(const std::wstring& updateDir, const std::wstring& installDir, HWND window);
  // The window is going: no message reaches it any more; the run is told to
  // stop and joined.
  void Stop();
  // Joins a run that ends by itself (tests).
  void Join();

  int ErrorCode() const { return errorCode_; }
  int FilesTotal() const { return filesTotal_; }
  int FilesDone() const { return filesDone_; }
  // The processes that did not end, joined with "、".
  std::wstring FailureList() const;

  void OperateFun();
  void CountUpdateFiles(const std::string& folder);
  bool MoveUpdateFiles(const std::string& relative);
  void DeleteOldShortcuts();
  void CreateDesktopShortcut();
  void CreateStartMenuShortcuts();
  void WriteUninstallEntry();

 private:
  void Post(UINT msg, WPARAM wParam);
  bool CloseClientProcesses(std::wstring* failed);
  bool ReplaceWithRetries(const std::string& source, const std::string& relative);
  void Fail(int code);
  void CleanStage();
  // Asks the client of the install folder to start with the replaced
  // files; when it does not, puts every file back and fails the run.
  bool ClientStartsWithTheNewFiles();
  void FinishInstall();

  std::string updateDir_;
  std::string installDir_;
  std::string stageDir_;
  std::atomic<HWND> window_{nullptr};
  std::atomic<int> filesTotal_{0};
  std::atomic<int> filesDone_{0};
  std::atomic<int> errorCode_{0};
  std::thread thread_;
  std::atomic<bool> running_{false};
  CInstallJournal journal_;
  mutable std::mutex failureMutex_;
  std::wstring failureList_;
};

// True for the files an update never copies: the update programs and the
// manifest at any depth, and the packages.
bool IsSkippedUpdateFile(const std::string& relativePath);
