#pragma once
// The update installer's process-wide state: the install folder (from the
// uninstall entry of the file-backed registry; the command line is never
// read), the update folder (the data folder's "upd"), the two language
// indexes of login.ini and the relaunch flag the finished page sets.
#include <atomic>
#include <string>

inline constexpr char kPatchrunClientProgram[] = "vexor";

class CPatchrunApp {
 public:
  static CPatchrunApp* GetInstance();

  // The start-up: the log folder and header, the install folder (false when
  // there is none), the languages and the update folder.
  bool Init();
  std::wstring GetUpdateDir() const { return updateDir_; }
  std::wstring GetInstallDir() const { return installDir_; }
  // 0 Chinese, 1 English.
  int UiLanguage() const { return uiLanguage_; }
  int InstallLanguage() const { return installLanguage_; }
  void SetRelaunch(bool relaunch) { relaunch_ = relaunch; }
  bool Relaunch() const { return relaunch_; }
  // Forgets everything (tests run several start-ups in one process).
  void Reset();

 private:
  CPatchrunApp() = default;
  void CreateLogDir();

  std::wstring updateDir_;
  std::wstring installDir_;
  int uiLanguage_ = 0;
  int installLanguage_ = 0;
  std::atomic<bool> relaunch_{false};
};

// The text of the language the window shows: 0 Chinese, 1 English.
inline const wchar_t* PatchrunText(const wchar_t* chinese, const wchar_t* english) {
  return CPatchrunApp::GetInstance()->UiLanguage() == 1 ? english : chinese;
}

// One line of the dated update log "log/<y>-<m>-<d>_patchrun_log.txt" of the
// data folder (the date of the first line of the process).
void WriteUpdateLog(const std::wstring& text);
// printf-style, at most 2048 characters.
void WriteUpdateLogF(const wchar_t* format, ...);
// The log file of this process (tests read it).
std::string UpdateLogPath();
// Forgets the log's date (tests).
void ResetUpdateLogName();

// Starts the client of the install folder again, with no arguments. The
// folder is read from the uninstall entry anew; false when there is none or
// the program did not start.
bool RelaunchClient();
