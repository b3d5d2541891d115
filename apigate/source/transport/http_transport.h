#pragma once
// The blocking HTTP operations every request runs on its worker: one easy
// handle per call, nothing shared, so any number of workers may transfer at
// once. Peer certificate and host name are always verified; the CA file of
// the service settings is trusted in addition when it is set.
//
// Results: 0 success, 2 no transfer handle, 1000 the target file cannot be
// opened, otherwise the transport library's result code. The get and posts
// return error pages like good answers (the handlers judge the JSON); the
// downloads refuse them (HTTP status 400 and above), so an error page never
// lands in a file as if it were the download.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What a server may make a transfer hold or write. An answer held in memory
// (every JSON answer, the exported spreadsheet with its headers) ends at
// kMaxAnswerBytes; a download written to a file (also a task of the download
// list) ends at kMaxDownloadBytes, room for hours of exported recording. A
// transfer that passes its bound fails with the transport library's write
// error (23), keeps nothing of the answer and leaves no file.
inline constexpr size_t kMaxAnswerBytes = size_t{32} << 20;
inline constexpr int64_t kMaxDownloadBytes = int64_t{8} << 30;

struct TransportLimits {
  int32_t connectTimeoutMs = 10'000;
  // The service settings' request limit replaces it when set.
  int32_t totalTimeoutMs = 30'000;
  // A transfer that has no total limit still ends when less than one byte a
  // second arrives for this long.
  int32_t stallTimeoutMs = 30'000;
  size_t maxAnswerBytes = kMaxAnswerBytes;
  int64_t maxDownloadBytes = kMaxDownloadBytes;
};

// Tests shorten the limits and point the trust at their own CA; the
// defaults are the limits above (the total one as the service settings'
// request limit sets it) and the CA file of the service settings.
void SetTransportLimits(const TransportLimits& limits);
TransportLimits GetTransportLimits();
void SetTransportCaFile(const std::string& caFile);
std::string GetTransportCaFile();
void ResetTransportSettings();

// Whether a transfer's result says the peer's certificate is not trusted
// (no trusted CA signed it, or it does not name the host).
bool IsUntrustedPeer(int result);

// Performs the transfer set up on `handle`. A peer may drop a connection
// before any byte of its answer came: a handshake it gave up on, a request
// it closed the connection on unread, as a busy service or a load balancer
// does. The transfer is then sent once more, on a fresh connection, within
// what is left of the total limit, when that cannot repeat anything the
// service did: the request never left whole, or it is repeatable. Every
// operation below performs through it.
struct SendAgainRule {
  // The request changes nothing on the service (a get, a download), so it
  // goes again even when the service may have had it whole.
  bool repeatable = false;
  // The length of the request's body: a request whose body did not all
  // leave, or whose sending failed, was never had whole.
  int64_t bodyBytes = 0;
  // The total limit both attempts share; 0: none.
  int32_t totalLimitMs = 0;
};
int PerformTransfer(CURL* handle, const SendAgainRule& rule);

int HttpGet(const std::string& url, std::string& response, bool acceptCompressed);
int HttpPost(const std::string& url, const std::string& body, std::string& response, bool acceptCompressed);
int HttpPostWithHeader(const std::string& url, const std::string& body, const std::string& headerLine,
                       std::string& response, bool acceptCompressed);
// Saves the body into `path`; a failed transfer leaves no file.
int HttpDownloadToFile(const std::string& url, const std::string& path);
// As HttpDownloadToFile with a 30 s total limit when timeoutSeconds is
// above 0 (otherwise only the stall limit), and a transfer that fails
// half-way leaves its partial file.
int HttpDownloadToFileTimeout(const std::string& url, const std::string& path, int timeoutSeconds);
// Saves an exported spreadsheet under the name the answer gives: `path` is
// the destination folder on entry and the saved file's full path on
// success. Own codes: 1 not a spreadsheet or file not writable, 2 no
// Content-Type, 3 unterminated Content-Type, 4 no Content-Disposition after
// it, 5 no "filename=", 6 unterminated file name. The name is made a safe
// path component before it is joined to the folder.
int HttpDownloadDynamicFile(const std::string& url, std::string& path);
