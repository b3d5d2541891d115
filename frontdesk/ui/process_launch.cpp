/*
 * Starts helper programs without a shell and hides this process's windows. RunDaemonCmd checks the
 * arguments and calls SpawnOrTell, which calls SpawnDetached and shows a box if that fails; the
 * error number passes back up unchanged.
 */
#include "ui/process_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vexor/base/debug_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cerrno>
#include <thread>

#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"

extern char** environ;

namespace {

constexpr size_t kMaxDaemonArgBytes = 4096;
constexpr int kArgTooLong = 7;

BOOL HideIfOwn(HWND hwnd, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId()) ShowWindow(hwnd, SW_HIDE);
  // TRUE keeps EnumWindows going to the next window; FALSE would end it at the first.
  return TRUE;
}

// What the user reads when a helper program did not start: its name, that
// reinstalling mends it, and the system's error number for the support.
std::wstring HelperStartFailText(const std::string& program, int error) {
  // "/opt/app/vexord" gives "vexord"; without a slash npos + 1 wraps to 0 and the whole string is
  // the name.
  const std::string name = program.substr(program.find_last_of('/') + 1);
  return JoinWords({LangFormatText("STRING_HELPER_START_FAIL", vexbase::Utf8ToWide(name)), std::to_wstring(error)});
}

}  // namespace

void HideOwnWindows() { EnumWindows(HideIfOwn, 0); }

int RunDaemonCmd(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Exactly 4096 bytes still pass. A longer argument returns before anything is started, and
    // without a box.
    if (arg.size() > kMaxDaemonArgBytes) return kArgTooLong;
  }
  return SpawnOrTell(vexbase::ProgramFolder() + "vexord", args);
}

int SpawnOrTell(const std::string& program, const std::vector<std::string>& args) {
  const int error = SpawnDetached(program, args);
  if (error == 0) return 0;
  vexbase::OutputDebugText(program + " did not start (" + std::to_string(error) + ")");
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{HelperStartFailText(program, error), std::wstring(), nullptr, 0});
  // If the box cannot be created, the failure is only in the debug output and the returned number.
  if (box.Create(nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)) {
    box.CenterWindow();
    box.ShowModal();
  }
  return error;
}

int SpawnDetached(const std::string& program, const std::vector<std::string>& args, const std::string& argv0) {
  std::vector<char*> argv;
  // The pointers borrow from program, argv0 and args, which must stay unchanged until posix_spawn
  // returns; the list must end with a null pointer.
  argv.push_back(const_cast<char*>(argv0.empty() ? program.c_str() : argv0.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn returns the error number itself rather than setting errno.
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return error;
  // Not waited for; its exit status is collected so it leaves no zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return 0;
}

std::vector<std::string> TerminateSelfArgs(const std::string& restart) {
  // For process 1234 and restart "r" the argument is "-terminate#1234#r"; with an empty restart it
  // is "-terminate#1234".
  std::string arg = "-terminate#" + std::to_string(getpid());
  if (!restart.empty()) arg += "#" + restart;
  return {arg};
}
