// The storage client: global state, the endpoint, handles and the two
// signed requests over libcurl.
#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "vexor/base/clock.h"
#include "vexor/base/text.h"
#include "vexor/curltls/tls_policy.h"
#include "vexor/upyun/upyun.h"

namespace vexupyun {

// The endpoint is a copy, so a later SetEndpoint affects handles made afterwards and leaves this
// one as it is.
struct Handle {
  std::string operatorName;
  std::string passwordMd5;  // the signing key; wiped when the handle goes
  Endpoint endpoint;
};

namespace {

// The mutex guards both the count and the endpoint.
struct GlobalState {
  std::mutex mutex;
  int initCount = 0;
  Endpoint endpoint;
};

// A local static is built on first use, and the language makes that safe when several threads
// arrive together.
GlobalState& Global() {
  static GlobalState state;
  return state;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// Owns the list. libcurl keeps just the pointer it is given, so this object has to outlive the
// transfer.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void Add(const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list valid, so the result is
    // checked before it replaces the pointer; otherwise the old list would be lost.
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown != nullptr) list = grown;
  }
};

// Answers of the storage service are a small JSON object at most; an answer
// body past this is no answer of it, and its transfer ends there
// (kTransferFailed) instead of running on until the time limit.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// libcurl calls this for each piece of the body. Returning fewer bytes than it offered makes it
// abort the transfer with an error, which Perform turns into kTransferFailed.
size_t KeepAnswer(char* data, size_t size, size_t count, void* target) {
  auto* text = static_cast<std::string*>(target);
  const size_t bytes = size * count;
  // The text never grows past the bound, so the subtraction cannot wrap. With 60,000 bytes held
  // there is room for 5,536, and a piece of 6,000 is refused whole.
  if (bytes > kMaxAnswerBytes - text->size()) return 0;
  text->append(data, bytes);
  return bytes;
}

// The header texts as received; an empty one means the header was absent or had no value.
struct InfoHeaders {
  std::string size;
  std::string date;
  std::string type;
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

// Called once per header line, with text that is not NUL-terminated. The status line and the
// closing blank line have no colon and are passed over. The full size is returned in every case,
// so no header ends the transfer.
size_t KeepInfoHeader(char* data, size_t size, size_t count, void* target) {
  auto* info = static_cast<InfoHeaders*>(target);
  const std::string_view line(data, size * count);
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    // Header names are case-insensitive in HTTP, so they are lowered before comparison.
    const std::string name = vexbase::ToLowerAscii(line.substr(0, colon));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "x-upyun-file-size") info->size = value;
    if (name == "x-upyun-file-date") info->date = value;
    if (name == "x-upyun-file-type") info->type = value;
  }
  return size * count;
}

// Accepts digits alone, without sign or blanks, and leaves *value untouched on failure. Eighteen
// digits reach at most 999,999,999,999,999,999, which fits an int64_t, so the loop cannot
// overflow.
bool ReadDecimal(const std::string& text, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  *value = number;
  return true;
}

// Takes the lock itself, and the mutex is not recursive: a caller must not hold it already.
bool Initialised() {
  std::lock_guard lock(Global().mutex);
  return Global().initCount > 0;
}

// A signed request to the handle's endpoint: options every request shares.
struct SignedRequest {
  Easy easy;
  HeaderList headers;
  // Prepare gives libcurl the address of this string, so the request must stay where it is until
  // the transfer has ended.
  std::string answer;
};

// Signs the request and sets the shared options. The header list is not attached yet, so callers
// may still add headers before Perform.
int Prepare(const Handle& handle, const char* method, const std::string& remotePath, const std::string& contentMd5,
            SignedRequest* request) {
  if (handle.endpoint.apiHost.empty()) return kNoEndpoint;
  request->easy.reset(curl_easy_init());
  CURL* easy = request->easy.get();
  if (!easy || !vexcurltls::ApplyTlsPolicy(easy, handle.endpoint.caFile)) return kTransferFailed;
  // The encoded path goes into both the URL and the signature; if the two differed, the service
  // would compute another signature and refuse the request.
  const std::string path = EncodeRemotePath(remotePath);
  const std::string url = handle.endpoint.apiHost + path;
  // One date text serves the signature and the Date header. Formatting it twice could straddle a
  // second and break the match.
  const std::string date = Rfc1123Date(vexbase::Clock().WallTimeMs() / 1000);
  const std::string signature = SignRequest(handle.passwordMd5, method, path, date, contentMd5);
  request->headers.Add("Authorization: UpYun " + handle.operatorName + ":" + signature);
  request->headers.Add("Date: " + date);
  if (!contentMd5.empty()) request->headers.Add("Content-MD5: " + contentMd5);
  // A header without a value makes libcurl leave out its own "Expect: 100-continue", so an upload
  // does not pause for an interim answer.
  request->headers.Add("Expect:");
  // libcurl copies the URL text, so the local string may end with this function.
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its time-outs, which is needed when several threads
  // transfer at once.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(handle.endpoint.connectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(handle.endpoint.totalTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, KeepAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request->answer);
  return kOk;
}

// *httpStatus is written only when an answer arrived, so the caller's zero stands after a failed
// transfer. Redirects are not followed, since that option is off by default, and a 3xx answer
// therefore counts as kRefused.
int Perform(SignedRequest* request, int* httpStatus) {
  curl_easy_setopt(request->easy.get(), CURLOPT_HTTPHEADER, request->headers.list);
  if (curl_easy_perform(request->easy.get()) != CURLE_OK) return kTransferFailed;
  long status = 0;
  curl_easy_getinfo(request->easy.get(), CURLINFO_RESPONSE_CODE, &status);
  *httpStatus = static_cast<int>(status);
  return status >= 200 && status < 300 ? kOk : kRefused;
}

// A lone "/" names no file and is refused, as is a path without the leading slash.
bool UsablePath(const char* remotePath) { return remotePath != nullptr && remotePath[0] == '/' && remotePath[1] != '\0'; }

}  // namespace

void SetEndpoint(const Endpoint& endpoint) {
  std::lock_guard lock(Global().mutex);
  Global().endpoint = endpoint;
}

Endpoint GetEndpoint() {
  std::lock_guard lock(Global().mutex);
  return Global().endpoint;
}

int GlobalInit() {
  std::lock_guard lock(Global().mutex);
  // The count rises only after libcurl's own set-up succeeded, so each counted set-up has one to
  // undo.
  if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) return kNotInitialised;
  ++Global().initCount;
  return kOk;
}

void GlobalCleanup() {
  std::lock_guard lock(Global().mutex);
  // A surplus clean-up stops here and does not take away a libcurl reference held by someone else.
  if (Global().initCount == 0) return;
  --Global().initCount;
  curl_global_cleanup();
}

Handle* CreateHandle(const Config& config) {
  if (config.user == nullptr || config.user[0] == '\0' || config.password == nullptr || config.password[0] == '\0') {
    return nullptr;
  }
  // Initialised and GetEndpoint each lock the mutex, so this function holds no lock around them.
  if (!Initialised()) return nullptr;
  auto* handle = new Handle;
  handle->operatorName = config.user;
  handle->passwordMd5 = Md5Hex(config.password);
  handle->endpoint = GetEndpoint();
  return handle;
}

void DestroyHandle(Handle* handle) {
  if (handle == nullptr) return;
  // Unlike a plain memset before a delete, OPENSSL_cleanse is not optimised away.
  OPENSSL_cleanse(handle->passwordMd5.data(), handle->passwordMd5.size());
  delete handle;
}

int UploadFile(Handle* handle, const char* remotePath, const Content& content, int* httpStatus) {
  // Cleared before the checks, so a rejected call does not leave an old status behind.
  if (httpStatus != nullptr) *httpStatus = 0;
  if (handle == nullptr || httpStatus == nullptr || !UsablePath(remotePath) || content.kind != ContentKind::File ||
      content.file == nullptr || content.lengthBytes <= 0) {
    return kBadArgument;
  }
  if (!Initialised()) return kNotInitialised;
  // Checked before the buffer is allocated, so an oversized length costs no memory.
  if (content.lengthBytes > kMaxUploadBytes) return kTooLarge;
  // The whole content is read first, so what is signed and sent is exactly
  // what the file held, and a short file fails before anything is sent.
  std::string bytes(static_cast<size_t>(content.lengthBytes), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), content.file) != bytes.size()) return kFileUnreadable;
  SignedRequest request;
  const int prepared = Prepare(*handle, "PUT", remotePath, Md5Hex(bytes), &request);
  if (prepared != kOk) return prepared;
  // Replaces the form type libcurl would send with POSTFIELDS. It is not part of the signed text,
  // so adding it after Prepare is fine.
  request.headers.Add("Content-Type: application/octet-stream");
  CURL* easy = request.easy.get();
  // POSTFIELDS sets up a POST with a body; this changes the method word to the one that was
  // signed.
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
  // libcurl does not copy this data, so `bytes` must live until Perform returns. The explicit size
  // below lets the content hold NUL bytes.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
  return Perform(&request, httpStatus);
}

int GetFileInfo(Handle* handle, const char* remotePath, FileInfo* info, int* httpStatus) {
  if (httpStatus != nullptr) *httpStatus = 0;
  if (handle == nullptr || info == nullptr || httpStatus == nullptr || !UsablePath(remotePath)) return kBadArgument;
  *info = FileInfo{};
  if (!Initialised()) return kNotInitialised;
  SignedRequest request;
  const int prepared = Prepare(*handle, "HEAD", remotePath, std::string(), &request);
  if (prepared != kOk) return prepared;
  InfoHeaders headers;
  // Turns the request into a HEAD, so libcurl does not wait for a body that the answer's length
  // header announces.
  curl_easy_setopt(request.easy.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(request.easy.get(), CURLOPT_HEADERFUNCTION, KeepInfoHeader);
  curl_easy_setopt(request.easy.get(), CURLOPT_HEADERDATA, &headers);
  const int result = Perform(&request, httpStatus);
  if (result != kOk) return result;
  // Parsed into a local first: if one header is bad, *info keeps its cleared values instead of a
  // mix.
  FileInfo read;
  if (!ReadDecimal(headers.size, &read.sizeBytes) || !ReadDecimal(headers.date, &read.dateSeconds) ||
      headers.type.empty()) {
    return kBadAnswer;
  }
  vexbase::CopyToField(headers.type, read.type, sizeof(read.type));
  *info = read;
  return kOk;
}

}  // namespace vexupyun
