#pragma once
// The client's start-up: the window toolkit, the business layer, the
// language, the start flags, the hidden windows and the way in (a
// URL-protocol login, a launcher's hand-over, or the login dialog).
#include <string>

#include "shell/start_commands.h"

class CFrontdeskApp {
 public:
  // `commandLine`: the program path and its arguments joined by blanks.
  explicit CFrontdeskApp(std::wstring commandLine, PasswordSource password = ReadPasswordFromStdin);
  // True when the message loop is to run.
  bool Init();
  // The message loop until WM_QUIT, then the toolkit's end; the exit code.
  int Run();

  void ParseStartFlags();
  void CreateDataFolders();
  bool GoUrlLoginCmd();
  bool GoNormalLoginCmd();
  void ShowStartDlg();
  // The dialog, null when its window could not be made.
  class CLoginDlg* ShowLoginDlg();
  void DeleteLogByDaemon();
  static void SetKefuRequest(const KefuPageRequest& request);

 private:
  bool CreateHideWnd();

  std::wstring commandLine_;
  PasswordSource password_;
};
