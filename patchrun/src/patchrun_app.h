#pragma once
// The update installer's process-wide state: the install folder (from the
// uninstall entry of the file-backed registry; the command line names only
// the client to start again when there is no installation record), the update folder (the data folder's "upd"), the two language
// indexes of login.ini.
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
  // Forgets everything (tests run several start-ups in one process).
  void Reset();

 private:
  CPatchrunApp() = default;
  void CreateLogDir();

  std::wstring updateDir_;
  std::wstring installDir_;
  int uiLanguage_ = 0;
  int installLanguage_ = 0;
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
// A log line's text in the window's language (the log speaks it too).
const wchar_t* UpdateLogText(const wchar_t* chinese, const wchar_t* english);
// The log file of this process (tests read it).
std::string UpdateLogPath();
// Forgets the log's date (tests).
void ResetUpdateLogName();

// Rolls back the changes of an update that was stopped before its commit
// (killed, power lost), or finishes one that committed, from the journal it
// left in `installFolder` (ending with '/'); logs what it did.
void RecoverInterruptedUpdate(const std::string& installFolder);

// The folder of the client that started the update ("-startupgrade#<folder>",
// an absolute folder); empty for any other command line.
std::string StarterFolder(int argc, char** argv);
// Starts the client of the install folder again, with no arguments, unless
// one of it runs already: the update installer never leaves the user
// without a client, whether the update finished, failed or was closed. The
// folder is read from the uninstall entry anew; without one the client that
// started the update (`starterFolder`) is started again. False when there is
// no client to start or it did not start.
bool RelaunchClient(const std::string& starterFolder = {});
