#include "corekit/log_file.h"

#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "corekit/common_func.h"
#include "local_time.h"
#include "text_cut.h"
#include "vexor/base/clock.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

LogFile* LogFile::m_pLogFile = nullptr;
LogFile::MGarbo LogFile::Garbo;

namespace {

constexpr size_t kMessageBytes = 2048;
constexpr size_t kLineBytes = 2560;
constexpr uint32_t kGatherMs = 20;
constexpr int kChannelCount = 9;
constexpr int kDebugFile = 9, kInfoFile = 10, kErrorFile = 11;
constexpr const char* kLineEnd = " \r\n";

// Channels 0-8, then the debug, info and error day files.
constexpr const char* kSuffixes[] = {"_main_log.txt",  "_login_log.txt", "_cfg_log.txt",
                                     "_record_log.txt", "_qzsdk_log.txt", "_stream_log.txt",
                                     "_web_log.txt",   "_mgr_log.txt",   "_net_log.txt",
                                     "_debug.txt",     "_info.txt",      "_error.txt"};

std::once_flag g_logOnce;

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCount; }

// The message as at most 2047 bytes, cut at a character boundary.
__attribute__((format(printf, 1, 0))) std::string FormatMessage(const char* format, va_list args) {
  if (!format) return std::string();
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  std::vector<char> text(static_cast<size_t>(needed) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return corekit::CutText(std::string_view(text.data(), static_cast<size_t>(needed)), kMessageBytes - 1);
}

// Everything of a line before the message.
std::string LineHead(const corekit::LocalStamp& now, int processId, int threadId, const std::string& userInfo,
                     const std::string& base, int line, const char* levelWord) {
  const auto print = [&](char* out, size_t size) {
    return std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d:%03d [PID:%5d][TID:%5d] [%s][%16s:%4d]<%5s> ",
                         now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday, now.fields.tm_hour,
                         now.fields.tm_min, now.fields.tm_sec, now.millisecond, processId, threadId, userInfo.c_str(),
                         base.c_str(), line, levelWord);
  };
  const int bytes = print(nullptr, 0);
  if (bytes < 0) return std::string();
  std::vector<char> text(static_cast<size_t>(bytes) + 1);
  print(text.data(), text.size());
  return std::string(text.data(), static_cast<size_t>(bytes));
}

}  // namespace

LogFile::MGarbo::~MGarbo() {
  delete m_pLogFile;
  m_pLogFile = nullptr;
}

LogFile* LogFile::GetInstance() {
  std::call_once(g_logOnce, [] { m_pLogFile = new LogFile(); });
  return m_pLogFile;
}

LogFile::LogFile() = default;

LogFile::~LogFile() {
  {
    vex_AutoLock guard(&m_lock);
    m_mapUserInfo.clear();
  }
  if (m_hWriteThread) {
    m_bRunning = false;
    {
      std::lock_guard<std::mutex> wake(m_wakeLock);
    }
    m_linesQueued.notify_one();
    m_hWriteThread->join();
    m_hWriteThread.reset();
  }
  vex_AutoLock guard(&m_lock);
  m_mapPendingLines.clear();
}

void LogFile::SetLogPath(const std::string& path) {
  vex_AutoLock guard(&m_lock);
  m_strBasePath = path;
}

void LogFile::SetLogLevel(int level) { m_nLogLevel = level; }

void LogFile::SetLogIsActive(bool active) {
  vex_AutoLock guard(&m_lock);
  m_bActive = active;
  if (!active || m_hWriteThread) return;
  m_bRunning = true;
  try {
    m_hWriteThread = std::make_unique<std::thread>([this] {
      pthread_setname_np(pthread_self(), "log writer");
      FuncWriteLog();
    });
  } catch (const std::exception&) {
    m_bRunning = false;  // no writer: lines are formatted and dropped
  }
}

void LogFile::SetUserInfo(const char* key, const char* value) {
  if (!key || !value) return;
  vex_AutoLock guard(&m_lock);
  try {
    m_mapUserInfo.emplace(key, value);
  } catch (const std::exception&) {
  }
}

void LogFile::WriteV(int level, const char* srcFile, int line, const char* levelWord,
                     std::initializer_list<int> paths, const char* format, va_list args) {
  if (!m_bActive || m_nLogLevel > level) return;
  try {
    const std::string message = FormatMessage(format, args);
    for (const int index : paths) WriteLogFunc(srcFile, line, levelWord, message.c_str(), FilePath(index));
  } catch (const std::exception&) {
    // Out of memory while formatting or queuing: the line is lost, the
    // caller goes on.
  }
}

#define COREKIT_WRITE(level, levelWord, paths)                 \
  do {                                                         \
    va_list args;                                              \
    va_start(args, format);                                    \
    WriteV(level, srcFile, line, levelWord, paths, format, args); \
    va_end(args);                                              \
  } while (0)

void LogFile::WriteTraceLog(const char* srcFile, int line, int channel, const char* format, ...) {
  if (IsChannel(channel)) COREKIT_WRITE(16, "trace", {channel});
}

void LogFile::WriteDebugLog(const char* srcFile, int line, int channel, const char* format, ...) {
  if (IsChannel(channel)) COREKIT_WRITE(17, "debug", {channel});
}

void LogFile::WriteInfoLog(const char* srcFile, int line, int channel, const char* format, ...) {
  if (IsChannel(channel)) COREKIT_WRITE(18, "info ", {channel});
}

void LogFile::WriteWarningLog(const char* srcFile, int line, int channel, const char* format, ...) {
  if (IsChannel(channel)) COREKIT_WRITE(19, "warning", {channel});
}

void LogFile::WriteErrorLog(const char* srcFile, int line, int channel, const char* format, ...) {
  if (IsChannel(channel)) COREKIT_WRITE(20, "error", {channel});
}

void LogFile::WriteFatalLog(const char*, int, int, const char*, ...) {}

void LogFile::WriteExceptionLog(const char*, int, int, const char*, ...) {}

void LogFile::WriteDebugToLog(const char* srcFile, int line, const char* format, ...) {
  COREKIT_WRITE(17, "debug", {kDebugFile});
}

void LogFile::WriteInfoToLog(const char* srcFile, int line, const char* format, ...) {
  COREKIT_WRITE(18, "info", {kInfoFile});
}

// An error line goes to the error day file and, formatted again, to the info
// day file.
void LogFile::WriteErrorToLog(const char* srcFile, int line, const char* format, ...) {
  COREKIT_WRITE(20, "error", (std::initializer_list<int>{kErrorFile, kInfoFile}));
}

std::string LogFile::FilePath(int index) {
  vex_AutoLock guard(&m_lock);
  std::string& path = m_astrPaths[index];
  // Without a base folder no path is fixed, so lines never land in the
  // working folder.
  if (path.empty() && !m_strBasePath.empty()) {
    const std::tm now = corekit::LocalNow().fields;
    char date[40];
    std::snprintf(date, sizeof date, "%4d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    path = m_strBasePath + "log/" + date + kSuffixes[index];
  }
  return path;
}

std::string LogFile::LoadLogParam() {
  vex_AutoLock guard(&m_lock);
  std::string text;
  for (const auto& [key, value] : m_mapUserInfo) text += key + ":" + value + " ";
  return text;
}

void LogFile::WriteLogFunc(const char* srcFile, int line, const char* levelWord, const char* text,
                           const std::string& path) {
  if (path.empty()) return;
  CommonFunc* common = CommonFunc::GetInstance();
  const corekit::LocalStamp now = corekit::LocalNow();
  const std::string base = common->GetBaseFileName(srcFile ? srcFile : "");
  const std::string message = common->DelLastNewLineCharter(text ? text : "", "\\r\\n");
  const std::string userInfo = LoadLogParam();
  const std::string head = LineHead(now, common->GetCurrentProcessID(), common->GetCurrentThreadID(), userInfo,
                                    base, line, levelWord);
  // A line longer than the 2560-byte line buffer is cut before its ending,
  // so every line still ends with " \r\n".
  const std::string body = head + message;
  std::string finished = corekit::CutText(body, kLineBytes - 1 - std::char_traits<char>::length(kLineEnd)) + kLineEnd;

  bool first = false;
  {
    vex_AutoLock guard(&m_lock);
    if (!m_hWriteThread) return;
    first = m_mapPendingLines.empty();
    m_mapPendingLines[path].push_back(std::move(finished));
  }
  // Only the first line of a pass can find the writer waiting.
  if (first) {
    {
      std::lock_guard<std::mutex> wake(m_wakeLock);
    }
    m_linesQueued.notify_one();
  }
}

namespace {

// The digits at `at` (at most `most` of them) as a number; `at` moves past them.
int LogNameNumber(const std::string& name, size_t* at, size_t most, size_t* count) {
  int value = 0;
  *count = 0;
  while (*at < name.size() && *count < most && name[*at] >= '0' && name[*at] <= '9') {
    value = value * 10 + (name[*at] - '0');
    ++*at;
    ++*count;
  }
  return value;
}

bool LogNameDateEnds(const std::string& name, size_t at) {
  return at == name.size() || name[at] == '_' || name[at] == '.';
}

int64_t LogFileModified(const std::string& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : 0;
}

}  // namespace

std::optional<int64_t> LogFile::GetDataTime(const char* text) {
  const std::string name = text ? text : "";
  int year = 0, month = 0, day = 0;
  size_t at = 0, count = 0;
  const int first = LogNameNumber(name, &at, 8, &count);
  if (count == 8 && LogNameDateEnds(name, at)) {
    year = first / 10000;
    month = first / 100 % 100;
    day = first % 100;
  } else if (count == 4 && at < name.size() && name[at] == '-') {
    // "yyyy-mm-dd" (the web host's) and "yyyy-m-d" (the update installer's).
    year = first;
    ++at;
    month = LogNameNumber(name, &at, 2, &count);
    if (count == 0 || at >= name.size() || name[at] != '-') return std::nullopt;
    ++at;
    day = LogNameNumber(name, &at, 2, &count);
    if (count == 0 || !LogNameDateEnds(name, at)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const int64_t midnight = corekit::LocalSeconds(year, month, day, 0, 0, 0);
  // A day past the month's end would roll into the next month.
  const time_t seconds = static_cast<time_t>(midnight);
  std::tm back{};
  if (!localtime_r(&seconds, &back) || back.tm_mday != day || back.tm_mon != month - 1) return std::nullopt;
  return midnight;
}

void LogFile::DeleteExpiredLog(int days) {
  if (days < 0) return;
  try {
    std::string folder;
    {
      vex_AutoLock guard(&m_lock);
      if (m_strBasePath.empty()) return;
      folder = m_strBasePath + "log/";
    }
    CommonFunc* common = CommonFunc::GetInstance();
    const int64_t now = corekit::NowSeconds();
    // Never today's: a retention of 0 days still keeps what was written today.
    const int64_t keptSeconds = static_cast<int64_t>(days > 0 ? days : 1) * 86400;
    std::vector<std::string> files;
    common->TraversalFloder(folder, files);
    for (const std::string& file : files) {
      const std::optional<int64_t> midnight = GetDataTime(common->GetBaseFileName(file.c_str()).c_str());
      if (!midnight) continue;
      // A log goes only when both its name's date and its last write are
      // past the retention: a name can be misread or keep the day a long
      // run began, the last write cannot. A date after today in the name
      // says nothing of its age, so only the last write counts then.
      const int64_t nameAge = now - *midnight;
      const bool nameExpired = nameAge < 0 || (nameAge >= static_cast<int64_t>(days) * 86400 && nameAge >= 86400);
      const bool writeExpired = now - LogFileModified(file) >= keptSeconds;
      if (nameExpired && writeExpired && common->IsExistFile(file)) common->DelFile(file);
    }
  } catch (const std::exception&) {
    // Clean-up is best effort; nothing is reported for files left behind.
  }
}

void LogFile::WritePass(std::map<std::string, std::list<std::string>>& lines) {
  for (const auto& [path, queued] : lines) {
    FILE* file = std::fopen(path.c_str(), "ab+");
    if (!file) {
      // The log folder may not exist yet; make it once and try again.
      vexbase::EnsureFolder(path.substr(0, path.find_last_of('/') + 1));
      file = std::fopen(path.c_str(), "ab+");
    }
    if (!file) continue;
    for (const std::string& text : queued) std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

bool LogFile::WaitForLines() {
  std::unique_lock<std::mutex> wake(m_wakeLock);
  m_linesQueued.wait(wake, [this] {
    if (!m_bRunning) return true;
    vex_AutoLock guard(&m_lock);
    return !m_mapPendingLines.empty();
  });
  return m_bRunning;
}

void LogFile::FuncWriteLog() {
  while (WaitForLines()) {
    // The first line waits the writer's pause for the lines that follow it,
    // so a burst goes out in one pass and no line waits longer than that.
    // Real time, not the process clock: the pause has nothing to do with
    // the time the program keeps, and a test's manual clock must not hold
    // log lines back or count the writer among its sleepers.
    std::this_thread::sleep_for(std::chrono::milliseconds(kGatherMs));
    if (!m_bRunning) break;
    std::map<std::string, std::list<std::string>> taken;
    {
      vex_AutoLock guard(&m_lock);
      taken.swap(m_mapPendingLines);
    }
    WritePass(taken);
  }
}
