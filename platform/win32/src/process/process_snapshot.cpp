// Process snapshots from /proc: one entry per process with its parent, its
// thread count and the base name of its program file.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "kernel_object.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"
#include "vexor/win32/win_system.h"

namespace vexwin32 {
namespace {

struct ProcessRow {
  DWORD pid = 0;
  DWORD parent = 0;
  DWORD threads = 0;
  std::wstring exe;
};

// The rows are collected before the handle is handed out, and afterwards only the cursor `next`
// moves. Waiting on such a handle fails at once, since a snapshot has no signalled state.
class Snapshot final : public KernelObject {
 public:
  std::vector<ProcessRow> rows;
  size_t next = 0;
  DWORD Wait(DWORD) override { return WAIT_FAILED; }
};

// Tries three sources in turn: the exe link, the first argument in cmdline, then `comm` from the
// stat line. The link can be unreadable, as for kernel threads or other users' processes, and a
// kernel thread's cmdline is empty too.
std::string ProgramName(const std::string& proc, const std::string& comm) {
  char target[4096];
  const ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
  if (length > 0) {
    // readlink writes no terminator, so the string is built from the returned length.
    std::string path(target, static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    // The kernel adds this suffix once the program file is unlinked: "/usr/bin/app (deleted)" must
    // still give "app".
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
      path.resize(path.size() - deleted.size());
    }
    return std::string(vexbase::BaseName(path));
  }
  std::ifstream cmdline(proc + "/cmdline", std::ios::binary);
  std::string first;
  if (std::getline(cmdline, first, '\0') && !first.empty()) return std::string(vexbase::BaseName(first));
  return comm;
}

bool ReadRow(DWORD pid, ProcessRow* row) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream statFile(proc + "/stat");
  std::string stat;
  // A process can exit between the listing of /proc and this read; the caller then leaves it out.
  if (!std::getline(statFile, stat)) return false;
  // The name may itself hold spaces and parentheses, so it runs from the first '(' to the last
  // ')': "42 (a) b) S 1" gives "a) b", and the fields are split only after that.
  const size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string comm = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // After the name: state(0) ppid(1) ... num_threads(17).
  if (fields.size() < 18) return false;
  row->pid = pid;
  row->parent = static_cast<DWORD>(strtoul(fields[1].c_str(), nullptr, 10));
  row->threads = static_cast<DWORD>(strtoul(fields[17].c_str(), nullptr, 10));
  row->exe = vexbase::Utf8ToWide(ProgramName(proc, comm));
  return true;
}

// Copies the row at the cursor and steps past it. A wrong `dwSize` or handle fails before the
// cursor moves, so no row is lost.
bool Fill(HANDLE snapshot, PROCESSENTRY32W* entry) {
  auto object = FindHandleAs<Snapshot>(snapshot);
  if (!object || !entry || entry->dwSize != sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (object->next >= object->rows.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const ProcessRow& row = object->rows[object->next++];
  entry->cntUsage = 0;
  entry->th32ProcessID = row.pid;
  entry->th32DefaultHeapID = 0;
  entry->th32ModuleID = 0;
  entry->cntThreads = row.threads;
  entry->th32ParentProcessID = row.parent;
  entry->pcPriClassBase = 8;
  entry->dwFlags = 0;
  // One place is kept for the terminator, which wmemcpy does not add; longer names are cut.
  const size_t count = std::min<size_t>(row.exe.size(), MAX_PATH - 1);
  wmemcpy(entry->szExeFile, row.exe.data(), count);
  entry->szExeFile[count] = 0;
  return TRUE;
}

}  // namespace
}  // namespace vexwin32

using namespace vexwin32;

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  auto snapshot = std::make_shared<Snapshot>();
  DIR* dir = opendir("/proc");
  if (!dir) {
    SetLastError(VexErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const unsigned long pid = strtoul(entry->d_name, &end, 10);
    // Keeps only names that are whole numbers: "self" stops at its first letter, and zero is no
    // listed process.
    if (!end || *end || pid == 0) continue;
    ProcessRow row;
    if (ReadRow(static_cast<DWORD>(pid), &row)) snapshot->rows.push_back(row);
  }
  closedir(dir);
  return AddHandle(snapshot);
}

// Rewinds the cursor, so the same rows can be walked again; a bad handle is left for Fill to
// report.
BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
  if (auto object = FindHandleAs<Snapshot>(snapshot)) object->next = 0;
  return Fill(snapshot, entry);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) { return Fill(snapshot, entry); }
