// Last error per thread, errno translation, ticks and ids.
#include <unistd.h>

#include <cerrno>

#include "messages/thread_queue.h"
#include "vexor/base/clock.h"
#include "vexor/win32/win_system.h"

namespace {
// Keeps the last error in one slot per thread, so a failure recorded on one thread leaves the
// other threads' codes alone, maps errno values onto Win32 codes, and takes ticks and sleeps from
// the process clock.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError(void) { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

// Returns the code without storing it; a caller that wants it in GetLastError passes it to
// SetLastError. Values with no case, such as EIO, become ERROR_INVALID_FUNCTION.
DWORD VexErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    // On Linux EAGAIN has the same value, so it lands here too and a second case for it would not
    // compile.
    case EWOULDBLOCK: return ERROR_LOCK_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EINPROGRESS: return ERROR_IO_PENDING;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_INVALID_FUNCTION;
  }
}

DWORD GetTickCount(void) { return vexbase::Clock().TickCount(); }
ULONGLONG GetTickCount64(void) { return vexbase::Clock().MonotonicMs(); }
DWORD timeGetTime(void) { return vexbase::Clock().TickCount(); }
void Sleep(DWORD ms) { vexbase::Clock().SleepMs(ms); }
DWORD GetCurrentThreadId(void) { return vexwin32::CurrentThreadId(); }
DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
