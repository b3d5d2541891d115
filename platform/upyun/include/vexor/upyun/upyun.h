#pragma once
// Client kit of the cloud file storage: a small REST client that uploads a
// file under a remote path and asks for the information of a stored file.
//
// Every request is signed with the storage operator's name and a signature
// made from the operator's password: the header
//   Authorization: UpYun <operator>:<signature>
// where the signature is the base64 of the HMAC-SHA1, keyed with the MD5
// (32 lower-case hex digits) of the password, of
//   <method>&<request path>&<Date header>[&<Content-MD5 header>]
// and the Date header is an RFC 1123 time from vexbase::Clock(). The request
// path is the remote path percent-encoded ('/' and unreserved characters
// stay as they are). The kit keeps only the operator name and the key; the
// password itself is not kept, and nothing of either is ever logged.
//
// TLS: peer and host name are always verified; the endpoint's CA file is
// trusted in addition to the system's anchors.
//
// Threads: any number of handles may transfer at once; one handle is used by
// one thread at a time. The endpoint and the global state are process-wide
// and guarded.
#include <cstdint>
#include <cstdio>
#include <string>

#define VEXUPYUN_API __attribute__((visibility("default")))

namespace vexupyun {

// Results of the calls below (0 is success).
enum Result : int {
  kOk = 0,
  kBadArgument = 1,     // null handle or out pointer, empty remote path, no content
  kNotInitialised = 2,  // GlobalInit has not run
  kNoEndpoint = 3,      // no API host is set
  kFileUnreadable = 4,  // the content could not be read in full
  kTooLarge = 5,        // the content is larger than kMaxUploadBytes
  kTransferFailed = 6,  // no answer: connection, TLS, time-out or an answer body past 64 KiB
  kRefused = 7,         // the service answered with a status other than 2xx
  kBadAnswer = 8,       // a 2xx answer without the expected headers
};

// The content is read whole into memory before it is signed and sent, so
// an upload holds at most this much.
inline constexpr int64_t kMaxUploadBytes = int64_t{64} << 20;

// Where the storage API lives. The host is a setting of the kit's user
// (the client's service settings); none is built in.
struct Endpoint {
  std::string apiHost;  // "https://host[:port]", no trailing '/'
  std::string caFile;   // extra trust anchors; empty: the system's only
  int32_t connectTimeoutMs = 10'000;
  int32_t totalTimeoutMs = 60'000;
};
VEXUPYUN_API void SetEndpoint(const Endpoint& endpoint);
VEXUPYUN_API Endpoint GetEndpoint();

// Global set-up and clean-up, reference-counted: each successful GlobalInit
// is paired with one GlobalCleanup. The transfer library's own global state
// is counted underneath, so a clean-up here never ends it for other users.
VEXUPYUN_API int GlobalInit();
VEXUPYUN_API void GlobalCleanup();

// The operator's credentials. The texts are read by CreateHandle only.
struct Config {
  const char* user = nullptr;
  const char* password = nullptr;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
};

struct Handle;
// Null when the global state is not set up, or the name or password is
// missing. The handle takes the endpoint in force at its creation.
VEXUPYUN_API Handle* CreateHandle(const Config& config);
VEXUPYUN_API void DestroyHandle(Handle* handle);

enum class ContentKind { File = 1 };

// What to upload: `lengthBytes` bytes of an open file, from its current
// position.
struct Content {
  ContentKind kind = ContentKind::File;
  FILE* file = nullptr;
  int64_t lengthBytes = 0;
};

// PUTs the content under `remotePath` ("/bucket/name"), with its MD5 as
// Content-MD5 so the service can refuse a damaged transfer. *httpStatus is
// the answer's status (0 when there was none).
VEXUPYUN_API int UploadFile(Handle* handle, const char* remotePath, const Content& content, int* httpStatus);

struct FileInfo {
  int64_t sizeBytes = 0;
  int64_t dateSeconds = 0;  // when the file was stored, seconds since 1970
  char type[16] = {};       // "file" or "folder"
};

// Asks for the information of a stored file (HEAD). kOk with `info` filled
// when the service answered 2xx with the information headers.
VEXUPYUN_API int GetFileInfo(Handle* handle, const char* remotePath, FileInfo* info, int* httpStatus);

// The parts of a request's signature, exposed for the kit's tests.
VEXUPYUN_API std::string Rfc1123Date(int64_t secondsSince1970);
VEXUPYUN_API std::string EncodeRemotePath(const std::string& remotePath);
VEXUPYUN_API std::string Md5Hex(const std::string& bytes);
VEXUPYUN_API std::string SignRequest(const std::string& passwordMd5, const std::string& method,
                                     const std::string& requestPath, const std::string& date,
                                     const std::string& contentMd5);

}  // namespace vexupyun
