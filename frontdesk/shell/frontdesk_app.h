#pragma once
// The client's start-up: the window toolkit, the business layer, the
// language, the start flags, the hidden windows and the way in (a
// URL-protocol login, a launcher's hand-over, or the login dialog).
#include <vexor/win32/windows.h>

#include <optional>
#include <string>

#include "base/start_commands.h"

class CFrontdeskApp {
 public:
  // `commandLine`: the program path and its arguments joined by blanks.
  explicit CFrontdeskApp(std::wstring commandLine, PasswordSource password = ReadPasswordFromStdin);
  ~CFrontdeskApp();
  CFrontdeskApp(const CFrontdeskApp&) = delete;
  CFrontdeskApp& operator=(const CFrontdeskApp&) = delete;
  // True when the message loop is to run.
  bool Init();
  // The message loop until WM_QUIT, then the toolkit's end; the exit code.
  int Run();

  void ParseStartFlags();
  void CreateDataFolders();
  bool GoUrlLoginCmd();
  bool GoNormalLoginCmd();
  // The URL-protocol login's command (the text after "vexor_kefu:").
  static void DoKefuCmd(const std::wstring& command);
  // A link the link handler (vexord) or a second start hands to this
  // running client: a token login while nobody is signed in, else the
  // client comes forward.
  static void TakeLinkFromHandler(const std::wstring& command);
  // The first start empties the update folder. The installed updater
  // stays: it is the installation's own file.
  void ShowStartDlg();
  // The dialog, null when its window could not be made.
  class CLoginDlg* ShowLoginDlg();
  void DeleteLogByDaemon();
  static void SetKefuRequest(const KefuPageRequest& request);

 private:
  // False when another client runs on the data folder: it was asked to
  // come forward, and this start ends.
  bool TakeDataFolder();
  // The URL-protocol login's command of the command line, if it has one.
  std::optional<std::wstring> UrlLoginCommand();
  bool CreateHideWnd();
  static LRESULT CALLBACK HideWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::wstring commandLine_;
  PasswordSource password_;
  // The hidden window this app made (another client's is found, not made);
  // it goes with the app, so a later start in the process finds no client.
  HWND hideWnd_ = nullptr;
};
