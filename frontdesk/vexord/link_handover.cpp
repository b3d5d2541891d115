/*
 * Takes the command out of a clicked link and delivers it to the client. ParseLink checks the text
 * first; HandOverLink then looks for the window of a running client and sends the command there as
 * a window message. Only when no such window exists does it start a client, passing the command
 * through a pipe so that it does not appear in the argument list.
 */
#include "vexord/link_handover.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <unistd.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace vexord {
namespace {

constexpr char kLinkScheme[] = "vexord:";
constexpr char kLoginMarker[] = "vexor_kefu:";
constexpr UINT kHandOverWaitMs = 5000;

bool HoldsControlCharacter(const std::string& text) {
  // Unsigned, because bytes of 0x80 and above in UTF-8 text could be negative as plain char and
  // would then fall below 0x20.
  for (const unsigned char ch : text) {
    if (ch < 0x20 || ch == 0x7F) return true;
  }
  return false;
}

// Starts the client in a session of its own; with a command, it reads it
// from the pipe on its standard input.
bool StartClientWithCommand(const std::string& program, const std::string& command) {
  int input[2];
  // O_CLOEXEC keeps both pipe ends out of the client; the copy that adddup2 makes on standard
  // input stays open. If the client inherited the write end, it would never see the end of its
  // input.
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  // A client that ends before it reads fails the write, not this program.
  signal(SIGPIPE, SIG_IGN);
  std::string flag = "vexor_kefu:-";
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  if (!command.empty()) argv.push_back(flag.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With this end closed, the client holds the only reader, so a write after it has ended fails
  // instead of filling a pipe nobody reads.
  close(input[0]);
  const std::string line = command + "\n";
  // An empty command passes no flag and writes nothing; the start alone decides.
  const bool written = error == 0 && (command.empty() || write(input[1], line.data(), line.size()) ==
                                                             static_cast<ssize_t>(line.size()));
  close(input[1]);
  return written;
}

}  // namespace

bool SendToRunningClient(HWND client, const std::string& command) {
  COPYDATASTRUCT data{};
  data.dwData = kLinkCopyData;
  data.cbData = static_cast<DWORD>(command.size());
  data.lpData = const_cast<char*>(command.data());
  DWORD_PTR result = 0;
  // The send is synchronous because WM_COPYDATA data is valid only during the call. Success means
  // the message was processed in time; the client's own answer in result is not looked at.
  return SendMessageTimeoutW(client, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             kHandOverWaitMs, &result) != 0;
}

// There are three outcomes: nothing for a refused argument, an empty string for a link without the
// marker, which just opens the client, and otherwise the text after the marker. The scheme matches
// in any case but the marker only as written: "VEXORD:vexor_kefu:abc" gives "abc".
std::optional<std::string> ParseLink(const std::string& arg) {
  if (arg.size() < sizeof(kLinkScheme) - 1 || strncasecmp(arg.c_str(), kLinkScheme, sizeof(kLinkScheme) - 1) != 0)
    return std::nullopt;
  const size_t at = arg.find(kLoginMarker);
  if (at == std::string::npos) return std::string();
  std::string command = arg.substr(at + sizeof(kLoginMarker) - 1);
  if (command.size() > kLinkMaxBytes || HoldsControlCharacter(command)) return std::nullopt;
  return command;
}

int HandOverLink(const std::string& command, const std::string& programFolder) {
  if (HWND client = FindWindowW(L"HideWnd", nullptr)) {
    if (SendToRunningClient(client, command)) return 0;
    std::fprintf(stderr, "vexord: the running client did not take the link\n");
    // A client that is running but does not respond is an error; no second one is started beside
    // it.
    return 1;
  }
  if (StartClientWithCommand(programFolder + "vexor", command)) return 0;
  std::fprintf(stderr, "vexord: could not start %svexor\n", programFolder.c_str());
  return 1;
}

}  // namespace vexord
