#pragma once
// Errors, ticks, multimedia timers, kernel handles (named mutexes and
// processes), process snapshots, run-time library loading and the registry.
#include "vexor/win32/win_constants.h"
#include "vexor/win32/win_types.h"

// Last error, kept per thread.
VEXWIN32_API DWORD GetLastError(void);
VEXWIN32_API void SetLastError(DWORD code);
// The error code for an errno value (ENOENT -> 2, EACCES -> 5, EEXIST -> 183 ...).
VEXWIN32_API DWORD VexErrorFromErrno(int errnoValue);

// Milliseconds of the process clock (vexbase::Clock()), cut to 32 bits.
VEXWIN32_API DWORD GetTickCount(void);
VEXWIN32_API ULONGLONG GetTickCount64(void);
VEXWIN32_API DWORD timeGetTime(void);
VEXWIN32_API void Sleep(DWORD ms);

// Multimedia timers: callbacks run on one timer thread of the process, on
// the process clock. timeKillEvent returns once a running callback of that
// timer has finished (unless called from the callback itself).
VEXWIN32_API UINT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK proc, DWORD_PTR user, UINT flags);
VEXWIN32_API UINT timeKillEvent(UINT timerId);

VEXWIN32_API DWORD GetCurrentThreadId(void);
VEXWIN32_API DWORD GetCurrentProcessId(void);

// Kernel handles.
VEXWIN32_API BOOL CloseHandle(HANDLE handle);
// Processes: signalled when the process has ended. Mutexes: acquires it for
// the calling thread (recursive, within the process).
VEXWIN32_API DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);

// Named mutexes. A name is shared by every process of the user runtime
// folder: CreateMutexW on a name that some process holds open returns a
// handle and sets ERROR_ALREADY_EXISTS (a successful new one sets 0).
VEXWIN32_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
VEXWIN32_API BOOL ReleaseMutex(HANDLE mutex);

// Processes. A program path names an executable file; "Name.exe" also finds
// "Name", "name" and "name.exe" beside it, and '\' separators become '/'.
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[MAX_PATH];
};

// The command line is split by the usual rules (blanks separate, double
// quotes group, backslashes escape quotes); with no application name the
// first argument names the program. Nothing goes through a shell.
VEXWIN32_API BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                 LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                                 LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                                 PROCESS_INFORMATION* processInfo);
VEXWIN32_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
VEXWIN32_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
VEXWIN32_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
VEXWIN32_API DWORD GetProcessId(HANDLE process);
VEXWIN32_API void ExitProcess(UINT exitCode);
// Splits a command line into arguments (one block; free it with LocalFree).
VEXWIN32_API LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argCount);
VEXWIN32_API void* LocalFree(void* memory);

// Process snapshots: one entry per running process; szExeFile is the base
// name of its program file.
VEXWIN32_API HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
VEXWIN32_API BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
VEXWIN32_API BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);

// Run-time libraries: "X.dll" is "libX.so", looked for in the folder of the
// module that calls LoadLibraryW, then on the default search path.
VEXWIN32_API HMODULE LoadLibraryW(LPCWSTR fileName);
VEXWIN32_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
VEXWIN32_API BOOL FreeLibrary(HMODULE module);
// Why the last LoadLibraryW or GetProcAddress of this thread failed (which
// file or symbol was missing); empty after a success.
VEXWIN32_API const char* VexLastLoadError(void);
// Null module: the running program.
VEXWIN32_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);
// Null name: the running program's module (usable as the instance handle);
// otherwise a library already loaded into the process, by its "X.dll" or file name.
VEXWIN32_API HMODULE GetModuleHandleW(LPCWSTR moduleName);

// Registry: a file-backed store in the data folder. Keys and value names
// match without regard to ASCII case. REG_SZ data is a wchar_t text with its
// terminator; cbData counts bytes.
VEXWIN32_API LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                     DWORD access, LPSECURITY_ATTRIBUTES attributes, PHKEY result, LPDWORD disposition);
VEXWIN32_API LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD access, PHKEY result);
VEXWIN32_API LSTATUS RegCloseKey(HKEY key);
VEXWIN32_API LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                      LPDWORD dataBytes);
VEXWIN32_API LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                    DWORD dataBytes);
VEXWIN32_API LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
VEXWIN32_API LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
