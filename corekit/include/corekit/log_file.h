#pragma once
// The one log of a process. A caller names its source file and line, one of
// nine channels (0 main, 1 login, 2 cfg, 3 record, 4 qzsdk, 5 stream, 6 web,
// 7 mgr, 8 net) and a level (16 trace ... 20 error); the finished line is
// queued and a writer thread appends it to the channel's day file in the
// folder "log/" under the base path. Three more day files (debug, info,
// error) take no channel. A day file's name is fixed the first time it is
// needed and kept for the life of the process.
//
// Writes never touch a file and never throw. The writer (a thread named
// "log writer") waits for the first line of a pass, lets the lines that
// follow gather for 20 ms of real time and appends them all in one pass.
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "corekit/export.h"
#include "corekit/mutex.h"

#define COREKIT_PRINTF(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))

class COREKIT_API LogFile {
 public:
  static LogFile* GetInstance();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The base folder, given with a trailing '/'. Paths already fixed stay.
  void SetLogPath(const std::string& path);
  // A message of level L is written only when the threshold is <= L.
  void SetLogLevel(int level);
  // True starts the writer on first use; false drops later messages and
  // leaves the writer running.
  void SetLogIsActive(bool active);
  // Adds a field shown in every line; a key already present keeps its value.
  void SetUserInfo(const char* key, const char* value);
  // Deletes the dated files under "log/" (names beginning "yyyymmdd",
  // "yyyy-mm-dd" or "yyyy-m-d", then '_', '.' or nothing) whose name's date
  // and last write are both at least `days` days old; never one written
  // today, nothing at all for a negative `days`. A date after today in the
  // name leaves the last write to decide.
  void DeleteExpiredLog(int days);

  // One message on a channel. Channels outside 0-8 write nothing.
  void WriteTraceLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  void WriteDebugLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  void WriteInfoLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  void WriteWarningLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  void WriteErrorLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  // Accepted and dropped at every setting.
  void WriteFatalLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);
  void WriteExceptionLog(const char* srcFile, int line, int channel, const char* format, ...) COREKIT_PRINTF(5, 6);

  // The day files; an error line goes to both the error and the info file.
  void WriteDebugToLog(const char* srcFile, int line, const char* format, ...) COREKIT_PRINTF(4, 5);
  void WriteInfoToLog(const char* srcFile, int line, const char* format, ...) COREKIT_PRINTF(4, 5);
  void WriteErrorToLog(const char* srcFile, int line, const char* format, ...) COREKIT_PRINTF(4, 5);

  // The writer thread's body.
  void FuncWriteLog();

 private:
  LogFile();
  ~LogFile();

  static constexpr int kPathCount = 12;

  // Formats one message of `level` and queues it for each file of `paths`
  // (indexes of FilePath).
  void WriteV(int level, const char* srcFile, int line, const char* levelWord, std::initializer_list<int> paths,
              const char* format, va_list args) COREKIT_PRINTF(7, 0);
  void WriteLogFunc(const char* srcFile, int line, const char* levelWord, const char* text, const std::string& path);
  std::string LoadLogParam();
  // Paths 0-8 are the channels, then the debug, info and error day files.
  std::string FilePath(int index);
  // Local midnight of the date a file name begins with (the forms above);
  // none for another name or a day that does not exist.
  static std::optional<int64_t> GetDataTime(const char* text);
  void WritePass(std::map<std::string, std::list<std::string>>& lines);
  // Returns once a line is queued (true) or the writer is to end (false).
  bool WaitForLines();

  std::string m_strBasePath;
  std::atomic<int> m_nLogLevel{-1};
  std::atomic<bool> m_bActive{false};
  std::unique_ptr<std::thread> m_hWriteThread;
  std::map<std::string, std::string> m_mapUserInfo;
  lMutex m_lock;
  std::atomic<bool> m_bRunning{false};
  std::map<std::string, std::list<std::string>> m_mapPendingLines;
  // Wakes the writer for the first line queued after a pass.
  std::mutex m_wakeLock;
  std::condition_variable m_linesQueued;
  std::string m_astrPaths[kPathCount];

  class MGarbo {
   public:
    ~MGarbo();
  };
  static LogFile* m_pLogFile;
  static MGarbo Garbo;
};
