#pragma once
// The installer's one logic object: its work folders and log, the readers
// of setup.ini, the start-up operations and the install run (OperateFun on
// a worker thread of its own, reporting to the wizard by SendMessage).
//
// On this platform the installation is per user and needs no elevation:
// the program folder defaults to ~/.local/opt/vexor/, the work folder is a
// private temporary folder (0700), the log lies in the data folder's log/,
// the uninstall entry lives in the file-backed registry, shortcuts and the
// URL protocol are XDG .desktop entries and start at login goes through an
// autostart entry. A file in use is replaced by rename, so no restart is
// ever needed.
#include <sys/types.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CInstallJournal;

inline constexpr UINT WM_INSTALL_PROGRESS = WM_USER + 1;  // wParam: const wchar_t* path; lParam: files moved
inline constexpr UINT WM_INSTALL_COMPLETE = WM_USER + 3;
// A failed step: wParam is the text to show (const wchar_t*, valid during
// the call). With lParam kRunEnded the run has ended and the wizard closes
// after the box; with kRunGoesOn (a failed registration) the run goes on
// once the box is closed.
inline constexpr UINT WM_INSTALL_FAILED = WM_USER + 4;
inline constexpr LPARAM kRunEnded = 0;
inline constexpr LPARAM kRunGoesOn = 1;
// The installing page stays on screen at least this long.
inline constexpr uint64_t kMinimumRunMs = 15000;

inline constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5C7A2E19-8D04-4B6F-93A1-C0E4F7B2D816}";
inline constexpr wchar_t kProductGuid[] = L"{5C7A2E19-8D04-4B6F-93A1-C0E4F7B2D816}";
inline constexpr wchar_t kFirstStartKey[] = L"SoftWare\\Vexor\\Local Settings\\";
inline constexpr char kClientProgram[] = "vexor";
inline constexpr char kDaemonProgram[] = "vexord";
inline constexpr char kUninstallProgram[] = "uninst";
inline constexpr uint32_t kPauseAfterFileMs = 40;

// What the program carries: setup.ini and the two payload archives. The
// program's own are built in; tests hand in archives they made.
struct InstallerResources {
  std::string_view setupIni;
  std::string_view vexorZip;
  std::string_view systemZip;
};

class CProcessLogic {
 public:
  static CProcessLogic* GetInstance();

  int m_bNeedReboot = 0;
  int m_bInstalled = 0;
  HWND m_hNotifyWnd = nullptr;
  std::atomic<uint32_t> m_nMovedFiles{0};
  std::wstring m_strZipStoreDir;
  std::wstring m_strDecompressionDir;
  std::wstring m_strImageResDir;
  std::wstring m_strLogFile;
  std::wstring m_strInstallPath;
  std::vector<std::wstring> m_vecShortcutGroups;
  // Files the run moves in all (counted before the move), for the progress bar.
  std::atomic<uint32_t> m_nTotalFiles{0};

  // Hooks: the resources (the program sets its built-in ones), the program
  // starter of the finish page (argv; false when it could not start) and
  // the starter of the run's thread (false: no thread could be made).
  InstallerResources resources;
  std::function<bool(const std::vector<std::string>&)> runProgram;
  std::function<bool(std::thread*, std::function<void()>)> startThread;

  // Makes a fresh work folder and forgets every field (tests; start-up does
  // it once).
  void Reset();
  // Removes the private work folder (at exit: nothing in it is needed later).
  void RemoveWorkFolder();

  void WriteLog(const wchar_t* text);
  bool ExportSetting();
  bool ReadSetupString(std::wstring* out, const wchar_t* section, const wchar_t* key);
  bool ReadSetupInt(const wchar_t* section, const wchar_t* key, int* out);
  void SetInstallPath(const std::wstring& path);
  std::wstring GetInstallPath() const { return m_strInstallPath; }
  bool DeleteDir(const std::wstring& path);
  // Ends the user's own process running the program `name` of the install
  // folder `folder` (matched by its executable's path, never by name alone).
  bool KillProcessByName(const std::wstring& folder, const std::wstring& name);

  // The install run and what the wizard calls around it.
  // False (after the *thread failed* box) when the run could not start.
  bool StartOperate(HWND notifyWnd);
  bool WaitOperate();  // joins the worker (tests and exit); true when one ran
  unsigned OperateFun();
  void ExportZipFile(const std::wstring& folder);
  bool Unzip(const std::wstring& destination, const std::wstring& archive);
  // 0 done, 2 a folder is missing, 3 a file could not be put in place (every
  // file the run changed is put back then).
  int CopyFileToDstDir(const std::wstring& source, const std::wstring& destination);
  int RegComponent();
  int RegUrlComonent();
  void RegKey(HKEY key, const wchar_t* name, const std::wstring& text);
  void RegKey(HKEY key, const wchar_t* name, DWORD value);
  void WriteRegFirstStart();
  bool CreateDesktopShortcut();
  bool CreateStartMenuShortcuts();
  void RemoveOldShortcuts();
  bool CreateDir(const std::wstring& path);
  void RunClient();
  void OpenWebSite();
  void WriteRunKey();
  void DeleteRunKey();

 private:
  CProcessLogic();
  void LogF(const wchar_t* format, ...);
  bool Fail(const wchar_t* logLine, const wchar_t* boxText);
  void SendNotify(UINT msg, WPARAM wParam, LPARAM lParam);
  uint32_t CountFiles(const std::wstring& folder);
  // Copies the tree `source` + `relative` to `destination` + `relative`
  // (the journal's folder), each change through `journal`; as
  // CopyFileToDstDir.
  int CopyTreeThroughJournal(CInstallJournal* journal, const std::string& source, const std::string& destination,
                             const std::string& relative);

  std::mutex logMutex_;
  std::thread worker_;
};

// The client's data folder (the folder of login.ini), ending with '/'.
bool GetDataDir(std::wstring* out);
// The folder an earlier installation recorded, unless it was uninstalled.
bool FindPreviousInstall(std::wstring* out);
// The install folder proposed when there is no earlier one: ~/.local/opt/vexor/.
std::wstring DefaultInstallFolder();
// True when the user runs the client of `folder` (the executable's path).
bool IsClientProcessRunning(const std::wstring& folder);

// Helpers the update installer shares with this program.
// The processes of this user whose executable is `program` (a full path).
std::vector<pid_t> OwnProcessesRunning(const std::string& program);
// The value of the variable `name` in the environment process `pid` started
// with; empty when it has none or cannot be read (another user's).
std::string ProcessEnvironmentValue(pid_t pid, const std::string& name);
// Drops the section `section` (every line from its header to the next
// header) from an INI file; the other lines stay as they are.
void RemoveIniSection(const std::string& path, const std::string& section);
// Starts argv[0] with argv in a session of its own, not waited for.
bool SpawnDetached(const std::vector<std::string>& argv);
// The local date as "%Y%m%d" (the uninstall entry's InstallDate).
std::wstring LocalDateText();
