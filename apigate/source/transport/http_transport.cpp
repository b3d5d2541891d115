#include "transport/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "core/service_settings.h"
#include "core/web_log.h"
#include "vexor/base/folders.h"
#include "vexor/base/service_settings_path.h"
#include "vexor/curltls/tls_policy.h"

namespace {

constexpr int kNoHandle = 2;
constexpr int kFileNotWritable = 1000;

struct Settings {
  std::mutex mutex;
  std::optional<TransportLimits> limits;
  std::optional<std::string> caFile;
  bool caFileGiven = false;  // set by SetTransportCaFile, not read from a file
  // The service settings file as last read, and which file that was.
  std::optional<ServiceSettings> file;
  std::string fileFrom;
};

// Never destroyed: a pool worker may still send a last report while the
// process ends, after static objects have gone.
Settings& TransportSettings() {
  static Settings* const settings = new Settings;
  return *settings;
}

// Read again when the settings file is another one (a new service, as a
// test process meets one simulator after the other). Called with the
// settings' lock held.
const ServiceSettings& SettingsFileLocked(Settings& settings) {
  const std::string from = vexbase::ServiceSettingsPath();
  if (!settings.file || settings.fileFrom != from) {
    settings.file = LoadServiceSettings();
    settings.fileFrom = from;
  }
  return *settings.file;
}

// libcurl's global state is normally set up by the manager; the downloads
// that run without one still need it once.
void EnsureCurlReady() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
};

// A handle under the transport policy; null when none could be made.
Easy NewEasy() {
  EnsureCurlReady();
  Easy handle(curl_easy_init());
  if (handle && !vexcurltls::ApplyTlsPolicy(handle.get(), GetTransportCaFile())) handle.reset();
  return handle;
}

// An answer held in memory up to the answer bound.
struct AnswerSink {
  explicit AnswerSink(std::string* text) : text(text), limit(GetTransportLimits().maxAnswerBytes) {}
  std::string* text;
  size_t limit;
  bool exceeded = false;
};

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<AnswerSink*>(target);
  if (sink == nullptr || data == nullptr) return 0;
  const size_t bytes = size * count;
  if (bytes > sink->limit - sink->text->size()) {
    sink->exceeded = true;
    return 0;
  }
  sink->text->append(data, bytes);
  return bytes;
}

// A download written to a file up to the download bound.
struct FileSink {
  FILE* file = nullptr;
  int64_t limit = kMaxDownloadBytes;
  int64_t written = 0;
  bool exceeded = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<FileSink*>(target);
  if (sink == nullptr || sink->file == nullptr) return 0;
  const int64_t bytes = static_cast<int64_t>(size * count);
  if (bytes > sink->limit - sink->written) {
    sink->exceeded = true;
    return 0;
  }
  const size_t stored = std::fwrite(data, 1, size * count, sink->file);
  sink->written += static_cast<int64_t>(stored);
  return stored;
}

// A refused answer keeps nothing of what arrived.
void DropIfRefused(const AnswerSink& sink) {
  if (!sink.exceeded) return;
  WEB_LOG_ERROR("[HttpTransport] answer above %zu bytes refused", sink.limit);
  sink.text->clear();
}

// Options every operation shares besides the transport policy: the
// address, the connect limit and no signals.
void SetCommonOptions(CURL* handle, const std::string& url) {
  const TransportLimits limits = GetTransportLimits();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
}

// Returns the limit it set, which the transfer's second attempt shares.
int32_t SetTotalLimit(CURL* handle) {
  const int32_t limitMs = GetTransportLimits().totalTimeoutMs;
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limitMs));
  return limitMs;
}

void SetStallLimit(CURL* handle) {
  const long seconds = std::max<long>(1, GetTransportLimits().stallTimeoutMs / 1000);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
}

void SetBodyToString(CURL* handle, AnswerSink* body) {
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToString);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, body);
}

void SetAcceptCompressed(CURL* handle, bool acceptCompressed) {
  if (acceptCompressed) curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
}

int PostImpl(const std::string& url, const std::string& body, const std::string* headerLine, std::string& response,
             bool acceptCompressed) {
  response.clear();
  Easy handle = NewEasy();
  if (!handle) return kNoHandle;
  HeaderList headers;
  SetCommonOptions(handle.get(), url);
  const int32_t limitMs = SetTotalLimit(handle.get());
  curl_easy_setopt(handle.get(), CURLOPT_POST, 1L);
  if (headerLine != nullptr) {
    headers.list = curl_slist_append(nullptr, headerLine->c_str());
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.list);
  }
  curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  // A redirected post stays a post, with its body.
  curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  AnswerSink sink(&response);
  SetBodyToString(handle.get(), &sink);
  SetAcceptCompressed(handle.get(), acceptCompressed);
  const int result = PerformTransfer(handle.get(), {false, static_cast<int64_t>(body.size()), limitMs});
  DropIfRefused(sink);
  return result;
}

// The download into a file that both file operations share.
int DownloadToFile(const std::string& url, const std::string& path, bool withTotalLimit, bool keepPartialFile) {
  Easy handle = NewEasy();
  if (!handle) return kNoHandle;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return kFileNotWritable;
  SetCommonOptions(handle.get(), url);
  int32_t limitMs = 0;
  if (withTotalLimit) {
    limitMs = SetTotalLimit(handle.get());
  } else {
    SetStallLimit(handle.get());
  }
  curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
  FileSink sink{file.get(), GetTransportLimits().maxDownloadBytes};
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
  const int result = PerformTransfer(handle.get(), {true, 0, limitMs});
  file.reset();
  if (sink.exceeded) WEB_LOG_ERROR("[HttpTransport] download above %lld bytes refused", static_cast<long long>(sink.limit));
  // Neither an error page nor a body past the bound is a partial download.
  const bool notTheFile = result == CURLE_HTTP_RETURNED_ERROR || sink.exceeded;
  if (result != CURLE_OK && (notTheFile || !keepPartialFile)) std::remove(path.c_str());
  return result;
}

// The value of a response header, looked for as the spreadsheet download
// expects: from `from`, name and value up to the line end.
int FindHeaderValue(const std::string& headers, const std::string& name, size_t from, std::string* value,
                    size_t* lineEnd) {
  const size_t start = headers.find(name, from);
  if (start == std::string::npos) return 1;
  const size_t valueStart = start + name.size();
  const size_t end = headers.find("\r\n", valueStart);
  if (end == std::string::npos) return 2;
  *value = headers.substr(valueStart, end - valueStart);
  *lineEnd = end;
  return 0;
}

// Whether the peer dropped the connection before any byte of the answer
// came (the sending failed, or the connection was closed or reset), in a
// way that leaves the request safe to send again: a repeatable request
// always, any other only when it never left whole (its sending failed, or
// not all its body left), so the service cannot have acted on it.
bool SafeToSendAgain(CURL* handle, int result, const SendAgainRule& rule) {
  if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING) return false;
  long answerHeaderBytes = 0;
  if (curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &answerHeaderBytes) != CURLE_OK || answerHeaderBytes != 0) {
    return false;
  }
  if (rule.repeatable || result == CURLE_SEND_ERROR) return true;
  curl_off_t bodySent = 0;
  return curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &bodySent) == CURLE_OK && bodySent < rule.bodyBytes;
}

// What the first attempt left of the total limit; 0 without a limit, below
// 0 when nothing is left.
int64_t LeftOfLimitMs(CURL* handle, int32_t totalLimitMs) {
  if (totalLimitMs <= 0) return 0;
  curl_off_t spentUs = 0;
  curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &spentUs);
  const int64_t left = int64_t{totalLimitMs} - static_cast<int64_t>(spentUs / 1000);
  return left > 0 ? left : -1;
}

}  // namespace

int PerformTransfer(CURL* handle, const SendAgainRule& rule) {
  const int result = curl_easy_perform(handle);
  if (result == CURLE_OK || !SafeToSendAgain(handle, result, rule)) return result;
  const int64_t leftMs = LeftOfLimitMs(handle, rule.totalLimitMs);
  if (leftMs < 0) return result;
  // libcurl sends a request again by itself only on a connection it had
  // reused; these transfers never reuse one, so a fresh connection that
  // the peer drops would otherwise fail the request.
  WEB_LOG_INFO("[HttpTransport] connection dropped before any answer (%d); sending once more", result);
  curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
  if (leftMs > 0) curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(leftMs));
  return curl_easy_perform(handle);
}

void SetTransportLimits(const TransportLimits& limits) {
  std::lock_guard<std::mutex> lock(TransportSettings().mutex);
  TransportSettings().limits = limits;
}

TransportLimits GetTransportLimits() {
  std::lock_guard<std::mutex> lock(TransportSettings().mutex);
  Settings& settings = TransportSettings();
  if (settings.limits) return *settings.limits;
  TransportLimits limits;
  const int32_t requestLimitMs = SettingsFileLocked(settings).requestLimitMs;
  if (requestLimitMs > 0) limits.totalTimeoutMs = requestLimitMs;
  return limits;
}

void SetTransportCaFile(const std::string& caFile) {
  std::lock_guard<std::mutex> lock(TransportSettings().mutex);
  TransportSettings().caFile = caFile;
  TransportSettings().caFileGiven = true;
}

std::string GetTransportCaFile() {
  std::lock_guard<std::mutex> lock(TransportSettings().mutex);
  Settings& settings = TransportSettings();
  return settings.caFileGiven ? *settings.caFile : SettingsFileLocked(settings).caFile;
}

void ResetTransportSettings() {
  std::lock_guard<std::mutex> lock(TransportSettings().mutex);
  TransportSettings().limits.reset();
  TransportSettings().caFile.reset();
  TransportSettings().caFileGiven = false;
  TransportSettings().file.reset();
  TransportSettings().fileFrom.clear();
}

int HttpGet(const std::string& url, std::string& response, bool acceptCompressed) {
  response.clear();
  Easy handle = NewEasy();
  if (!handle) return kNoHandle;
  SetCommonOptions(handle.get(), url);
  const int32_t limitMs = SetTotalLimit(handle.get());
  AnswerSink sink(&response);
  SetBodyToString(handle.get(), &sink);
  SetAcceptCompressed(handle.get(), acceptCompressed);
  const int result = PerformTransfer(handle.get(), {true, 0, limitMs});
  DropIfRefused(sink);
  return result;
}

bool IsUntrustedPeer(int result) { return result == CURLE_PEER_FAILED_VERIFICATION; }

int HttpPost(const std::string& url, const std::string& body, std::string& response, bool acceptCompressed) {
  return PostImpl(url, body, nullptr, response, acceptCompressed);
}

int HttpPostWithHeader(const std::string& url, const std::string& body, const std::string& headerLine,
                       std::string& response, bool acceptCompressed) {
  return PostImpl(url, body, &headerLine, response, acceptCompressed);
}

int HttpDownloadToFile(const std::string& url, const std::string& path) {
  return DownloadToFile(url, path, true, false);
}

int HttpDownloadToFileTimeout(const std::string& url, const std::string& path, int timeoutSeconds) {
  return DownloadToFile(url, path, timeoutSeconds > 0, true);
}

int HttpDownloadDynamicFile(const std::string& url, std::string& path) {
  Easy handle = NewEasy();
  if (!handle) return kNoHandle;
  std::string body;
  std::string headers;
  SetCommonOptions(handle.get(), url);
  const int32_t limitMs = SetTotalLimit(handle.get());
  curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
  AnswerSink bodySink(&body);
  AnswerSink headerSink(&headers);
  SetBodyToString(handle.get(), &bodySink);
  curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, AppendToString);
  curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &headerSink);
  const int result = PerformTransfer(handle.get(), {true, 0, limitMs});
  DropIfRefused(bodySink);
  DropIfRefused(headerSink);
  handle.reset();
  if (result != CURLE_OK) return result;

  std::string contentType;
  size_t afterType = 0;
  const int typeFound = FindHeaderValue(headers, "Content-Type: ", 0, &contentType, &afterType);
  if (typeFound != 0) return typeFound == 1 ? 2 : 3;
  const std::string spreadsheet = "application/vnd.ms-excel";
  if (spreadsheet.compare(0, contentType.size(), contentType) != 0) return 1;

  const size_t disposition = headers.find("Content-Disposition: ", afterType);
  if (disposition == std::string::npos) return 4;
  std::string fileName;
  size_t nameEnd = 0;
  const int nameFound = FindHeaderValue(headers, "filename=", disposition, &fileName, &nameEnd);
  if (nameFound != 0) return nameFound == 1 ? 5 : 6;

  // The name comes from the network: it may only name a file in the folder.
  const std::string target = path + vexbase::MakeSafeComponent(fileName);
  std::unique_ptr<FILE, FileCloser> file(std::fopen(target.c_str(), "wb"));
  if (!file) return 1;
  if (!body.empty() && std::fwrite(body.data(), 1, body.size(), file.get()) != body.size()) {
    file.reset();
    std::remove(target.c_str());
    return 1;
  }
  path = target;
  return 0;
}
